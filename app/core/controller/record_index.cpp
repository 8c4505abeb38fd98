/*
 * Answers lookups by id, by kind and by derived key from caches filled on first use over a list
 * owned elsewhere. The split by kind serves every household, while the filtered lists and derived
 * values belong to one household at a time. The owner calls replaced once the list has changed,
 * which drops these caches and patches the id index where it can.
 */
#include "core/controller/record_index.h"

namespace toravel {

void RecordIndex::replaced(const QList<EntityPtr> &previous)
{
    _kinds.reset();
    _lists.clear();
    _derived.clear();
    if (!_ids)
        return;
    // The re-read after an edit: the same rows in the same order, a few of them replaced and
    // some added at the end. Anything else builds the index again when it is next needed.
    if (_records.size() < previous.size()) {
        // A shorter list means some ids are gone, and patching only inserts.
        _ids.reset();
        return;
    }
    // Compares pointers: from [a, b] to [a, b2, c], a is skipped, b2 overwrites b under their
    // shared id and c is added.
    for (qsizetype i = 0; i < _records.size(); ++i) {
        if (i < previous.size() && _records[i] == previous[i])
            continue;
        if (i < previous.size() && _records[i]->id() != previous[i]->id()) {
            _ids.reset();
            return;
        }
        _ids->insert(_records[i]->id(), _records[i]);
    }
}

const QHash<QString, EntityPtr> &RecordIndex::ids() const
{
    if (!_ids) {
        _ids.emplace();
        _ids->reserve(_records.size());
        for (const EntityPtr &record : _records)
            _ids->insert(record->id(), record);
    }
    return *_ids;
}

QList<EntityPtr> RecordIndex::list(
    const QString &kind, const std::optional<QString> &householdId) const
{
    if (!_kinds) {
        _kinds.emplace();
        for (const EntityPtr &record : _records) {
            if (!record->deleted())
                (*_kinds)[record->kind()].append(record);
        }
    }
    const QList<EntityPtr> all = _kinds->value(kind);
    // Comes before the household check, so households can be listed while none is current.
    if (kind == u"household")
        return all;
    if (!householdId)
        return {};
    readIn(householdId);
    if (const auto cached = _lists.constFind(kind); cached != _lists.cend())
        return *cached;
    QList<EntityPtr> result;
    for (const EntityPtr &record : all) {
        if (record->householdId() == householdId)
            result.append(record);
    }
    _lists.insert(kind, result);
    return result;
}

void RecordIndex::readIn(const std::optional<QString> &householdId) const
{
    if (_listsHousehold == householdId)
        return;
    _lists.clear();
    _derived.clear();
    _listsHousehold = householdId;
}

std::shared_ptr<const void> RecordIndex::derived(const QString &key,
    const std::optional<QString> &householdId,
    const std::function<std::shared_ptr<const void>()> &build) const
{
    readIn(householdId);
    if (const auto kept = _derived.constFind(key); kept != _derived.cend())
        return *kept;
    // No iterator into _derived is held here, so build may ask for other derived values. It must
    // not leave another household read, or this value would be kept under that one.
    std::shared_ptr<const void> made = build();
    _derived.insert(key, made);
    return made;
}

} // namespace toravel
