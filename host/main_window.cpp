#include "main_window.h"

#include "launch_items.h"
#include "linux_plugins.h"
#include "main.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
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
    setAcceptDrops(true);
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

namespace {

// The dropped files as file URLs, else the dropped text (a link or a code).
QStringList droppedArguments(const QMimeData &data)
{
    QStringList arguments;
    if (data.hasUrls()) {
        for (const QUrl &url : data.urls())
            arguments.append(url.toString(QUrl::FullyEncoded));
    } else if (data.hasText()) {
        arguments.append(data.text().trimmed());
    }
    return arguments;
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!launchItems(droppedArguments(*event->mimeData()), QDir::currentPath(), false).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QStringList items
        = launchItems(droppedArguments(*event->mimeData()), QDir::currentPath(), false);
    if (items.isEmpty())
        return;
    event->acceptProposedAction();
    handOver(items);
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
