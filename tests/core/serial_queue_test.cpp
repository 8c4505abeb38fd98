/*
 * Checks that SerialQueue runs asynchronous actions one after another in call order, and that a
 * failure reaches its own caller without stopping those queued behind. The tests queue actions
 * through run, then await the returned tasks. Actions made from step write their start and end to
 * a log, whose order shows whether two overlapped.
 */
#include "core/serial_queue.h"

#include "support/async.h"

#include <QCoro/QCoroTimer>
#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace toravel {
namespace {

using namespace std::chrono_literals;

QCoro::Task<int> step(
    QStringList *log, QString name, std::chrono::milliseconds pause, bool fail, int value)
{
    log->append(name + QStringLiteral(" start"));
    if (pause > 0ms) {
        // The task gets a name before the await because g++ 12 destroys the temporaries of a
        // co_await expression twice.
        QCoro::Task<> pausing = QCoro::sleepFor(pause);
        co_await std::move(pausing);
    }
    log->append(name + QStringLiteral(" end"));
    if (fail)
        throw std::runtime_error(name.toStdString());
    co_return value;
}

std::function<QCoro::Task<int>()> action(
    QStringList *log, QString name, std::chrono::milliseconds pause, bool fail, int value)
{
    // A plain lambda, not a coroutine: step's own frame takes the values, so the task may outlive
    // the lambda. The log is passed as a pointer and must outlive both.
    return [=] { return step(log, name, pause, fail, value); };
}

TEST(SerialQueue, runsActionsOneAtATimeInCallOrderAndIsolatesFailures)
{
    SerialQueue queue;
    QStringList log;
    // The first action is the slowest: without the queue, the others would overtake it.
    auto first = queue.run(action(&log, QStringLiteral("a"), 30ms, false, 1));
    EXPECT_EQ(log, QStringList { QStringLiteral("a start") }) << "an idle queue starts at once";
    auto second = queue.run(action(&log, QStringLiteral("b"), 10ms, true, 2));
    auto third = queue.run(action(&log, QStringLiteral("c"), 0ms, false, 3));
    EXPECT_TRUE(queue.busy());

    // Awaiting c first lets all three run, since it starts only after a and b have ended.
    EXPECT_EQ(test::await(std::move(third)), 3);
    EXPECT_EQ(test::await(std::move(first)), 1);
    try {
        test::await(std::move(second));
        ADD_FAILURE() << "the failing action's caller must get its failure";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "b");
    }
    const QStringList expected { u"a start"_qs, u"a end"_qs, u"b start"_qs, u"b end"_qs,
        u"c start"_qs, u"c end"_qs };
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(queue.busy());
}

TEST(SerialQueue, anActionThatThrowsBeforeStartingDoesNotBlockTheQueue)
{
    SerialQueue queue;
    QStringList log;
    // Without a co_ keyword this lambda is an ordinary function, so it throws during the call and
    // never returns a task.
    auto broken = queue.run<int>([]() -> QCoro::Task<int> { throw std::runtime_error("at once"); });
    auto next = queue.run(action(&log, QStringLiteral("next"), 0ms, false, 7));
    EXPECT_THROW(test::await(std::move(broken)), std::runtime_error);
    EXPECT_EQ(test::await(std::move(next)), 7);
    EXPECT_FALSE(queue.busy());
}

QCoro::Task<void> count(int *counter, int *deepest, int *depth)
{
    ++*depth;
    *deepest = std::max(*deepest, *depth);
    ++*counter;
    --*depth;
    co_return;
}

// Many quick actions queued behind a slow one must not nest inside one another.
TEST(SerialQueue, aLongQueueOfQuickActionsDoesNotNest)
{
    SerialQueue queue;
    QStringList log;
    int counter = 0, deepest = 0, depth = 0;
    auto slow = queue.run(action(&log, QStringLiteral("slow"), 10ms, false, 0));
    std::vector<QCoro::Task<void>> quick;
    for (int i = 0; i < 20000; ++i)
        quick.push_back(queue.run<void>(
            [&counter, &deepest, &depth] { return count(&counter, &deepest, &depth); }));
    test::await(std::move(slow));
    // Actions run in call order, so once the last has ended the other 19999 have too.
    test::await(std::move(quick.back()));
    EXPECT_EQ(counter, 20000);
    EXPECT_EQ(deepest, 1);
}

} // namespace
} // namespace toravel
