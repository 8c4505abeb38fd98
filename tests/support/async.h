#pragma once

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <exception>
#include <type_traits>
#include <functional>

namespace toravel::test {

namespace detail {

// QCoro's waitFor never returns when the task fails: the failure stays in a task nobody awaits
// and the loop is never told to stop. This catches it for `await` to throw again.
template <typename T>
QCoro::Task<T> caught(QCoro::Task<T> task, std::exception_ptr *failure)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            co_return co_await std::move(task);
        }
    } catch (...) {
        *failure = std::current_exception();
    }
    if constexpr (!std::is_void_v<T>)
        co_return T {};
}

} // namespace detail

// Runs a task to completion on this thread's event loop and returns its result (or throws
// its exception).
template <typename T>
T await(QCoro::Task<T> &&task)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::caught(std::move(task), &failure));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        T result = QCoro::waitFor(detail::caught(std::move(task), &failure));
        if (failure)
            std::rethrow_exception(failure);
        return result;
    }
}

// Processes events until the condition holds or the time runs out; true when it held.
inline bool waitUntil(const std::function<bool()> &condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace toravel::test
