#include "ui/components/round_icon_button.h"

#include "ui/components/icons.h"
#include "ui/components/painted.h"

#include <QPainter>

namespace toravel {

namespace {

constexpr int side = 40;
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
    setToolTip(name.toHtmlEscaped());
    setCursor(Qt::PointingHandCursor);
    // As a tool button: reached with Tab, not taken by a click.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setFixedSize(side, side);
}

QString RoundIconButton::spokenName() const
{
    return _subject.isEmpty() ? _name : QStringLiteral("%1 « %2 »").arg(_name, _subject);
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
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
    const bool lit = isEnabled() && (underMouse() || isDown());
    const bool focusRing = hasFocus();
    if (lit || focusRing) {
        painter.setPen(focusRing ? QPen(palette.color(palette.primary), ring) : Qt::NoPen);
        // Pressed, darker than the hover of the row it sits on.
        const QRgb fill = isDown() ? palette.selected : palette.highlight;
        painter.setBrush(lit ? QBrush(palette.color(fill)) : Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    QRect target(QPoint(), iconSize());
    target.moveCenter(rect().center());
    icon().paint(&painter, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

} // namespace toravel
