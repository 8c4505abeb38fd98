/*
 * Checks how the reply to a notification becomes an answer, and how that answer is stored as JSON.
 * The table-driven suite gives answerOf a payload, an optional action and a fixed moment, and
 * expects a full answer or none. The plain tests then take an answer through toJson, fromJson and
 * toString. The expected texts spell out the shared moment, so changing it means changing them
 * too.
 */
#include "data/notification_answer.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

// Built without a zone, so it is local time and the literals below hold on machines in different
// zones.
const QDateTime at(QDate(2025, 3, 1), QTime(9, 4, 5, 120));

struct AnswerRow {
    const char *name;
    const char *payload;
    // No value means a response without an action, which is not the same as an action of unknown
    // name.
    std::optional<const char *> action;
    std::optional<Answer> answer; // none: no answer at all
    std::optional<const char *> account = std::nullopt;
};

class AnswerOfTest : public ::testing::TestWithParam<AnswerRow> { };

TEST_P(AnswerOfTest, Decodes)
{
    const AnswerRow &row = GetParam();
    NotificationResponse response { QString::fromUtf8(row.payload), std::nullopt };
    if (row.action)
        response.action = QString::fromUtf8(*row.action);
    const std::optional<NotificationAnswer> decoded = answerOf(response, at);
    // Presence must agree before either side is dereferenced. A mismatch ends the test here, and a
    // row that expects nothing ends at the return below.
    ASSERT_EQ(decoded.has_value(), row.answer.has_value());
    if (!decoded)
        return;
    EXPECT_EQ(decoded->key, QStringLiteral("task:t1:30"));
    EXPECT_EQ(decoded->answer, *row.answer);
    EXPECT_EQ(decoded->at, at);
    EXPECT_EQ(decoded->account,
        row.account ? std::optional(QString::fromUtf8(*row.account)) : std::nullopt);
}

// A payload answer beats the action: "done" with the action "postpone" gives done. One of the
// wrong type gives open even when the action says done, while null counts as absent and lets the
// action decide. Only a missing or non-text key refuses the whole object; a bad account is merely
// dropped.
INSTANTIATE_TEST_SUITE_P(Responses, AnswerOfTest,
    ::testing::Values(
        AnswerRow { "clickWithKeyOnly", R"({"key":"task:t1:30"})", std::nullopt, Answer::open },
        AnswerRow { "postponeAction", R"({"key":"task:t1:30","account":"u1"})", "postpone",
            Answer::postpone, "u1" },
        AnswerRow { "doneAction", R"({"key":"task:t1:30"})", "done", Answer::done },
        AnswerRow { "unknownActionIsOpen", R"({"key":"task:t1:30"})", "snooze", Answer::open },
        AnswerRow { "payloadAnswerWins", R"({"key":"task:t1:30","answer":"done"})", "postpone",
            Answer::done },
        AnswerRow { "payloadAnswerNotANameIsOpen", R"({"key":"task:t1:30","answer":7})", "done",
            Answer::open },
        AnswerRow { "payloadAnswerNullLeavesTheAction", R"({"key":"task:t1:30","answer":null})",
            "done", Answer::done },
        AnswerRow { "accountNotATextIsDropped", R"({"key":"task:t1:30","account":42})", "done",
            Answer::done },
        AnswerRow { "keyNumberGivesNothing", R"({"key":12})", "done", std::nullopt },
        AnswerRow { "noKeyGivesNothing", R"({"account":"u1"})", std::nullopt, std::nullopt },
        AnswerRow { "arrayGivesNothing", R"(["task:t1:30"])", std::nullopt, std::nullopt },
        AnswerRow { "notJsonGivesNothing", "task:t1:30", "done", std::nullopt },
        AnswerRow { "emptyPayloadGivesNothing", "", std::nullopt, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NotificationAnswer, JsonFormIsLocalTimeWithMillisecondsAndAccountOnlyWhenSet)
{
    NotificationAnswer answer { QStringLiteral("task:t1:30"), Answer::postpone, at,
        QStringLiteral("u1") };
    EXPECT_EQ(answer.toJson().dump(),
        R"({"key":"task:t1:30","answer":"postpone","at":"2025-03-01T09:04:05.120","account":"u1"})");
    EXPECT_EQ(NotificationAnswer::fromJson(answer.toJson()), answer);

    answer.account.reset();
    answer.at = at.toUTC(); // the stored form is local time whatever the value's zone
    EXPECT_EQ(answer.toJson().dump(),
        R"({"key":"task:t1:30","answer":"postpone","at":"2025-03-01T09:04:05.120"})");
    // The UTC value is turned to local time here as well.
    EXPECT_EQ(answer.toString(), QStringLiteral("task:t1:30 postpone 2025-03-01 09:04:05.120"));
}

TEST(NotificationAnswer, FromJsonRefusesWhatIsNotAnAnswer)
{
    // Each text spoils one thing: the case of the answer's name, the month, the type of the time,
    // the key, the answer, and lastly the object itself.
    for (const char *text : { R"({"key":"k","answer":"Done","at":"2025-03-01T09:04:05.120"})",
             R"({"key":"k","answer":"done","at":"2025-13-01T09:04:05"})",
             R"({"key":"k","answer":"done","at":20250301})",
             R"({"answer":"done","at":"2025-03-01T09:04:05"})",
             R"({"key":"k","at":"2025-03-01T09:04:05"})", R"("k")" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(NotificationAnswer::fromJson(Json::parse(text)));
    }
    // A time with a zone and microseconds, as another writer may give it, reads as local time.
    Json stored = Json::parse(R"({"key":"k","answer":"open","account":1})");
    // The text ends in .120123Z, and the digits past the millisecond must be cut for it to equal
    // the shared moment.
    stored["at"] = (at.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"))
        + QStringLiteral("123Z"))
                       .toStdString();
    const auto zoned = NotificationAnswer::fromJson(stored);
    ASSERT_TRUE(zoned);
    EXPECT_EQ(zoned->at, at);
    // QDateTime equality compares instants, so a value left in UTC would pass the line above.
    EXPECT_EQ(zoned->at.timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(zoned->account);
}

} // namespace
} // namespace toravel
