#include "main_window.h"

#include "main.h"

#include <QCloseEvent>
#include <QSettings>

namespace toravel {

namespace {
const QString geometryKey = QStringLiteral("window/geometry");
}

MainWindow::MainWindow(Registration registration, Entry entry, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Toravel"));
    resize(1200, 800);
    setMinimumSize(360, 480);
    restoreFrame();

    // Every plug-in is in place before the library starts: it may replay a notification
    // answer at once.
    (registration ? registration : registerLinuxPlugins)(_plugins);

    const QRect frame = geometry();
    (entry ? entry : Entry(&toravel::start))(_plugins, *this);
    // Installing the view must neither move nor resize the window.
    setGeometry(frame);
}

MainWindow::~MainWindow() = default;

void MainWindow::restoreFrame()
{
    const QByteArray saved = QSettings().value(geometryKey).toByteArray();
    if (!saved.isEmpty())
        restoreGeometry(saved);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QSettings().setValue(geometryKey, saveGeometry());
    QMainWindow::closeEvent(event);
}

void MainWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

} // namespace toravel
