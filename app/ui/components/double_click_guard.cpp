/*
 * Drops the second click of a double-click when it lands in a window that the first click brought
 * up. A filter on the whole application notes each mouse press a window receives, and a guard
 * copies the latest one when its window arrives. The guard compares the window's first press with
 * that copy; when they are close enough in time and place, it swallows the press and what follows
 * up to the release.
 */
#include "ui/components/double_click_guard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWindow>

namespace toravel {

namespace {

// The last press of the mouse in any window of the application, kept from its start so that
// the press which opened the first dialog is known too.
class LastPress : public QObject {
public:
    std::optional<DoubleClickGuard::Press> press;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt delivers a press to the window and then again to the widget under it, so only the
        // window's delivery is noted.
        if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
            const auto *mouse = static_cast<const QMouseEvent *>(event);
            press = DoubleClickGuard::Press { mouse->timestamp(), mouse->globalPosition() };
        }
        return false;
    }
};

LastPress *lastPress = nullptr;

void watchPresses()
{
    lastPress = new LastPress;
    lastPress->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(lastPress);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchPresses)

DoubleClickGuard::DoubleClickGuard(QWindow *window)
    : QObject(window)
{
    window->installEventFilter(this);
    arrived();
}

void DoubleClickGuard::arrived()
{
    // Copied now because the application's filter runs before the window's: by the time a press
    // reaches this guard, the shared record already holds that same press.
    _before = lastPress ? lastPress->press : std::nullopt;
    _pressed = false;
    _swallowing = false;
}

bool DoubleClickGuard::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        const QStyleHints *hints = QGuiApplication::styleHints();
        // With an interval of 400 ms and a distance of 5, a press 250 ms later and 2 + 1 = 3 away
        // is swallowed; one after 400 ms is not.
        _swallowing = !_pressed && _before
            && mouse->timestamp() - _before->timestamp < quint64(hints->mouseDoubleClickInterval())
            && (mouse->globalPosition() - _before->onScreen).manhattanLength()
                <= hints->mouseDoubleClickDistance();
        _pressed = true;
        return _swallowing;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
        return _swallowing;
    case QEvent::MouseButtonRelease: {
        // Read before it is cleared, so that the release is swallowed too and the next press
        // starts afresh.
        const bool swallowed = _swallowing;
        _swallowing = false;
        return swallowed;
    }
    default:
        return false;
    }
}

} // namespace toravel
