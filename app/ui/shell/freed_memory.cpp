#include "ui/shell/freed_memory.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace toravel {

void returnFreedMemorySoon()
{
#if defined(__GLIBC__)
    // Pages closed together (a stack emptied) are given back in one pass.
    static bool asked = false;
    if (asked || QCoreApplication::instance() == nullptr)
        return;
    asked = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        asked = false;
        malloc_trim(0);
    });
#endif
}

} // namespace toravel
