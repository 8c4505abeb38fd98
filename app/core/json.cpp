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

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Where the string that opens at `from` (just after its quote) closes, or -1.
qsizetype stringEnd(QByteArrayView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i;
    }
    return -1;
}

qsizetype skipSpaces(QByteArrayView text, qsizetype from)
{
    while (from < text.size() && isSpace(text[from]))
        ++from;
    return from;
}

} // namespace

std::optional<QByteArrayView> topLevelString(QByteArrayView object, QByteArrayView key)
{
    qsizetype i = skipSpaces(object, 0);
    if (i >= object.size() || object[i] != '{')
        return std::nullopt;
    int depth = 1;
    for (++i; i < object.size() && depth > 0; ++i) {
        const char c = object[i];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            const qsizetype end = stringEnd(object, i + 1);
            if (end < 0)
                return std::nullopt;
            const QByteArrayView text = object.sliced(i + 1, end - i - 1);
            i = end;
            if (depth != 1)
                continue;
            // A string of the object itself is a member's name when a colon follows it.
            const qsizetype colon = skipSpaces(object, end + 1);
            if (colon >= object.size() || object[colon] != ':')
                continue;
            i = colon;
            if (text != key)
                continue;
            const qsizetype value = skipSpaces(object, colon + 1);
            if (value >= object.size() || object[value] != '"')
                return std::nullopt;
            const qsizetype valueEnd = stringEnd(object, value + 1);
            if (valueEnd < 0)
                return std::nullopt;
            const QByteArrayView found = object.sliced(value + 1, valueEnd - value - 1);
            if (found.contains('\\'))
                return std::nullopt;
            return found;
        }
    }
    return std::nullopt;
}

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
