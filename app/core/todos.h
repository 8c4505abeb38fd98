#pragma once

#include "core/deadlines.h"
#include "core/entity.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace toravel {

class RecordSource;

// Saves the records back as they were; offered behind "Annuler".
using UndoAction = std::function<QCoro::Task<void>()>;

// The household's to-do list at `now`: open dated tasks, due upkeep lines and deadlines, then
// the plant cares due; each group by date.
QList<Todo> todos(const RecordSource &source, const QDateTime &now);
// The upkeep lines due at `now`: those of vehicles, then homes, pets and persons.
QList<Todo> upkeepTodos(const RecordSource &source, const QDateTime &now);
// A line is due from 7 days before its date, or once the owner's counter comes within 500
// (10 for a counter of hours) of the line's.
bool upkeepDue(
    const RecordSource &source, const Entity &owner, const Json &line, const QDateTime &now);
// The highest counter reading known for the record: its own and its interventions'.
std::optional<double> mileage(const RecordSource &source, const Entity &entity);
// Copies of the record's upkeep lines, in stored order, to be edited and given back.
QList<Json> upkeepOf(const Entity &entity);
// How many lines upkeepOf lists, without copying them.
qsizetype upkeepCount(const Entity &entity);
// The record with these upkeep lines in place of its own.
Entity withUpkeep(const Entity &entity, QList<Json> lines);
// Saves the record with these upkeep lines in place of its own.
QCoro::Task<void> saveUpkeep(RecordSource &source, const Entity &entity, QList<Json> lines);

// The care actions of the plant due at `now` and not yet done in their period.
QStringList careDue(const RecordSource &source, const Entity &plant, const QDateTime &now);
// The id every device derives for the intervention of one care of one plant in one period.
QString careInterventionId(const QString &plantId, const QString &periodKey);
// Records the plant's care as done on `date`, once per care period; yields its undo.
QCoro::Task<UndoAction> completeCare(
    RecordSource &source, const Entity &plant, QString careType, QDate date);

// The to-do list of the current household kept from one question to the next: asked again at
// the same moment while the household and the records are the very ones, it is not built
// again. A record is never changed in place and a change of the records brings a new list of
// them, so the list is brought up to date once after each change, whoever asks for it first:
// when only tasks were saved, their own to-dos are put in place; any other change builds it
// afresh.
class KeptTodos {
public:
    const QList<Todo> &at(const RecordSource &source, const QDateTime &now);
    // The list at `now` when it is up to date without being built afresh (kept, or only tasks
    // saved since); none otherwise, and nothing is built.
    const QList<Todo> *ready(const RecordSource &source, const QDateTime &now);

private:
    // Puts in place the to-dos of the tasks replaced or added since the list was made, when
    // nothing but tasks changed; false, leaving the list as it was, for any other change.
    bool followTasks(const RecordSource &source);
    // Where each task of `_records` stands among them: the order of the to-dos of one day.
    void rankTasks();

    // Held, so that no other list of records can take its place at the same address.
    QList<EntityPtr> _records;
    std::optional<QString> _household;
    QDateTime _now;
    bool _built = false;
    QList<Todo> _todos;
    // Filled on the first change that follows tasks, for the tasks of `_records`.
    QHash<const Entity *, qsizetype> _taskRanks;
};

// What the to-do list depends on, read once from the current household, so that it can be
// asked for many days without reading the records again. Built per question, never kept
// across changes.
class HouseholdTodos {
public:
    // One upkeep line of a record, read once.
    struct Line {
        EntityPtr owner;
        Json line;
        QDate date;
        std::optional<double> counter;
        std::optional<double> mileage;
        bool hours = false;

        // Whether the to-do list shows it on that day.
        bool dueOn(QDate today) const;
    };

    explicit HouseholdTodos(const RecordSource &source);

    QList<Todo> todos(const QDateTime &now) const;
    QList<Todo> upkeep(const QDateTime &now) const;
    QList<Deadline> deadlines(const QDateTime &now) const { return _deadlines.at(now); }
    // The open tasks with a plain date, and every upkeep line, in the list's order.
    const QList<EntityPtr> &tasks() const { return _tasks; }
    const QList<Line> &lines() const { return _lines; }

private:
    struct Plant {
        EntityPtr plant;
        CareCalendar care;
        QHash<QString, QDate> lastDone;
    };

    QList<EntityPtr> _tasks;
    QList<Line> _lines;
    QList<Plant> _plants;
    DeadlineBook _deadlines;
};

} // namespace toravel
