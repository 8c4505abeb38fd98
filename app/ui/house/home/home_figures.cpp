#include "ui/house/home/home_figures.h"

#include "core/data_values.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/panel.h"
#include "core/plumbing.h"
#include "core/queries.h"
#include "core/record_reading.h"
#include "core/todos.h"
#include "ui/records/upkeep_due.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <stdexcept>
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

// The household as one home's to-dos read it: the kinds a to-do stands on are kept to the
// home's records, so that the list is made for them alone and gives the household's rows for
// the home, in the same order. The interventions are kept to those filed on the home's records
// or done with them (they only date and count these); the documents stay whole when a paper of
// the home may be renewed by another one. Each kind is read once. It is only read.
class HomeRecords : public RecordSource {
public:
    HomeRecords(const RecordSource &source, const QString &homeId)
        : _source(source)
        , _homeId(homeId)
    {
    }

    const QList<EntityPtr> &entities() const override { return _source.entities(); }
    QList<EntityPtr> list(const QString &kind) const override
    {
        if (const auto kept = _lists.constFind(kind); kept != _lists.cend())
            return *kept;
        const QList<EntityPtr> all = _source.list(kind);
        QList<EntityPtr> here = all;
        if (kind == u"intervention") {
            here.removeIf([this](const EntityPtr &intervention) {
                return !belongs(_source.find(intervention->text("parentId")))
                    && !belongs(_source.find(intervention->text("vehicleId")));
            });
        } else {
            here.removeIf([this](const EntityPtr &record) { return !belongs(record); });
        }
        if (kind == u"document"
            && std::any_of(here.cbegin(), here.cend(), [](const EntityPtr &document) {
                   return reading::dateAt(document->data(), "expires").isValid();
               }))
            here = all;
        _lists.insert(kind, here);
        return here;
    }
    EntityPtr find(const std::optional<QString> &id) const override { return _source.find(id); }
    std::optional<QString> householdId() const override { return _source.householdId(); }
    void setHouseholdSilently(std::optional<QString>) override { refuse(); }
    const Json &user() const override { return _source.user(); }
    const QList<Json> &memberships() const override { return _source.memberships(); }
    bool mine() const override { return _source.mine(); }
    std::optional<QString> roleIn(const std::optional<QString> &householdId,
        const std::optional<QString> &userId = {}) const override
    {
        return _source.roleIn(householdId, userId);
    }
    bool editable(const Entity &entity, const std::optional<QString> &userId = {}) const override
    {
        return _source.editable(entity, userId);
    }
    QCoro::Task<void> saveAll(QList<Entity>) override { refuse(); }
    void selectHousehold(const std::optional<QString> &) override { refuse(); }

private:
    [[noreturn]] static void refuse()
    {
        throw std::logic_error("the records of one home are only read");
    }

    bool belongs(const EntityPtr &record) const
    {
        return record && homeIdOf(_source, *record) == _homeId;
    }

    const RecordSource &_source;
    QString _homeId;
    mutable QHash<QString, QList<EntityPtr>> _lists;
};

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

QList<Todo> todosHere(const RecordSource &source, const QString &homeId, const QDateTime &today)
{
    QList<Todo> kept;
    for (const Todo &todo : todos(HomeRecords(source, homeId), today)) {
        if (homeIdOf(source, *todo.entity()) != homeId)
            continue;
        if (todo.isTask()) {
            // A task whose date cannot be read has no place among the coming ones.
            if (!todo.due() || daysBetween(today.date(), *todo.due()) >= taskHorizon)
                continue;
        }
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

HomeFigures figuresOf(const RecordSource &source, const Entity &home, const QDateTime &today)
{
    const QString &homeId = home.id();
    HomeFigures figures;
    figures.todos = todosHere(source, homeId, today);
    figures.panels = panelsOf(source, homeId);
    figures.modules = inHome(source, u"circuit"_s, homeId);
    figures.plumbing = inHome(source, u"plumbing"_s, homeId);
    figures.appliances = appliancesByTitle(source, homeId);
    figures.plants = inHome(source, u"plant"_s, homeId);
    figures.tasks = inHome(source, u"task"_s, homeId);
    figures.reminders = openOf(figures.tasks);
    figures.log = historyOf(source, home);
    figures.documents = documentsOf(source, home);
    return figures;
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
