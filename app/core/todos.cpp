/*
 * Builds the household's to-do list and saves upkeep edits and completed plant cares.
 * HouseholdTodos reads the records once into tasks, upkeep lines and plants, then answers for a
 * given day by filtering and sorting them. KeptTodos keeps such a list between questions: it
 * returns it as it stands, patches it when only tasks changed, or builds it again. The patch must
 * give the same order as the full sort, so the two have to change together. Completing a care
 * writes an intervention under a derived id, and later lists read those interventions to tell
 * which cares are done.
 */
#include "core/todos.h"

#include "core/controller/record_source.h"
#include "core/garden.h"
#include "core/record_reading.h"
#include "core/vocabulary.h"

#include <algorithm>
#include <array>

namespace toravel {

using namespace Qt::StringLiterals;
using reading::dateAt;
using reading::numberAt;

namespace {

// The records that keep upkeep lines, in the order the list shows them.
constexpr std::array<QStringView, 4> upkeepKinds { u"vehicle", u"home", u"pet", u"person" };

bool lineDue(const QDate &date, const std::optional<double> &counter,
    const std::optional<double> &mileage, bool hours, QDate today)
{
    if (date.isValid() && daysBetween(today, date) <= 7)
        return true;
    if (!counter || !mileage)
        return false;
    return *counter <= *mileage + (hours ? 10.0 : 500.0);
}

bool countsHours(const Entity &owner)
{
    return owner.text("unit") == u"h";
}

// An empty value changes nothing, and the first real one is taken whatever its size, so the result
// is empty only when no reading was found.
void keepHighest(std::optional<double> &highest, const std::optional<double> &value)
{
    if (value && (!highest || *value > *highest))
        highest = value;
}

// The latest date each care action was done on each plant.
QHash<QString, QHash<QString, QDate>> caresDone(const RecordSource &source)
{
    QHash<QString, QHash<QString, QDate>> done;
    for (const EntityPtr &intervention : source.list(u"intervention"_s)) {
        const QString plant = intervention->text("parentId");
        const QString action = intervention->text("careType");
        const QDate date = dateAt(intervention->data(), "date");
        if (plant.isEmpty() || action.isEmpty() || !date.isValid())
            continue;
        // A missing entry starts as a null QDate, which orders before every valid date, so the
        // first date found replaces it.
        QDate &latest = done[plant][action];
        latest = std::max(latest, date);
    }
    return done;
}

QList<std::pair<QString, QDate>> dueCares(
    const CareCalendar &care, const QHash<QString, QDate> &lastDone, QDate today)
{
    QList<std::pair<QString, QDate>> due;
    for (const auto &[action, months] : care) {
        const std::optional<QDate> start = periodStart(action, months, today);
        // An action never done yields a null date, which is before any start and so leaves the
        // care due. For a period starting on the 1st, a care done on the 1st settles it and one
        // done the day before does not.
        if (start && !(lastDone.value(action) >= *start))
            due.append({ action, *start });
    }
    return due;
}

// The undo given when the care was already recorded: nothing was saved, so there is nothing to
// take back.
QCoro::Task<void> doNothing()
{
    co_return;
}

// The record is looked up when the undo runs, not when it was offered, so one deleted in the
// meantime is left alone. The id is taken by value to live in the coroutine's frame.
QCoro::Task<void> undoCare(RecordSource &source, QString id)
{
    const EntityPtr held = source.find(id);
    if (!held || held->deleted())
        co_return;
    QList<Entity> changes { held->copy({ .deleted = true }) };
    QCoro::Task<void> saving = source.saveAll(std::move(changes));
    co_await std::move(saving);
}

// Plant, care type and date are taken by value because they are used after the caller's arguments
// may be gone. The source stays a reference and must outlive both the save and the undo.
QCoro::Task<UndoAction> doCompleteCare(
    RecordSource &source, Entity plant, QString careType, QDate date)
{
    std::optional<QDate> start;
    for (const auto &[action, months] : reading::careOf(plant)) {
        if (action == careType) {
            start = periodStart(action, months, date);
            break;
        }
    }
    // Two dates in one period share its start and so give the same id, which is what limits the
    // care to one record per period. When the care has no period at that date, the date itself
    // takes the place of the start.
    const QString id = careInterventionId(plant.id(), periodKey(careType, start.value_or(date)));
    const Json data { { "title", careLabels().label(careType, careType).toStdString() },
        { "careType", careType.toStdString() }, { "parentId", plant.id().toStdString() },
        { "date", isoDate(date).toStdString() } };

    const EntityPtr held = source.find(id);
    if (held && !held->deleted())
        co_return UndoAction(doNothing);
    // A deleted intervention is revived under its id with the new data; otherwise a new one is
    // made by the current user, with the household and visibility of the plant.
    Entity record = held ? held->copy({ .data = data, .deleted = false })
                         : Entity(id, u"intervention"_s, source.userId(), plant.householdId(), data,
                             plant.visibility());
    QList<Entity> changes { std::move(record) };
    QCoro::Task<void> saving = source.saveAll(std::move(changes));
    co_await std::move(saving);
    RecordSource *target = &source;
    // The lambda is not a coroutine itself: undoCare copies the id into its own frame, so the
    // action may be destroyed while the undo is still running.
    co_return UndoAction([target, id]() { return undoCare(*target, id); });
}

} // namespace

QList<Todo> todos(const RecordSource &source, const QDateTime &now)
{
    return HouseholdTodos(source).todos(now);
}

const QList<Todo> *KeptTodos::ready(const RecordSource &source, const QDateTime &now)
{
    const QList<EntityPtr> &records = source.entities();
    if (!_built || _household != source.householdId() || _now != now)
        return nullptr;
    // Holding _records keeps a share of the list's storage, so a source that edits its list
    // detaches to new storage. Still sharing it therefore means the records are the same.
    if (_records.isSharedWith(records) && _records.size() == records.size())
        return &_todos;
    if (followTasks(source)) {
        // Replaced only after the patch, which compares with the old records and needs them alive
        // while it uses pointers to them.
        _records = records;
        return &_todos;
    }
    return nullptr;
}

const QList<Todo> &KeptTodos::at(const RecordSource &source, const QDateTime &now)
{
    if (const QList<Todo> *kept = ready(source, now))
        return *kept;
    const QList<EntityPtr> &records = source.entities();
    _todos = todos(source, now);
    _records = records;
    _household = source.householdId();
    _now = now;
    _built = true;
    // The ranks are keyed by the addresses of the former records, which new ones may reuse, so
    // they cannot outlive them.
    _taskRanks.clear();
    return _todos;
}

void KeptTodos::rankTasks()
{
    // Ranks already filled are kept current by followTasks. A list without tasks leaves them empty
    // and is simply scanned again.
    if (!_taskRanks.isEmpty())
        return;
    for (qsizetype i = 0; i < _records.size(); ++i) {
        if (_records[i]->kind() == u"task")
            _taskRanks.insert(_records[i].get(), i);
    }
}

bool KeptTodos::followTasks(const RecordSource &source)
{
    // A save re-reads the same records in the same order, the ones saved replaced in place and
    // new ones at the end: anything else is not followed.
    const QList<EntityPtr> &records = source.entities();
    if (records.size() < _records.size())
        return false;
    QList<qsizetype> saved;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i < _records.size()) {
            // The same pointer means the same unchanged record, so contents need no comparing.
            // This loop only reads, which lets a refusal leave the list untouched.
            if (records[i] == _records[i])
                continue;
            if (records[i]->id() != _records[i]->id() || _records[i]->kind() != u"task")
                return false;
        }
        // A task is read by its own to-do alone: no other to-do depends on it.
        if (records[i]->kind() != u"task")
            return false;
        saved.append(i);
    }

    // The ranks of the tasks held, read before the records they stand for are let go.
    rankTasks();
    // All outdated to-dos go before any new one is placed. The task to-dos that remain each have a
    // rank, which the search below relies on: a missing one would read as 0.
    for (const qsizetype i : std::as_const(saved)) {
        if (i < _records.size()) {
            const Entity *before = _records[i].get();
            _todos.removeIf([before](const Todo &todo) {
                return todo.isTask() && todo.entity().get() == before;
            });
            _taskRanks.remove(before);
        }
    }
    const std::optional<QString> household = source.householdId();
    for (const qsizetype i : std::as_const(saved)) {
        const EntityPtr &task = records[i];
        // Ranked even when the task gets no to-do, so that the ranks cover every task of the
        // records.
        _taskRanks.insert(task.get(), i);
        // As the full list keeps them: open tasks of the household with a plain date.
        if (task->deleted() || task->householdId() != household || dataFlag(task->data(), "done")
            || !isIsoDate(task->text("date")))
            continue;
        Todo todo = Todo::ofTask(task);
        const QDate date = todo.date();
        // The full list is sorted by date, plant cares last, the tasks of one day first and in
        // the order of the records: the new to-do goes before the first that comes after it.
        const auto after = std::find_if(_todos.cbegin(), _todos.cend(), [&](const Todo &other) {
            if (other.care())
                return true;
            const QDate otherDate = other.date();
            if (otherDate != date)
                return date < otherDate;
            // Take a task of rank 4 on a day that holds a task of rank 2, then a deadline: 4 < 2
            // is false, the deadline answers true, and the new to-do lands between them.
            return !other.isTask() || i < _taskRanks.value(other.entity().get());
        });
        // When nothing comes after it, the search ends at cend() and the to-do is appended.
        _todos.insert(after - _todos.cbegin(), std::move(todo));
    }
    return true;
}

