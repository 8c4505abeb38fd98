/*
 * Shows the welcome screen in windows of fixed sizes, with accounts supplied by a function, and
 * writes what it looks like to PNG files. The first test goes through two sizes and both palettes,
 * reads each file back and compares the dark image with the light one. The second looks at one
 * long button label in a narrow window. The theme is set on the whole application, so each window
 * is built after applyTheme().
 */
#include "ui/shell/welcome.h"

#include "core/device_account.h"
#include "design.h"
#include "support/async.h"
#include "support/looks.h"
#include "ui/scope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::waitUntil;

// Written next to the test program unless TORAVEL_SCREENSHOTS names another folder.
QString screenshotFolder()
{
    // A variable that is set but empty counts as unset. mkpath() also succeeds when the folder is
    // already there.
    const QString fromEnvironment = qEnvironmentVariable("TORAVEL_SCREENSHOTS");
    const QString folder = fromEnvironment.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(u"screenshots"_s)
        : fromEnvironment;
    QDir().mkpath(folder);
    return folder;
}

// Repeats the character 64 times for the first argument and uses it once as the "id" of the user,
// so two different characters give two distinct accounts.
DeviceAccount remembered(char digit, const char *name, const char *email, bool signedOut)
{
    return DeviceAccount(QString(64, QLatin1Char(digit)), u"https://toravel.example"_s,
        Json { { "id", std::string(1, digit) }, { "name", name }, { "email", email } },
        QDateTime(QDate(2026, 3, 1), QTime(9, 0)), signedOut);
}

TEST(Screenshots, WelcomeWithTwoAccountsInBothPalettesAndLayouts)
{
    // The last pass of the loop leaves the whole application dark. This object lives to the end of
    // the test, also when an ASSERT returns early, and being declared first it is destroyed last.
    const toravel::test::LightAfterwards restore;
    const QString folder = screenshotFolder();
    WelcomeServices services;
    services.accounts = [] {
        return QList<DeviceAccount> {
            remembered('a', "Anne Martin", "anne.martin@exemple.fr", false),
            remembered('b', "Bruno Lefèvre", "bruno.lefevre@exemple.fr", true),
        };
    };
    for (const QSize size : { QSize(1280, 800), QSize(600, 900) }) {
        SCOPED_TRACE(size.width());
        QImage shots[2];
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(dark ? "dark" : "light");
            applyTheme(*qApp, dark);
            // A new window for each pass, so nothing from the previous palette or size is carried
            // over. The Scope and the screen are its children and go with it.
            QWidget window;
            new Scope(&window);
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *screen = new WelcomeScreen(services, Opening::none);
            layout->addWidget(screen);
            window.resize(size);
            window.show();
            // The accounts are not taken as present on show(); the screen is given time to list
            // both before it is examined and grabbed.
            ASSERT_TRUE(waitUntil([&] { return screen->accounts().size() == 2; }));
            QApplication::processEvents();
            // The panel is expected at 1280 and not at 600. isHidden() tells whether the widget
            // itself was hidden, whatever the state of its parents.
            EXPECT_EQ(
                !screen->findChild<QFrame *>(u"brandPanel"_s)->isHidden(), size.width() > 900);
            EXPECT_EQ(screen->findChildren<QAbstractButton *>(u"accountOpen"_s).size(), 2);

            const QString file
                = QDir(folder).filePath(u"welcome-%1-%2x%3.png"_s.arg(dark ? u"dark"_s : u"light"_s)
                                            .arg(size.width())
                                            .arg(size.height()));
            // Without this, an image left by an earlier run could be read back in place of the new
            // one.
            QFile::remove(file);
            ASSERT_TRUE(window.grab().save(file));
            const QImage written(file);
            ASSERT_FALSE(written.isNull());
            EXPECT_EQ(written.size() / written.devicePixelRatio(), size);
            // The sign-in column stands on the palette's surface.
            const Palette &palette = dark ? Palette::dark() : Palette::light();
            // The point is three pixels in from the top right corner, for instance x = 1277 at a
            // width of 1280, which belongs to that column in both layouts.
            EXPECT_EQ(written.pixel(written.width() - 3, 3), palette.surface);
            shots[dark ? 1 : 0] = written;
        }
        // Catches a palette that was set but did not reach the widgets, which the single pixel
        // above would not show for the rest of the screen.
        EXPECT_NE(shots[0], shots[1]) << "the dark screen looks like the light one";
    }
}

TEST(Welcome, ALongButtonLabelWrapsAtTheNarrowestWindow)
{
    applyTheme(*qApp, false);
    WelcomeServices services;
    services.accounts = [] { return QList<DeviceAccount> {}; };
    QWidget window;
    new Scope(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new WelcomeScreen(services, Opening::none);
    layout->addWidget(screen);
    window.resize(360, 700);
    window.show();
    QApplication::processEvents();
    auto *demo = screen->findChild<QPushButton *>(u"demoButton"_s);
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->text(), u"Essayer avec des données d’exemple"_s);
    // The button keeps its full text as its own, while this child label is what breaks it into
    // lines.
    auto *label = demo->findChild<QLabel *>(u"wrapButtonLabel"_s);
    ASSERT_TRUE(label);
    // The right edge is taken in window coordinates, so margins and parents in between are counted
    // too.
    const QPoint right = demo->mapTo(&window, QPoint(demo->width(), 0));
    EXPECT_LE(right.x(), 360);
    // Every line of the label shows whole.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // A button lower than its label would cut off the wrapped lines.
    EXPECT_GE(demo->height(), label->height());
    const QString file = QDir(screenshotFolder()).filePath(u"welcome-light-360x700.png"_s);
    EXPECT_TRUE(window.grab().save(file));
}

} // namespace
} // namespace toravel
