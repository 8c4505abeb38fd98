#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

// Small readers of a form's values map shared by the draft's construction and its collection.
namespace toravel::draft_values {

inline std::string keyOf(const QString &key)
{
    return key.toStdString();
}

// The value at `key`, null when absent.
inline Json valueAt(const Json &map, const QString &key)
{
    const std::string name = keyOf(key);
    return map.is_object() && map.contains(name) ? map.at(name) : Json();
}

// The plain text form of a value; the empty text for null.
inline QString textOf(const Json &value)
{
    return value.is_null() ? QString() : plainText(value);
}

// Present and not null.
inline bool hasValue(const Json &map, const char *key)
{
    return map.is_object() && map.contains(key) && !map.at(key).is_null();
}

// Null, false, the empty text, an empty map or an empty list: what a form does not store.
inline bool isEmptyValue(const Json &value)
{
    return value.is_null() || (value.is_boolean() && !value.get<bool>())
        || (value.is_string() && value.get_ref<const std::string &>().empty())
        || ((value.is_object() || value.is_array()) && value.empty());
}

// The integer a value holds: an integer, a whole real, or a text of decimal digits with an
// optional sign (white space around it allowed).
inline std::optional<qint64> integerOf(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= std::uint64_t(std::numeric_limits<qint64>::max())
            ? std::optional<qint64>(qint64(number))
            : std::nullopt;
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Bounds as reals: 2^63 itself would overflow the conversion.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) <= 9.2e18)
            return qint64(number);
        return std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = QString::fromStdString(value.get_ref<const std::string &>())
                                  .trimmed()
                                  .toLongLong(&ok, 10);
        return ok ? std::optional(number) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace toravel::draft_values
