#include "ui/components/row_feeder.h"

#include <QBoxLayout>
#include <QWidget>

namespace toravel {

namespace {

// Rows built per turn once the first screen is shown: about a frame's work, so scrolling and
// typing stay smooth while the rest arrives.
constexpr int sliceRows = 12;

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
        build(maker);
        _builtHeight += height;
        return;
    }
    _waiting.push_back(std::move(maker));
    // Restarting a running timer costs as much as starting it: hundreds of rows are added in
    // one turn.
    if (!_slice.isActive())
        _slice.start();
}

void RowFeeder::build(const Maker &maker)
{
    if (!_owner)
        return;
    if (QWidget *row = maker(_owner))
        _column->insertWidget(_position++, row);
}

void RowFeeder::feedSlice()
{
    for (int count = 0; count < sliceRows && !_waiting.empty(); ++count) {
        const Maker maker = std::move(_waiting.front());
        _waiting.pop_front();
        build(maker);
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
        build(maker);
    }
}

} // namespace toravel
