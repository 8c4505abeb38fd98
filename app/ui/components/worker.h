#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace toravel {

// Runs `work` on a worker thread of the application's pool while the event loop goes on, and
// hands back its result; its failure is thrown again here, as it was thrown there. `work` must
// read nothing the event loop may change meanwhile.
template <typename T> QCoro::Task<T> onWorker(std::function<T()> work)
{
    QFuture<std::pair<std::optional<T>, std::exception_ptr>> running
        = QtConcurrent::run([work = std::move(work)] {
              try {
                  return std::pair { std::optional<T>(work()), std::exception_ptr() };
              } catch (...) {
                  return std::pair { std::optional<T>(), std::current_exception() };
              }
          });
    auto [value, failure] = co_await running;
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*value);
}

} // namespace toravel
