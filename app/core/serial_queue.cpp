#include "core/serial_queue.h"

#include <QMetaObject>

namespace toravel {

SerialQueue::SerialQueue()
    : _state(std::make_shared<State>())
{
}

bool SerialQueue::Turn::await_ready() const noexcept
{
    if (state->busy)
        return false;
    state->busy = true;
    return true;
}

void SerialQueue::Turn::await_suspend(std::coroutine_handle<> waiter)
{
    state->waiting.push_back(waiter);
}

SerialQueue::Release::~Release()
{
    if (state->waiting.empty()) {
        state->busy = false;
        return;
    }
    // The queue stays busy: the turn passes straight to the next waiter, so nothing given
    // meanwhile can overtake it. Resuming it from the event loop rather than from here keeps a
    // long queue of quick actions from nesting one call inside the other.
    const std::coroutine_handle<> next = state->waiting.front();
    state->waiting.pop_front();
    QMetaObject::invokeMethod(
        &state->context, [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace toravel
