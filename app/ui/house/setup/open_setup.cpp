#include "ui/house/setup/open_setup.h"

#include "data/orvo_controller.h"
#include "ui/house/setup/setup_page.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <memory>

namespace toravel::setup {

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<QString>> openSetup(QWidget *from, PageContext page, SetupOpening opening)
{
    if (!from || !page.hasController() || !page.navigation)
        co_return std::nullopt;
    // The outcome outlives the page: a page dropped with the workspace still settles it.
    const std::unique_ptr<SetupOutcome, void (*)(SetupOutcome *)> outcome(
        new SetupOutcome, [](SetupOutcome *object) { object->deleteLater(); });
    Navigation *navigation = page.navigation;
    auto *wizard = new SetupPage(std::move(page), std::move(opening));
    wizard->setOutcome(outcome.get());
    navigation->pushFullScreen(wizard);
    wizard->setFocus();
    if (!outcome->done) {
        auto settling = qCoro(outcome.get(), &SetupOutcome::settled);
        co_await settling;
    }
    co_return outcome->homeId;
}

QCoro::Task<std::optional<QString>> addEquipment(QWidget *from, PageContext page, QString homeId)
{
    return openSetup(from, std::move(page), SetupOpening { homeId, u"equipment"_s, true });
}

} // namespace toravel::setup
