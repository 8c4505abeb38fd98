/*
 * Sets up item views that stand at full height inside a scrolling page, and keeps that height true
 * as rows change. showRecords wires a view, and RecordList passes the ids it reports on as a
 * signal. MeasuredRecordList adds a cache of row heights: model signals shift or void its entries,
 * then updateHeight measures what is missing and fixes the widget's height to the sum. The cache
 * holds for one viewport width, so another width empties it.
 */
#include "ui/components/record_list.h"

#include <QKeyEvent>
#include <QScrollArea>

#include <algorithm>

namespace toravel {

void showRecords(QAbstractItemView *view, QAbstractItemModel *model,
    QAbstractItemDelegate *delegate, int idRole, std::function<void(const QString &)> opened)
{
    model->setParent(view);
    delegate->setParent(view);
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    // The page scrolls, not the list: it shows all its rows.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    const auto open = [idRole, opened = std::move(opened)](const QModelIndex &index) {
        const QString id = index.data(idRole).toString();
        if (!id.isEmpty())
            opened(id);
    };
    QObject::connect(view, &QAbstractItemView::clicked, view, open);
    // openOnSpace emits this signal too, so Space ends in the same handler as Enter.
    QObject::connect(view, &QAbstractItemView::activated, view, open);
}

RecordList::RecordList(
    QAbstractItemModel *model, QAbstractItemDelegate *delegate, int idRole, QWidget *parent)
    : QListView(parent)
{
    showRecords(this, model, delegate, idRole, [this](const QString &id) { Q_EMIT opened(id); });
    // Rows are laid out 200 at a time, with the event loop served between batches, so a long list
    // doesn't hold up the window.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
}

void RecordList::setContentHeight(int height)
{
    _height = height;
    setFixedHeight(height + 2 * frameWidth());
    updateGeometry();
}

QSize RecordList::sizeHint() const
{
    return { 300, _height + 2 * frameWidth() };
}

void RecordList::showInPage(const QRect &place, int margin) const
{
    for (QWidget *holder = parentWidget(); holder; holder = holder->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(holder);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this))
            continue;
        const QPoint centre = viewport()->mapTo(area->widget(), place.center());
        // The margins count from the centre, hence the halves: a place 40 high with a margin of 8
        // asks for 28 above and below.
        area->ensureVisible(
            centre.x(), centre.y(), place.width() / 2 + margin, place.height() / 2 + margin);
        return;
    }
}

// No row is measured here, since rowHeightOf is pure virtual until the derived class is built.
// Heights come with a later updateHeight, from a resize, a model signal or the derived class.
MeasuredRecordList::MeasuredRecordList(
    QAbstractItemModel *model, QAbstractItemDelegate *delegate, int idRole, QWidget *parent)
    : RecordList(model, delegate, idRole, parent)
{
    // A row changed in place may take more or fewer lines. The row before an insertion or a
    // removal is measured again too: a row may be shorter when it is the last.
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            forget(topLeft.row(), bottomRight.row());
            updateHeight();
        });
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first, int last) {
            // Inserting rows 2 to 4 puts three unmeasured entries at 2 and moves the later heights
            // down with their rows. A cache too short for that is left to the count check in
            // updateHeight.
            if (first <= _heights.size())
                _heights.insert(first, last - first + 1, -1);
            forget(first - 1, first - 1);
            updateHeight();
        });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
        [this](const QModelIndex &, int first, int last) {
            // Cut to what the cache holds: with 5 entries, removing rows 3 to 7 drops only 2.
            if (first < _heights.size())
                _heights.remove(first, std::min<qsizetype>(last + 1, _heights.size()) - first);
            forget(first - 1, first - 1);
            updateHeight();
        });
    // After these signals an entry may no longer stand at its row's index, so none is kept.
    const auto measureAll = [this] {
        _heights.clear();
        updateHeight();
    };
    connect(model, &QAbstractItemModel::modelReset, this, measureAll);
    connect(model, &QAbstractItemModel::layoutChanged, this, measureAll);
    connect(model, &QAbstractItemModel::rowsMoved, this, measureAll);
}

int MeasuredRecordList::measuredHeightOf(int row) const
{
    // Entries taken at another width don't count: the row is measured directly and the result
    // isn't stored.
    if (row < 0 || row >= _heights.size() || viewport()->width() != _measuredWidth)
        return rowHeightOf(row);
    int &height = _heights[row];
    if (height < 0)
        height = rowHeightOf(row);
    return height;
}

void MeasuredRecordList::forget(int first, int last)
{
    // Bounds may fall outside the rows: an insertion at the top asks for -1 to -1, which touches
    // nothing.
    for (int row = std::max(0, first); row <= last && row < _heights.size(); ++row)
        _heights[row] = -1;
}

void MeasuredRecordList::updateHeight()
{
    const int rows = model()->rowCount();
    if (viewport()->width() != _measuredWidth) {
        _measuredWidth = viewport()->width();
        _heights.clear();
    }
    // Rows the model announced are already in place; any other count is a model that changed
    // without saying so, measured whole.
    if (_heights.size() != rows) {
        _heights.clear();
        _heights.resize(rows, -1);
    }
    int height = 0;
    for (int row = 0; row < rows; ++row)
        height += measuredHeightOf(row);
    setContentHeight(height);
    // The view keeps the row positions of its last layout, so it must ask the delegate for the
    // sizes again.
    scheduleDelayedItemsLayout();
}

void MeasuredRecordList::resizeEvent(QResizeEvent *event)
{
    RecordList::resizeEvent(event);
    // Fixing the height can itself cause a resize; with the width unchanged, it stops here instead
    // of measuring again.
    if (viewport()->width() != _measuredWidth)
        updateHeight();
}

bool openOnSpace(QAbstractItemView &view, QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space || (event->modifiers() & ~Qt::KeypadModifier)
        || !view.currentIndex().isValid())
        return false;
    Q_EMIT view.activated(view.currentIndex());
    event->accept();
    return true;
}

} // namespace toravel
