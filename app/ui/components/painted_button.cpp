#include "ui/components/painted_button.h"

#include "design.h"
#include "ui/components/icons.h"
#include "ui/components/painted.h"
#include "ui/components/text_lines.h"

#include <QPainter>
#include <QtMath>

namespace toravel {

namespace {

struct Metrics {
    int height;
    // Of the icon and label, without the padding.
    int minimumWidth;
    // Padding on the left and right of the label.
    int left;
    int right;
    qreal radius;
};

Metrics metricsOf(PaintedButton::Look look)
{
    switch (look) {
    case PaintedButton::Look::text:
        return { 44, 48, 12, 12, 12 };
    case PaintedButton::Look::fab:
        return { 56, 46, 16, 20, 16 };
    }
    return {};
}

constexpr int iconSide = 24;
// Between an icon and its label, as a push button keeps it.
constexpr int iconSpacing = 4;
constexpr qreal focusRing = 2;

} // namespace

PaintedButton::PaintedButton(Look look, const QString &text, const QString &icon, QWidget *parent)
    : QAbstractButton(parent)
    , _look(look)
    , _icon(icon)
{
    setText(text);
    QFont font = this->font();
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

int PaintedButton::contentWidth() const
{
    const int label = qCeil(textWidth(text(), font()));
    return _icon.isEmpty() ? label : iconSide + iconSpacing + label;
}

QSize PaintedButton::sizeHint() const
{
    const Metrics metrics = metricsOf(_look);
    // As in the sheet, the least width is the label's, the padding comes around it.
    return { std::max(metrics.minimumWidth, contentWidth()) + metrics.left + metrics.right,
        metrics.height };
}

bool PaintedButton::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QAbstractButton::event(event);
}

void PaintedButton::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    const Metrics metrics = metricsOf(_look);
    const bool fab = _look == Look::fab;
    const bool lit = isEnabled() && underMouse();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QColor fill = Qt::transparent;
    if (fab)
        fill = lit ? palette.primaryHover() : palette.color(palette.primary);
    else if (lit)
        fill = palette.color(palette.highlight);
    const QRectF frame = QRectF(rect());
    if (hasFocus()) {
        const qreal inset = focusRing / 2;
        painter.setPen(QPen(palette.color(fab ? palette.ink : palette.primary), focusRing));
        painter.setBrush(fill);
        painter.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset),
            metrics.radius - inset, metrics.radius - inset);
    } else if (fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, metrics.radius, metrics.radius);
    }

    QColor ink = palette.color(fab ? palette.onPrimary : palette.primary);
    if (!isEnabled())
        ink = palette.color(palette.idle);
    painter.setPen(ink);
    // The label stands in the middle of the room the padding leaves, with its icon before it.
    const QRect room = rect().adjusted(metrics.left, 0, -metrics.right, 0);
    if (_icon.isEmpty()) {
        painter.drawText(room, Qt::AlignCenter | Qt::TextShowMnemonic, text());
        return;
    }
    // Centred by the ink of the label, narrower than its advance, as a push button does.
    const int inked = fontMetrics().boundingRect(room, Qt::TextShowMnemonic, text()).width();
    const int left = room.left() + std::max(0, (room.width() - iconSide - iconSpacing - inked) / 2);
    const QRect box(left, room.top() + (room.height() - iconSide) / 2, iconSide, iconSide);
    paintIcon(painter, box, _icon, ink);
    // The style draws the label half the spacing nearer the icon than the room it keeps.
    const int textLeft = box.right() + 1 + iconSpacing / 2;
    painter.drawText(QRect(textLeft, room.top(), room.right() + 1 - textLeft, room.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}

} // namespace toravel
