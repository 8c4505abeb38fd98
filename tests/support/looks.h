#pragma once

#include "design.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QWidget;

namespace toravel::test {

// The window sizes every screen is looked at in: a narrow one, below the smallest tablet, and a
// wide one with the sidebar.
inline const QList<QSize> &lookSizes()
{
    static const QList<QSize> sizes { QSize(420, 800), QSize(1400, 900) };
    return sizes;
}

// The window as a person sees it: the dialogs open over it drawn where they stand, over the
// window dimmed as a modal dialog leaves it, and the open popups (menus, completions) on top.
QImage seen(QWidget *window);

// Writes `seen(window)` as "<name>-<look>-<width>x<height>.png" in the screenshot folder
// (`look` is "light" or "dark") and gives the file's path.
QString shoot(QWidget *window, const QString &name, bool dark);

// Puts the light theme back when it leaves its scope, whatever happened, for the tests that
// follow.
struct LightAfterwards {
    LightAfterwards() = default;
    LightAfterwards(const LightAfterwards &) = delete;
    LightAfterwards &operator=(const LightAfterwards &) = delete;
    ~LightAfterwards() { applyTheme(*qApp, false); }
};

} // namespace toravel::test
