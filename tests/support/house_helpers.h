#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <exception>

namespace toravel::test {

inline Json J(const char *text)
{
    return Json::parse(text);
}

inline QStringList idsOf(const QList<EntityPtr> &records)
{
    QStringList ids;
    for (const EntityPtr &record : records)
        ids.append(record->id());
    return ids;
}

namespace detail {
inline QCoro::Task<void> catching(QCoro::Task<void> task, std::exception_ptr *failure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
}
} // namespace detail

// Runs the task to its end and rethrows its failure. (QCoro 0.8's waitFor never returns when
// the task it waits for throws.)
inline void run(QCoro::Task<void> &&task)
{
    std::exception_ptr failure;
    QCoro::waitFor(detail::catching(std::move(task), &failure));
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace toravel::test
