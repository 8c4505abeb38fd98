#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace toravel::house::test {

// How a wizard run ended: whether it did, and the home it leaves to show, if any.
struct WizardEnd {
    bool done = false;
    std::optional<QString> homeId;
};

// Runs the wizard's task to its end, keeping what it gave.
inline QCoro::Task<> keep(QCoro::Task<std::optional<QString>> task, WizardEnd *ended)
{
    ended->homeId = co_await task;
    ended->done = true;
}

} // namespace toravel::house::test
