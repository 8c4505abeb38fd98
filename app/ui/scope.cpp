/*
 * Lets a widget find the services shared by its window: the constructor makes the scope a direct
 * child of that window, and the lookup climbs the parents until one has such a child. The device
 * settings are neither owned nor kept alive here, and read as null once destroyed.
 */
#include "ui/scope.h"

#include "data/appearance.h"
#include "data/lock_delay.h"
#include "data/notifications.h"
#include "ui/components/messenger.h"

#include <QWidget>

#include <stdexcept>

namespace toravel {

Scope::Scope(QWidget *window)
    : QObject(window)
    , _messenger(Messenger::install(window))
{
    setObjectName(QStringLiteral("scope"));
}

Scope *Scope::maybeOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // Not recursive, so a scope deeper in another branch is not mistaken for one above the
        // widget.
        if (auto *scope = w->findChild<Scope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

Scope &Scope::of(const QWidget *widget)
{
    Scope *scope = maybeOf(widget);
    if (!scope)
        throw std::logic_error("No scope above this widget");
    return *scope;
}

void Scope::setAppearance(Appearance *appearance)
{
    _appearance = appearance;
}

void Scope::setNotifications(DeviceNotifications *notifications)
{
    _notifications = notifications;
}

void Scope::setLockDelay(LockDelay *lockDelay)
{
    _lockDelay = lockDelay;
}

} // namespace toravel
