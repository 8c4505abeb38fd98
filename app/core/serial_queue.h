#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>

namespace toravel {

// Runs asynchronous actions one at a time, in the order they were given. A failed action
// does not stop the next one; each caller gets its own action's result or exception. An
// action given while the queue is idle starts at once.
class SerialQueue {
public:
    SerialQueue();

    template <typename T> QCoro::Task<T> run(std::function<QCoro::Task<T>()> action)
    {
        return runInTurn<T>(_state, std::move(action));
    }

    // True while an action runs or waits.
    bool busy() const { return _state->busy; }

private:
    struct State {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
        QObject context; // receives the posted hand-overs
    };

    // Suspends until the queue hands its turn to this caller. The awaiters hold plain pointers:
    // the coroutine's own copy of the shared state keeps it alive.
    struct Turn {
        State *state;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept { }
    };

    // Hands the turn to the next waiter when the running action ends, however it ends.
    struct Release {
        State *state;
        ~Release();
    };

    template <typename T>
    static QCoro::Task<T> runInTurn(
        std::shared_ptr<State> state, std::function<QCoro::Task<T>()> action)
    {
        Turn turn { state.get() };
        co_await turn;
        const Release release { state.get() };
        QCoro::Task<T> running = action();
        if constexpr (std::is_void_v<T>)
            co_await std::move(running);
        else
            co_return co_await std::move(running);
    }

    std::shared_ptr<State> _state;
};

} // namespace toravel
