#include "data/answer_queue.h"

#include "core/errors.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace toravel {
namespace {

NotificationAnswer answerOf(const char *key, std::optional<const char *> account)
{
    return NotificationAnswer { QString::fromUtf8(key), Answer::done,
        QDateTime(QDate(2025, 3, 1), QTime(9, 0)),
        account ? std::optional(QString::fromUtf8(*account)) : std::nullopt };
}

class AnswerQueueTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        _queue = AnswerQueue::of(path());
        ASSERT_TRUE(_queue);
    }
    const AnswerQueue &queue() const { return *_queue; }
    QByteArray content() const
    {
        QFile file(_queue->path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    void store(const QByteArray &text) const
    {
        QFile file(_queue->path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QStringList keys(const QList<NotificationAnswer> &answers)
    {
        QStringList keys;
        for (const NotificationAnswer &answer : answers)
            keys.append(answer.key);
        return keys;
    }

private:
    std::optional<AnswerQueue> _queue;
};

TEST_F(AnswerQueueTest, TakesTheAccountsAnswersAndThoseWithoutInFileOrder)
{
    queue().add(answerOf("task:a:30", "A"));
    queue().add(answerOf("task:b:30", "B"));
    queue().add(answerOf("task:none:30", std::nullopt));
    EXPECT_EQ(keys(queue().take(QStringLiteral("A"))),
        (QStringList { QStringLiteral("task:a:30"), QStringLiteral("task:none:30") }));
    EXPECT_EQ(
        content(), QByteArray::fromStdString(answerOf("task:b:30", "B").toJson().dump()) + '\n');
    EXPECT_EQ(keys(queue().take(QStringLiteral("B"))), QStringList { QStringLiteral("task:b:30") });
    EXPECT_EQ(content(), "<none>") << "an emptied queue deletes its file";
}

TEST_F(AnswerQueueTest, TakingNothingLeavesTheFileUntouched)
{
    queue().add(answerOf("task:a:30", "A"));
    queue().add(answerOf("task:b:30", "B"));
    const QByteArray before = content() + "not an answer\n";
    store(before);
    EXPECT_TRUE(queue().take(QStringLiteral("C")).isEmpty());
    EXPECT_EQ(content(), before);
}

TEST_F(AnswerQueueTest, SkipsLinesThatAreNotAnswers)
{
    store(R"({"key":"task:x:30","answer":"later","at":"2025-03-01T09:00:00.000"})"
          "\n"
          R"({"key":"task:y:30","answer":"done","at":"hier"})"
          "\n{broken\n\n"
          R"({"key":"task:z:30","answer":"open","at":"2025-03-01T09:00:00.000"})"
          "\r\n");
    EXPECT_EQ(keys(queue().take(QStringLiteral("A"))), QStringList { QStringLiteral("task:z:30") });
    EXPECT_EQ(content(), "<none>") << "the unreadable lines go with the rewrite";
}

TEST_F(AnswerQueueTest, ALineOrAFileBeyondTheBoundsIsLeftOutAndSavingStillWorks)
{
    const QByteArray good = R"({"key":"task:z:30","answer":"open","at":"2025-03-01T09:00:00.000"})"
                            "\n";
    store(QByteArray(100'000, '[') + QByteArray(100'000, ']') + "\n" + good);
    EXPECT_EQ(keys(queue().take(QStringLiteral("A"))), QStringList { QStringLiteral("task:z:30") });

    // Far more than the answers of a few days: damaged as a whole.
    store(good + QByteArray(5 * 1024 * 1024, '\n') + good);
    EXPECT_TRUE(queue().take(QStringLiteral("A")).isEmpty());
    queue().add(answerOf("task:a:30", "A"));
    EXPECT_EQ(keys(queue().take(QStringLiteral("A"))), QStringList { QStringLiteral("task:a:30") });
}

TEST_F(AnswerQueueTest, ClearDropsTheAccountAndTheUnownedAndRewritesAnyway)
{
    queue().add(answerOf("task:b1:30", "B"));
    queue().add(answerOf("task:b2:30", "B"));
    queue().clear(QStringLiteral("B"));
    EXPECT_EQ(content(), "<none>");

    queue().add(answerOf("task:a:30", "A"));
    store(content() + "junk\n");
    queue().clear(QStringLiteral("B"));
    EXPECT_EQ(
        content(), QByteArray::fromStdString(answerOf("task:a:30", "A").toJson().dump()) + '\n');

    queue().add(answerOf("task:none:30", std::nullopt));
    queue().clear(QStringLiteral("B"));
    EXPECT_EQ(keys(queue().take(QStringLiteral("A"))), QStringList { QStringLiteral("task:a:30") });
}

// Answers whose application failed go back ahead of those that came meanwhile.
TEST_F(AnswerQueueTest, PutBackKeepsTheTakenAnswersFirst)
{
    queue().add(answerOf("task:a1:30", "A"));
    const QList<NotificationAnswer> taken = queue().take(QStringLiteral("A"));
    queue().add(answerOf("task:a2:30", "A"));
    queue().putBack(taken);
    EXPECT_EQ(keys(queue().take(QStringLiteral("A"))),
        (QStringList { QStringLiteral("task:a1:30"), QStringLiteral("task:a2:30") }));
}

TEST_F(AnswerQueueTest, AddCreatesTheDirectoryAndAFailureIsReported)
{
    const auto nested = AnswerQueue::of(filePath(QStringLiteral("deeper/still")));
    nested->add(answerOf("task:a:30", "A"));
    EXPECT_EQ(nested->take(QStringLiteral("A")).size(), 1);

    QFile blocker(filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(AnswerQueue::of(blocker.fileName())->add(answerOf("task:a:30", "A")), StateError);
    EXPECT_FALSE(AnswerQueue::of(QString()));
}

} // namespace
} // namespace toravel
