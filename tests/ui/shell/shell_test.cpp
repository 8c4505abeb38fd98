/*
 * Runs the application's root view in a real window and checks how it moves between the welcome
 * screen and an open workspace. The ShellTest tests fill a WelcomeServices with small lambdas,
 * hand it to install() and then act through the buttons a person would press. Services answer
 * asynchronously, so results are waited for with waitUntil() or await() instead of being read
 * straight after a click. The remaining tests need no such window of their own making: one maps
 * lock reasons to openings, one loads settings from files, and one runs the whole start on fake
 * platform services.
 */
#include "ui/shell/toravel_app.h"

#include "core/errors.h"
#include "data/answer_queue.h"
#include "data/appearance.h"
#include "data/demonstration.h"
#include "data/lock_delay.h"
#include "data/notification_answer.h"
#include "data/notifications.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "main.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "support/person.h"
#include "support/temp_dir.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/welcome.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimeZone>

#include <memory>

namespace toravel {
namespace {

namespace person = toravel::test::person;

using namespace Qt::StringLiterals;
using test::await;
using test::FakeLocalAuth;
using test::FakeNotifier;
using test::FakeSecureStore;
using test::FakeUrlOpener;
using test::waitUntil;

// The message is taken by value so that it lives in the coroutine's frame: the caller's temporary
// is gone by the time the sleep ends. A non-empty message ends the task with a UserError, an empty
// one with a null controller.
QCoro::Task<std::unique_ptr<OrvoController>> failWith(QString message)
{
    // The pause makes the failure arrive from the event loop, after the service call has returned,
    // as a real opening would.
    auto later = QCoro::sleepFor(std::chrono::milliseconds(1));
    co_await later;
    if (!message.isEmpty())
        throw UserError(message);
    co_return std::unique_ptr<OrvoController>();
}

// The identity is the digit repeated 64 times, so account('b', ...) is the one a test later names
// as QString(64, u'b'). Without an `opened` date the account counts as never opened on this
// device.
DeviceAccount account(
    char digit, const QString &name, std::optional<QDateTime> opened, bool signedOut = false)
{
    return DeviceAccount(QString(64, QLatin1Char(digit)), u"https://toravel.example"_s,
        Json { { "id", std::string(1, digit) }, { "name", name.toStdString() },
            { "email", "a@b.fr" } },
        std::move(opened), signedOut);
}

class ShellTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The shell always runs under the look the start applies; without it the pages are
        // laid out in Qt's bare style, and what shows in the window would depend on whether
        // a test before this one applied it.
        applyTheme(*qApp, false);
        window.resize(1280, 800);
        // Owned by the window. A test that needs more in it fetches it again with
        // Scope::of(&window), before calling install().
        new Scope(&window);
    }

    // The window owns the app. Installing again replaces the central widget, and Qt then deletes
    // the former one, so a reference from an earlier call must not be kept.
    ToravelApp &install(WelcomeServices services)
    {
        auto *app = new ToravelApp(std::move(services), &window);
        window.setCentralWidget(app);
        window.show();
        return *app;
    }

    // Null while another page, such as the workspace, is shown, which makes it the check for being
    // on the welcome screen. The page is looked up at each call because locking puts a new one in
    // place.
    WelcomeScreen *welcome(ToravelApp &app) { return qobject_cast<WelcomeScreen *>(app.page()); }

    QMainWindow window;
};

TEST_F(ShellTest, DemonstrationOpensFromTheWelcomeScreenAndLocksBack)
{
    WelcomeServices services;
    services.accounts = [] { return QList<DeviceAccount> {}; };
    services.demonstration = [] { return openDemonstration(QDateTime::currentDateTime()); };
    ToravelApp &app = install(services);
    ASSERT_TRUE(welcome(app));
    // The state before any lock: the app begins by trying the last account, and with an empty list
    // there is none to reopen.
    EXPECT_EQ(app.opening(), Opening::lastAccount);

    auto *demo = app.page()->findChild<QPushButton *>(u"demoButton"_s);
    ASSERT_TRUE(demo);
    person::click(demo);
    ASSERT_TRUE(waitUntil([&] { return app.controller() != nullptr; }));
    auto *workspace = qobject_cast<Workspace *>(app.page());
    ASSERT_TRUE(workspace);
    EXPECT_FALSE(app.planPending()) << "nothing is planned for the demonstration";

    // Only the user locks the demonstration.
    for (const auto reason : { LockReason::idle, LockReason::returned, LockReason::signIn }) {
        await(app.lock(reason));
        EXPECT_TRUE(app.controller());
    }

    // A QPointer turns null when its object is destroyed, so the wait below sees the deletion
    // itself and not just the app letting go of the controller.
    QPointer<OrvoController> controller = app.controller();
    workspace->openSettings();
    auto *leave = workspace->currentNavigator()->top()->findChild<QPushButton *>(u"lockButton"_s);
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->text(), u"Quitter la démonstration"_s);
    // The way out closes the page, below the fold of a laptop's window.
    person::scrollTo(leave);
    person::click(leave);
    ASSERT_TRUE(waitUntil([&] {
        // Deferred deletions run only from an event loop of their own level.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !controller;
    })) << "the dropped controller is deleted once shut down";
    EXPECT_EQ(app.controller(), nullptr);
    ASSERT_TRUE(welcome(app));
    EXPECT_EQ(app.opening(), Opening::none);
    EXPECT_FALSE(welcome(app)->busy());

    // Locking with nothing open does nothing.
    await(app.lock(LockReason::returned));
    // A lock that took effect for this reason would have left lastAccount, so the unchanged value
    // shows that the call did nothing.
    EXPECT_EQ(app.opening(), Opening::none);
}

