/*
 * Lays cards out in a grid and paints and finds them by its own rectangles. Changes in the model
 * put -1 in _heights for rows to be measured; layOut then asks the delegate for those heights,
 * fills _rects and sets the content height. visualRect, indexAt and paintEvent work from _rects,
 * so a change of rows must reach layOut before they can show it. Cards below the window first get
 * a borrowed height, and the timer _rest has measureAll measure them afterwards.
 */
#include "ui/components/card_grid.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace toravel {

// The first threshold reached wins, so they must be listed from the widest down: with {560, 2}
// ahead of {900, 3}, a width of 1000 would give 2 columns.
int CardColumns::columnsAt(int width) const
{
    for (const auto &[from, columns] : thresholds) {
        if (width >= from)
            return columns;
    }
    return 1;
}

// The gaps are taken off before dividing: a width of 920 in 3 columns with a spacing of 10 gives
// (920 - 20) / 3 = 300. A remainder stays free at the right, and a width smaller than the gaps
// gives 0.
int CardColumns::cardWidthAt(int width) const
{
    const int columns = columnsAt(width);
    return std::max(0, (width - (columns - 1) * spacing) / columns);
}

CardGrid::CardGrid(CardColumns columns, QAbstractItemModel *model, QAbstractItemDelegate *delegate,
    int idRole, QWidget *parent)
    : RecordList(model, delegate, idRole, parent)
    , _columns(std::move(columns))
{
    // Rows leave the layout once the model has let them go.
    connect(model, &QAbstractItemModel::rowsRemoved, this,
        [this](const QModelIndex &parent, int first, int last) {
            if (parent.isValid())
                return;
            // Both ends are included, hence the + 1: removing rows 2 to 3 erases two heights. When
            // the heights do not reach that far the erase is skipped, and layOut fits the vector
            // to the row count.
            if (size_t(last) < _heights.size())
                _heights.erase(_heights.begin() + first, _heights.begin() + last + 1);
            layOut();
        });
    // Moved rows, and texts shaped before a font was loaded, are measured again.
    const auto remeasure = [this] {
        _heights.assign(_heights.size(), -1);
        layOut();
    };
    connect(model, &QAbstractItemModel::rowsMoved, this, remeasure);
    connect(qApp, &QGuiApplication::fontDatabaseChanged, this, remeasure);
    // A timer rather than a posted call: the turn after the page is painted.
    _rest.setSingleShot(true);
    _rest.setInterval(0);
    connect(&_rest, &QTimer::timeout, this, &CardGrid::measureAll);
    layOut();
}

void CardGrid::reset()
{
    QListView::reset();
    _hovered = QPersistentModelIndex();
    _pressed = QPersistentModelIndex();
    // Unlike the resize in layOut, assign also discards the heights measured for the former rows.
    _heights.assign(size_t(model() ? model()->rowCount(rootIndex()) : 0), -1);
    layOut();
}

void CardGrid::dataChanged(
    const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != rootIndex())
        return;
    // The last row is included in the change, and the end is capped so that a row without a height
    // yet is not written to.
    const auto last = std::min<size_t>(size_t(bottomRight.row()) + 1, _heights.size());
    for (auto row = size_t(topLeft.row()); row < last; ++row)
        _heights[row] = -1;
    layOut();
}

void CardGrid::doItemsLayout()
{
    // The cards are placed here, not by the list view.
    QAbstractItemView::doItemsLayout();
}

void CardGrid::updateGeometries()
{
    QAbstractItemView::updateGeometries();
}

void CardGrid::rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, first, last);
}

void CardGrid::rowsInserted(const QModelIndex &parent, int first, int last)
{
    QAbstractItemView::rowsInserted(parent, first, last);
    if (parent != rootIndex())
        return;
    // Unmeasured entries go in at the same position, so the rows after them keep their own
    // heights: one row inserted at 1 turns {80, 90} into {80, -1, 90}.
    _heights.insert(_heights.begin() + first, size_t(last - first + 1), -1);
    layOut();
}

void CardGrid::layOut()
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    _heights.resize(size_t(rows), -1);
    // Measured at the width the page gives, not at a guess before it does.
    if (!testAttribute(Qt::WA_Resized)) {
        // Empty rectangles are neither hit nor painted. _cardWidth is still -1 before the first
        // layout, which no card width equals, so the first resizeEvent lays the cards out.
        _rects.assign(size_t(rows), QRect());
        return;
    }
    const int width = viewport()->width();
    const int cardWidth = _columns.cardWidthAt(width);
    // A card's height depends on its width, so a new width makes every measured height stale.
    if (cardWidth != _cardWidth) {
        _heights.assign(size_t(rows), -1);
        _cardWidth = cardWidth;
    }
    // The cards below the bottom of the window are measured on the next turn, unless asked
    // now: meanwhile each stands as tall as the card measured before it.
    const int fold = _measureAll ? std::numeric_limits<int>::max()
                                 : mapFrom(window(), QPoint(0, window()->height())).y();
    bool later = false;
    const int columns = _columns.columnsAt(width);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, cardWidth, 0);
    _rects.resize(size_t(rows));
    int top = 0;
    int rowHeight = 0;
    int guess = 0;
    for (int row = 0; row < rows; ++row) {
        const int column = row % columns;
        // A new line of cards starts below the tallest card of the line before: after heights of
        // 80 and 120 with a spacing of 10, the top moves down by 130.
        if (column == 0 && row > 0) {
            top += rowHeight + _columns.spacing;
            rowHeight = 0;
        }
        int &height = _heights[size_t(row)];
        // In a window 800 high with the grid starting 300 down, the fold is at 500: a card whose
        // top is at 480 is measured now, one at 520 waits. Heights already known are kept wherever
        // the card stands.
        if (height < 0 && top <= fold) {
            const QModelIndex index = model()->index(row, 0, rootIndex());
            height = itemDelegateForIndex(index)->sizeHint(option, index).height();
        }
        later = later || height < 0;
        guess = height < 0 ? guess : height;
        // The borrowed height goes into the rectangle only; _heights keeps its -1, by which the
        // later pass knows the card is still to be measured.
        const int shown = height < 0 ? guess : height;
        _rects[size_t(row)] = QRect(column * (cardWidth + _columns.spacing), top, cardWidth, shown);
        rowHeight = std::max(rowHeight, shown);
    }
    const int total = top + rowHeight;
    if (total != contentHeight())
        setContentHeight(total);
    viewport()->update();
    // Starting a timer that is already running restarts it, so several layouts in one turn end in
    // a single measureAll.
    if (later)
        _rest.start();
}

