/*
 * Follows one window's show, hide and minimise events and reports them as a hidden or resumed
 * state. The object is a child of that window, which is how of() finds it from a widget inside.
 */
#include "ui/components/app_lifecycle.h"

#include <QEvent>

namespace toravel {

AppLifecycle::AppLifecycle(QWidget *window)
    : QObject(window)
    , _window(window)
{
    setObjectName(QStringLiteral("appLifecycle"));
    window->installEventFilter(this);
}

AppLifecycle *AppLifecycle::of(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // Looks at direct children only, level by level, so the nearest ancestor that has one
        // wins.
        if (auto *found = w->findChild<AppLifecycle *>(QString(), Qt::FindDirectChildrenOnly))
            return found;
    }
    return nullptr;
}

void AppLifecycle::setState(State state)
{
    // Several events can lead to the same state; listeners hear only real changes.
    if (state == _state)
        return;
    _state = state;
    Q_EMIT stateChanged(state);
}

bool AppLifecycle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window) {
        switch (event->type()) {
        case QEvent::Hide:
            setState(State::hidden);
            break;
        case QEvent::Show:
        case QEvent::WindowStateChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppLifecycle::follow()
{
    if (!_window)
        return;
    // Tested first, because Qt still counts a minimised window as visible.
    if (_window->isMinimized())
        setState(State::hidden);
    else if (_window->isVisible())
        setState(State::resumed);
}

} // namespace toravel
