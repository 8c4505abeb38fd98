#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"

#include <QList>
#include <QString>

#include <string_view>

// Readers shared by the house rules (panel, plumbing, meters, emergency sheet). Records reach
// the device from the server without validation, so every reader here is total: a value of the
// wrong type reads as absent or empty, and a list element that is not a map is skipped.
namespace toravel::house {

// The current household's non-deleted records of that kind whose data at `key`, as text,
// equals `id`, in the source's order.
QList<EntityPtr> linked(
    const RecordSource &source, const QString &kind, std::string_view key, const QString &id);
// The records of that kind belonging to the home (data "homeId").
QList<EntityPtr> inHome(const RecordSource &source, const QString &kind, const QString &homeId);

// `Entity::title`, except that a title stored as another type reads as its text form.
QString titleOf(const Entity &entity);

// The maps of the list at `key`, in order; nothing when the value is not a list.
QList<Json> mapsIn(const Json &map, std::string_view key);
// A JSON list of these values, in order.
Json jsonList(const QList<Json> &values);
// The text form of the map's value at `key`; empty when absent, null or the map is no map.
QString textIn(const Json &map, std::string_view key);
// The map's value at `key` when it is a text.
std::optional<QString> stringIn(const Json &map, std::string_view key);

// Every line break of the text (CR LF, LF or CR) replaced by ", ".
QString linesJoined(const QString &text);

} // namespace toravel::house
