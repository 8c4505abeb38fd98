/*
 * Turns slot counts and a zoom into rectangles for the board's rows and for the compact overview,
 * with no painting and no state kept between calls. Module widths are first capped to slots; the
 * row layout then places tiles from left to right, and hit testing reads the rectangles it
 * produced. The overview sizes its boxes separately, from the available width instead of the zoom.
 */
#include "ui/house/panel/panel_geometry.h"

#include "core/panel.h"

#include <algorithm>
#include <cmath>

namespace toravel::panel_geometry {

qint64 slotsOf(const Entity &module)
{
    // The board gives a module at most four slots, whatever the record says it spans.
    return std::min<qint64>(moduleWidth(module), 4);
}

qint64 slotsOf(const QList<EntityPtr> &modules)
{
    // The cap applies per module before adding, so modules spanning 6 and 2 slots count as 4 + 2 =
    // 6. Entries must not be null.
    qint64 sum = 0;
    for (const EntityPtr &module : modules)
        sum += slotsOf(*module);
    return sum;
}

QSizeF tileSize(qint64 slots, qreal zoom)
{
    // The margins do not scale with the zoom. They come out of the slots' own width, so a tile
    // plus its two margins advances a row by exactly slots * slotWidth * zoom.
    return { slotWidth * zoom * qreal(slots) - 2 * tileMargin, tileHeight * zoom };
}

qreal rowHeight(bool empty, qreal zoom)
{
    return empty ? emptyRowHeight : tileHeight * zoom;
}

RowLayout rowLayout(
    const QList<qint64> &slots, qreal zoom, qreal available, bool canAdd, qreal firstModuleWidth)
{
    RowLayout layout;
    layout.height = rowHeight(slots.isEmpty(), zoom);
    qreal x = 0;
    for (const qint64 each : slots) {
        const QSizeF size = tileSize(each, zoom);
        layout.tiles.append(QRectF(QPointF(x + tileMargin, tileMargin), size));
        x += size.width() + 2 * tileMargin;
    }
    if (canAdd) {
        // In an empty row the button takes firstModuleWidth as given, without applying the zoom;
        // otherwise it is one slot wide.
        const qreal width = slots.isEmpty() ? firstModuleWidth : tileSize(1, zoom).width();
        layout.addButton
            = QRectF(x + tileMargin, tileMargin, width, layout.height - 2 * tileMargin);
        x += width + 2 * tileMargin;
    }
    layout.contentWidth = x;
    // The rail spans the available width even when the tiles end sooner, while contentWidth keeps
    // their real extent.
    layout.width = std::max(x, available);
    layout.rail = QRectF(0, (layout.height - railHeight) / 2, layout.width, railHeight);
    return layout;
}

std::optional<qsizetype> tileAt(const RowLayout &layout, QPointF point)
{
    // A point in the margin between two tiles belongs to neither and gives nullopt.
    for (qsizetype index = 0; index < layout.tiles.size(); ++index) {
        if (layout.tiles.at(index).contains(point))
            return index;
    }
    return std::nullopt;
}

qreal boardWidth(qint64 widestSlots, bool editable, qreal zoom)
{
    return qreal(widestSlots + (editable ? 1 : 0)) * slotWidth * zoom + 28;
}

QRectF crisp(const QRectF &rect, qreal penWidth, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const auto snap = [ratio](qreal value) { return std::round(value * ratio) / ratio; };
    // The pen itself is a whole number of device pixels, at least one.
    const qreal pen = std::max(std::round(penWidth * ratio), 1.0) / ratio;
    const QRectF grid(QPointF(snap(rect.left()), snap(rect.top())),
        QPointF(snap(rect.right()), snap(rect.bottom())));
    // Moving each edge inwards by half the pen keeps the whole stroke inside the snapped
    // rectangle. At ratio 1.5 a pen of 1 rounds to 2 device pixels, so the inset is one device
    // pixel.
    return grid.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
}

OverviewLayout overviewLayout(const QList<QList<qint64>> &rows, qreal available)
{
    OverviewLayout layout;
    for (const QList<qint64> &row : rows) {
        qint64 sum = 0;
        for (const qint64 each : row)
            sum += each;
        layout.widest = std::max(layout.widest, sum);
    }
    // Before the first layout the width may be unknown: the boxes then take the least room.
    const qreal room = std::isfinite(available) ? available : 0;
    // The widest row sets one slot width for all rows, so columns line up. At the lower bound the
    // boxes may exceed the available width.
    layout.slotWidth
        = std::clamp((room - overviewNumberColumn - overviewPadding) / qreal(layout.widest),
            overviewMinSlot, overviewMaxSlot);
    for (const QList<qint64> &row : rows) {
        QList<QRectF> boxes;
        qreal x = overviewNumberColumn;
        for (const qint64 each : row) {
            const qreal width = qreal(each) * layout.slotWidth;
            // One pixel either side keeps neighbouring boxes apart.
            boxes.append(QRectF(x + 1, 0, width - 2, overviewLineHeight));
            x += width;
        }
        layout.boxes.append(boxes);
    }
    return layout;
}

} // namespace toravel::panel_geometry
