/*
 * Plays mouse actions on the X server's pointer and holds each click or drag until the application
 * has received its release. An event filter on the application counts the releases that reach its
 * windows. An action notes that count before it presses, and releaseSeen() waits for it to grow,
 * then syncs the application's connection and settles. Actions aimed at a widget first check that
 * the point can be clicked; clickAt() and moveTo() take a place on screen and skip that check.
 */
#include "support/window_manager/hand.h"

#include "support/async.h"
#include "support/person.h"
#include "support/window_manager/x_server.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace toravel::test::x11 {

namespace {

// How many releases of the mouse the application's windows have had.
class ReleaseCount : public QObject {
public:
    ReleaseCount() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt hands a release to the window and then to a widget in it; counting at the window
        // alone keeps one release from counting twice.
        if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType())
            ++count;
        return false;
    }
};

ReleaseCount &releases()
{
    // Never deleted, so the filter outlasts each Hand and is not torn down at exit after the
    // application. The application must exist before the first call.
    static ReleaseCount *count = new ReleaseCount;
    return *count;
}

void ensureClickable(const QWidget *target, QPoint at)
{
    if (const QString reason = person::whyNotClickable(target, at); !reason.isEmpty())
        throw person::Unreachable(
            QStringLiteral("cannot reach it with the pointer: %1").arg(reason).toStdString());
}

} // namespace

Hand::Hand(Server &server)
    : _server(server)
{
    releases();
}

QPoint Hand::onScreen(const QWidget *target, QPoint at) const
{
    // isNull() holds for (0, 0), so that point also means the middle.
    const QPoint inTarget = at.isNull() ? target->rect().center() : at;
    const QWidget *window = target->window();
    return _server.placeOf(*window).topLeft() + target->mapTo(window, inTarget);
}

void Hand::clickOn(QWidget *target, QPoint at)
{
    settle();
    ensureClickable(target, at);
    const int before = releases().count;
    _server.movePointer(onScreen(target, at));
    _server.pressButton();
    _server.releaseButton();
    releaseSeen(before);
}

void Hand::clickAt(QPoint onScreen)
{
    settle();
    const int before = releases().count;
    _server.movePointer(onScreen);
    _server.pressButton();
    _server.releaseButton();
    releaseSeen(before);
}

void Hand::drag(QWidget *target, QPoint by, QPoint at)
{
    settle();
    ensureClickable(target, at);
    const int before = releases().count;
    const QPoint from = onScreen(target, at);
    _server.movePointer(from);
    _server.pressButton();
    constexpr int steps = 4;
    // With `by` at (40, 8) the pointer passes (10, 2), (20, 4) and (30, 6) from the start, and the
    // last step lands exactly on (40, 8).
    for (int step = 1; step <= steps; ++step)
        _server.movePointer(from + by * step / steps);
    _server.releaseButton();
    releaseSeen(before);
}

void Hand::moveTo(QPoint onScreen)
{
    _server.movePointer(onScreen);
    Server::syncApplication();
}

void Hand::releaseSeen(int releasesBefore)
{
    if (!waitUntil([&] { return releases().count > releasesBefore; }))
        throw person::Unreachable("the application never had the release: something else "
                                  "holds the pointer");
    Server::syncApplication();
    settle();
}

} // namespace toravel::test::x11
