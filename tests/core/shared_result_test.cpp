/*
 * Checks that SharedResult hands one outcome, a value or a failure, to however many callers wait
 * for it, before or after it is known. The outcome comes either from a task given to of, or by
 * hand through finish and fail. Waiters are taken first and awaited later, so that several are
 * pending on the same outcome.
 */
#include "core/shared_result.h"

#include "support/async.h"

#include <QCoro/QCoroTimer>
#include <QString>
#include <gtest/gtest.h>

#include <stdexcept>

namespace toravel {
namespace {

using namespace std::chrono_literals;

QCoro::Task<QString> later(QString value, bool fail)
{
    QCoro::Task<> pausing = QCoro::sleepFor(10ms);
    co_await std::move(pausing);
    if (fail)
        throw std::runtime_error("broken");
    co_return value;
}

TEST(SharedResult, everyWaiterGetsTheSameValue)
{
    int runs = 0;
    // The lambda is called on the spot and of receives its task, so runs counts how often the work
    // was started, not how many waiters asked.
    auto shared = SharedResult<QString>::of([&runs] {
        ++runs;
        return later(QStringLiteral("fait"), false);
    }());
    auto first = shared.result();
    auto second = shared.result();
    EXPECT_FALSE(shared.isFinished());
    EXPECT_EQ(test::await(std::move(second)), QStringLiteral("fait"));
    EXPECT_EQ(test::await(std::move(first)), QStringLiteral("fait"));
    EXPECT_EQ(runs, 1);
    // A waiter that comes after the end is answered at once.
    auto third = shared.result();
    EXPECT_TRUE(third.isReady());
    EXPECT_EQ(test::await(std::move(third)), QStringLiteral("fait"));
}

TEST(SharedResult, everyWaiterGetsTheSameFailure)
{
    auto shared = SharedResult<QString>::of(later(QString(), true));
    auto first = shared.result();
    auto second = shared.result();
    EXPECT_THROW(test::await(std::move(first)), std::runtime_error);
    EXPECT_THROW(test::await(std::move(second)), std::runtime_error);
    // A waiter that comes after the failure gets it too: the earlier waiters do not use it up.
    EXPECT_THROW(test::await(shared.result()), std::runtime_error);
}

TEST(SharedResult, theFirstOutcomeWinsAndCopiesShareIt)
{
    SharedResult<void> signal;
    const SharedResult<void> copy = signal;
    auto waiting = copy.result();
    signal.finish();
    signal.fail(std::make_exception_ptr(std::runtime_error("late")));
    EXPECT_TRUE(copy.isFinished());
    EXPECT_NO_THROW(test::await(std::move(waiting)));
    EXPECT_TRUE(SharedResult<void>::done().isFinished());
    EXPECT_EQ(test::await(SharedResult<int>::done(4).result()), 4);
}

TEST(SharedResult, waitingWithALimit)
{
    SharedResult<void> signal;
    // Running out of time gives false instead of throwing, and leaves the signal unfinished and
    // usable for the next wait.
    EXPECT_FALSE(test::await(signal.finishedWithin(20ms)));
    auto waiting = signal.finishedWithin(5s);
    signal.finish();
    EXPECT_TRUE(test::await(std::move(waiting)));
    // Once the signal has finished, even a limit of zero gives true.
    EXPECT_TRUE(test::await(signal.finishedWithin(0ms)));
}

} // namespace
} // namespace toravel
