#pragma once

#include "core/controller/record_source.h"
#include "core/deadlines.h"
#include "core/entity.h"
#include "data/orvo_controller.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the house page counts and lists for one home, read from the records alone: the
// subtitles of its cards and the rows they keep. Counts read "<n> modules" whatever the
// number; only the maintenance log has a singular.
namespace toravel::house {

// How many rows a card of the house page lists at most.
inline constexpr qsizetype listedTodos = 5;
inline constexpr qsizetype listedAppliances = 4;
inline constexpr qsizetype listedReminders = 5;
inline constexpr qsizetype listedLog = 5;
inline constexpr qsizetype listedDocuments = 5;

// The home's type and address, the blank ones left out, joined by " · ".
QString typeAndAddress(const Entity &home);

// "<M> modules", then " · <P> tableaux" for more than one panel and " · <K> à vérifier" when
// modules are to check; "Pas encore décrit" without panel. Every module of the home counts,
// placed in a row or not.
QString panelSubtitle(const RecordSource &source, const QString &homeId);
// The same from the home's panels and modules.
QString panelSubtitle(qsizetype panels, const QList<EntityPtr> &modules);
QString plumbingSubtitle(qsizetype points);
QString equipmentSubtitle(qsizetype appliances);
QString gardenSubtitle(qsizetype plants);
QString remindersSubtitle(qsizetype reminders);
QString logSubtitle(qsizetype interventions);
QString documentsSubtitle(qsizetype documents);

// What is to do here: the household's to-dos whose record belongs to the home, keeping plant
// cares, upkeep lines and deadlines, and the tasks due in less than 15 days (late ones
// included); the first five, in the to-do list's order.
QList<Todo> todosHere(const RecordSource &source, const QString &homeId, const QDateTime &today);
// The same from the household's to-do list at `today`, already built.
QList<Todo> todosHere(const RecordSource &source, const QList<Todo> &household,
    const QString &homeId, const QDateTime &today);
// The home's tasks not done, by their date text (undated first).
QList<EntityPtr> openReminders(const RecordSource &source, const QString &homeId);
// The home's appliances by title, in plain text order.
QList<EntityPtr> appliancesByTitle(const RecordSource &source, const QString &homeId);
// The home's main water valves, in list order.
QList<EntityPtr> mainValves(const RecordSource &source, const QString &homeId);
// The main water valves among the points.
QList<EntityPtr> mainValves(QList<EntityPtr> points);

// What the cards of the house page read, each list read at most once per refresh and only
// when a card asks for it: the cards below the window read theirs on the turn they are placed,
// not before the page is first painted. It reads `source` as it stands when asked, so it is
// dropped at the next refresh.
class HomeFigures {
public:
    HomeFigures(const OrvoController &source, EntityPtr home, QDateTime today);

    const QList<Todo> &todos() const; // todosHere
    const QList<EntityPtr> &panels() const;
    const QList<EntityPtr> &modules() const; // every module of the home
    const QList<EntityPtr> &plumbing() const; // every point of the home
    const QList<EntityPtr> &appliances() const; // appliancesByTitle
    const QList<EntityPtr> &plants() const;
    const QList<EntityPtr> &tasks() const; // every task of the home
    const QList<EntityPtr> &reminders() const; // openReminders
    const QList<EntityPtr> &log() const;
    const QList<EntityPtr> &documents() const;

private:
    template <typename T, typename Read> const T &kept(std::optional<T> &slot, Read read) const
    {
        if (!slot)
            slot = read();
        return *slot;
    }

    const OrvoController &_source;
    EntityPtr _home;
    QDateTime _today;
    mutable std::optional<QList<Todo>> _todos;
    mutable std::optional<QList<EntityPtr>> _panels;
    mutable std::optional<QList<EntityPtr>> _modules;
    mutable std::optional<QList<EntityPtr>> _plumbing;
    mutable std::optional<QList<EntityPtr>> _appliances;
    mutable std::optional<QList<EntityPtr>> _plants;
    mutable std::optional<QList<EntityPtr>> _tasks;
    mutable std::optional<QList<EntityPtr>> _reminders;
    mutable std::optional<QList<EntityPtr>> _log;
    mutable std::optional<QList<EntityPtr>> _documents;
};

// The subtitle of a manifold's row: "<n> départs" and its place.
QString manifoldLine(const Entity &manifold);
// The subtitle of an intervention in the maintenance log: its short date, where it was done
// and its amount, then its operations on a line of their own when the title does not say them.
QString logLine(const Entity &intervention);

} // namespace toravel::house
