/*
 * Takes one window through being minimised, restored, hidden and shown, and checks the state its
 * lifecycle reports and the number of changes it signals.
 */
#include "ui/components/app_lifecycle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>

namespace toravel {
namespace {

using State = AppLifecycle::State;

TEST(AppLifecycle, AMinimisedOrHiddenWindowIsAwayAndFocusDoesNotCount)
{
    QWidget window;
    auto *lifecycle = new AppLifecycle(&window);
    // The lifecycle is found from a widget inside the window, not just from the window itself.
    EXPECT_EQ(AppLifecycle::of(new QWidget(&window)), lifecycle);
    QSignalSpy changes(lifecycle, &AppLifecycle::stateChanged);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(lifecycle->state(), State::resumed);
    EXPECT_EQ(changes.count(), 0) << "already in front";

    window.showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(lifecycle->state(), State::hidden);
    window.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(lifecycle->state(), State::resumed);

    // No events are processed between these steps: hiding and showing must change the state at
    // once.
    window.hide();
    EXPECT_EQ(lifecycle->state(), State::hidden);
    window.show();
    EXPECT_EQ(lifecycle->state(), State::resumed);
    // Minimised, restored, hidden, shown; the first show added none.
    EXPECT_EQ(changes.count(), 4);

    // Another window taking the focus leaves this one in front.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(lifecycle->state(), State::resumed);
}

} // namespace
} // namespace toravel
