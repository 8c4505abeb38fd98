#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QStyleHints>

// Every test process runs a real application offscreen (or on the platform its run names, a
// display with a window manager), in French, with Qt's test paths so no test reads or writes
// the user's own data.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const QByteArray platform = qgetenv("TORAVEL_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    // A blinking caret is drawn or not depending on when the picture is taken: screenshots of
    // a form with a focused text box would differ with the machine's speed.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    QApplication::setOrganizationName(QStringLiteral("Toravel"));
    QApplication::setApplicationName(QStringLiteral("Toravel-tests"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    return RUN_ALL_TESTS();
}