// The flag lifts the fold for one pass, so layOut asks for every height still missing and reuses
// the others. It is cleared again so that later layouts go back to deferring.
void CardGrid::measureAll()
{
    _measureAll = true;
    layOut();
    _measureAll = false;
}

// The size check covers rows the model already has but layOut has not placed yet; they get an
// empty rectangle.
QRect CardGrid::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || size_t(index.row()) >= _rects.size())
        return {};
    return _rects[size_t(index.row())];
}

// Walks the rectangles in row order. A point in the spacing between cards, or below a short card,
// belongs to none and gives an invalid index.
QModelIndex CardGrid::indexAt(const QPoint &point) const
{
    for (size_t row = 0; row < _rects.size(); ++row) {
        if (_rects[row].contains(point))
            return model()->index(int(row), 0, rootIndex());
    }
    return {};
}

// The hint is not used, and a card not placed yet is skipped, as its rectangle is empty.
void CardGrid::scrollTo(const QModelIndex &index, ScrollHint)
{
    const QRect card = visualRect(index);
    if (!card.isEmpty())
        showInPage(card);
}

// Left and right step through the rows and so run on from one line of cards to the next; up and
// down step by the number of columns. A step outside the model keeps the current card: with 7
// cards in 3 columns, down from row 4 would be row 7, so the cursor stays. Without a current card,
// any key action goes to the first.
QModelIndex CardGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    const int columns = _columns.columnsAt(viewport()->width());
    int row = current.row();
    switch (action) {
    case MoveLeft:
    case MovePrevious:
        --row;
        break;
    case MoveRight:
    case MoveNext:
        ++row;
        break;
    case MoveUp:
    case MovePageUp:
        row -= columns;
        break;
    case MoveDown:
    case MovePageDown:
        row += columns;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    }
    if (row < 0 || row >= rows)
        return current;
    return model()->index(row, 0, rootIndex());
}

void CardGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    for (size_t row = 0; row < _rects.size(); ++row) {
        if (!event->rect().intersects(_rects[row]))
            continue;
        const QModelIndex index = model()->index(int(row), 0, rootIndex());
        QStyleOptionViewItem card = option;
        card.rect = _rects[row];
        // Each flag is set or cleared for this card, whatever the shared option held, so the marks
        // of one card do not spread to the others.
        card.state.setFlag(QStyle::State_MouseOver, index == _hovered);
        card.state.setFlag(QStyle::State_Sunken, index == _pressed);
        card.state.setFlag(QStyle::State_HasFocus, focused && index == current);
        itemDelegateForIndex(index)->paint(&painter, card, index);
    }
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractItemView::resizeEvent(event);
    if (_columns.cardWidthAt(viewport()->width()) != _cardWidth)
        layOut();
}

void CardGrid::keyPressEvent(QKeyEvent *event)
{
    if (openOnSpace(*this, event))
        return;
    QAbstractItemView::keyPressEvent(event);
}

// Repaints both the card losing the mark and the one gaining it, so the old rectangle is asked for
// before _hovered changes. An invalid index has an empty rectangle and simply clears the mark.
// setPressed works the same way.
void CardGrid::setHovered(const QModelIndex &index)
{
    if (index == _hovered)
        return;
    viewport()->update(visualRect(_hovered));
    _hovered = index;
    viewport()->update(visualRect(index));
}

void CardGrid::setPressed(const QModelIndex &index)
{
    if (index == _pressed)
        return;
    viewport()->update(visualRect(_pressed));
    _pressed = index;
    viewport()->update(visualRect(index));
}

void CardGrid::mousePressEvent(QMouseEvent *event)
{
    QAbstractItemView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        setPressed(indexAt(event->position().toPoint()));
}

void CardGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before the base class handles the release, since that emits clicked and a connected
    // slot may change the model.
    setPressed({});
    QAbstractItemView::mouseReleaseEvent(event);
}

void CardGrid::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractItemView::mouseMoveEvent(event);
    setHovered(indexAt(event->position().toPoint()));
}

void CardGrid::leaveEvent(QEvent *event)
{
    QAbstractItemView::leaveEvent(event);
    // No move event comes once the pointer has left, so the last card would otherwise stay marked.
    setHovered({});
}

} // namespace toravel