QList<Todo> upkeepTodos(const RecordSource &source, const QDateTime &now)
{
    return HouseholdTodos(source).upkeep(now);
}

bool upkeepDue(
    const RecordSource &source, const Entity &owner, const Json &line, const QDateTime &now)
{
    // The interventions are read only for a line with a counter to reach.
    const std::optional<double> counter = numberAt(line, "counter");
    return lineDue(dateAt(line, "date"), counter, counter ? mileage(source, owner) : std::nullopt,
        countsHours(owner), now.date());
}

// Walks every intervention at each call, which suits a single record; HouseholdTodos gathers the
// same maxima for all owners in one pass. Without any reading the result is empty, not zero.
std::optional<double> mileage(const RecordSource &source, const Entity &entity)
{
    std::optional<double> highest = numberAt(entity.data(), "counter");
    for (const EntityPtr &intervention : source.list(u"intervention"_s)) {
        if (intervention->text("vehicleId") == entity.id())
            keepHighest(highest, numberAt(intervention->data(), "counter"));
    }
    return highest;
}

QList<Json> upkeepOf(const Entity &entity)
{
    return reading::mapsAt(entity.data(), "todo");
}

qsizetype upkeepCount(const Entity &entity)
{
    const Json &lines = dataList(entity.data(), "todo");
    // Entries that are not objects do not count as lines, so the result can be lower than the size
    // of the stored array.
    return std::count_if(
        lines.begin(), lines.end(), [](const Json &line) { return line.is_object(); });
}

