#pragma once

#include "ui/components/page.h"
#include "ui/house/setup/panel_draft.h"

#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel::setup {

// The body of the wizard's panel step for the home.
QWidget *panelStepContent(const PageContext &page, PanelDraft &draft, const QString &homeId,
    std::function<void()> redraw, QWidget *parent);

} // namespace toravel::setup
