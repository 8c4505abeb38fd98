/*
 * Answers heightForWidth from a small cache of width and height pairs, kept for as long as a fresh
 * snapshot of the label's properties equals the one the pairs were measured under; a miss is
 * measured by QLabel and stored.
 */
#include "ui/components/measured_label.h"

#include "ui/components/text_lines.h"

#include <algorithm>

namespace toravel {

MeasuredLabel::MeasuredLabel(QWidget *parent)
    : QLabel(parent)
{
}

MeasuredLabel::Inputs MeasuredLabel::inputs() const
{
    return { text(), font(), contentsMargins(), margin(), indent(), frameWidth(), alignment(),
        wordWrap(), textFormat(), textInteractionFlags(), layoutDirection(), minimumSize(),
        maximumWidth(), fontGeneration() };
}

int MeasuredLabel::heightForWidth(int width) const
{
    // A picture, a movie or a shortcut to a buddy measure otherwise: left to QLabel.
    if (!pixmap().isNull() || movie() || buddy())
        return QLabel::heightForWidth(width);
    Inputs now = inputs();
    if (_measured != now) {
        _measured = std::move(now);
        _heights.fill({ none, 0 });
    }
    const auto found = std::find_if(_heights.begin(), _heights.end(),
        [width](const std::pair<int, int> &kept) { return kept.first == width; });
    if (found != _heights.end())
        return found->second;
    const int height = QLabel::heightForWidth(width);
    // The last place turns round to the front and is overwritten there, so a ninth width drops the
    // pair measured longest ago. A hit does not reorder.
    std::rotate(_heights.begin(), _heights.end() - 1, _heights.end());
    _heights.front() = { width, height };
    return height;
}

} // namespace toravel
