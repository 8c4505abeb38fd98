#include "ui/components/record_list.h"

namespace toravel {

RecordList::RecordList(
    QAbstractItemModel *model, QAbstractItemDelegate *delegate, int idRole, QWidget *parent)
    : QListView(parent)
{
    model->setParent(this);
    delegate->setParent(this);
    setModel(model);
    setItemDelegate(delegate);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // The page scrolls, not the list: it shows all its rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    const auto open = [this, idRole](const QModelIndex &index) {
        const QString id = index.data(idRole).toString();
        if (!id.isEmpty())
            Q_EMIT opened(id);
    };
    connect(this, &QListView::clicked, this, open);
    connect(this, &QListView::activated, this, open);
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

} // namespace toravel
