/*
 * Draws a button by hand so that it looks like a search field: a rounded box, a magnifier and a
 * muted example text. It takes no typing; the press comes from the base button's clicked signal,
 * which the owner connects. The size hints and the painting share the same insets, so a change to
 * one must be carried to the other.
 */
#include "ui/today/search_launcher.h"

#include "design.h"
#include "ui/components/icons.h"
#include "ui/components/painted.h"
#include "ui/components/text_lines.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

constexpr int launcherHeight = 48;
constexpr int glyphSize = 22;
constexpr int inset = 16;

QFont launcherFont()
{
    return interfaceFont(15);
}

} // namespace

SearchLauncher::SearchLauncher(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(u"searchLauncher"_s);
    setAccessibleName(u"Rechercher"_s);
    setToolTip(u"Rechercher"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes the widget repaint as the pointer enters and leaves, which the highlight in paintEvent
    // relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString SearchLauncher::placeholder()
{
    return u"Un disjoncteur, une facture, une vanne…"_s;
}

QSize SearchLauncher::sizeHint() const
{
    // Two insets of 16, the glyph of 22 and a space of 12 make 66 pixels, plus the text's width
    // rounded up so that it is not elided at this size.
    return { 2 * inset + glyphSize + 12 + int(std::ceil(textWidth(placeholder(), launcherFont()))),
        launcherHeight };
}

QSize SearchLauncher::minimumSizeHint() const
{
    // Leaves 48 pixels after the glyph: 102 in all, with the text elided.
    return { 2 * inset + glyphSize + 48, launcherHeight };
}

bool SearchLauncher::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QAbstractButton::event(event);
}

void SearchLauncher::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, a line one pixel wide covers whole pixels instead of blurring over
    // two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(
        QPen(palette.color(hasFocus() ? palette.primary : palette.line), hasFocus() ? 2 : 1));
    painter.setBrush(palette.color(underMouse() || isDown() ? palette.highlight : palette.surface));
    // At a height of 48 the box is 47 high and the radius stays 22; below 44 the ends become half
    // circles.
    const qreal radius = std::min<qreal>(22, box.height() / 2);
    painter.drawRoundedRect(box, radius, radius);

    const QColor muted = palette.color(palette.muted);
    const QRectF glyph(inset, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
    paintIcon(painter, glyph, u"search", muted);
    painter.setFont(launcherFont());
    painter.setPen(muted);
    const int left = inset + glyphSize + 12;
    // The text starts at 50 and stops one inset before the right edge: 234 pixels in a widget 300
    // wide.
    const QRect text(left, 0, width() - left - inset, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(placeholder(), Qt::ElideRight, text.width()));
}

} // namespace toravel
