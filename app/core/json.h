#pragma once

#include <nlohmann/json.hpp>

#include <QByteArrayView>

#include <optional>
#include <string_view>

namespace toravel {

// Key order is behaviour (records keep the order their keys were written in) and integers
// differ from reals (validation tells them apart), so every JSON value is ordered.
using Json = nlohmann::ordered_json;

// The deepest nesting a JSON text may have. A record nests a handful of levels and a snapshot
// adds three around it; a value nested thousands of levels deep would exhaust the stack of
// whatever copies, compares or prints it.
inline constexpr int maxJsonDepth = 64;

// The deepest nesting of one record: the vault keeps a record inside one more level (a pending
// change, the trace of a merge), which must still be read back.
inline constexpr int maxRecordDepth = maxJsonDepth - 1;

// The member of an object named `key`, null or not; none when the object has no such member or
// the value is no object. Looked up by comparing the key as it is, without making a text of it
// as the library's own lookup does: records are read this way many times over.
inline const Json *memberOf(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    for (const auto &[name, value] : object.get_ref<const Json::object_t &>()) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

// Every JSON text the application reads goes through here: a text longer than `maxBytes`,
// nested deeper than maxJsonDepth, or not JSON at all, gives nothing.
std::optional<Json> readJson(QByteArrayView text, qsizetype maxBytes);

// readJson for a text that carries records at nesting `level` (1: the members of the top
// object, 2: the items of the lists there), such as a server's answer. Each value at that level
// may nest maxRecordDepth levels itself, whatever the others do: one nested deeper is replaced,
// before parsing, by an object of its "id" alone (null when it has none), which no record
// reader takes, so that one record another device nested too deep never keeps the rest from
// being read.
std::optional<Json> readJsonOfRecords(QByteArrayView text, qsizetype maxBytes, int level);

// The text of a string member of a JSON object without parsing the rest: the object's other
// members are only stepped over. Nothing when the member is missing, is not a string, holds an
// escape, or the text is not an object; a caller that must know then parses the whole text.
std::optional<QByteArrayView> topLevelString(QByteArrayView object, QByteArrayView key);

} // namespace toravel
