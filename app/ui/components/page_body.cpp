/*
 * Lays page content out in a centred, width-capped column that scrolls, optionally beneath a
 * header that stays put. The side margins come from one formula, sideMargin, applied again on each
 * resize; columnWidth uses it too, so content can be sized for the column it will stand in. The
 * stretch added in the constructor has to remain the column's last item, since addWidget inserts
 * just before it.
 */
#include "ui/components/page_body.h"
#include "ui/components/layouts.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace toravel {

namespace {
constexpr int minimumSide = 16;
constexpr int above = 4;
constexpr int below = 104;
} // namespace

PageBody::PageBody(int maxWidth, QWidget *parent)
    : QScrollArea(parent)
    , _content(new QWidget)
    , _column(new QVBoxLayout(_content))
    , _maxWidth(maxWidth)
{
    setObjectName(QStringLiteral("pageBody"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _content->setObjectName(QStringLiteral("pageContent"));
    _column->setSpacing(12);
    _column->addStretch(1);
    setWidget(_content);
    updateMargins();
}

void PageBody::addWidget(QWidget *child, int stretch)
{
    // Before the closing stretch, which keeps the children at the top.
    _column->insertWidget(_column->count() - 1, child, stretch);
}

void PageBody::replace(QPointer<QWidget> &current, QWidget *content)
{
    // Read before the delete: losing the old content can shrink the scroll range and clamp the
    // position.
    const int scrolled = verticalScrollBar()->value();
    delete current;
    current = content;
    addWidget(content);
    // Shown and laid out at once, so that the scroll range is the new content's before the
    // position is put back (a range still empty would bring the page back to its top).
    content->show();
    widget()->layout()->activate();
    widget()->adjustSize();
    verticalScrollBar()->setValue(scrolled);
}

int PageBody::columnWidth() const
{
    // Before the body is shown and sized, the viewport's width is only a default.
    const int available
        = isVisible() && testAttribute(Qt::WA_Resized) ? viewport()->width() : window()->width();
    // The cap matters when the spare width is odd: at 1101 with a maximum of 980, margins of 60
    // leave 981.
    return std::min(_maxWidth, available - 2 * sideMargin(available, _maxWidth));
}

int PageBody::sideMargin(int availableWidth, int maxWidth)
{
    // For a maximum of 980, a width of 1200 gives 110 a side; at 1000 the half is 10, so 16 wins
    // and the column narrows to 968.
    return std::max(minimumSide, (availableWidth - maxWidth) / 2);
}

void PageBody::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateMargins();
}

void PageBody::updateMargins()
{
    const int side = sideMargin(viewport()->width(), _maxWidth);
    _column->setContentsMargins(side, above, side, below);
}

PinnedPage::PinnedPage(int maxWidth, QWidget *parent)
    : QWidget(parent)
    , _header(new QWidget(this))
    , _headerColumn(new QVBoxLayout(_header))
    , _body(new PageBody(maxWidth, this))
{
    setObjectName(QStringLiteral("pinnedPage"));
    _header->setObjectName(QStringLiteral("pinnedHeader"));
    auto *column = makeColumn(this);
    column->addWidget(_header);
    column->addWidget(_body, 1);
}

void PinnedPage::addHeader(QWidget *child)
{
    _headerColumn->addWidget(child);
}

void PinnedPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int side = PageBody::sideMargin(width(), _body->maxWidth());
    _headerColumn->setContentsMargins(side, 4, side, 8);
}

} // namespace toravel
