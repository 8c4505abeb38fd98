#include "ui/house/home/home_figures.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/panel.h"
#include "core/plumbing.h"
#include "core/queries.h"
#include "core/todos.h"
#include "ui/records/upkeep_due.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace toravel::house {

using namespace Qt::StringLiterals;

namespace {

// A task further than this many days ahead is not yet "to do here".
constexpr qint64 taskHorizon = 15;

// The count with its plural word whatever the number, or `none` when there is nothing.
QString countOr(qsizetype count, const QString &words, const QString &none)
{
    return count == 0 ? none : u"%1 %2"_s.arg(count).arg(words);
}

// The tasks not done, by their date text (undated first).
QList<EntityPtr> openOf(const QList<EntityPtr> &tasks)
{
    QList<EntityPtr> open;
    for (const EntityPtr &task : tasks) {
        if (!dataFlag(task->data(), "done"))
            open.append(task);
    }
    std::stable_sort(open.begin(), open.end(),
        [](const EntityPtr &a, const EntityPtr &b) { return a->text("date") < b->text("date"); });
    return open;
}

} // namespace

QString typeAndAddress(const Entity &home)
{
    return format::joined({ home.text("type").trimmed(), home.text("address").trimmed() });
}

QString panelSubtitle(const RecordSource &source, const QString &homeId)
{
    return panelSubtitle(panelsOf(source, homeId).size(), inHome(source, u"circuit"_s, homeId));
}

QString panelSubtitle(qsizetype panels, const QList<EntityPtr> &modules)
{
    if (panels == 0)
        return u"Pas encore décrit"_s;
    const auto toCheck = std::count_if(modules.cbegin(), modules.cend(),
        [](const EntityPtr &module) { return module->text("status") == u"check"; });
    QStringList parts { u"%1 modules"_s.arg(modules.size()) };
    if (panels > 1)
        parts.append(u"%1 tableaux"_s.arg(panels));
    if (toCheck > 0)
        parts.append(u"%1 à vérifier"_s.arg(toCheck));
    return parts.join(u" · ");
}

QString plumbingSubtitle(qsizetype points)
{
    return countOr(points, u"points repérés"_s, u"Pas encore renseignée"_s);
}

QString equipmentSubtitle(qsizetype appliances)
{
    return countOr(appliances, u"équipements"_s, u"Appareils, références, garanties"_s);
}

QString gardenSubtitle(qsizetype plants)
{
    return countOr(plants, u"plantes"_s, u"Plantes et calendrier d’entretien"_s);
}

QString remindersSubtitle(qsizetype reminders)
{
    return countOr(reminders, u"rappels en cours"_s, u"Aucun rappel"_s);
}

QString logSubtitle(qsizetype interventions)
{
    if (interventions == 1)
        return u"1 intervention"_s;
    return countOr(interventions, u"interventions"_s,
        u"Ce qui a été fait : ramonage, révision de la chaudière…"_s);
}

QString documentsSubtitle(qsizetype documents)
{
    return countOr(documents, u"documents"_s, u"Plans, factures, notices, diagnostics"_s);
}

QList<Todo> todosHere(const RecordSource &source, const QList<Todo> &household,
    const QString &homeId, const QDateTime &today)
{
    QList<Todo> kept;
    for (const Todo &todo : household) {
        if (todo.isTask()) {
            // A task whose date cannot be read has no place among the coming ones.
            if (!todo.due() || daysBetween(today.date(), *todo.due()) >= taskHorizon)
                continue;
        }
        if (homeIdOf(source, *todo.entity()) != homeId)
            continue;
        kept.append(todo);
        if (kept.size() == listedTodos)
            break;
    }
    return kept;
}

QList<EntityPtr> openReminders(const RecordSource &source, const QString &homeId)
{
    return openOf(inHome(source, u"task"_s, homeId));
}

QList<EntityPtr> appliancesByTitle(const RecordSource &source, const QString &homeId)
{
    // Each title read once rather than at every comparison.
    QList<std::pair<QString, EntityPtr>> titled;
    for (const EntityPtr &appliance : appliancesIn(source, homeId))
        titled.append({ titleText(*appliance), appliance });
    std::stable_sort(titled.begin(), titled.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<EntityPtr> appliances;
    appliances.reserve(titled.size());
    for (const auto &[title, appliance] : titled)
        appliances.append(appliance);
    return appliances;
}

QList<EntityPtr> mainValves(const RecordSource &source, const QString &homeId)
{
    return mainValves(inHome(source, u"plumbing"_s, homeId));
}

QList<EntityPtr> mainValves(QList<EntityPtr> points)
{
    points.removeIf([](const EntityPtr &point) { return point->text("point") != u"main_valve"; });
    return points;
}

HomeFigures::HomeFigures(const OrvoController &source, EntityPtr home, QDateTime today)
    : _source(source)
    , _home(std::move(home))
    , _today(std::move(today))
{
}

const QList<Todo> &HomeFigures::todos() const
{
    return kept(_todos,
        [this] { return todosHere(_source, _source.keptTodos(_today), _home->id(), _today); });
}

const QList<EntityPtr> &HomeFigures::panels() const
{
    return kept(_panels, [this] { return panelsOf(_source, _home->id()); });
}

const QList<EntityPtr> &HomeFigures::modules() const
{
    return kept(_modules, [this] { return inHome(_source, u"circuit"_s, _home->id()); });
}

const QList<EntityPtr> &HomeFigures::plumbing() const
{
    return kept(_plumbing, [this] { return inHome(_source, u"plumbing"_s, _home->id()); });
}

const QList<EntityPtr> &HomeFigures::appliances() const
{
    return kept(_appliances, [this] { return appliancesByTitle(_source, _home->id()); });
}

const QList<EntityPtr> &HomeFigures::plants() const
{
    return kept(_plants, [this] { return inHome(_source, u"plant"_s, _home->id()); });
}

const QList<EntityPtr> &HomeFigures::tasks() const
{
    return kept(_tasks, [this] { return inHome(_source, u"task"_s, _home->id()); });
}

const QList<EntityPtr> &HomeFigures::reminders() const
{
    return kept(_reminders, [this] { return openOf(tasks()); });
}

const QList<EntityPtr> &HomeFigures::log() const
{
    return kept(_log, [this] { return historyOf(_source, *_home); });
}

const QList<EntityPtr> &HomeFigures::documents() const
{
    return kept(_documents, [this] { return documentsOf(_source, *_home); });
}

QString manifoldLine(const Entity &manifold)
{
    return format::joined(
        { u"%1 départs"_s.arg(outletsOf(manifold).size()), manifold.text("location") });
}

QString logLine(const Entity &intervention)
{
    const QString amount = intervention.text("amount");
    return format::joined({ format::shortDate(intervention.text("date")),
               intervention.text("garage"), amount.isEmpty() ? QString() : format::amount(amount) })
        + records::operationsLine(intervention);
}

} // namespace toravel::house
