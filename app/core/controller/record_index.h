#pragma once

#include "core/entity.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace toravel {

// The records of an account looked up by id, and by kind in one household: the screens and the
// rules ask for the same kinds many times between two reads, so each index is made on first use
// and kept until the records are replaced.
class RecordIndex {
public:
    // Indexes `records`, which outlives it.
    explicit RecordIndex(const QList<EntityPtr> &records)
        : _records(records)
    {
    }

    // The records were replaced; they held `previous` before.
    void replaced(const QList<EntityPtr> &previous);
    // Every record by id, deleted ones included.
    const QHash<QString, EntityPtr> &ids() const;
    // The non-deleted records of that kind in the household (none without one); for
    // "household", every non-deleted household.
    QList<EntityPtr> list(const QString &kind, const std::optional<QString> &householdId) const;
    // What `build` makes of the household's records under `key`, made on first ask.
    std::shared_ptr<const void> derived(const QString &key,
        const std::optional<QString> &householdId,
        const std::function<std::shared_ptr<const void>()> &build) const;

private:
    // Drops what was kept of another household than `householdId`.
    void readIn(const std::optional<QString> &householdId) const;

    const QList<EntityPtr> &_records;
    mutable std::optional<QHash<QString, EntityPtr>> _ids;
    mutable std::optional<QHash<QString, QList<EntityPtr>>> _kinds;
    // One household's records by kind, as they were asked for.
    mutable QHash<QString, QList<EntityPtr>> _lists;
    mutable QHash<QString, std::shared_ptr<const void>> _derived;
    // The household of `_lists` and `_derived`.
    mutable std::optional<QString> _listsHousehold;
};

} // namespace toravel
