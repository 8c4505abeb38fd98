#include "ui/components/record_list.h"

#include <QKeyEvent>
#include <QScrollArea>

#include <algorithm>
#include <numeric>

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
    QObject::connect(view, &QAbstractItemView::activated, view, open);
}

RecordList::RecordList(
    QAbstractItemModel *model, QAbstractItemDelegate *delegate, int idRole, QWidget *parent)
    : QListView(parent)
{
    showRecords(this, model, delegate, idRole, [this](const QString &id) { Q_EMIT opened(id); });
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
        area->ensureVisible(
            centre.x(), centre.y(), place.width() / 2 + margin, place.height() / 2 + margin);
        return;
    }
}

MeasuredRecordList::MeasuredRecordList(
    QAbstractItemModel *model, QAbstractItemDelegate *delegate, int idRole, QWidget *parent)
    : RecordList(model, delegate, idRole, parent)
{
    // A row changed in place may take more or fewer lines.
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &first, const QModelIndex &last) {
            if (first.isValid() && last.isValid())
                updateRows(first.row(), last.row());
            else
                updateHeight();
        });
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first, int last) { rowsCameIn(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
        [this](const QModelIndex &, int first, int last) { rowsWentOut(first, last); });
    connect(model, &QAbstractItemModel::modelReset, this, &MeasuredRecordList::updateHeight);
    connect(model, &QAbstractItemModel::layoutChanged, this, &MeasuredRecordList::updateHeight);
    connect(model, &QAbstractItemModel::rowsMoved, this, &MeasuredRecordList::updateHeight);
}

int MeasuredRecordList::measuredHeightOf(int row) const
{
    return row >= 0 && row < _heights.size() ? _heights.at(row) : rowHeightOf(row);
}

void MeasuredRecordList::updateHeight()
{
    const int rows = model()->rowCount();
    _heights.resize(rows);
    for (int row = 0; row < rows; ++row)
        _heights[row] = rowHeightOf(row);
    _measuredWidth = viewport()->width();
    takeHeights();
}

void MeasuredRecordList::updateRows(int first, int last)
{
    if (_heights.size() != model()->rowCount() || viewport()->width() != _measuredWidth) {
        updateHeight();
        return;
    }
    for (int row = std::max(0, first); row <= last && row < _heights.size(); ++row)
        _heights[row] = rowHeightOf(row);
    takeHeights();
}

void MeasuredRecordList::rowsCameIn(int first, int last)
{
    if (_heights.size() + (last - first + 1) != model()->rowCount() || first > _heights.size()) {
        updateHeight();
        return;
    }
    _heights.insert(first, last - first + 1, 0);
    // The row before may have been the last one.
    updateRows(std::max(0, first - 1), last);
}

void MeasuredRecordList::rowsWentOut(int first, int last)
{
    if (_heights.size() - (last - first + 1) != model()->rowCount() || last >= _heights.size()) {
        updateHeight();
        return;
    }
    _heights.remove(first, last - first + 1);
    // The row before may now be the last one.
    updateRows(first - 1, first - 1);
}

void MeasuredRecordList::takeHeights()
{
    setContentHeight(std::accumulate(_heights.cbegin(), _heights.cend(), 0));
    scheduleDelayedItemsLayout();
}

void MeasuredRecordList::resizeEvent(QResizeEvent *event)
{
    RecordList::resizeEvent(event);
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
