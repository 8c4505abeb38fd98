/*
 * Takes the record list, household, user and memberships from another source once, at
 * construction, then answers reads from them. Lookups by id, kind or derived key go through an
 * index over this object's own list, filled on first use.
 */
#include "core/controller/held_records.h"

#include <stdexcept>

namespace toravel {

HeldRecords::HeldRecords(const RecordSource &source)
    : _records(source.entities())
    , _householdId(source.householdId())
    , _user(source.user())
    , _memberships(source.memberships())
    , _mine(source.mine())
{
}

QList<EntityPtr> HeldRecords::list(const QString &kind) const
{
    return _index.list(kind, _householdId);
}

RecordSource::Derived HeldRecords::derived(
    const QString &key, const std::function<Derived()> &build) const
{
    return _index.derived(key, _householdId, build);
}

EntityPtr HeldRecords::find(const std::optional<QString> &id) const
{
    // An id no record has gives null too, the hash's default value.
    return id ? _index.ids().value(*id) : nullptr;
}

std::optional<QString> HeldRecords::roleIn(
    const std::optional<QString> &householdId, const std::optional<QString> &userId) const
{
    // The parameter hides the inherited userId(), hence the qualified call.
    return roleFrom(_memberships, householdId, userId ? *userId : RecordSource::userId());
}

bool HeldRecords::editable(const Entity &entity, const std::optional<QString> &userId) const
{
    return editableFrom(_memberships, entity, userId ? *userId : RecordSource::userId());
}

QCoro::Task<void> HeldRecords::saveAll(QList<Entity>)
{
    // With no co_await or co_return this is a plain function, so it throws at the call itself, not
    // when the task is awaited.
    throw std::logic_error("records held apart are only read");
}

} // namespace toravel
