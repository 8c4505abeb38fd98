#include "core/json.h"

#include "core/logging.h"

#include <QByteArray>

#include <cstring>
#include <utility>
#include <vector>

namespace toravel {

namespace {

// Where the string that opens at `from` (just after its quote) closes, or -1. Strings make up
// most of a record: the quotes are looked for with memchr, and one closes the string when an
// even number of backslashes stands before it (the opening quote stops the count).
qsizetype stringEnd(QByteArrayView text, qsizetype from)
{
    while (from < text.size()) {
        const void *quote = std::memchr(text.data() + from, '"', std::size_t(text.size() - from));
        if (quote == nullptr)
            return -1;
        const qsizetype at = static_cast<const char *>(quote) - text.data();
        qsizetype slashes = 0;
        while (text[at - 1 - slashes] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            return at;
        from = at + 1;
    }
    return -1;
}

// Calls `bracket(position, depth)` for every bracket outside strings, with the depth after an
// opening one and before a closing one (1 for the top value's own brackets); stops at the
// first call that yields false. One pass without recursion, so that a hostile text never
// reaches the parser before it is measured. A text that is not JSON is refused by the parser
// afterwards.
template <typename Bracket> void eachBracket(QByteArrayView text, Bracket &&bracket)
{
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = stringEnd(text, i + 1);
            // A string left open holds everything after it.
            if (i < 0)
                return;
        } else if (c == '[' || c == '{') {
            if (!bracket(i, ++depth))
                return;
        } else if (c == ']' || c == '}') {
            if (!bracket(i, depth--))
                return;
        }
    }
}

bool withinDepth(QByteArrayView text, int limit)
{
    bool within = true;
    eachBracket(text, [&](qsizetype, int depth) { return within = depth <= limit; });
    return within;
}

std::optional<Json> parse(QByteArrayView text)
{
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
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
    if (text.size() > maxBytes || !withinDepth(text, maxJsonDepth))
        return std::nullopt;
    return parse(text);
}

std::optional<Json> readJsonOfRecords(QByteArrayView text, qsizetype maxBytes, int level)
{
    if (text.size() > maxBytes)
        return std::nullopt;
    // The values at `level` nested too deep, as (first, last) positions of their brackets.
    std::vector<std::pair<qsizetype, qsizetype>> tooDeep;
    qsizetype start = -1;
    int deepest = 0;
    eachBracket(text, [&](qsizetype at, int depth) {
        if (depth == level + 1) {
            if (start < 0) {
                start = at;
                deepest = depth;
            } else {
                if (deepest - level > maxRecordDepth)
                    tooDeep.emplace_back(start, at);
                start = -1;
            }
        }
        deepest = std::max(deepest, depth);
        // Not JSON: the parser says so.
        return depth >= 1;
    });
    // A value still open at the end: the text is cut, and too deep to be handed over.
    if (start >= 0 && deepest - level > maxRecordDepth)
        return std::nullopt;
    if (tooDeep.empty())
        return parse(text);

    QByteArray kept;
    kept.reserve(text.size());
    qsizetype from = 0;
    for (const auto &[first, last] : tooDeep) {
        kept.append(text.sliced(from, first - from));
        // The id holds neither quote nor backslash: topLevelString gives none that does.
        const std::optional<QByteArrayView> id = text[first] == '{'
            ? topLevelString(text.sliced(first, last + 1 - first), "id")
            : std::nullopt;
        if (id)
            kept.append("{\"id\":\"").append(*id).append("\"}");
        else
            kept.append("null");
        from = last + 1;
    }
    kept.append(text.sliced(from));
    qCWarning(lcApi) << tooDeep.size() << "record(s) nested deeper than" << maxRecordDepth
                     << "levels left out";
    if (!withinDepth(kept, level + maxRecordDepth))
        return std::nullopt;
    return parse(kept);
}

} // namespace toravel
