#pragma once

#include <QListView>

#include <functional>

namespace toravel {

// Makes `view` a list of records inside a page: it takes `model` and `delegate` as its
// children, draws no frame, scroll bars nor selection, and is as tall as its rows, the page
// around it scrolling; a click or Enter on a row that names a record (the model's `idRole`;
// empty on a heading) gives that record's id to `opened`.
void showRecords(QAbstractItemView *view, QAbstractItemModel *model,
    QAbstractItemDelegate *delegate, int idRole, std::function<void(const QString &)> opened);

// A list of records drawn by one delegate, as tall as its rows so that the page around it
// scrolls it; a click or Enter on a row that names a record reports that record's id.
// Opens the current row on Space, as a button is pressed; true when the key was taken.
bool openOnSpace(QAbstractItemView &view, QKeyEvent *event);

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

private:
    int _height = 0;
};

} // namespace toravel