Entity withUpkeep(const Entity &entity, QList<Json> lines)
{
    Json data = entity.data();
    data["todo"] = Json::array();
    // The stored array is replaced whole, and no lines leave an empty array. Iterating by
    // non-const reference detaches a shared list, so the moves do not empty the caller's lines.
    for (Json &line : lines)
        data["todo"].push_back(std::move(line));
    return entity.copy({ .data = std::move(data) });
}

QCoro::Task<void> saveUpkeep(RecordSource &source, const Entity &entity, QList<Json> lines)
{
    return source.saveAll({ withUpkeep(entity, std::move(lines)) });
}

QStringList careDue(const RecordSource &source, const Entity &plant, const QDateTime &now)
{
    QHash<QString, QDate> lastDone;
    for (const EntityPtr &intervention : source.list(u"intervention"_s)) {
        if (intervention->text("parentId") != plant.id())
            continue;
        const QDate date = dateAt(intervention->data(), "date");
        QDate &latest = lastDone[intervention->text("careType")];
        // An unreadable date is null and never wins here, so an action with no other date counts
        // as never done.
        latest = std::max(latest, date);
    }
    QStringList due;
    for (const auto &[action, start] : dueCares(reading::careOf(plant), lastDone, now.date()))
        due.append(action);
    return due;
}

