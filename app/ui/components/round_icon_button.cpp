/*
 * Draws a circular icon button through a static routine that needs no widget. The widget turns its
 * live state into a State and passes it on; circle and ring take their colours from the current
 * palette at each paint, while the icon is tinted once, in the constructor.
 */
#include "ui/components/round_icon_button.h"

#include "ui/components/icons.h"
#include "ui/components/painted.h"

#include <QPainter>

namespace toravel {

namespace {

constexpr qreal ring = 2;

} // namespace

RoundIconButton::RoundIconButton(const QString &iconName, QRgb Palette::*color, const QString &name,
    const QString &objectName, int iconSize, QWidget *parent)
    : QAbstractButton(parent)
    , _name(name)
{
    listen();
    setObjectName(objectName);
    const Palette &palette = currentPalette();
    setIcon(toravel::icon(iconName, palette.color(palette.*color)));
    setIconSize(QSize(iconSize, iconSize));
    // Qt reads a tooltip holding markup as rich text; escaped, a `<` in the name shows as a
    // character instead of opening a tag.
    setToolTip(name.toHtmlEscaped());
    setCursor(Qt::PointingHandCursor);
    // As a tool button: reached with Tab, not taken by a click.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setFixedSize(side, side);
}

QString RoundIconButton::nameAbout(const QString &name, const QString &subject)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name stays as it
    // is.
    return subject.isEmpty() ? name : QStringLiteral("%1 « %2 »").arg(name, subject);
}

QString RoundIconButton::spokenName() const
{
    return nameAbout(_name, _subject);
}

QSize RoundIconButton::sizeHint() const
{
    return { side, side };
}

bool RoundIconButton::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QAbstractButton::event(event);
}

void RoundIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Held down with the keyboard, the button may not be under the mouse, so isDown() lights it as
    // well.
    paint(painter, rect(), icon(), iconSize(),
        { .enabled = isEnabled(),
            .lit = underMouse() || isDown(),
            .down = isDown(),
            .focused = hasFocus() });
}

void RoundIconButton::paint(
    QPainter &painter, const QRect &box, const QIcon &icon, QSize iconSize, State state)
{
    const Palette &palette = currentPalette();
    // The caller may go on drawing with the same painter: pen, brush and hints are put back at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its outline. Drawn in by half the ring, the circle of a 40×40 box at the
    // origin runs from 1 to 39 and the ring ends flush with the box.
    const QRectF circle = QRectF(box).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
    // Disabling drops the fill even under the mouse; the ring depends on focus alone.
    const bool lit = state.enabled && state.lit;
    if (lit || state.focused) {
        painter.setPen(state.focused ? QPen(palette.color(palette.primary), ring) : Qt::NoPen);
        // Pressed, darker than the hover of the row it sits on.
        const QRgb fill = state.down ? palette.selected : palette.highlight;
        painter.setBrush(lit ? QBrush(palette.color(fill)) : Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    QRect target(QPoint(), iconSize);
    target.moveCenter(box.center());
    icon.paint(&painter, target, Qt::AlignCenter, state.enabled ? QIcon::Normal : QIcon::Disabled);
    painter.restore();
}

} // namespace toravel
