/*
 * Pushes the wizard full screen and suspends the caller until its outcome settles, then hands back
 * the home id found there.
 */
#include "ui/house/setup/open_setup.h"

#include "ui/house/setup/setup_page.h"

#include <QCoro/QCoroSignal>

#include <memory>

namespace toravel::setup {

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<QString>> show(Navigation *navigation, SetupPage *wizard)
{
    // The outcome outlives the page: a page dropped with the workspace still settles it.
    const std::unique_ptr<SetupOutcome, void (*)(SetupOutcome *)> outcome(
        new SetupOutcome, [](SetupOutcome *object) { object->deleteLater(); });
    wizard->setOutcome(outcome.get());
    navigation->pushFullScreen(wizard);
    wizard->setFocus();
    // A signal emitted before the wait starts would not resume it, so `done` is checked first.
    if (!outcome->done) {
        auto settling = qCoro(outcome.get(), &SetupOutcome::settled);
        co_await settling;
    }
    co_return outcome->homeId;
}

SetupOpening equipmentOf(QString homeId)
{
    return SetupOpening { std::move(homeId), u"equipment"_s, true };
}

} // namespace toravel::setup
