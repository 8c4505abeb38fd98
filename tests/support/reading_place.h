#pragma once

#include <QRect>

class QWidget;

namespace toravel::test {

// Where `widget` stands in `scope` as the eye reads it, the scroll areas unrolled: their
// content at full length whatever its scroll, what lies below them pushed down as far.
QRect readingPlaceIn(const QWidget *widget, const QWidget *scope);

// Whether the eye reads `b` before `a`: above it, or on the same line and to its left.
bool readsBefore(const QRect &b, const QRect &a);

} // namespace toravel::test
