#include "main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace toravel {
namespace {

TEST(MainWindow, RegistersTheEightPluginsInOrderBeforeTheEntryRuns)
{
    QStringList seenByEntry;
    MainWindow window({}, [&](PluginRegistry &plugins, QMainWindow &) {
        seenByEntry = plugins.registered();
    });
    const QStringList expected = {
        QStringLiteral("cipher"), QStringLiteral("file picker"), QStringLiteral("file dialogs"),
        QStringLiteral("local notifications"), QStringLiteral("secure storage"),
        QStringLiteral("Google sign-in"), QStringLiteral("local authentication"),
        QStringLiteral("URL opening")};
    EXPECT_EQ(seenByEntry, expected);
    EXPECT_EQ(window.plugins().registered(), expected);
}

TEST(MainWindow, InstallingTheViewKeepsTheFrame)
{
    QRect frameBeforeEntry;
    MainWindow window({}, [&](PluginRegistry &, QMainWindow &host) {
        frameBeforeEntry = host.geometry();
        // A view that would like another size and place.
        auto *view = new QLabel(QStringLiteral("vue"));
        host.setCentralWidget(view);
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
    QApplication::setQuitOnLastWindowClosed(true);
    auto *window = new MainWindow({}, [](PluginRegistry &, QMainWindow &) {});
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, window, &QWidget::close);
    // exec returns only when the application quits, which closing the last window causes.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(2); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(quitting.count(), 1);
}

} // namespace
} // namespace toravel
