/*
 * Shows on a tool button the most pressing sync condition of the account, and hides the button
 * when there is none. Construction, the controller's changed signal and a change of palette all
 * lead to rebuild(), which takes the first condition describe() finds, shortens its text on the
 * compact form and passes its tone to the style sheet as a property.
 */
#include "ui/components/sync_status.h"

#include "data/orvo_controller.h"
#include "data/sync_engine.h"
#include "ui/components/icons.h"
#include "ui/components/navigation.h"

#include <QEvent>
#include <QStyle>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// Shared by describe(), which returns them, and compact(), which recognises them by comparing the
// text.
const QString actionNeeded = u"Action requise"_s;
const QString demonstration = u"Démonstration"_s;

} // namespace

SyncStatus::SyncStatus(
    const OrvoController &controller, Navigation &navigation, bool wide, QWidget *parent)
    : QToolButton(parent)
    , _controller(&controller)
    , _navigation(&navigation)
    , _wide(wide)
{
    setObjectName(wide ? u"syncStatus"_s : u"syncStatusCompact"_s);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize({ 18, 18 });
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] { _navigation->openSettings(this); });
    connect(&controller, &OrvoController::changed, this, &SyncStatus::rebuild);
    // The signal tells only of later changes. Built without a parent, the button is a window and
    // this call does nothing.
    rebuild();
}

std::optional<SyncStatus::Description> SyncStatus::describe(
    const OrvoController &controller, const Palette &palette)
{
    const QColor muted = palette.color(palette.muted);
    const QColor warning = palette.color(palette.warning);
    if (controller.demo())
        return Description { u"science"_s, demonstration, muted };
    if (controller.operationsTurnedBack())
        return Description { u"error_outline"_s, actionNeeded, warning };
    const Json &uploads = controller.uploads();
    if (uploads.is_object()) {
        for (const auto &[id, upload] : uploads.items()) {
            // A null error counts as none: with {"error": null} then {"error": "x"}, the first
            // upload is passed over and the second gives the warning.
            if (upload.is_object() && upload.contains("error") && !upload.at("error").is_null())
                return Description { u"error_outline"_s, actionNeeded, warning };
        }
    }
    if (const SyncEngine *sync = controller.sync()) {
        // Asked before error(), so a refused session is not shown as being offline when both hold.
        if (sync->unauthorized())
            return Description { u"error_outline"_s, actionNeeded, warning };
        if (sync->error())
            return Description { u"cloud_off"_s, u"Hors connexion"_s, muted };
    }
    if (const qsizetype waiting = controller.waitingOperations(); waiting > 0)
        return Description { u"cloud_upload"_s, u"%1 en attente"_s.arg(waiting), muted };
    return std::nullopt;
}

QString SyncStatus::compact(const QString &text)
{
    if (text == demonstration)
        return u"Démo"_s;
    if (text == actionNeeded)
        return u"À traiter"_s;
    // Other texts are the same in both forms, such as "3 en attente".
    return text;
}

void SyncStatus::rebuild()
{
    // A status taken out of its place (the sidebar drops its rows on a later turn) would show
    // as a window of its own, taking the keyboard from what the user is typing in.
    if (!_controller || _controller->closed() || isWindow())
        return;
    const auto description = describe(*_controller, currentPalette());
    // With nothing to tell, the button is hidden and keeps its former text and icon, unseen.
    setVisible(description.has_value());
    if (!description)
        return;
    setText(_wide ? description->text : compact(description->text));
    // Qualified because QToolButton's own icon() hides the function of the namespace.
    setIcon(toravel::icon(description->icon, description->color));
    // Its colour comes from the style sheet, by tone.
    const QString tone = description->color == currentPalette().color(currentPalette().warning)
        ? u"warning"_s
        : u"muted"_s;
    if (property("tone").toString() != tone) {
        // Style sheet rules on a property are matched when the widget is polished, so it is
        // polished again. The property is set first: a rebuild set off by the polishing finds the
        // tone unchanged and stops there.
        setProperty("tone", tone);
        style()->unpolish(this);
        style()->polish(this);
    }
}

void SyncStatus::changeEvent(QEvent *event)
{
    // The colours follow a change of theme.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
    QToolButton::changeEvent(event);
}

} // namespace toravel
