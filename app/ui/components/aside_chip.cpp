/*
 * Puts an AsideLabel, with an optional glyph before it, inside a chip's frame and sizes the chip
 * from that content instead of the button's own text. The constructor builds the row, sizeHint
 * picks a width from the label's lines and passes it to heightForWidth, and that asks the row for
 * its height. The child widgets paint the content, so paintEvent draws the frame alone.
 */
#include "ui/components/aside_chip.h"

#include "design.h"
#include "ui/components/tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOptionButton>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// The widest a chip grows, about a narrow window's width.
constexpr int maxWidth = 360;

} // namespace

AsideChip::AsideChip(const QString &text, const QString &aside, bool checkable,
    const QString &glyph, QWidget *parent)
    : Chip(text, checkable, parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(gap::small);
    if (!glyph.isEmpty()) {
        auto *mark = new Glyph(glyph, &Palette::primary, 18, this);
        // Mouse events go through the glyph to the chip beneath, so that the whole frame answers
        // as one button; the label below is set up the same way.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(mark, 0, Qt::AlignVCenter);
    }
    _label = new AsideLabel(text, aside, this);
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (auto *remark = _label->findChild<QLabel *>(u"asideRemark"_s))
        remark->setWordWrap(true);
    row->addWidget(_label, 1, Qt::AlignVCenter);
}

QSize AsideChip::sizeHint() const
{
    // The frame's own hint knows nothing of the label inside it, and a wrapping remark's hint
    // is no longer its one line.
    int widest = 0;
    for (const QLabel *line : _label->findChildren<QLabel *>())
        widest = std::max(widest, line->fontMetrics().horizontalAdvance(line->text()) + 1);
    const QMargins margins = layout()->contentsMargins();
    // A second item in the row means a glyph, so its 18 pixels, the size given in the constructor,
    // and one spacing are added. Without a glyph, a widest line of 100 gives 12 + 100 + 12 = 124.
    const int beside = layout()->count() > 1 ? 18 + layout()->spacing() : 0;
    const int width = std::min(margins.left() + beside + widest + margins.right(), maxWidth);
    return { width, heightForWidth(width) };
}

QSize AsideChip::minimumSizeHint() const
{
    return { 96, 32 };
}

int AsideChip::heightForWidth(int width) const
{
    const QLayout *row = layout();
    return std::max(32,
        row->hasHeightForWidth() ? row->totalHeightForWidth(width) : row->totalSizeHint().height());
}

void AsideChip::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintButtonFrame(this, option);
}

} // namespace toravel
