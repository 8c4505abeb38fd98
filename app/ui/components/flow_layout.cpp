/*
 * Arranges items in lines that wrap at the available width. One routine, arrange, does both the
 * measuring and the placing: heightForWidth runs it without touching the items, and setGeometry
 * runs it again to move them, so the height promised and the height used follow the same rules.
 * Items reported as empty, such as hidden widgets, take neither room nor spacing.
 */
#include "ui/components/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace toravel {

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , _horizontal(horizontalSpacing)
    , _vertical(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items. takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

int FlowLayout::count() const
{
    return int(_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // An index out of range yields null instead of failing, as Qt expects when it walks a layout
    // until no item is left.
    return _items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Every item can have a line to itself, so the minimum is the largest single item and not the
    // sum of them.
    for (const QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line when there is room for it.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? _horizontal : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool toEnd = alignment() & Qt::AlignRight;
    const bool toTop = alignment() & Qt::AlignTop;
    int y = area.y();
    QList<QLayoutItem *> line;
    int lineWidth = 0;
    int lineHeight = 0;
    // An item narrower than it would like (a long title on a narrow window) takes the height
    // its text wraps to at that width.
    const auto sizeOf = [&area](const QLayoutItem *item) {
        const QSize hint = item->sizeHint();
        const int width = std::min(hint.width(), area.width());
        const int height = width < hint.width() && item->hasHeightForWidth()
            ? item->heightForWidth(width)
            : hint.height();
        return QSize(width, height);
    };
    const auto flush = [&] {
        if (apply) {
            int x = toEnd ? area.right() + 1 - lineWidth : area.x();
            for (QLayoutItem *item : line) {
                const QSize size = sizeOf(item);
                const int below = toTop ? 0 : (lineHeight - size.height()) / 2;
                item->setGeometry(QRect(QPoint(x, y + below), size));
                x += size.width() + _horizontal;
            }
        }
        if (!line.isEmpty())
            y += lineHeight + _vertical;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        const QSize size = sizeOf(item);
        // With a width of 200 and spacing 8, two items of 90 make 188 and share a line; a third
        // would make 286 and wraps. The first item of a line is accepted whatever its width, so no
        // empty line arises.
        if (!line.isEmpty() && lineWidth + _horizontal + size.width() > area.width())
            flush();
        lineWidth += (line.isEmpty() ? 0 : _horizontal) + size.width();
        lineHeight = std::max(lineHeight, size.height());
        line.append(item);
    }
    flush();
    // Each flushed line added the spacing below it, and the last one is taken back: two lines of
    // 30 with spacing 8 give 76 - 8 = 68. Without visible items y has not moved and only the
    // margins count.
    const int used = y > area.y() ? y - _vertical - area.y() : 0;
    return used + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace toravel