QString careInterventionId(const QString &plantId, const QString &periodKey)
{
    return derivedId({ plantId, periodKey });
}

QCoro::Task<UndoAction> completeCare(
    RecordSource &source, const Entity &plant, QString careType, QDate date)
{
    return doCompleteCare(source, plant, std::move(careType), date);
}

HouseholdTodos::HouseholdTodos(const RecordSource &source)
    : _deadlines(source)
{
    for (const EntityPtr &task : source.list(u"task"_s)) {
        if (dataFlag(task->data(), "done") || !isIsoDate(task->text("date")))
            continue;
        _tasks.append(task);
    }

    // Counters of the interventions by the record they were read on, in one pass.
    QHash<QString, std::optional<double>> counters;
    for (const EntityPtr &intervention : source.list(u"intervention"_s)) {
        if (const QString vehicle = intervention->text("vehicleId"); !vehicle.isEmpty())
            keepHighest(counters[vehicle], numberAt(intervention->data(), "counter"));
    }
    // The order of the kinds carries through to the list, where lines of the same day keep the
    // order in which they were read.
    for (const QStringView kind : upkeepKinds) {
        for (const EntityPtr &owner : source.list(kind.toString())) {
            const QList<Json> lines = upkeepOf(*owner);
            if (lines.isEmpty())
                continue;
            std::optional<double> highest = numberAt(owner->data(), "counter");
            // An owner at 41000 with interventions at 42500 and 40200 gets 42500. An owner without
            // interventions yields an empty value, which leaves its own reading in place.
            keepHighest(highest, counters.value(owner->id()));
            for (const Json &line : lines)
                _lines.append({ owner, line, dateAt(line, "date"), numberAt(line, "counter"),
                    highest, countsHours(*owner) });
        }
    }

    const QHash<QString, QHash<QString, QDate>> done = caresDone(source);
    for (const EntityPtr &plant : source.list(u"plant"_s))
        _plants.append({ plant, reading::careOf(*plant), done.value(plant->id()) });
}

bool HouseholdTodos::Line::dueOn(QDate today) const
{
    return lineDue(date, counter, mileage, hours, today);
}

QList<Todo> HouseholdTodos::upkeep(const QDateTime &now) const
{
    const QDate today = now.date();
    QList<Todo> due;
    // Lines come out in the order they were read, not by date. One due by its counter alone has no
    // date and takes today's, so every to-do can be sorted.
    for (const Line &line : _lines) {
        if (line.dueOn(today))
            due.append(Todo::ofUpkeep(line.owner, line.line,
                line.date.isValid() ? line.date : today, CounterReading { line.mileage }));
    }
    return due;
}

QList<Todo> HouseholdTodos::todos(const QDateTime &now) const
{
    QList<Todo> items;
    // Tasks are listed however far ahead they are, while upkeep lines and cares appear only once
    // due. They are added first because the stable sort keeps this order within a day, which
    // followTasks counts on.
    for (const EntityPtr &task : _tasks)
        items.append(Todo::ofTask(task));
    items.append(upkeep(now));
    for (const Plant &plant : _plants) {
        for (const auto &[action, start] : dueCares(plant.care, plant.lastDone, now.date()))
            items.append(Todo::ofCare(plant.plant, action, start));
    }
    for (const Deadline &deadline : _deadlines.at(now))
        items.append(Todo::ofDeadline(deadline));

    // Every date is readable here (tasks were kept only with a canonical one): read each once.
    QList<std::pair<QDate, qsizetype>> order;
    // Sorting pairs of date and index avoids moving whole to-dos and working out their dates at
    // every comparison.
    order.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        order.append({ items[i].date(), i });
    std::stable_sort(order.begin(), order.end(), [&items](const auto &a, const auto &b) {
        const bool careA = items[a.second].care().has_value();
        const bool careB = items[b.second].care().has_value();
        // When just one of the two is a care, the other goes first whatever the dates: a task on
        // the 9th precedes a care on the 2nd.
        if (careA != careB)
            return careB;
        return a.first < b.first;
    });
    QList<Todo> sorted;
    sorted.reserve(items.size());
    for (const auto &[date, index] : order)
        sorted.append(items[index]);
    return sorted;
}

} // namespace toravel
