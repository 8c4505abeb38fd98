/*
 * Works out where widgets would stand if scroll areas showed their whole content, and compares two
 * such places in reading order.
 */
#include "support/reading_place.h"

#include <QScrollArea>

namespace toravel::test {

namespace {

// The scroll area whose content `widget` is, if any.
const QScrollArea *scrollAreaHolding(const QWidget *widget)
{
    const QWidget *viewport = widget->parentWidget();
    const auto *area
        = viewport ? qobject_cast<const QScrollArea *>(viewport->parentWidget()) : nullptr;
    return area && area->widget() == widget ? area : nullptr;
}

} // namespace

QRect readingPlaceIn(const QWidget *widget, const QWidget *scope)
{
    QPoint corner;
    // `scope` must be an ancestor of `widget`. The position of a scrolled content is left out,
    // since it holds the scroll offset.
    for (const QWidget *w = widget; w && w != scope; w = w->parentWidget()) {
        if (!scrollAreaHolding(w))
            corner += w->pos();
    }
    QRect place(corner, widget->size());
    for (const QScrollArea *area : scope->findChildren<QScrollArea *>()) {
        if (!area->isVisible() || area->isAncestorOf(widget) || !area->widget())
            continue;
        // Content 900 high in a viewport of 300 pushes what lies below by 600: a top at 400
        // becomes 1000.
        const int unrolled = area->widget()->height() - area->viewport()->height();
        const QRect shown(area->mapTo(scope, QPoint(0, 0)), area->size());
        if (unrolled > 0 && place.top() >= shown.bottom())
            place.translate(0, unrolled);
    }
    return place;
}

bool readsBefore(const QRect &b, const QRect &a)
{
    if (b.bottom() < a.top())
        return true;
    // Sharing one row of pixels is enough to be on the same line.
    const bool sameLine = b.top() <= a.bottom() && a.top() <= b.bottom();
    return sameLine && b.left() < a.left();
}

} // namespace toravel::test
