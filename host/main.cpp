#include "main_window.h"
#include "single_instance.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The names fix the application-support directory: set them before any path lookup.
    QApplication::setOrganizationName(QStringLiteral("Toravel"));
    QApplication::setOrganizationDomain(QStringLiteral("toravel.fr"));
    QApplication::setApplicationName(QStringLiteral("Toravel"));
    QApplication::setApplicationVersion(QStringLiteral(TORAVEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(TORAVEL_APP_ID));
    QApplication::setQuitOnLastWindowClosed(true);

    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    toravel::SingleInstance instance(runtime);
    if (!instance.claim())
        return 0;

    toravel::MainWindow window;
    QObject::connect(&instance, &toravel::SingleInstance::activationRequested, &window,
                     &toravel::MainWindow::bringToFront);
    window.show();
    return application.exec();
}
