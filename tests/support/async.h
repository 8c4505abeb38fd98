#pragma once

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>
#include <functional>

namespace toravel::test {

namespace detail {

// QCoro's own waitFor never returns when the task fails (its helper coroutine dies with the
// exception before quitting the loop), so the outcome is caught here and handed back.
template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &failure,
                     bool &done, QEventLoop &loop)
{
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> settle(QCoro::Task<> task, std::exception_ptr &failure, bool &done,
                            QEventLoop &loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace detail

// Runs a task to completion on this thread's event loop and returns its result (or throws
// its exception).
template <typename T>
T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto running = detail::settle(std::move(task), failure, done, loop);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> value;
        auto running = detail::settle(std::move(task), value, failure, done, loop);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*value);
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
