#pragma once

#include <QObject>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QAbstractScrollArea;
class QWidget;
QT_END_NAMESPACE

namespace toravel {

// How many rows of a long list a page builds: a first slice, then one more each time the end
// of what is built comes within a screen of the visible part of the scroll area around it. A
// list of thousands of rows (only another device can store so many) opens at once and builds
// the rest as the user scrolls to it; a list of a usual length is whole at once.
class Slices : public QObject {
    Q_OBJECT
public:
    // `size`: the rows of each slice.
    Slices(qsizetype size, QObject *parent);

    // How many of `total` rows to build now.
    qsizetype shown(qsizetype total);
    // Watches `built`, whose bottom is the end of the rows built (the widget that holds them,
    // or the last one), each time the scroll area around it scrolls or changes its range.
    void follow(QWidget *built);
    // Back to the first slice (another list is shown).
    void reset();

Q_SIGNALS:
    // One more slice is to be built.
    void grown();

private:
    void check();
    void checkLater();

    qsizetype _size;
    qsizetype _shown;
    qsizetype _total = 0;
    bool _queued = false;
    QPointer<QWidget> _built;
    QPointer<QAbstractScrollArea> _area;
};

} // namespace toravel
