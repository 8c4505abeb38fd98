#include "core/json.h"

namespace toravel {

namespace {

// Measured before parsing, in one pass without recursion, so that a hostile text never
// reaches the parser at all. Brackets inside strings do not count; a text that is not JSON is
// refused by the parser afterwards.
bool withinDepth(QByteArrayView text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxJsonDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<Json> readJson(QByteArrayView text, qsizetype maxBytes)
{
    if (text.size() > maxBytes || !withinDepth(text))
        return std::nullopt;
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

} // namespace toravel
