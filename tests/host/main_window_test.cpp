/*
 * Checks the main window from the outside: what is ready when its entry callback runs, what that
 * callback may change, how closing ends the application and what a drop leaves in the inbox. The
 * callback runs inside the constructor, so values it captures can be compared as soon as the
 * window exists. No QApplication is created here, so the test program must provide one before
 * these tests run.
 */
#include "main_window.h"

#include "data/invitations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace toravel {
namespace {

TEST(MainWindow, RegistersTheEightPluginsInOrderBeforeTheEntryRuns)
{
    QStringList seenByEntry;
    MainWindow window(
        {}, [&](PluginRegistry &plugins, QMainWindow &) { seenByEntry = plugins.registered(); });
    const QStringList expected = { QStringLiteral("cipher"), QStringLiteral("file picker"),
        QStringLiteral("file dialogs"), QStringLiteral("local notifications"),
        QStringLiteral("secure storage"), QStringLiteral("Google sign-in"),
        QStringLiteral("local authentication"), QStringLiteral("URL opening") };
    EXPECT_EQ(seenByEntry, expected);
    // The same list after construction shows that nothing was registered once the entry had run.
    EXPECT_EQ(window.plugins().registered(), expected);
}

TEST(MainWindow, InstallingTheViewKeepsTheFrame)
{
    QRect frameBeforeEntry;
    MainWindow window({}, [&](PluginRegistry &, QMainWindow &host) {
        // Has to be read before the resize and move below, as it is the frame the window must end
        // up with.
        frameBeforeEntry = host.geometry();
        // A view that would like another size and place.
        auto *view = new QLabel(QStringLiteral("vue"));
        host.setCentralWidget(view);
        // This frame must differ from the window's own, or the final comparison would pass even if
        // the entry's request were kept.
        host.resize(400, 300);
        host.move(300, 200);
    });
    EXPECT_EQ(window.geometry(), frameBeforeEntry);
}

TEST(MainWindow, TheDefaultEntryShowsAnEmptyViewTitledToravel)
{
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Toravel"));
    ASSERT_NE(window.centralWidget(), nullptr);
    EXPECT_EQ(window.centralWidget()->objectName(), QStringLiteral("rootView"));
}

TEST(MainWindow, ClosingTheLastWindowQuits)
{
    // This setting belongs to the whole application, so the test sets it rather than relying on
    // its current value.
    QApplication::setQuitOnLastWindowClosed(true);
    // Allocated on the heap because WA_DeleteOnClose deletes the window when it closes; one on the
    // stack would be destroyed twice.
    auto *window = new MainWindow({}, [](PluginRegistry &, QMainWindow &) {});
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    // The zero delay postpones the close until exec is running, since a quit requested before the
    // loop starts has no effect.
    QTimer::singleShot(0, window, &QWidget::close);
    // exec returns only when the application quits, which closing the last window causes.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(2); });
    // A normal quit returns 0. If closing does not quit, the five-second timer ends the loop with
    // 2, so the test fails instead of hanging.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(quitting.count(), 1);
}

TEST(MainWindow, DroppedFilesAndLinksGoToTheInbox)
{
    SystemBridge::takeAll();
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("facture.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.7\n");
    // Closing flushes the bytes to disk, where the window will read them by path.
    file.close();
    MainWindow window({}, [](PluginRegistry &, QMainWindow &) {});

    // Returns whether the drag was accepted on entering. The drop is sent even after a refusal, so
    // the drop handler must also ignore unsuitable data by itself.
    const auto drop = [&window](QMimeData &data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        return accepted;
    };
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(file.fileName()) });
    EXPECT_TRUE(drop(files));
    QMimeData link;
    link.setText(QStringLiteral("https://toravel.example/rejoindre#") + QString(48, u'c'));
    EXPECT_TRUE(drop(link));
    QMimeData words;
    words.setText(QStringLiteral("bonjour"));
    EXPECT_FALSE(drop(words)) << "neither a file nor an invitation";

    const QList<Received> received = SystemBridge::takeAll();
    // Three drops but two items, because the plain words must leave nothing behind. The assertion
    // also guards the indexing below.
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0).name, QStringLiteral("facture.pdf"));
    EXPECT_EQ(received.at(0).mimeType, QStringLiteral("application/pdf"));
    ASSERT_TRUE(received.at(1).token);
    EXPECT_TRUE(received.at(1).token->endsWith(QString(48, u'c')));
}

} // namespace
} // namespace toravel
