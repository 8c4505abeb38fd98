#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QDateTime>
#include <QList>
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
// The flag at `key`; `otherwise` when the value is absent or not a flag, so a flag that
// defaults to true is false only when the map says false, and the reverse.
bool dataFlag(const Json &map, std::string_view key, bool otherwise = false);
// The list at `key`; an empty list for anything else.
const Json &dataList(const Json &map, std::string_view key);
// The maps of the list at `key`, in order; an element that is not a map is skipped.
QList<Json> dataMaps(const Json &map, std::string_view key);
// The value at `key` when it is a text; none for any other type.
std::optional<QString> dataString(const Json &map, std::string_view key);
// The value itself when it is a text; empty for any other type.
QString stringOf(const Json &value);

// A JSON list of these values, in order (how a list read by `dataMaps` is stored back).
Json jsonList(const QList<Json> &values);

// An ISO 8601 date or date and time; a calendar date alone is local midnight.
std::optional<QDateTime> isoMoment(const QString &text);

// The longest title titleText gives.
inline constexpr qsizetype titleTextLength = 1000;
// The record's title; a title that is not a text reads through its text form. One longer
// than titleTextLength (only another device can store it) is cut, an ellipsis last.
QString titleText(const Entity &entity);

} // namespace toravel
