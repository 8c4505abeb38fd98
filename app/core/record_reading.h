#pragma once

#include "core/data_values.h"
#include "core/entity.h"
#include "core/json.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// More lenient readers of record data for the deadline, to-do and reminder rules, beside those
// of data_values.h. The reminder plan reads every household two seconds after each change: a
// value of an unexpected shape must read as absent, never throw.
namespace toravel::reading {

// An ISO date, or the date of an ISO date and time; invalid for anything else.
QDate dateAt(const Json &object, std::string_view key);
// A number, or a text holding a decimal number written with a point; finite only.
std::optional<double> numberAt(const Json &object, std::string_view key);
// The maps of the list at `key`, in order; anything else in or instead of the list is left out.
QList<Json> mapsAt(const Json &object, std::string_view key);
// The plant's care calendar; a calendar of another shape reads as empty, an action whose
// months are not a list as no month, and a month that is not a number is left out.
CareCalendar careOf(const Entity &entity);
// The record's title folded and padded with a space on each side, so that a keyword written
// with spaces matches whole words only.
QString paddedTitle(const Entity &entity);

} // namespace toravel::reading
