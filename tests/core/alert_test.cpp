/*
 * Checks that the kind at the head of an alert's key decides whether it can be answered, and how
 * its text form is laid out.
 */
#include "core/alert.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

TEST(Alert, OnlyTaskRemindersAreAnswerable)
{
    const QDateTime when(QDate(2025, 3, 1), QTime(9, 0));
    struct Row {
        const char16_t *key;
        bool answerable;
    };
    // The last key shares its first four letters with a task reminder, so a test on "task" without
    // the colon would fail here.
    for (const Row &row :
        { Row { u"task:t1:30", true }, Row { u"event:e1:30", false },
            Row { u"week:h1:2025-03-03", false }, Row { u"deadline:d1:warranty:2025-03-01", false },
            Row { u"upkeep:u1:filtre:2025-03-01", false }, Row { u"tasks:x", false } }) {
        const Alert alert(
            QString::fromUtf16(row.key), when, QStringLiteral("t"), QStringLiteral("b"));
        SCOPED_TRACE(alert.key().toStdString());
        EXPECT_EQ(alert.answerable(), row.answerable);
    }
}

TEST(Alert, TextFormJoinsMomentTitleAndBody)
{
    // Hour and minute have one digit each, so the expected 09:04:00.000 also checks the zero
    // padding.
    const Alert alert(QStringLiteral("task:t1:30"), QDateTime(QDate(2025, 3, 1), QTime(9, 4)),
        QStringLiteral("Vidange"), QStringLiteral("Chaudière"));
    EXPECT_EQ(alert.toString(), QStringLiteral("2025-03-01 09:04:00.000 Vidange · Chaudière"));
}

} // namespace
} // namespace toravel
