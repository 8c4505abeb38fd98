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
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The record's text at `key` as stored, read in place: most links and dates are stored as text.
// None when it is stored otherwise, to be read as `Entity::text` reads it.
std::optional<std::string_view> storedText(const Entity &record, std::string_view key)
{
    const Json *value = dataValue(record.data(), key);
    if (value == nullptr || value->is_null())
        return std::string_view();
    if (value->is_string())
        return std::string_view(value->get_ref<const std::string &>());
    return std::nullopt;
}

// The household as one home's to-dos read it: the kinds a to-do stands on are kept to the
// home's records, so that the list is made for them alone and gives the household's rows for
// the home, in the same order. The interventions are kept to those filed on the home's records
// or done with them (they only date and count these); the documents stay whole when a paper of
// the home may be renewed by another one. The tasks are kept to those "to do here" may list:
// dated, and due within the horizon (late ones included). Each kind is read once, and each
// record others hang on is placed once. It is only read.
class HomeRecords : public RecordSource {
public:
    HomeRecords(const RecordSource &source, const QString &homeId, QDate today)
        : _source(source)
        , _homeId(homeId)
        , _homeKey(homeId.toStdString())
        , _today(today)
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
                return !hangsHere(*intervention, "parentId")
                    && !hangsHere(*intervention, "vehicleId");
            });
        } else if (kind == u"task") {
            here.removeIf([this](const EntityPtr &task) {
                if (!belongs(task))
                    return true;
                const QString date = task->text("date");
                return !isIsoDate(date) || daysBetween(_today, plainDate(date)) >= taskHorizon;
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

    // Whether the record is the home's, as homeIdOf places it.
    bool belongs(const EntityPtr &record) const
    {
        if (!record)
            return false;
        if (record->kind() == u"home")
            return record->id() == _homeId;
        if (const std::optional<std::string_view> homeId = storedText(*record, "homeId")) {
            if (!homeId->empty())
                return *homeId == _homeKey;
        } else if (const QString homeId = record->text("homeId"); !homeId.isEmpty()) {
            return homeId == _homeId;
        }
        // Placed by the first record it hangs on, as homeIdOf follows it one link further.
        for (const char *key : { "parentId", "vehicleId" }) {
            if (const std::optional<bool> placed = placedBy(*record, key, _underLink))
                return *placed;
        }
        return false;
    }

    // Whether the record the link at `key` names is the home's; false without such a record.
    bool hangsHere(const Entity &record, const char *key) const
    {
        return placedBy(record, key, _atRoot).value_or(false);
    }

    // Looked up by the id as stored, without a copy.
    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const
        {
            return std::hash<std::string_view>()(id);
        }
    };
    using Placed = std::unordered_map<std::string, std::optional<bool>, IdHash, std::equal_to<>>;

    // Whether the record the link at `key` names is the home's; none when there is no such
    // record. Many records hang on the same few (appliances, vehicles, pets): each is placed
    // once, with as many links left to follow as where it is met.
    std::optional<bool> placedBy(const Entity &record, const char *key, Placed &known) const
    {
        const std::optional<std::string_view> stored = storedText(record, key);
        const std::string other = stored ? std::string() : record.text(key).toStdString();
        const std::string_view id = stored ? *stored : std::string_view(other);
        if (const auto found = known.find(id); found != known.end())
            return found->second;
        std::optional<bool> placed;
        if (const EntityPtr linked = _source.find(record.text(key)))
            placed = homeIdOf(_source, *linked, &known == &_underLink ? 1 : 0) == _homeId;
        known.emplace(std::string(id), placed);
        return placed;
    }

    const RecordSource &_source;
    QString _homeId;
    std::string _homeKey; // the home's id as stored
    QDate _today;
    mutable QHash<QString, QList<EntityPtr>> _lists;
    mutable Placed _atRoot;
    mutable Placed _underLink;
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
    return todosHere(
        source, todos(HomeRecords(source, homeId, today.date()), today), homeId, today);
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
    return kept(_todos, [this] {
        // The household's list, when the account keeps it up to date already, holds the
        // home's to-dos; building it afresh for one home would cost more than reading the
        // home's records alone.
        if (const QList<Todo> *household = _source.keptTodosIfReady(_today))
            return todosHere(_source, *household, _home->id(), _today);
        return todosHere(_source, _home->id(), _today);
    });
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
