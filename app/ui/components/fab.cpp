/*
 * Keeps a floating button in the bottom right corner of its page, on top of the other children. It
 * filters the page's events, placing itself again when the page is resized or laid out and raising
 * itself when a child is added.
 */
#include "ui/components/fab.h"

#include <QEvent>

namespace toravel {

using namespace Qt::StringLiterals;

ExtendedFab::ExtendedFab(const QString &icon, const QString &text, QWidget *page)
    : PaintedButton(Look::fab, text, icon, page)
{
    setObjectName(u"fab"_s);
    page->installEventFilter(this);
    place();
    raise();
}

bool ExtendedFab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        place();
    }
    // A child added to the page after the button would cover it.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
        raise();
    return PaintedButton::eventFilter(watched, event);
}

void ExtendedFab::place()
{
    const QWidget *page = parentWidget();
    // Sized before it is moved, as the position uses the new size: 120 wide on a page of 400, it
    // stands at x = 400 - 120 - 16 = 264.
    resize(sizeHint());
    move(page->width() - width() - margin, page->height() - height() - margin);
}

} // namespace toravel
