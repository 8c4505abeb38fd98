#include "ui/house/setup/panel_step.h"

#include "core/panel.h"
#include "data/orvo_controller.h"
#include "ui/house/panel_preview.h"
#include "ui/house/setup/setup_controls.h"

namespace toravel::setup {

using namespace Qt::StringLiterals;

QWidget *panelStepContent(const PageContext &page, PanelDraft &draft, const QString &homeId,
    std::function<void()> redraw, QWidget *parent)
{
    Q_UNUSED(draft);
    Q_UNUSED(redraw);
    QWidget *body = nullptr;
    const QList<EntityPtr> panels = panelsOf(*page.controller, homeId);
    if (!panels.isEmpty())
        body = new PanelPreview(*page.controller, *panels.first(), [] {});
    else
        body = intro(u"Le tableau électrique se décrit depuis la page de la maison, rangée par "
                     u"rangée. Vous pouvez passer cette étape et y revenir plus tard."_s);
    body->setParent(parent);
    return body;
}

} // namespace toravel::setup