// The message carries markup on purpose: a QLabel left on its automatic format would render the
// tags as bold, whereas here they must appear as typed.
TEST_F(ShellTest, FailureIsShownInPlaceAsPlainText)
{
    WelcomeServices services;
    services.accounts = [] { return QList<DeviceAccount> {}; };
    services.demonstration
        = [] { return failWith(u"<b>La clé de cet appareil est perdue.</b>"_s); };
    ToravelApp &app = install(services);
    auto *screen = welcome(app);
    ASSERT_TRUE(screen);
    person::click(screen->findChild<QPushButton *>(u"demoButton"_s));
    ASSERT_TRUE(waitUntil([&] { return !screen->error().isEmpty(); }));
    const auto *label = screen->findChild<QLabel *>(u"welcomeError"_s);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), u"<b>La clé de cet appareil est perdue.</b>"_s);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(label->isHidden());
    EXPECT_FALSE(screen->busy());
    // After a failure the same screen must accept another try, so it is no longer busy and its
    // button works again.
    EXPECT_TRUE(screen->findChild<QPushButton *>(u"demoButton"_s)->isEnabled());
    EXPECT_EQ(app.controller(), nullptr);
}

TEST_F(ShellTest, LastAccountReopensAtStartButNeverASignedOutOne)
{
    struct Case {
        const char *name;
        QList<DeviceAccount> accounts;
        QString expected; // identity unlocked, empty for none
    };
    const QDateTime early(QDate(2026, 3, 1), QTime(9, 0));
    const QDateTime late(QDate(2026, 3, 2), QTime(9, 0));
    // `late` is one day after `early`, so the first row picks Bruno. In the second Bruno is still
    // the later one but signed out, which leaves Anne. In the third no account has an opening date
    // and nothing may be unlocked.
    const Case cases[] = {
        { "later one", { account('a', u"Anne"_s, early), account('b', u"Bruno"_s, late) },
            QString(64, u'b') },
        { "signed out skipped",
            { account('a', u"Anne"_s, early), account('b', u"Bruno"_s, late, true) },
            QString(64, u'a') },
        { "none opened", { account('a', u"Anne"_s, std::nullopt) }, QString() },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        QStringList unlocked;
        WelcomeServices services;
        services.accounts = [&] { return row.accounts; };
        // Notes who was asked for, then fails, so no vault is needed and the welcome screen stays
        // in place for the checks that follow.
        services.unlock = [&](DeviceAccount opened) {
            unlocked.append(opened.identity());
            return failWith(
                u"Vous vous êtes déconnecté de ce compte sur cet appareil : reconnectez-vous avec Google pour l’ouvrir."_s);
        };
        ToravelApp &app = install(services);
        ASSERT_TRUE(
            waitUntil([&] { return welcome(app)->accounts().size() == row.accounts.size(); }));
        // The account opened fails after a pause, which shows; with none opened, nothing
        // further is on its way.
        if (!row.expected.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] { return !welcome(app)->error().isEmpty(); }));
        }
        // Gives an unwanted unlock the time to happen. This matters most for the row that expects
        // none, which has no event to wait for.
        test::settle();
        // Comparing whole lists also catches a second attempt, whether on the same account or on
        // another.
        EXPECT_EQ(unlocked, row.expected.isEmpty() ? QStringList {} : QStringList { row.expected });
    }
}

TEST_F(ShellTest, BrandPanelShowsOnlyAboveNineHundredPixels)
{
    WelcomeServices services;
    services.accounts
        = [] { return QList<DeviceAccount> { account('a', QString(), std::nullopt) }; };
    ToravelApp &app = install(services);
    auto *screen = welcome(app);
    ASSERT_TRUE(waitUntil([&] { return screen->accounts().size() == 1; }));
    // The panel needs more than 900 pixels: 900 itself is still without it, while the workspace
    // counts as wide from 900 on.
    for (const auto &[width, shown] : { std::pair { 900, false }, std::pair { 901, true } }) {
        SCOPED_TRACE(width);
        window.resize(width, 700);
        QCoreApplication::processEvents();
        // Without this check, a window that did not take the requested size would have the panel
        // judged at the wrong width.
        ASSERT_EQ(screen->width(), width);
        EXPECT_EQ(!screen->findChild<QFrame *>(u"brandPanel"_s)->isHidden(), shown);
    }
    // A nameless account has an empty title.
    const auto *row = screen->findChild<QAbstractButton *>(u"accountOpen"_s);
    ASSERT_TRUE(row);
    // The title and the details share one text, separated by a line break, so an empty title
    // leaves the break as the first character.
    EXPECT_TRUE(row->text().startsWith(u'\n'));
}

