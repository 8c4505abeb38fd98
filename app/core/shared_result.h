#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace toravel {

// The rule of every coroutine here: a co_await awaits a plain name, never an expression that
// builds something. g++ 12 destroys twice a temporary with a destructor made inside a co_await
// expression (an aggregate of options, a capturing lambda, the arguments of a call made in
// place), which frees memory still in use; tests/core/coroutine_rule_test.cpp shows it. So the
// task or awaitable is built into a named local first, then awaited:
//     QCoro::Task<Json> sending = api.send(RequestOptions { ... });
//     const Json answer = co_await std::move(sending);
// tests/core/source_rules_test.cpp holds every source to this.

// Tells the waiters of a SharedResult that it has finished.
class SharedResultNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

// One pending outcome that any number of coroutines may await, each getting the same value
// (a copy) or the same exception. A QCoro::Task has a single consumer; this is what hands the
// same operation in progress to several callers. Copies share one state.
template <typename T> class SharedResult {
    struct Nothing { };
    using Stored = std::conditional_t<std::is_void_v<T>, Nothing, T>;

    struct State {
        bool finished = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        SharedResultNotifier notifier;
    };

public:
    // A result still to come.
    SharedResult()
        : _state(std::make_shared<State>())
    {
    }

    // A result that finishes with the outcome of the task, which starts now.
    static SharedResult of(QCoro::Task<T> task)
    {
        SharedResult result;
        // The driving coroutine owns what it needs; QCoro frees it when it ends.
        drive(result, std::move(task));
        return result;
    }

    // Already finished results.
    static SharedResult done() requires std::is_void_v<T>
    {
        SharedResult result;
        result.finish();
        return result;
    }
    template <typename U = T> static SharedResult done(U value) requires(!std::is_void_v<T>)
    {
        SharedResult result;
        result.finish(std::move(value));
        return result;
    }

    bool isFinished() const { return _state->finished; }

    // The first outcome given wins; later ones are ignored.
    void finish() requires std::is_void_v<T> { settle(Nothing {}, nullptr); }
    template <typename U = T> void finish(U value) requires(!std::is_void_v<T>)
    {
        settle(std::move(value), nullptr);
    }
    void fail(std::exception_ptr error) { settle(std::nullopt, std::move(error)); }

    // Waits for the outcome: the value, or the exception thrown again.
    QCoro::Task<T> result() const { return waitFor(_state); }

    // Waits at most `limit`; true when the result finished (successfully or not) in time.
    QCoro::Task<bool> finishedWithin(std::chrono::milliseconds limit) const
    {
        return waitWithin(_state, limit);
    }

private:
    void settle(std::optional<Stored> value, std::exception_ptr error)
    {
        if (_state->finished)
            return;
        _state->finished = true;
        _state->value = std::move(value);
        _state->error = std::move(error);
        // Keep the state alive while waiters resume: one of them may drop the last copy.
        const std::shared_ptr<State> keep = _state;
        Q_EMIT keep->notifier.finished();
    }

    static QCoro::Task<void> drive(SharedResult result, QCoro::Task<T> task)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result.finish();
            } else {
                result.finish(co_await std::move(task));
            }
        } catch (...) {
            result.fail(std::current_exception());
        }
    }

    static QCoro::Task<T> waitFor(std::shared_ptr<State> state)
    {
        if (!state->finished) {
            auto finished = qCoro(&state->notifier, &SharedResultNotifier::finished);
            co_await std::move(finished);
        }
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) {
            // A copy: QCoro's co_return moves from an lvalue it is given.
            T value = *state->value;
            co_return value;
        }
    }

    static QCoro::Task<bool> waitWithin(
        std::shared_ptr<State> state, std::chrono::milliseconds limit)
    {
        if (!state->finished) {
            auto finished = qCoro(&state->notifier, &SharedResultNotifier::finished, limit);
            co_await std::move(finished);
        }
        co_return state->finished;
    }

    std::shared_ptr<State> _state;
};

} // namespace toravel
