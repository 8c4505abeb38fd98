/*
 * Draws check boxes from the current palette and passes other primitives and metrics on to the
 * base style. pixelMetric sets the room reserved for the indicator, and drawPrimitive fits a
 * square into the rectangle it is given, drawn filled with a mark or open depending on the
 * option's state flags.
 */
#include "ui/components/box_style.h"

#include "design.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include <algorithm>

namespace toravel {

namespace {

constexpr int boxSide = 18;

} // namespace

void BoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
    QPainter *painter, const QWidget *widget) const
{
    if (element != PE_IndicatorCheckBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const Palette &palette = currentPalette();
    const bool enabled = option->state & State_Enabled;
    const bool ticked = option->state & State_On;
    const bool partly = option->state & State_NoChange;
    // One pixel stays free on each side: an 18 by 18 rectangle gives a box of side 16, whose mark
    // is then 16 / 8 = 2 wide.
    const qreal side = std::min(option->rect.width(), option->rect.height()) - 2;
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(option->rect).center());
    // The painter belongs to the caller, so its pen, brush and hints are put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (ticked || partly) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.color(enabled ? palette.primary : palette.line));
        painter->drawRoundedRect(box, 3, 3);
        QPen mark(palette.color(enabled ? palette.onPrimary : palette.muted), side / 8);
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter->setPen(mark);
        // Turns fractions of the box into painter coordinates, so that the mark scales with it: in
        // a box of side 16, x 0.28 lies 4.48 from the left edge.
        const auto at = [&box](qreal x, qreal y) {
            return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
        };
        QPainterPath path;
        if (partly) {
            path.moveTo(at(0.28, 0.5));
            path.lineTo(at(0.72, 0.5));
        } else {
            path.moveTo(at(0.26, 0.52));
            path.lineTo(at(0.43, 0.69));
            path.lineTo(at(0.76, 0.34));
        }
        // drawPath fills as well as strokes, and the brush still holds the colour of the box.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
    } else {
        painter->setPen(QPen(palette.color(enabled ? palette.muted : palette.line), 2));
        painter->setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so moving the path in by 1 makes the outline
        // end where a filled box does.
        painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
    }
    painter->restore();
}

int BoxStyle::pixelMetric(
    PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight)
        return boxSide;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace toravel
