#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// Lenient readers of record data for the household rules. Records from the server are merged
// without validation, and the reminder plan reads every household two seconds after each
// change: a value of an unexpected shape must read as absent, never throw.
namespace toravel::reading {

// The value at `key` of a map; null when `object` is not a map, the key is absent or null.
const Json *valueAt(const Json &object, std::string_view key);
// The plain text form of the value at `key`; empty when absent or null.
QString textAt(const Json &object, std::string_view key);
// YYYY-MM-DD, or an ISO date and time whose date is taken; invalid for anything else.
QDate dateOf(const QString &text);
QDate dateAt(const Json &object, std::string_view key);
// A number, or a text holding a decimal number written with a point; finite only.
std::optional<double> numberAt(const Json &object, std::string_view key);
// The maps of the list at `key`, in order; anything else in or instead of the list is left out.
QList<Json> mapsAt(const Json &object, std::string_view key);
// The record's title; a title of another type reads as its text form.
QString titleOf(const Entity &entity);
// The plant's care calendar; a calendar of another shape reads as empty, an action whose
// months are not a list as no month, and a month that is not a number is left out.
CareCalendar careOf(const Entity &entity);
// The record's title folded and padded with a space on each side, so that a keyword written
// with spaces matches whole words only.
QString paddedTitle(const Entity &entity);

} // namespace toravel::reading
