/*
 * Checks the limits set on JSON text: its size in bytes and the depth of its nesting. readJson
 * refuses the whole text when either limit is passed, while readJsonOfRecords gives up only the
 * records that are too deep and keeps the rest. topLevelString picks one string member out of an
 * object and ignores members of the same name further down.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>

using namespace toravel;

namespace {

// The depth counts the arrays alone: nested(2) gives [[1]], and an inner {} adds one more level.
QByteArray nested(int depth, const QByteArray &inner = "1")
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

TEST(ReadJson, BoundsTheSizeAndTheNesting)
{
    struct Row {
        const char *name;
        QByteArray text;
        qsizetype maxBytes;
        std::optional<Json> expected;
    };
    // Parsed without readJson, so the expected value does not come from the code under test.
    const Json deepest = Json::parse(nested(maxJsonDepth).toStdString());
    // "[1] " is valid JSON and fails on its fourth byte alone. The row at full depth takes 2 *
    // maxJsonDepth + 1 bytes, so its limit of 1000 fits depths up to 499. The object row wraps
    // maxJsonDepth objects around a last {}, which makes one level too many.
    const std::vector<Row> rows = {
        { "object", R"({"a": [1, {"b": null}]})", 100,
            Json { { "a", { 1, { { "b", nullptr } } } } } },
        { "exactly the size", "[1]", 3, Json::array({ 1 }) },
        { "one byte over", "[1] ", 3, std::nullopt },
        { "as deep as allowed", nested(maxJsonDepth), 1000, deepest },
        { "one level deeper", nested(maxJsonDepth + 1), 1000, std::nullopt },
        { "objects count as levels",
            QByteArray(maxJsonDepth, '{')
                .replace("{", "{\"a\":")
                .append("{}")
                .append(QByteArray(maxJsonDepth, '}')),
            10'000, std::nullopt },
        // Brackets inside texts, escaped quotes included, are no nesting.
        { "brackets in a text", "[\"" + QByteArray(500, '[') + "\\\"[[[\"]", 1000,
            Json::array({ std::string(500, '[') + "\"[[[" }) },
        // A quote after an even run of backslashes closes the text; after an odd one it is text.
        { "backslashes before quotes", R"(["\\","\\\"[","[["])", 100,
            Json::array({ "\\", "\\\"[", "[[" }) },
        { "a hundred thousand levels", nested(100'000), 1'000'000, std::nullopt },
        { "unclosed hundred thousand levels", QByteArray(100'000, '['), 1'000'000, std::nullopt },
        { "not JSON", "{oops", 100, std::nullopt },
        { "empty", "", 100, std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readJson(row.text, row.maxBytes), row.expected);
    }
}

// A record nested `depth` levels, counting its own braces.
QByteArray recordOf(const char *id, int depth)
{
    // The outer braces and the inner {} take two levels, which leaves depth - 2 arrays:
    // recordOf("a", 4) has "data":[[{}]]. The depth must be at least 2.
    return "{\"id\":\"" + QByteArray(id) + "\",\"data\":" + nested(depth - 2, "{}") + "}";
}

TEST(ReadJsonOfRecords, BoundsEachRecordOnItsOwn)
{
    const QByteArray limit = recordOf("a", maxRecordDepth);
    // The records lie two levels down, inside the object and its entities list, hence the 2 passed
    // below. Brackets in the version text must not shift that count.
    const QByteArray snapshot = "{\"version\":\"[{\",\"entities\":[" + limit + ","
        + recordOf("b", maxRecordDepth + 1) + "," + nested(5000) + "," + recordOf("c", 5000)
        + ",{\"id\":\"d\"}],\"memberships\":[]}";
    const std::optional<Json> read = readJsonOfRecords(snapshot, 1'000'000, 2);
    ASSERT_TRUE(read);
    const Json &entities = (*read)["entities"];
    ASSERT_EQ(entities.size(), 5u);
    EXPECT_EQ(entities[0], Json::parse(limit.toStdString()));
    // A record that is too deep shrinks to its id, and the bare array, which has none, becomes
    // null. Both keep their place, so later entries do not move.
    EXPECT_EQ(entities[1], (Json { { "id", "b" } }));
    EXPECT_EQ(entities[2], Json());
    EXPECT_EQ(entities[3], (Json { { "id", "c" } }));
    EXPECT_EQ(entities[4], (Json { { "id", "d" } }));
    EXPECT_EQ((*read)["version"], "[{");

    // One level of records: the members of the answer itself.
    const QByteArray answer = "{\"status\":\"conflict\",\"entity\":" + recordOf("e", 3000) + "}";
    EXPECT_EQ(readJsonOfRecords(answer, 1'000'000, 1),
        (Json { { "status", "conflict" }, { "entity", { { "id", "e" } } } }));
    // Cut short inside a record too deep, over the size, or not JSON: nothing.
    EXPECT_EQ(readJsonOfRecords(answer.first(answer.size() - 1000), 1'000'000, 1), std::nullopt);
    EXPECT_EQ(readJsonOfRecords(answer, 100, 1), std::nullopt);
    // The closing brackets come before any opening one, where a plain depth count would drop below
    // zero.
    EXPECT_EQ(readJsonOfRecords("]]" + answer, 1'000'000, 1), std::nullopt);
}

TEST(TopLevelString, FindsAMemberOfTheObjectItselfOnly)
{
    struct Row {
        const char *name;
        QByteArray text;
        std::optional<QByteArray> expected;
    };
    // An escaped value is given up and not decoded, so an empty result does not prove that the
    // member is missing.
    const std::vector<Row> rows = {
        { "after a nested record",
            R"({"id":"a","entity":{"status":"x","l":[{"status":"y"}]},"status":"pending"})",
            "pending" },
        { "spaces around", " {\n \"status\" : \"conflict\" }", "conflict" },
        // A value that looks like the name is not the member.
        { "name as a value", R"({"note":"status","status":"blocked"})", "blocked" },
        { "quotes and braces in texts", R"({"t":"a \"}\" {","status":"pending"})", "pending" },
        { "backslashes before quotes", R"({"t":"a\\","u":"\\\"}","status":"pending"})", "pending" },
        { "only nested", R"({"entity":{"status":"pending"}})", std::nullopt },
        { "not a string", R"({"status":3})", std::nullopt },
        { "escaped value", R"({"status":"pen\u0064ing"})", std::nullopt },
        { "an array", R"(["status","pending"])", std::nullopt },
        { "unfinished", R"({"status":"pend)", std::nullopt },
        { "empty", "", std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = topLevelString(row.text, "status");
        EXPECT_EQ(found ? std::optional(found->toByteArray()) : std::nullopt, row.expected);
    }
}

} // namespace
