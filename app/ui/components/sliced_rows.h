#pragma once

#include <QList>
#include <QWidget>

#include <functional>

namespace toravel {

class Slices;

// The rows of a long card, built as the page scrolls to them: a first slice at once, then one
// more each time the end of what is built comes within a screen of what the page shows. A home
// may hold hundreds of meters or plants: its page opens at once, and the rows further down are
// there by the time the person reaches them, in their place in the Tab order.
class SlicedRows : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<QWidget *(qsizetype index)>;
    using Shape = std::function<QLayout *(QWidget *rows)>;

    // `count` rows, made by `build` in turn, `slice` at a time, into the layout `shape` gives.
    SlicedRows(qsizetype count, qsizetype slice, Build build, const Shape &shape,
        QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMore();

    qsizetype _count;
    Build _build;
    Slices *_slices;
    QList<QWidget *> _rows;
};

} // namespace toravel