// An answer that names no account is applied when a real account opens. The demonstration must not
// use it up.
TEST_F(ShellTest, DemonstrationLeavesTheQueuedAnswersAlone)
{
    auto notifier = std::make_shared<FakeNotifier>();
    auto notifications = await(DeviceNotifications::load(notifier, path()));
    ASSERT_TRUE(notifications->queue());
    notifications->queue()->add(
        { u"task:1"_s, Answer::done, QDateTime::currentDateTime(), std::nullopt });
    Scope::of(&window).setNotifications(notifications.get());
    WelcomeServices services;
    services.accounts = [] { return QList<DeviceAccount> {}; };
    services.demonstration = [] { return openDemonstration(QDateTime::currentDateTime()); };
    ToravelApp &app = install(services);
    person::click(app.page()->findChild<QPushButton *>(u"demoButton"_s));
    ASSERT_TRUE(waitUntil([&] { return app.controller() != nullptr; }));
    // Lets a pass over the queue run, if one was wrongly started, before the queue is examined.
    QCoreApplication::processEvents();
    EXPECT_FALSE(app.planPending());
    EXPECT_EQ(notifications->queue()->take(QString()).size(), 1) << "kept until an account opens";
    // Closes the demonstration while `notifications` still exists: it is a local, destroyed before
    // the fixture's window and the app inside it.
    await(app.lock());
}

// Only a return from the background leads back to the last account by itself. After a manual or
// idle lock nothing opens until the user acts.
TEST(ShellLocking, ReasonGivesTheNextOpening)
{
    EXPECT_EQ(ToravelApp::openingAfter(LockReason::returned), Opening::lastAccount);
    EXPECT_EQ(ToravelApp::openingAfter(LockReason::signIn), Opening::google);
    EXPECT_EQ(ToravelApp::openingAfter(LockReason::manual), Opening::none);
    EXPECT_EQ(ToravelApp::openingAfter(LockReason::idle), Opening::none);
}

class SettingsTest : public test::TempDirTest { };

// Each file is read on its own terms: the valid one gives the dark theme, while the unreadable
// lock.json neither fails the load nor disturbs the other, and its delay falls back to five
// minutes.
TEST_F(SettingsTest, LoadedFromTheDirectoryWithTheirDefaults)
{
    QFile appearance(filePath(u"appearance.json"_s));
    ASSERT_TRUE(appearance.open(QIODevice::WriteOnly));
    appearance.write(R"({"theme":"dark"})");
    appearance.close();
    QFile lock(filePath(u"lock.json"_s));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("not json");
    lock.close();
    auto notifier = std::make_shared<FakeNotifier>();
    DeviceSettings settings = await(loadDeviceSettings(path(), notifier, nullptr));
    ASSERT_TRUE(settings.appearance && settings.notifications && settings.lockDelay);
    EXPECT_EQ(settings.appearance->value(), ThemeMode::dark);
    EXPECT_EQ(settings.lockDelay->value(), std::chrono::minutes(5));
    // Loading the settings starts the notifier, and exactly once.
    EXPECT_EQ(notifier->starts(), 1);
}

// The platform services are registered before start() is called. The app is installed later, from
// the event loop, hence the wait of up to ten seconds for the central widget.
TEST(ShellStart, InstallsTheWelcomeScreenInTheHostWindow)
{
    PluginRegistry plugins;
    plugins.registerSecureStore(std::make_shared<FakeSecureStore>());
    plugins.registerLocalAuth(std::make_shared<FakeLocalAuth>());
    plugins.registerUrlOpener(std::make_shared<FakeUrlOpener>());
    plugins.registerNotifier(std::make_shared<FakeNotifier>());
    QMainWindow window;
    window.setWindowTitle(u"Toravel"_s);
    start(plugins, window);
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<ToravelApp *>(window.centralWidget()) != nullptr; },
            std::chrono::seconds(10)));
    auto *app = qobject_cast<ToravelApp *>(window.centralWidget());
    EXPECT_TRUE(qobject_cast<WelcomeScreen *>(app->page()));
    auto &scope = Scope::of(app);
    EXPECT_TRUE(scope.appearance() && scope.notifications() && scope.lockDelay());
    EXPECT_EQ(window.windowTitle(), u"Toravel"_s);
}

} // namespace
} // namespace toravel
