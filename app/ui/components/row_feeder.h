#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

QT_BEGIN_NAMESPACE
class QBoxLayout;
class QWidget;
QT_END_NAMESPACE

namespace toravel {

// Puts the rows of a long column into its layout: those of the first screen at once, the others
// a slice at a time on the following turns of the event loop. A page with hundreds of rows
// shows at once and answers while the rest arrive; the rows keep the order they were added in,
// whichever turn builds them.
class RowFeeder : public QObject {
public:
    using Maker = std::function<QWidget *(QWidget *parent)>;

    // Rows are built as children of `owner` into `column`, from its current end on (what the
    // column gets later stays after them); those that begin within `heightAtOnce` of the first
    // are built as they are added.
    RowFeeder(QWidget *owner, QBoxLayout *column, int heightAtOnce);

    // `height`: about the height the row takes, from which the first screen is counted.
    void add(Maker maker, int height);
    // Whether every row added so far exists.
    bool complete() const { return _waiting.empty(); }
    // Builds every row still waiting, now.
    void finish();

private:
    // `late`: after the rest of the page was built, whose order it then takes.
    void build(const Maker &maker, bool late);
    void feedSlice();

    QPointer<QWidget> _owner;
    QBoxLayout *_column;
    int _heightAtOnce;
    int _builtHeight = 0;
    int _position;
    std::deque<Maker> _waiting;
    QTimer _slice;
};

} // namespace toravel
