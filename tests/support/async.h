#pragma once

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace toravel::test {

namespace detail {

// QCoro 0.8's waitFor never returns when the task throws (its exception is lost inside and
// the loop is never quit), so the outcome is caught here and thrown again outside.
template <typename T, typename Stored>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<Stored> *value, std::exception_ptr *error)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            value->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
}

} // namespace detail

// Runs a task to completion on this thread's event loop and returns its result (or throws
// its exception).
template <typename T>
T await(QCoro::Task<T> &&task)
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    QCoro::waitFor(detail::capture<T, Stored>(std::move(task), &value, &error));
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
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
