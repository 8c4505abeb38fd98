#pragma once

#include "core/entity.h"
#include "data/lock_delay.h"
#include "ui/shell/welcome.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

QT_BEGIN_NAMESPACE
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class Accounts;
class AlertPlan;
class Navigator;
class AppLifecycle;
class Workspace;
class Appearance;
class ColorScheme;
class DeviceNotifications;
class Notifier;
class OrvoController;
class PluginRegistry;
class SystemDeviceKeys;

// The three device-wide settings, the same for every account of this computer.
struct DeviceSettings {
    std::unique_ptr<Appearance> appearance;
    std::unique_ptr<DeviceNotifications> notifications;
    std::unique_ptr<LockDelay> lockDelay;
};

// Reads the appearance, then the notification settings (starting the notification service),
// then the lock delay, one after the other, from `directory`. Never fails: each falls back to
// its defaults.
QCoro::Task<DeviceSettings> loadDeviceSettings(
    QString directory, std::shared_ptr<Notifier> notifier, std::shared_ptr<ColorScheme> desktop);

// The root view: the welcome screen while no account is open, the open account's workspace
// otherwise, at the root of a stack where full-screen pages stand above it (the set-up
// wizard, the entry form on narrow windows); they go with the workspace. It alone installs and
// drops the account's controller. The device settings come from the window's Scope; the window's
// AppLifecycle (made on the spot when the window has none) tells it when the application is back in
// front.
class ToravelApp : public QWidget {
    Q_OBJECT
public:
    // How long after the last of a burst of changes the notifications are planned. Tests
    // shorten it.
    static std::chrono::milliseconds planDelay;

    // Opens accounts with the plug-ins' keychain, local authentication and browser, on the
    // build's server.
    explicit ToravelApp(PluginRegistry &plugins, QWidget *parent = nullptr);
    ToravelApp(WelcomeServices services, QWidget *parent = nullptr);
    ~ToravelApp() override;

    OrvoController *controller() const { return _controller.get(); }
    // What the next welcome screen does on its own.
    Opening opening() const { return _opening; }
    // The screen shown: the welcome screen, or the workspace.
    QWidget *page() const { return _page; }
    // The stack of full-screen pages above the workspace; null on the welcome screen.
    Navigator *fullScreen() const;
    bool planPending() const { return _planTimer.isActive(); }

    // Installs a controller (or none) and shows what goes with it.
    void open(std::unique_ptr<OrvoController> controller);
    // Runs the account's deferred writes, brings the welcome screen back, then closes the
    // account. The demonstration locks only on the user's request. Never fails.
    QCoro::Task<void> lock(LockReason reason = LockReason::manual);
    // Plans the account's notifications 2 seconds after the last of a burst of changes.
    void replan();
    // Applies the notification answers queued for the open account, in one flight at a time.
    void answer();
    // The record to show because the user clicked its notification; the workspace takes it.
    EntityPtr notified() const { return _notified; }
    void setNotified(EntityPtr record);

    static Opening openingAfter(LockReason reason);

Q_SIGNALS:
    void notifiedChanged();

private:
    void setUp();
    QCoro::Task<void> doLock(LockReason reason);
    void show(QWidget *page);
    Workspace *makeWorkspace();
    void plan();
    QCoro::Task<void> doPlan();
    QCoro::Task<void> applyAnswers();

    // Declared first: the keys outlive every controller opened with them.
    std::unique_ptr<SystemDeviceKeys> _keys;
    std::unique_ptr<Accounts> _accounts;
    WelcomeServices _services;
    std::unique_ptr<OrvoController> _controller;
    Opening _opening = Opening::lastAccount;
    QTimer _planTimer;
    QPointer<OrvoController> _planFor;
    // The open account's plan as last worked out, handed to the worker thread that plans.
    std::shared_ptr<AlertPlan> _alertPlan;
    bool _planning = false;
    bool _planAgain = false;
    QPointer<QWidget> _page;
    // What stands in the layout: the welcome screen, or the stack holding the workspace.
    QPointer<QWidget> _frame;
    EntityPtr _notified;
    bool _answering = false;
    bool _answerAgain = false;
    QVBoxLayout *_layout = nullptr;
    QPointer<AppLifecycle> _lifecycle;
};

} // namespace toravel
