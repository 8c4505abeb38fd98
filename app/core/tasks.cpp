/*
 * Completes, postpones and restores task records through a RecordSource. Completing gathers the
 * done copy and any next occurrence in one list, so both go through a single saveAll. Order in
 * that list matters: the entries after the first become the undo's created records, which
 * restoring marks as deleted.
 */
#include "core/tasks.h"

#include "core/assignees.h"
#include "core/data_values.h"
#include "core/recurrence.h"

namespace toravel {

namespace {

// Changes the next occurrence's data must carry; the first is always the completed task.
QList<Entity> completion(const RecordSource &source, const Entity &entity, const QDateTime &on)
{
    const Json &original = entity.data();
    Json done = original;
    done["done"] = true;
    QList<Entity> changes { entity.copy({ .data = std::move(done) }) };
    if (!repeats(original))
        return changes;

    const QString date = nextDate(original, on);
    const QString id = nextOccurrenceId(entity.id(), date);
    Json next = original;
    next["date"] = date.toStdString();
    next["done"] = false;
    // Kept in a named local because items() refers to the object it walks. The rotation comes
    // after these fields, so the assignee it picks has the last word.
    const Json series = seriesOf(original);
    for (const auto &[key, value] : series.items())
        next[key] = value;
    next.erase("planned");
    if (const std::optional<Assignee> turn = nextInTurn(source, entity)) {
        next["assignee"] = turn->name.toStdString();
        // A person without an id must not leave the previous assignee's id beside the new name.
        next.erase("assigneeId");
        if (turn->id)
            next["assigneeId"] = turn->id->toStdString();
    }

    // A live occurrence found under the derived id is left as it is and stays out of the changes,
    // so an undo does not delete it.
    const EntityPtr existing = source.find(id);
    if (!existing) {
        Json map = entity.toJson();
        map["id"] = id.toStdString();
        map["revision"] = 0;
        map["data"] = std::move(next);
        changes.append(Entity::fromJson(map));
    } else if (existing->deleted()) {
        changes.append(existing->copy({ .data = std::move(next), .deleted = false }));
    }
    return changes;
}

QCoro::Task<Undo> doComplete(RecordSource *source, Entity entity, QDateTime on)
{
    if (dataFlag(entity.data(), "done"))
        co_return Undo {};
    const QList<Entity> changes = completion(*source, entity, on);
    QCoro::Task<void> saving = source->saveAll(changes);
    co_await std::move(saving);
    Undo undo { std::move(entity), {} };
    for (qsizetype i = 1; i < changes.size(); ++i)
        undo.created.append(changes[i].id());
    co_return undo;
}

QCoro::Task<Undo> doPostpone(RecordSource *source, Entity entity, QDateTime date)
{
    Json data = entity.data();
    data["date"] = isoDate(date.toLocalTime()).toStdString();
    if (repeats(entity.data()) && !dataFlag(entity.data(), "afterDone")) {
        // Taken from the record as it was: the copy already holds the new day.
        const Json *planned = dataValue(entity.data(), "planned");
        // A first delay from the 1st to the 3rd stores the 1st; a second one to the 5th finds it
        // there and keeps it.
        data["planned"] = planned != nullptr ? *planned : Json(entity.text("date").toStdString());
    }
    QList<Entity> changes { entity.copy({ .data = std::move(data) }) };
    QCoro::Task<void> saving = source->saveAll(std::move(changes));
    co_await std::move(saving);
    co_return Undo { std::move(entity), {} };
}

QCoro::Task<void> doRestore(RecordSource *source, Undo undo)
{
    if (!undo.entity)
        co_return;
    QList<Entity> copies;
    // The old data goes onto the record held now, so its other fields stay current.
    if (const EntityPtr held = source->find(undo.entity->id()))
        copies.append(
            held->copy({ .data = undo.entity->data(), .deleted = undo.entity->deleted() }));
    for (const QString &id : undo.created) {
        if (const EntityPtr held = source->find(id); held && !held->deleted())
            copies.append(held->copy({ .deleted = true }));
    }
    QCoro::Task<void> saving = source->saveAll(std::move(copies));
    co_await std::move(saving);
}

} // namespace

QString nextOccurrenceId(const QString &taskId, const QString &date)
{
    return derivedId({ taskId, date });
}

// The coroutine gets its own copies of the entity and the moment, but only a pointer to the
// source, which must outlive the task.
QCoro::Task<Undo> complete(RecordSource &source, const Entity &entity, const QDateTime &on)
{
    return doComplete(&source, entity, on);
}

QCoro::Task<Undo> postpone(RecordSource &source, const Entity &entity, const QDateTime &date)
{
    return doPostpone(&source, entity, date);
}

QCoro::Task<void> restore(RecordSource &source, const Undo &undo)
{
    return doRestore(&source, undo);
}

} // namespace toravel
