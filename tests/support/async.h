#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace toravel::test {

namespace detail {

// What a task left behind: its value (none for a task without one) or its exception.
template <typename T> struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr failure;
    bool done = false;
};

// QCoro::waitFor loses a task's exception and then waits forever, so the task runs inside
// this coroutine, which keeps whatever came out of it and always stops the loop.
template <typename T>
QCoro::Task<> keepOutcome(QCoro::Task<T> task, Outcome<T> *outcome, QEventLoop *loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value.emplace(true);
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
    loop->quit();
}

} // namespace detail

// Runs a task to completion on this thread's event loop and returns its result (or throws
// its exception).
template <typename T> T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    detail::Outcome<T> outcome;
    detail::keepOutcome(std::move(task), &outcome, &loop);
    if (!outcome.done)
        loop.exec();
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// Runs what the event loop holds now and whatever that sets off in turn (queued signals and
// the coroutines they resume, posted events, due timers, the pages' refreshes), until a turn
// of the loop delivers nothing. How far that goes depends on the code alone, never on the
// machine's load. It waits for no timer that is not due yet, no other thread and no other
// process: waitUntil waits for those. A loop that never rests (each turn posting the next
// one's work) fails the test.
void settle();

// Waits for the condition: while it does not hold, settles, then sleeps until the next event
// (another thread's, a timer's, a socket's). True when it held before `limit`, which only
// ends a hang: a loaded machine may run a test many times slower than a quiet one.
bool waitUntil(const std::function<bool()> &condition,
    std::chrono::milliseconds limit = std::chrono::seconds(30));

// The task with its result dropped: one kind of task to keep for dialogs that end with
// different results.
template <typename T> QCoro::Task<> withoutResult(QCoro::Task<T> task)
{
    auto running = std::move(task);
    co_await running;
}

} // namespace toravel::test
