/*
 * Keeps records, memberships and the current household in memory, and answers the reads and writes
 * of RecordSource from them. Additions and saved batches both end in put, which keeps one record
 * per id, so list and find see a write at once. Failures set beforehand are thrown by list and
 * saveAll.
 */
#include "record_fixture.h"

#include "core/errors.h"

namespace toravel::test {

RecordFixture::RecordFixture(QString userId, QString householdId)
    : _user(Json { { "id", userId.toStdString() }, { "name", "Camille" } })
    , _householdId(householdId)
{
    // The household's own record belongs to no household, which is why list exempts that kind from
    // its household filter.
    add(Entity(householdId, QStringLiteral("household"), userId, std::nullopt,
        Json { { "title", "Foyer" } }, QStringLiteral("household")));
    addMembership(householdId, userId, QStringLiteral("admin"), QStringLiteral("Camille"));
}

EntityPtr RecordFixture::add(Entity entity)
{
    auto shared = Entity::share(std::move(entity));
    put(shared);
    return shared;
}

EntityPtr RecordFixture::add(const QString &kind, const QString &id, Json data)
{
    return add(
        Entity(id, kind, userId(), _householdId, std::move(data), QStringLiteral("household")));
}

// Replacing in the same slot keeps the order in which list returns the records.
void RecordFixture::put(EntityPtr entity)
{
    for (auto &existing : _entities) {
        if (existing->id() == entity->id()) {
            existing = std::move(entity);
            return;
        }
    }
    _entities.append(std::move(entity));
}

void RecordFixture::addMembership(
    const QString &householdId, const QString &userId, const QString &role, const QString &name)
{
    // Duplicates are not merged: roleIn answers with the first membership that matches both ids.
    _memberships.append(
        Json { { "householdId", householdId.toStdString() }, { "userId", userId.toStdString() },
            { "name", name.toStdString() }, { "role", role.toStdString() } });
}

void RecordFixture::setHouseholdSilently(std::optional<QString> id)
{
    // Noted before the move below empties `id`.
    _switches.append(id);
    _householdId = std::move(id);
}

QList<EntityPtr> RecordFixture::list(const QString &kind) const
{
    // Households can still be listed while the current one is set to fail.
    if (_failIn && _householdId == _failIn && kind != QStringLiteral("household"))
        throw StateError(QStringLiteral("Espace local illisible."));
    QList<EntityPtr> result;
    for (const auto &entity : _entities) {
        if (entity->deleted() || entity->kind() != kind)
            continue;
        if (kind == QStringLiteral("household") || entity->householdId() == _householdId)
            result.append(entity);
    }
    return result;
}

// Unlike list, also finds deleted records and those of other households.
EntityPtr RecordFixture::find(const std::optional<QString> &id) const
{
    if (!id)
        return nullptr;
    for (const auto &entity : _entities) {
        if (entity->id() == *id)
            return entity;
    }
    return nullptr;
}

std::optional<QString> RecordFixture::roleIn(
    const std::optional<QString> &householdId, const std::optional<QString> &userId) const
{
    // Without a user id, the question is about the account's own user.
    const QString who = userId.value_or(this->userId());
    for (const Json &membership : _memberships) {
        if (householdId && membership.value("householdId", "") == householdId->toStdString()
            && membership.value("userId", "") == who.toStdString())
            return QString::fromStdString(membership.value("role", ""));
    }
    return std::nullopt;
}

bool RecordFixture::editable(const Entity &entity, const std::optional<QString> &) const
{
    return _editable ? _editable(entity) : true;
}

// Takes the batch by value, so the coroutine owns the copies it moves into the store.
QCoro::Task<void> RecordFixture::saveAll(QList<Entity> entities)
{
    if (_failNext) {
        // Cleared as it is read, so only one call fails, even one given an empty batch.
        const QString message = *std::exchange(_failNext, std::nullopt);
        throw StateError(message);
    }
    if (entities.isEmpty())
        co_return;
    // The whole batch is checked before anything is written: if the second of three records is not
    // editable, none is stored or remembered.
    for (const Entity &entity : entities) {
        if (!editable(entity))
            throw StateError(QStringLiteral("Vous ne pouvez pas modifier cet élément."));
    }
    for (const Entity &entity : entities)
        entity.validate();
    // Remembered before the loop below moves the records out.
    _saved.append(entities);
    for (Entity &entity : entities)
        put(Entity::share(std::move(entity)));
    co_return;
}

} // namespace toravel::test
