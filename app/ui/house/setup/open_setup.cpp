#include "ui/house/setup/open_setup.h"

#include "core/entity.h"
#include "data/orvo_controller.h"
#include "ui/forms/entity_form.h"

#include <QPointer>

namespace toravel::setup {

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<QString>> openSetup(QWidget *from, PageContext page, SetupOpening opening)
{
    const QPointer<QWidget> caller(from);
    FormRequest request;
    if (!opening.homeId) {
        request.kind = u"home"_s;
    } else if (opening.only && opening.step == u"equipment") {
        request.kind = u"equipment"_s;
        request.values = Json { { "homeId", opening.homeId->toStdString() } };
    } else if (const EntityPtr home = page.controller->find(*opening.homeId)) {
        // Until the step-by-step set-up exists, the home's own form is where it is completed.
        request.kind = home->kind();
        request.entity = home;
    } else {
        co_return opening.homeId;
    }
    if (!caller)
        co_return std::nullopt;
    auto filling = entity_form::openForm(caller, std::move(page), std::move(request));
    const std::optional<Entity> saved = co_await filling;
    if (!saved)
        co_return opening.homeId;
    co_return opening.homeId ? opening.homeId : std::optional<QString>(saved->id());
}

QCoro::Task<std::optional<QString>> addEquipment(QWidget *from, PageContext page, QString homeId)
{
    return openSetup(from, std::move(page), SetupOpening { homeId, u"equipment"_s, true });
}

} // namespace toravel::setup
