/*
 * Checks how the lock delay is read from and saved to lock.json in a directory of its own. Each
 * test loads a LockDelay from that directory, then looks at its value, its changed signal and the
 * bytes on disk. Content that cannot be used gives five minutes instead of an error, while
 * choosing a duration that is not offered throws.
 */
#include "data/lock_delay.h"

#include "core/errors.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace toravel {
namespace {

using std::chrono::minutes;

class LockDelayTest : public test::TempDirTest {
protected:
    void store(const QByteArray &content)
    {
        QFile file(filePath(QStringLiteral("lock.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray stored()
    {
        QFile file(filePath(QStringLiteral("lock.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
};

TEST_F(LockDelayTest, ReadsOnlyAChoiceGivenAsANumber)
{
    struct Row {
        const char *content;
        int minutes;
    };
    // 15.0 counts because it is a number equal to a choice. 10 is a number but no choice, "30" and
    // true are not numbers, and the rest is not a readable object; all of these fall back to 5.
    for (const Row &row : { Row { "{\"minutes\":30}", 30 }, Row { "{\"minutes\":60}", 60 },
             Row { "{\"minutes\":15.0}", 15 }, Row { "{\"minutes\":10}", 5 },
             Row { "{\"minutes\":\"30\"}", 5 }, Row { "{\"minutes\":true}", 5 }, Row { "[30]", 5 },
             Row { "{\"minutes\":3", 5 }, Row { "", 5 }, Row { "\xff\xfe", 5 } }) {
        SCOPED_TRACE(row.content);
        store(row.content);
        EXPECT_EQ(LockDelay::load(path())->value(), minutes(row.minutes));
    }
}

TEST_F(LockDelayTest, MissingFileGivesFiveMinutes)
{
    EXPECT_EQ(LockDelay::load(path())->value(), minutes(5));
}

TEST_F(LockDelayTest, IdleIsTheDelayButAtLeastFifteenMinutes)
{
    auto delay = LockDelay::load(path());
    // The chosen delay counts only above the floor: 5 is raised to 15, while 30 stays 30.
    for (auto [chosen, idle] : { std::pair { 5, 15 }, { 15, 15 }, { 30, 30 }, { 60, 60 } }) {
        delay->choose(minutes(chosen));
        EXPECT_EQ(delay->idle(), minutes(idle)) << chosen;
    }
}

TEST_F(LockDelayTest, ChoosingWritesTheMinutesAndNotifiesOnAChange)
{
    auto delay = LockDelay::load(path());
    QSignalSpy changes(delay.get(), &LockDelay::changed);
    delay->choose(minutes(30));
    EXPECT_EQ(stored(), "{\"minutes\":30}");
    // Choosing the current value again emits nothing, so the count stays at 1.
    delay->choose(minutes(30));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(LockDelay::load(path())->value(), minutes(30));
}

TEST_F(LockDelayTest, AnotherDurationIsRefusedAndChangesNothing)
{
    auto delay = LockDelay::load(path());
    QSignalSpy changes(delay.get(), &LockDelay::changed);
    EXPECT_THROW(delay->choose(minutes(10)), std::invalid_argument);
    EXPECT_EQ(delay->value(), minutes(5));
    EXPECT_EQ(changes.count(), 0);
    // The refusal comes before any write: no file has been created.
    EXPECT_EQ(stored(), "<none>");
}

// A damaged file must not stop the setting from ever being saved again.
TEST_F(LockDelayTest, ChoosingAgainRepairsADamagedFile)
{
    store("{\"minu");
    auto delay = LockDelay::load(path());
    delay->choose(minutes(15));
    EXPECT_EQ(stored(), "{\"minutes\":15}");
}

// Every setting file is read through the same bounds: one nested a hundred thousand levels
// deep, or larger than any setting, reads as damaged.
TEST_F(LockDelayTest, AFileBeyondTheBoundsGivesTheDefaultAndSavingStillWorks)
{
    // Both texts hold a valid "minutes" of 30, so getting 5 shows that the whole file was turned
    // down and not just its extra member.
    for (const QByteArray &content :
        { "{\"minutes\":30,\"x\":" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}",
            "{\"minutes\":30,\"x\":\"" + QByteArray(100'000, 'x') + "\"}" }) {
        store(content);
        auto delay = LockDelay::load(path());
        EXPECT_EQ(delay->value(), minutes(5));
        delay->choose(minutes(30));
        EXPECT_EQ(stored(), "{\"minutes\":30}");
    }
}

TEST_F(LockDelayTest, WithoutDirectoryTheChoiceHoldsForTheRunOnly)
{
    // An empty path stands for no directory; choosing must then work without throwing.
    auto delay = LockDelay::load(QString());
    EXPECT_EQ(delay->value(), minutes(5));
    delay->choose(minutes(60));
    EXPECT_EQ(delay->value(), minutes(60));
}

TEST_F(LockDelayTest, AFailedWriteIsReportedAfterTheValueChanged)
{
    // A plain file where the directory should be: it can be found, not written into.
    const QString blocked = filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto delay = LockDelay::load(blocked);
    QSignalSpy changes(delay.get(), &LockDelay::changed);
    // The value and the signal come before the write, so a caller that catches this error already
    // has the new delay in force, though it was not saved.
    EXPECT_THROW(delay->choose(minutes(30)), StateError);
    EXPECT_EQ(delay->value(), minutes(30));
    EXPECT_EQ(changes.count(), 1);
}

} // namespace
} // namespace toravel
