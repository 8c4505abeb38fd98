#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QStringView>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace toravel {

// The icons are glyphs of the shipped icon font, named as the pages name them
// ("home_outlined", "task_alt", …). The font has one style, so the "_outlined", "_rounded"
// and "_outline" endings name the same glyph as the bare name.

// The glyph of a name; 0 for a name the table does not hold.
char32_t iconCodepoint(QStringView name);

// Draws the glyph of `name` centred in `box`, as large as the box's smaller side.
void paintIcon(QPainter &painter, const QRectF &box, QStringView name, const QColor &color);

// An icon of `name` drawn in `color`, or, when `color` is invalid, in the text colour of the
// theme in force when it is drawn (so it follows a change of theme). Disabled: faded.
QIcon icon(QStringView name, const QColor &color = {});

// The glyph alone, `pixels` logical pixels square.
QPixmap iconPixmap(QStringView name, const QColor &color, int pixels, qreal devicePixelRatio = 1);

} // namespace toravel
