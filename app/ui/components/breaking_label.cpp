#include "ui/components/breaking_label.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace toravel {

namespace {

// Never cut: the label is as tall as its lines need.
constexpr int everyLine = std::numeric_limits<int>::max();

// What a label asks for at most before wrapping, and at least when squeezed, in characters.
constexpr int preferredCharacters = 60;
constexpr int narrowestCharacters = 12;

} // namespace

BreakingLabel::BreakingLabel(const QString &text, TextStyle style, QWidget *parent)
    : QLabel(parent)
    , _lines({}, {}, everyLine)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    applyTextStyle(this, style);
    setWordWrap(true);
}

const TextLines &BreakingLabel::lines() const
{
    // setText and setFont are not virtual: the lines follow the label when they are read.
    _lines.setText(text());
    _lines.setFont(font());
    return _lines;
}

int BreakingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return lines().heightAt(std::max(1, width - margins.left() - margins.right())) + margins.top()
        + margins.bottom();
}

QSize BreakingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int preferred = fontMetrics().averageCharWidth() * preferredCharacters;
    const int width = std::min(int(std::ceil(lines().naturalWidth())), preferred) + margins.left()
        + margins.right();
    return { width, heightForWidth(std::max(width, 1)) };
}

QSize BreakingLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    const int narrowest = fontMetrics().averageCharWidth() * narrowestCharacters;
    const int width = std::min(int(std::ceil(lines().naturalWidth())), narrowest);
    return { width + margins.left() + margins.right(),
        lines().lineSpacing() + margins.top() + margins.bottom() };
}

QStringList BreakingLabel::shownLines() const
{
    return lines().at(contentsRect().width());
}

void BreakingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour of its "textStyle", as the style sheet gives a label's.
    QRgb Palette::*const role = textStyleRole(property("textStyle").toString());
    painter.setPen(role ? paletteColor(role) : palette().color(foregroundRole()));
    lines().paint(painter, contentsRect());
}

} // namespace toravel
