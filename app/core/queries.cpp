/*
 * Answers questions about the current household's records by scanning the lists a RecordSource
 * hands out, keeping no state between calls. Most queries filter one kind of record by a text
 * field holding another record's id, then order or label what is left. The home lookup climbs from
 * record to record through those same fields, and the place line is built on it. Two entry points
 * write instead of read: they prepare an entity first, then pass it to a small coroutine that
 * awaits the save.
 */
#include "core/queries.h"

#include "core/data_values.h"
#include "core/family.h"
#include "core/recurrence.h"
#include "core/vocabulary.h"

#include <algorithm>

namespace toravel {

namespace {

// The deepest chain of records followed to find a home.
constexpr int maxHomeLinks = 4;

// Lower ranks sort first. A stage outside the list gets 3, the rank of "idea", so such a project
// sits among the ideas and still comes before the "done" ones at 4.
int stageRank(const QString &stage)
{
    static const QStringList order = { QStringLiteral("ongoing"), QStringLiteral("planned"),
        QStringLiteral("quote"), QStringLiteral("idea"), QStringLiteral("done") };
    const qsizetype rank = order.indexOf(stage);
    return rank < 0 ? 3 : int(rank);
}

// Adds a name unless it is empty or folds like one already listed.
void addName(QStringList &names, const QString &name)
{
    if (name.isEmpty())
        return;
    const QString folded = fold(name);
    // The spelling added first is the one kept, so callers add their preferred sources of names
    // first.
    for (const QString &known : names) {
        if (fold(known) == folded)
            return;
    }
    names.append(name);
}

// The source comes as a pointer and must outlive the task, while the household is taken by value
// so that the coroutine owns it across the suspension. Selection waits for the save: if saving
// throws, the current household stays as it was.
QCoro::Task<void> saveAndSelect(RecordSource *source, Entity household)
{
    // Read before the move below, which leaves `household` unusable.
    const QString id = household.id();
    QList<Entity> changes { std::move(household) };
    QCoro::Task<void> saving = source->saveAll(std::move(changes));
    co_await std::move(saving);
    source->selectHousehold(id);
}

QCoro::Task<void> saveOne(RecordSource *source, Entity entity)
{
    QList<Entity> changes { std::move(entity) };
    QCoro::Task<void> saving = source->saveAll(std::move(changes));
    co_await std::move(saving);
}

} // namespace

QList<EntityPtr> inHome(const RecordSource &source, const QString &kind, const QString &homeId)
{
    return linked(source, kind, QStringLiteral("homeId"), homeId);
}

// An empty `id` gets no special treatment: it matches the records whose text at `key` is empty.
QList<EntityPtr> linked(
    const RecordSource &source, const QString &kind, const QString &key, const QString &id)
{
    QList<EntityPtr> result;
    const std::string dataKey = key.toStdString();
    for (const EntityPtr &record : source.list(kind)) {
        if (record->text(dataKey) == id)
            result.append(record);
    }
    return result;
}

std::optional<QString> homeIdOf(const RecordSource &source, const Entity &record, int depth)
{
    return homeIdOf([&source](const QString &id) { return source.find(id); }, record, depth);
}

std::optional<QString> homeIdOf(const FindRecord &find, const Entity &record, int depth)
{
    if (record.kind() == u"home")
        return record.id();
    if (const QString homeId = record.text("homeId"); !homeId.isEmpty())
        return homeId;
    // Checked after the record's own "homeId", so a record reached at depth 4 can still answer but
    // is not climbed further. The limit also ends a loop of records that point at one another.
    if (depth >= maxHomeLinks)
        return std::nullopt;
    // The first link that finds a record settles the answer: when "parentId" resolves, "vehicleId"
    // is not tried, even if the parent's chain leads to no home.
    for (const char *key : { "parentId", "vehicleId" }) {
        if (const EntityPtr next = find(record.text(key)))
            return homeIdOf(find, *next, depth + 1);
    }
    return std::nullopt;
}

QList<EntityPtr> documentsOf(const RecordSource &source, const Entity &entity)
{
    // Stays empty for anything but a person, which turns off the match by holder below.
    const QString holderName
        = entity.kind() == u"person" ? fold(firstName(titleText(entity).trimmed())) : QString();
    QList<EntityPtr> result;
    for (const EntityPtr &document : source.list(QStringLiteral("document"))) {
        const bool attached = document->text("homeId") == entity.id()
            || document->text("vehicleId") == entity.id()
            || document->text("parentId") == entity.id();
        const QString holder = document->text("holder");
        const bool held = !holderName.isEmpty() && !holder.isEmpty() && fold(holder) == holderName;
        if (attached || held)
            result.append(document);
    }
    return result;
}

QList<EntityPtr> historyOf(const RecordSource &source, const Entity &entity)
{
    QList<EntityPtr> result
        = linked(source, QStringLiteral("intervention"), QStringLiteral("parentId"), entity.id());
    if (entity.kind() == u"vehicle") {
        // An intervention filed both on the vehicle and under it is one visit, shown once.
        for (const EntityPtr &intervention : linked(source, QStringLiteral("intervention"),
                 QStringLiteral("vehicleId"), entity.id())) {
            if (!result.contains(intervention))
                result.append(intervention);
        }
    }
    // Dates are compared as text, which follows the calendar for YYYY-MM-DD. Undated interventions
    // end up last, and equal dates keep the order they were gathered in.
    std::stable_sort(result.begin(), result.end(),
        [](const EntityPtr &a, const EntityPtr &b) { return a->text("date") > b->text("date"); });
    return result;
}

QString placeOf(const RecordSource &source, const Entity &entity)
{
    QStringList titles;
    // Lookups may return null or a deleted record; both are dropped here, as are empty titles, so
    // the joined line never shows a stray separator.
    const auto add = [&](const EntityPtr &record) {
        if (record && !record->deleted()) {
            if (const QString title = titleText(*record); !title.isEmpty())
                titles.append(title);
        }
    };
    if (entity.kind() != u"home")
        add(source.find(homeIdOf(source, entity)));
    add(source.find(entity.text("vehicleId")));
    if (entity.kind() == u"intervention" || entity.kind() == u"task"
        || entity.kind() == u"document") {
        const EntityPtr parent = source.find(entity.text("parentId"));
        // A home is left out as a parent because homes have their own slot at the front of the
        // line.
        if (parent && parent->kind() != u"home")
            add(parent);
    }
    return titles.join(QStringLiteral(" · "));
}

// The first rule that applies wins. A category that no rubric lists gives "Autre" at once,
// whatever the links say; without a category, a document with both a pet as parent and a "homeId"
// goes under "Animaux", not "Maison".
QString rubricOf(const RecordSource &source, const Entity &document)
{
    const QString category = document.text("category");
    if (!category.isEmpty()) {
        for (const Rubric &rubric : rubrics()) {
            if (rubric.categories.contains(category))
                return rubric.name;
        }
        return QStringLiteral("Autre");
    }
    if (!document.text("vehicleId").isEmpty())
        return QStringLiteral("Véhicules");
    if (const EntityPtr parent = source.find(document.text("parentId"))) {
        if (parent->kind() == u"pet")
            return QStringLiteral("Animaux");
        if (parent->kind() == u"person")
            return QStringLiteral("Papiers importants");
    }
    if (!document.text("homeId").isEmpty())
        return QStringLiteral("Maison");
    return QStringLiteral("Autre");
}

QStringList holders(const RecordSource &source)
{
    QStringList names;
    const std::optional<QString> household = source.householdId();
    for (const Json &membership : source.memberships()) {
        if (household && dataText(membership, "householdId") == *household
            && dataText(membership, "role") != u"reader")
            addName(names, firstName(dataText(membership, "name")));
    }
    // The signed-in user stands in only when no membership supplied a name.
    if (names.isEmpty()) {
        const Json *name = dataValue(source.user(), "name");
        addName(names, name == nullptr ? QStringLiteral("Vous") : firstName(plainText(*name)));
    }
    for (const EntityPtr &person : source.list(QStringLiteral("person")))
        addName(names, firstName(titleText(*person)));
    QStringList documentHolders;
    for (const EntityPtr &document : source.list(QStringLiteral("document")))
        documentHolders.append(document->text("holder"));
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(documentHolders.begin(), documentHolders.end());
    // Each name once: many papers share a holder.
    documentHolders.erase(
        std::unique(documentHolders.begin(), documentHolders.end()), documentHolders.end());
    for (const QString &holder : documentHolders)
        addName(names, holder);
    return names;
}

// A plain function, not a coroutine: the check runs during the call, and an existing household
// yields a task that does nothing.
QCoro::Task<void> ensureHousehold(RecordSource &source)
{
    if (source.householdId())
        return []() -> QCoro::Task<void> { co_return; }();
    Entity household = Entity::create(QStringLiteral("household"), source.userId(),
        Json { { "title", "Mon foyer" } }, { .visibility = QStringLiteral("household") });
    return saveAndSelect(&source, std::move(household));
}

QList<EntityPtr> projectsOf(const RecordSource &source, const QString &homeId)
{
    QList<EntityPtr> projects = inHome(source, QStringLiteral("project"), homeId);
    std::stable_sort(projects.begin(), projects.end(), [](const EntityPtr &a, const EntityPtr &b) {
        const int rankA = stageRank(a->text("stage"));
        const int rankB = stageRank(b->text("stage"));
        if (rankA != rankB)
            return rankA < rankB;
        const QString dateA = a->text("date");
        const QString dateB = b->text("date");
        // True when exactly one of the two has a date; that one goes first within the stage.
        if (dateA.isEmpty() != dateB.isEmpty())
            return dateB.isEmpty();
        if (dateA != dateB)
            return dateA < dateB;
        return titleText(*a) < titleText(*b);
    });
    return projects;
}

// Leaving "done" erases "finished", while saving "done" again keeps the date already there. A
// project finished on 2024-03-05, reopened, then finished on 2024-04-10 therefore ends with the
// April date. `project` is read only before the task is created, but `source` must outlive it.
QCoro::Task<void> advanceProject(
    RecordSource &source, const Entity &project, QString stage, QDate today)
{
    Json data = project.data();
    data["stage"] = stage.toStdString();
    if (stage != u"done")
        data.erase("finished");
    else if (project.text("finished").isEmpty())
        data["finished"] = isoDate(today).toStdString();
    return saveOne(&source, project.copy({ .data = std::move(data) }));
}

// Results are grouped by event in list order, not merged by date: a weekly event with three dates
// in the range gives three consecutive copies, even if another event falls between them.
QList<EntityPtr> eventsBetween(const RecordSource &source, QDate from, QDate to)
{
    QList<EntityPtr> result;
    for (const EntityPtr &event : source.list(QStringLiteral("event"))) {
        for (const QDate date : occurrences(event->data(), from, to))
            result.append(Entity::share(occurrence(*event, date)));
    }
    return result;
}

QList<EntityPtr> eventsOn(const RecordSource &source, QDate day)
{
    return eventsBetween(source, day, day);
}

QList<EntityPtr> notes(const RecordSource &source)
{
    QList<EntityPtr> result = source.list(QStringLiteral("note"));
    // Whether a note is pinned is read once per note, not at each comparison of the sort.
    const auto unpinned = std::stable_partition(result.begin(), result.end(),
        [](const EntityPtr &note) { return dataFlag(note->data(), "pinned"); });
    const auto latestFirst
        = [](const EntityPtr &a, const EntityPtr &b) { return a->updatedAt() > b->updatedAt(); };
    // Each side of the partition is sorted separately, so an old pinned note stays ahead of a
    // newer unpinned one.
    std::stable_sort(result.begin(), unpinned, latestFirst);
    std::stable_sort(unpinned, result.end(), latestFirst);
    return result;
}

} // namespace toravel
