#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QStringList>

// Shorthands for the tests of the household rules, next to the record fixture they go with.
namespace toravel::test {

inline Json J(const char *text)
{
    return Json::parse(text);
}

// The ids of the records, in order.
inline QStringList idsOf(const QList<EntityPtr> &records)
{
    QStringList ids;
    for (const EntityPtr &record : records)
        ids.append(record->id());
    return ids;
}

} // namespace toravel::test
