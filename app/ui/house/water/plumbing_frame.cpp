/*
 * Draws the card by hand: each paint calls the look's colour functions with the palette of that
 * moment, so a stored look needs no update when the theme changes. A left release inside the card
 * runs the tap callback.
 */
#include "ui/house/water/plumbing_frame.h"

#include <QMouseEvent>
#include <QPainter>

namespace toravel {

PlumbingFrame::PlumbingFrame(Look look, QWidget *parent)
    : QFrame(parent)
    , _look(std::move(look))
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void PlumbingFrame::setLook(Look look)
{
    _look = std::move(look);
    update();
}

void PlumbingFrame::setOnTap(std::function<void()> onTap)
{
    _onTap = std::move(onTap);
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PlumbingFrame::tap()
{
    if (_onTap)
        _onTap();
}

void PlumbingFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    QFrame::mouseReleaseEvent(event);
}

void PlumbingFrame::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = _look.border ? _look.borderWidth : 0;
    // A pen is centred on its path, so the box shrinks by half the width: a border of 3 insets it
    // by 1.5 and stays wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(_look.border ? QPen(_look.border(palette), width) : QPen(Qt::NoPen));
    painter.setBrush(_look.fill ? QBrush(_look.fill(palette)) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, _look.radius, _look.radius);
}

} // namespace toravel
