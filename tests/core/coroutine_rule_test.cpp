// Why every co_await in this code base awaits a name (see core/shared_result.h): g++ 12
// destroys twice an aggregate or a capturing lambda made inside a co_await expression. The
// request body of an upload was such an aggregate; its second destruction freed the bytes
// Qt was still sending, which only the optimised build's allocator noticed.

#include "support/async.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

#include <chrono>

namespace toravel {
namespace {

using namespace std::chrono_literals;

// Counts its lives; holds no resource, so a second destruction is only counted.
struct Probe {
    static inline int made = 0;
    static inline int destroyed = 0;

    Probe() { ++made; }
    Probe(const Probe &) { ++made; }
    Probe(Probe &&) noexcept { ++made; }
    Probe &operator=(const Probe &) = default;
    Probe &operator=(Probe &&) = default;
    ~Probe() { ++destroyed; }
};

// Shaped like a request's options: an aggregate with a member that has a destructor.
struct Options {
    int method = 0;
    Probe body;
};

QCoro::Task<int> send(Options options)
{
    co_await QCoro::sleepFor(1ms);
    co_return options.method;
}

template <typename Action> QCoro::Task<int> run(Action action)
{
    co_await QCoro::sleepFor(1ms);
    co_return action();
}

QCoro::Task<int> awaitingNames()
{
    auto sending = send(Options { 2, Probe {} });
    const int sent = co_await sending;
    Probe captured;
    auto running = run([captured] { return 3; });
    const int ran = co_await std::move(running);
    co_return sent + ran;
}

QCoro::Task<int> awaitingTemporaries()
{
    const int sent = co_await send(Options { 2, Probe {} });
    Probe captured;
    const int ran = co_await run([captured] { return 3; });
    co_return sent + ran;
}

class CoroutineRule : public ::testing::Test {
protected:
    void SetUp() override { Probe::made = Probe::destroyed = 0; }

    // Frames of finished tasks may be freed on a later turn of the event loop.
    static void settle() { test::await(QCoro::sleepFor(20ms)); }
};

TEST_F(CoroutineRule, awaitingANamedTaskDestroysEveryArgumentOnce)
{
    EXPECT_EQ(test::await(awaitingNames()), 5);
    settle();
    EXPECT_EQ(Probe::destroyed, Probe::made);
}

// Pins the compiler's fault that the rule works around. When this fails, the compiler in use
// no longer destroys these temporaries twice and the rule may be relaxed.
TEST_F(CoroutineRule, thisCompilerDestroysTemporariesOfAnAwaitTwice)
{
    EXPECT_EQ(test::await(awaitingTemporaries()), 5);
    settle();
    EXPECT_EQ(Probe::destroyed, Probe::made + 2);
}

} // namespace
} // namespace toravel
