#pragma once

#include <QListView>

namespace toravel {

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

private:
    int _height = 0;
};

} // namespace toravel
