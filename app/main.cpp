/*
 * Brings the application up inside a window the host supplies. start sets the French locale,
 * installs Qt's translations, puts in an empty view and launches startUp, a coroutine that waits
 * for the device settings. Once they arrive, the window takes ownership of them, the theme follows
 * the appearance, and the window's Scope receives the plug-ins and settings before ToravelApp
 * becomes the central widget.
 */
#include "main.h"

#include "data/appearance.h"
#include "data/color_scheme.h"
#include "data/lock_delay.h"
#include "data/notifications.h"
#include "data/system.h"
#include "design.h"
#include "ui/scope.h"
#include "ui/shell/toravel_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

namespace toravel {

namespace {

// The settings come first, one after the other; the root view then replaces the empty view
// the window holds meanwhile.
QCoro::Task<void> startUp(PluginRegistry *plugins, QPointer<QMainWindow> window)
{
    auto loading = loadDeviceSettings(systemInfo::applicationSupportDirectory(),
        plugins->notifier(), std::make_shared<PortalColorScheme>());
    DeviceSettings settings = co_await std::move(loading);
    // The window can be destroyed while the settings load; the QPointer then reads null and
    // nothing more is built.
    if (!window)
        co_return;
    // The settings live as long as the window.
    auto *appearance = settings.appearance.release();
    auto *notifications = settings.notifications.release();
    auto *lockDelay = settings.lockDelay.release();
    appearance->setParent(window);
    notifications->setParent(window);
    lockDelay->setParent(window);
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        followAppearance(*application, *appearance);
    Scope *scope = Scope::maybeOf(window);
    if (!scope)
        scope = new Scope(window);
    scope->setPlugins(plugins);
    scope->setAppearance(appearance);
    scope->setNotifications(notifications);
    scope->setLockDelay(lockDelay);
    window->setCentralWidget(new ToravelApp(*plugins, window));
}

} // namespace

bool loadQtTranslations(QCoreApplication &application)
{
    // installTranslator takes no ownership, so the application, as parent, keeps the translator
    // alive.
    auto *translator = new QTranslator(&application);
    // Tries qtbase_fr_FR first, then shorter names such as qtbase_fr.
    const bool loaded
        = translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    return loaded;
}

// The coroutine keeps the registry as a plain pointer, so the registry must outlive the loading.
void start(PluginRegistry &plugins, QMainWindow &window)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (auto *application = QCoreApplication::instance())
        loadQtTranslations(*application);
    auto *root = new QWidget(&window);
    root->setObjectName(QStringLiteral("rootView"));
    window.setCentralWidget(root);
    // Loading never fails; the task runs on unawaited.
    startUp(&plugins, QPointer<QMainWindow>(&window));
}

} // namespace toravel
