#pragma once

#include "design.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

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

// One look of a screen: the window's size and the palette.
struct Look {
    QSize size;
    bool dark = false;
};

// Runs `body` in each look, light then dark, every size of `sizes` in each, with the look's
// theme set (the body sizes the window, as the fixture does it); the theme is light again
// afterwards, whatever happened.
void forEachLook(
    const std::function<void(const Look &look)> &body, const QList<QSize> &sizes = lookSizes());

} // namespace toravel::test
