#include "ui/components/row_feeder.h"

#include <QBoxLayout>
#include <QWidget>

namespace toravel {

namespace {

// Rows built per turn once the first screen is shown: about a frame's work, so scrolling and
// typing stay smooth while the rest arrives.
constexpr int sliceRows = 12;

QWidget *widgetAt(const QBoxLayout *column, int index)
{
    QLayoutItem *item = index >= 0 && index < column->count() ? column->itemAt(index) : nullptr;
    return item ? item->widget() : nullptr;
}

bool takesFocus(const QWidget *widget)
{
    return widget->focusPolicy() != Qt::NoFocus;
}

// The last widget of `widget` and what it holds that the keyboard can reach, in Tab's order.
QWidget *lastStopOf(QWidget *widget)
{
    QWidget *last = takesFocus(widget) ? widget : nullptr;
    for (QWidget *next = widget->nextInFocusChain(); widget->isAncestorOf(next);
         next = next->nextInFocusChain()) {
        if (takesFocus(next))
            last = next;
    }
    return last;
}

// A row built on a later turn went last in the window's Tab order and last among its siblings,
// which is where a reader looks: after what the page shows beside and below the column. It
// takes the place the column gives it in both.
void placeAsShown(QWidget *row, const QBoxLayout *column, int position)
{
    QWidget *after = nullptr;
    for (int i = position + 1; i < column->count() && !after; ++i)
        after = widgetAt(column, i);
    if (after)
        row->stackUnder(after);
    QWidget *anchor = nullptr;
    if (after) {
        for (QWidget *previous = after->previousInFocusChain(); previous != after && !anchor;
             previous = previous->previousInFocusChain()) {
            if (takesFocus(previous) && previous != row && !row->isAncestorOf(previous))
                anchor = previous;
        }
    } else {
        for (int i = position - 1; i >= 0 && !anchor; --i) {
            if (QWidget *before = widgetAt(column, i))
                anchor = lastStopOf(before);
        }
    }
    if (!anchor)
        return;
    QList<QWidget *> stops;
    if (takesFocus(row))
        stops.append(row);
    for (QWidget *next = row->nextInFocusChain(); row->isAncestorOf(next);
         next = next->nextInFocusChain()) {
        if (takesFocus(next))
            stops.append(next);
    }
    for (QWidget *stop : std::as_const(stops)) {
        QWidget::setTabOrder(anchor, stop);
        anchor = stop;
    }
}

} // namespace

RowFeeder::RowFeeder(QWidget *owner, QBoxLayout *column, int heightAtOnce)
    : QObject(owner)
    , _owner(owner)
    , _column(column)
    , _heightAtOnce(heightAtOnce)
    , _position(column->count())
{
    _slice.setSingleShot(true);
    _slice.setInterval(0);
    connect(&_slice, &QTimer::timeout, this, &RowFeeder::feedSlice);
}

void RowFeeder::add(Maker maker, int height)
{
    if (_waiting.empty() && _builtHeight < _heightAtOnce) {
        build(maker, false);
        _builtHeight += height;
        return;
    }
    _waiting.push_back(std::move(maker));
    // Restarting a running timer costs as much as starting it: hundreds of rows are added in
    // one turn.
    if (!_slice.isActive())
        _slice.start();
}

void RowFeeder::build(const Maker &maker, bool late)
{
    if (!_owner)
        return;
    QWidget *row = maker(_owner);
    if (!row)
        return;
    _column->insertWidget(_position, row);
    if (late)
        placeAsShown(row, _column, _position);
    ++_position;
}

void RowFeeder::feedSlice()
{
    for (int count = 0; count < sliceRows && !_waiting.empty(); ++count) {
        const Maker maker = std::move(_waiting.front());
        _waiting.pop_front();
        build(maker, true);
    }
    if (!_waiting.empty())
        _slice.start();
}

void RowFeeder::finish()
{
    if (_waiting.empty())
        return;
    _slice.stop();
    while (!_waiting.empty()) {
        const Maker maker = std::move(_waiting.front());
        _waiting.pop_front();
        build(maker, true);
    }
}

} // namespace toravel
