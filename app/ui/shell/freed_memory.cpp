#include "ui/shell/freed_memory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace toravel {

void returnFreedMemorySoon()
{
#if defined(__GLIBC__)
    if (QCoreApplication::instance() == nullptr)
        return;
    // The pass walks the whole heap and hands pages back one by one: a few milliseconds at
    // ten thousand records. A timer rather than a posted call, so that it runs on the turn
    // after the window is painted: a page closed as another opens (a space chosen in the
    // sidebar, a tab brought back to its root) no longer delays the first paint of the new
    // one. Pages closed together (a stack emptied) are given back in one pass.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [] { malloc_trim(0); });
    }
    if (!timer->isActive())
        timer->start();
#endif
}

} // namespace toravel
