#include "ui/components/slices.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace toravel {

Slices::Slices(qsizetype size, QObject *parent)
    : QObject(parent)
    , _size(std::max<qsizetype>(1, size))
    , _shown(_size)
{
}

qsizetype Slices::shown(qsizetype total)
{
    _total = total;
    return std::min(total, _shown);
}

void Slices::reset()
{
    _shown = _size;
}

void Slices::follow(QWidget *built)
{
    _built = built;
    QAbstractScrollArea *area = nullptr;
    for (QWidget *up = built ? built->parentWidget() : nullptr; up && !area;
         up = up->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(up);
    if (area != _area) {
        if (_area)
            _area->verticalScrollBar()->disconnect(this);
        _area = area;
        if (_area) {
            // The range changes as the rows built are laid out, the value as the user scrolls.
            connect(
                _area->verticalScrollBar(), &QScrollBar::valueChanged, this, &Slices::checkLater);
            connect(
                _area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &Slices::checkLater);
        }
    }
    // Not now: rows just built are not laid out yet. Their place is known once the scroll
    // area's range follows them.
}

void Slices::checkLater()
{
    if (_queued)
        return;
    _queued = true;
    QMetaObject::invokeMethod(this, &Slices::check, Qt::QueuedConnection);
}

void Slices::check()
{
    _queued = false;
    if (_shown >= _total || !_built || !_area || !_built->isVisible())
        return;
    const QWidget *viewport = _area->viewport();
    const int bottom = _built->mapTo(viewport, QPoint(0, _built->height())).y();
    if (bottom > 2 * viewport->height())
        return;
    _shown += _size;
    Q_EMIT grown();
}

} // namespace toravel
