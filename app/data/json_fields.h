#pragma once

#include "core/json.h"

#include <QString>

#include <optional>
#include <string>

namespace toravel {

// Total readers of a JSON object from a file or another program: a value of the wrong type
// reads as absent, never as a failure.

// A text value; none when absent or of another type.
inline std::optional<QString> readText(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// A flag read defensively: the stored value counts only when it is a flag, so a flag
// defaulting to true is false only when the object says false, and the reverse.
inline bool readFlag(const Json &object, const char *key, bool defaultValue)
{
    if (!object.is_object())
        return defaultValue;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_boolean())
        return defaultValue;
    return found->get<bool>();
}

} // namespace toravel
