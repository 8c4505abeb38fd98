#pragma once

#include "ui/components/page.h"
#include "ui/house/setup/plumbing_draft.h"

#include <QString>
#include <QStringList>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// The wizard's plumbing step: the three points that matter in a leak, the cold and hot
// manifolds drawn outlet by outlet, and further points, all over the draft the wizard keeps.
namespace toravel::setup {

class SetupPage;

// The content of the step in `wizard`: its inputs report their keystrokes to the wizard, so a
// field being typed in keeps its focus, and the outlet and inlet dialogs belong to it, so they
// outlive a redraw. A change of a list runs `redraw`, which draws the step again from the draft.
QWidget *plumbingStepContent(SetupPage &wizard, const PageContext &page, PlumbingDraft &draft,
    const QString &homeId, std::function<void()> redraw, QWidget *parent);

// "Aucun départ · eau arrivant par la gauche", "1 départ · …", "3 départs · …".
QString manifoldSummary(const ManifoldDraft &draft);
// "Nourrice eau froide" or "Nourrice eau chaude".
QString manifoldTitle(const QString &water);

} // namespace toravel::setup
