#pragma once

#include "data/appearance.h"
#include "data/lock_delay.h"
#include "data/notifications.h"
#include "design.h"
#include "ui/components/messenger.h"

#include <QObject>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class PluginRegistry;

// What every page reaches without being handed it: the plug-ins, the three device-wide
// settings and the window's message area. The root view puts one on its window; a page finds
// it by walking up its parents, dialogs and overlays included (they are parented to the page
// or the window that opened them).
class Scope : public QObject {
    Q_OBJECT
public:
    // Installs the scope on `window` (its direct child, deleted with it).
    explicit Scope(QWidget *window);

    // The scope above `widget`, or null when there is none (the widget is not shown under
    // the root view, or a test built it alone).
    static Scope *maybeOf(const QWidget *widget);
    // The scope above `widget`; its absence is a programming error (std::logic_error).
    static Scope &of(const QWidget *widget);

    // The palette of the theme in force.
    const Palette &palette() const { return currentPalette(); }

    PluginRegistry *plugins() const { return _plugins; }
    void setPlugins(PluginRegistry *plugins) { _plugins = plugins; }

    Appearance *appearance() const { return _appearance; }
    void setAppearance(Appearance *appearance);
    DeviceNotifications *notifications() const { return _notifications; }
    void setNotifications(DeviceNotifications *notifications);
    LockDelay *lockDelay() const { return _lockDelay; }
    void setLockDelay(LockDelay *lockDelay);

    // The message area of the window; the scope's window has one from the start.
    Messenger *messenger() const { return _messenger; }

private:
    PluginRegistry *_plugins = nullptr; // outlives every window: the host owns it
    QPointer<Appearance> _appearance;
    QPointer<DeviceNotifications> _notifications;
    QPointer<LockDelay> _lockDelay;
    QPointer<Messenger> _messenger;
};

} // namespace toravel
