#pragma once

#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <functional>

namespace toravel {

// Makes `view` a list of records inside a page: it takes `model` and `delegate` as its
// children, draws no frame, scroll bars nor selection, and is as tall as its rows, the page
// around it scrolling; a click or Enter on a row that names a record (the model's `idRole`;
// empty on a heading) gives that record's id to `opened`.
void showRecords(QAbstractItemView *view, QAbstractItemModel *model,
    QAbstractItemDelegate *delegate, int idRole, std::function<void(const QString &)> opened);

// Opens the current row on Space, as a button is pressed; true when the key was taken.
bool openOnSpace(QAbstractItemView &view, QKeyEvent *event);

// A list of records drawn by one delegate, as tall as its rows so that the page around it
// scrolls it; a click or Enter on a row that names a record reports that record's id.
class RecordList : public QListView {
    Q_OBJECT
public:
    // `idRole`: the model's role that gives a row's record id (empty on a heading).
    RecordList(QAbstractItemModel *model, QAbstractItemDelegate *delegate, int idRole,
        QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void opened(const QString &id);

protected:
    // The height of every row together, which the list takes.
    void setContentHeight(int height);
    int contentHeight() const { return _height; }
    // The page scrolls, not the list: brings `place` of the viewport, with `margin` around it,
    // into the view of the page that holds the list.
    void showInPage(const QRect &place, int margin = 0) const;

private:
    int _height = 0;
};

// A record list whose rows take the height their texts need at the list's width: each row is
// measured once per width, and again only when the model says it changed.
class MeasuredRecordList : public RecordList {
    Q_OBJECT
public:
    MeasuredRecordList(QAbstractItemModel *model, QAbstractItemDelegate *delegate, int idRole,
        QWidget *parent = nullptr);

    // A row's height at the list's width, the gap under it included.
    virtual int rowHeightOf(int row) const = 0;
    // The row's height as last measured at the list's width.
    int measuredHeightOf(int row) const;

protected:
    // Measures the rows not measured yet at the list's width and takes their height.
    void updateHeight();
    void resizeEvent(QResizeEvent *event) override;

private:
    // Rows `first` to `last` measured again when next needed.
    void forget(int first, int last);

    int _measuredWidth = -1;
    mutable QList<int> _heights; // by row; -1 until measured at `_measuredWidth`
};

// Paints each row of a measured list, as tall as the list measures it. `List` is the list's
// own class, which the painting reads.
template <typename List> class MeasuredRowDelegate : public QStyledItemDelegate {
public:
    // Given to the list as it is built: the list takes it as its child.
    explicit MeasuredRowDelegate(const List *list)
        : _list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return { 200, _list->measuredHeightOf(index.row()) };
    }

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const final
    {
        painter->save();
        paintRow(*painter, option, index.row());
        painter->restore();
    }

protected:
    // Paints the row in `option.rect`; the painter is given back as it came.
    virtual void paintRow(QPainter &painter, const QStyleOptionViewItem &option, int row) const = 0;
    const List &list() const { return *_list; }

private:
    const List *_list;
};

} // namespace toravel
