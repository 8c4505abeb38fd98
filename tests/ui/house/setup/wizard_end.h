#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace toravel::house::test {

// How a wizard run ended: whether it did, and the home it leaves to show, if any.
struct WizardEnd {
    bool done = false;
    std::optional<QString> homeId;

    WizardEnd() = default;
    WizardEnd(const WizardEnd &) = delete;
    // Starts again for the next run, where a task may still write to this one.
    WizardEnd &operator=(WizardEnd &&other) noexcept
    {
        done = other.done;
        homeId = std::move(other.homeId);
        return *this;
    }
    // A test that stops early leaves its wizard open: it ends as the workspace goes, after
    // this is gone, and must then write nowhere.
    ~WizardEnd() { *alive = nullptr; }

    const std::shared_ptr<WizardEnd *> alive = std::make_shared<WizardEnd *>(this);
};

// Runs the wizard's task to its end, keeping what it gave while `ended` is there to keep it.
inline QCoro::Task<> keep(QCoro::Task<std::optional<QString>> task, WizardEnd *ended)
{
    const std::shared_ptr<WizardEnd *> target = ended->alive;
    std::optional<QString> homeId = co_await task;
    if (WizardEnd *end = *target) {
        end->homeId = std::move(homeId);
        end->done = true;
    }
}

} // namespace toravel::house::test
