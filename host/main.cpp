#include "core/version.h"
#include "launch_items.h"
#include "main_window.h"
#include "single_instance.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The names fix the application-support directory: set them before any path lookup.
    QApplication::setOrganizationName(QStringLiteral("Toravel"));
    QApplication::setOrganizationDomain(QStringLiteral("toravel.fr"));
    QApplication::setApplicationName(QStringLiteral("Toravel"));
    QApplication::setApplicationVersion(toravel::applicationVersion());
    QApplication::setDesktopFileName(QStringLiteral(TORAVEL_APP_ID));
    QApplication::setQuitOnLastWindowClosed(true);

    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Qt has taken its own options out; what is left after the program is files and links.
    const QStringList items
        = toravel::launchItems(QApplication::arguments().mid(1), QDir::currentPath());
    toravel::SingleInstance instance(runtime);
    if (!instance.claim(items))
        return 0;

    toravel::MainWindow window;
    QObject::connect(&instance, &toravel::SingleInstance::activationRequested, &window,
        &toravel::MainWindow::bringToFront);
    QObject::connect(
        &instance, &toravel::SingleInstance::itemsReceived, &window, &toravel::handOver);
    window.show();
    toravel::handOver(items);
    return application.exec();
}
