#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace toravel {

// What the household queries and rules need of an open account: its records, the current
// household, the user, the memberships and rights, and the one write path. The controller
// implements it; tests implement it over a handful of records.
class RecordSource {
public:
    virtual ~RecordSource() = default;

    // Every record of the account, deleted ones included, in vault order.
    virtual const QList<EntityPtr> &entities() const = 0;
    // The non-deleted records of that kind in the current household; for "household", every
    // non-deleted household.
    virtual QList<EntityPtr> list(const QString &kind) const = 0;
    // The record with that id, deleted or not; null for an absent id or one no record has.
    virtual EntityPtr find(const std::optional<QString> &id) const = 0;
    // What `build` makes of the current household's records, under `key` (one key, one kind of
    // value): a source that knows when its records change keeps it until they are replaced or
    // another household is read; this one makes it again on every ask.
    using Derived = std::shared_ptr<const void>;
    virtual Derived derived(const QString &key, const std::function<Derived()> &build) const;

    // The current household, absent when the account has none.
    virtual std::optional<QString> householdId() const = 0;
    // Makes another household current for the rules that read "the current household", without
    // notifying anyone nor remembering the choice: the notification plan reads every household
    // this way within one synchronous step and puts the previous one back before it returns.
    virtual void setHouseholdSilently(std::optional<QString> id) = 0;
    // The signed-in user: "id" and "name".
    virtual const Json &user() const = 0;
    // Each membership: "householdId", "userId", "name", "role".
    virtual const QList<Json> &memberships() const = 0;
    // Whether the to-do lists show only the user's own to-dos.
    virtual bool mine() const = 0;

    // The role of that user (default: the signed-in user) in that household.
    virtual std::optional<QString> roleIn(const std::optional<QString> &householdId,
        const std::optional<QString> &userId = {}) const = 0;
    // Whether that user (default: the signed-in user) may change or remove the record.
    virtual bool editable(
        const Entity &entity, const std::optional<QString> &userId = {}) const = 0;

    // Saves the records in one transaction (refusing those the user may not edit) and
    // re-reads; an empty list does nothing.
    virtual QCoro::Task<void> saveAll(QList<Entity> entities) = 0;
    // Makes that household the current one.
    virtual void selectHousehold(const std::optional<QString> &id) = 0;

    QString userId() const;
};

// `derived` typed: `build` returns a `std::shared_ptr<const T>`, made at most once per records.
template <class T, class Build>
std::shared_ptr<const T> derivedOf(const RecordSource &source, const QString &key, Build build)
{
    return std::static_pointer_cast<const T>(
        source.derived(key, [&build]() -> RecordSource::Derived { return build(); }));
}

// The role that user holds in that household, as the memberships tell it.
std::optional<QString> roleFrom(const QList<Json> &memberships,
    const std::optional<QString> &householdId, const QString &userId);
// Whether that user may change or remove the record, as the memberships tell it: a household
// by its creator until the server has it, then by its admins; any other record by a member
// who is not a reader and owns it, shares its household's visibility or is one of its writers.
bool editableFrom(const QList<Json> &memberships, const Entity &entity, const QString &userId);

} // namespace toravel
