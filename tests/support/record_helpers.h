#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QDate>
#include <QStringList>

// Shorthands for the tests of the household rules, next to the record fixture they go with.
namespace toravel::test {

inline Json J(const char *text)
{
    return Json::parse(text);
}

// A module of a panel with this data, as its drawing and its tile read it.
inline Entity module(const char *data)
{
    using namespace Qt::StringLiterals;
    return Entity(u"m"_s, u"circuit"_s, u"u1"_s, u"h1"_s, J(data), u"household"_s);
}

// The day the tests of drafts and fields take for today: a Wednesday.
inline const QDate draftsDay(2025, 3, 12);

// A text written in UTF-8, as the records' data holds it.
inline QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A day written as ISO text ("2025-07-10").
inline QDate day(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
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
