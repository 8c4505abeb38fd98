#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace toravel {

// Readers of record data that take whatever shape the server sent: records synchronised from
// other devices are not validated, so none of these ever throws on a value of the wrong type.

// The value at `key` of a map; null for a missing key, a null value or a map that is no map.
const Json *dataValue(const Json &map, std::string_view key);
// The text form of that value; the empty text when it is absent.
QString dataText(const Json &map, std::string_view key);
// True only for the JSON value true.
bool dataFlag(const Json &map, std::string_view key);
// The list at `key`; an empty list for anything else.
const Json &dataList(const Json &map, std::string_view key);

// An ISO 8601 date or date and time; a calendar date alone is local midnight.
std::optional<QDateTime> isoMoment(const QString &text);

// The record's title; a title that is not a text reads through its text form.
QString titleText(const Entity &entity);

} // namespace toravel
