/*
 * Paints a rounded card from the palette and lets plain widgets skip the style's polishing.
 */
#include "ui/components/painted.h"

#include "design.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace toravel {

bool polishWithoutStyleSheet(QWidget *widget, QEvent *event)
{
    if (event->type() != QEvent::Polish)
        return false;
    // QWidget's own Polish handling, bypassed here, would set this flag.
    widget->setAttribute(Qt::WA_WState_Polished);
    return true;
}

bool PlainBox::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

void PaintedCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(paletteColor(&Palette::line), 1));
    painter.setBrush(paletteColor(&Palette::surface));
    // Inset by half the pen's width, the 1-wide line fills whole pixels and its outer radius is
    // 16.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15.5, 15.5);
}

} // namespace toravel
