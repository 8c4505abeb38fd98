#include "ui/shell/toravel_app.h"

#include "core/entity.h"
#include "data/answer_queue.h"
#include "data/notification_answer.h"
#include "data/notifications.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "platform/cipher_openssl.h"
#include "platform/notifier.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "ui/components/app_lifecycle.h"
#include "ui/components/panel.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::FakeNotifier;
using test::waitUntil;

const QDateTime rootMorning(QDate(2026, 3, 2), QTime(8, 0));

Entity rootTask(const char *id, const char *owner = "A")
{
    return Entity(QString::fromUtf8(id), u"task"_s, QString::fromUtf8(owner), u"h1"_s,
        Json { { "title", std::string("Tâche ") + id }, { "date", "2026-03-01" } }, u"household"_s,
        1);
}

NotificationAnswer givenRootAnswer(
    const char *record, Answer answer, std::optional<QString> account, int minutes = 0)
{
    return { u"task:%1:30"_s.arg(QString::fromUtf8(record)), answer,
        rootMorning.addSecs(60 * minutes), std::move(account) };
}

QStringList rootAnswerKeys(const QList<NotificationAnswer> &answers)
{
    QStringList keys;
    for (const NotificationAnswer &answer : answers)
        keys.append(answer.key);
    return keys;
}

// The root view on a window whose notification settings run on a fake service, opening real
// accounts: vaults on files of this test's folder, no server.
class RootViewTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        notifications = await(DeviceNotifications::load(notifier, path()));
        ASSERT_TRUE(notifications->local() && notifications->queue());
        // Asked now: the permission asked by a first plan would plan once more.
        await(notifications->choose(true));
        window.resize(1280, 800);
        auto *scope = new Scope(&window);
        scope->setNotifications(notifications.get());
        WelcomeServices services;
        services.accounts = [] { return QList<DeviceAccount> {}; };
        app = new ToravelApp(std::move(services), &window);
        window.setCentralWidget(app);
        window.show();
    }

    void TearDown() override { lock(); }

    const AnswerQueue &queue() const { return *notifications->queue(); }

    // The account of `user`, holding `records`, as it stands once read.
    std::unique_ptr<OrvoController> account(const QString &user, const QList<Entity> &records)
    {
        auto vault = std::make_unique<Vault>(Database::open(filePath(user + u".sqlite"_s)),
            std::make_unique<VaultCipher>(std::make_shared<OpenSslCipher>(), QByteArray(32, 'k')));
        await(vault->initialize());
        for (const Entity &record : records)
            await(vault->put(u"records"_s, record.id(), record.toJson()));
        auto controller = std::make_unique<OrvoController>(
            std::move(vault), Json { { "id", user.toStdString() }, { "name", "Ana" } });
        await(controller->refresh(true).result());
        return controller;
    }

    bool done(const char *id) const
    {
        const EntityPtr record = app->controller()->find(QString::fromUtf8(id));
        return record && record->data().value("done", false);
    }

    // Locks and waits until the dropped controller, with its vault, is gone.
    void lock(LockReason reason = LockReason::manual)
    {
        QPointer<OrvoController> dropped = app->controller();
        await(app->lock(reason));
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !dropped;
        }));
    }

    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::unique_ptr<DeviceNotifications> notifications;
    // The record the workspace opened last for a clicked notification (a task opens in its
    // sheet, above any other); empty for none.
    QString shownRecord() const
    {
        if (!qobject_cast<Workspace *>(app->page()))
            return {};
        const auto *sheet = qobject_cast<PanelHost *>(QApplication::activeModalWidget());
        const QWidget *facts = sheet && sheet->objectName() == u"recordSheet"_s
            ? sheet->findChild<QWidget *>(u"facts"_s)
            : nullptr;
        return facts ? facts->property("recordId").toString() : QString();
    }

    QMainWindow window;
    ToravelApp *app = nullptr;
};

TEST_F(RootViewTest, OpeningAnAccountAppliesItsAnswersAndTheAccountlessOnes)
{
    queue().add(givenRootAnswer("ta", Answer::done, u"A"_s));
    queue().add(givenRootAnswer("tb", Answer::done, u"B"_s));
    queue().add(givenRootAnswer("tn", Answer::done, std::nullopt));
    app->open(account(u"A"_s, { rootTask("ta"), rootTask("tb"), rootTask("tn") }));
    ASSERT_TRUE(waitUntil([&] { return done("ta") && done("tn"); }));
    EXPECT_FALSE(done("tb"));
    EXPECT_EQ(rootAnswerKeys(queue().take(u"B"_s)), QStringList { u"task:tb:30"_s })
        << "the other account's answer waits for it";
}

TEST_F(RootViewTest, OfSeveralClickedRecordsTheLastIsShown)
{
    QSignalSpy shown(app, &ToravelApp::notifiedChanged);
    queue().add(givenRootAnswer("r1", Answer::open, u"A"_s, 0));
    queue().add(givenRootAnswer("r2", Answer::open, u"A"_s, 1));
    app->open(account(u"A"_s, { rootTask("r1"), rootTask("r2") }));
    ASSERT_TRUE(waitUntil([&] { return !shownRecord().isEmpty(); }));
    EXPECT_EQ(shownRecord(), u"r2"_s);
    EXPECT_EQ(shown.count(), 1) << "r1 is never shown on its way";

    // A click received while the account is open is shown at once.
    notifications->receive(givenRootAnswer("r1", Answer::open, u"A"_s, 2));
    ASSERT_TRUE(waitUntil([&] { return shownRecord() == u"r1"_s; }));
}

TEST_F(RootViewTest, AnswersReceivedDuringAPassGetExactlyOneMorePass)
{
    // Handing over a record happens inside a pass: what the user does then arrives during it.
    int passes = 0;
    QObject::connect(app, &ToravelApp::notifiedChanged, app, [&] {
        if (++passes == 1) {
            // Two answers received: one more pass for both.
            notifications->receive(givenRootAnswer("r2", Answer::open, u"A"_s, 1));
            notifications->receive(givenRootAnswer("r2", Answer::open, u"A"_s, 2));
        } else {
            // Queued without telling anyone: no pass of this flight may take it.
            queue().add(givenRootAnswer("r3", Answer::open, u"A"_s, 3));
        }
    });
    queue().add(givenRootAnswer("r1", Answer::open, u"A"_s, 0));
    app->open(account(u"A"_s, { rootTask("r1"), rootTask("r2"), rootTask("r3") }));
    ASSERT_TRUE(waitUntil([&] { return passes == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownRecord(), u"r2"_s);
    EXPECT_EQ(rootAnswerKeys(queue().take(u"A"_s)), QStringList { u"task:r3:30"_s });

    // The flight is over: the next answer starts a new one.
    notifications->receive(givenRootAnswer("r1", Answer::open, u"A"_s, 4));
    ASSERT_TRUE(waitUntil([&] { return shownRecord() == u"r1"_s; }));
}

TEST_F(RootViewTest, AnswersGivenWhileAwayAreAppliedOnReturn)
{
    AppLifecycle *lifecycle = AppLifecycle::of(app);
    ASSERT_TRUE(lifecycle) << "the window gets one when it has none";
    EXPECT_EQ(lifecycle->parent(), &window);
    app->open(account(u"A"_s, { rootTask("r1") }));
    lifecycle->setState(AppLifecycle::State::hidden);
    // Answered by the user while the application was away: queued, no one told.
    queue().add(givenRootAnswer("r1", Answer::open, u"A"_s));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownRecord(), QString());
    lifecycle->setState(AppLifecycle::State::resumed);
    ASSERT_TRUE(waitUntil([&] { return !shownRecord().isEmpty(); }));
    EXPECT_EQ(shownRecord(), u"r1"_s);
    EXPECT_TRUE(queue().take(u"A"_s).isEmpty());
}

TEST_F(RootViewTest, ABurstOfChangesIsPlannedOnceADelayAfterTheLast)
{
    EXPECT_EQ(ToravelApp::planDelay, std::chrono::seconds(2));
    // A shorter delay keeps the test quick; the burst is as dense relative to it.
    const auto restore = qScopeGuard([] { ToravelApp::planDelay = std::chrono::seconds(2); });
    ToravelApp::planDelay = std::chrono::milliseconds(400);
    app->open(account(u"A"_s, { rootTask("t1") }));
    const int before = notifier->pendingCalls();
    QElapsedTimer clock;
    clock.start();
    // The loop does not run between the changes, so the plan cannot start in the middle of
    // the burst however slow the machine; the time still passes, and each change must start
    // the wait again.
    for (int i = 0; i < 10; ++i) {
        if (i > 0)
            QThread::msleep(30);
        Q_EMIT app->controller()->changed();
    }
    const qint64 last = clock.elapsed();
    EXPECT_EQ(notifier->pendingCalls(), before);
    ASSERT_TRUE(waitUntil([&] { return notifier->pendingCalls() > before; }));
    // Timers may fire a little early, never a whole burst early.
    EXPECT_GE(clock.elapsed() - last, 360);
    QTest::qWait(150);
    EXPECT_EQ(notifier->pendingCalls(), before + 1);
    EXPECT_EQ(notifications->planned(), u"A"_s);

    // A change just before the account closes plans nothing once it is closed.
    Q_EMIT app->controller()->changed();
    EXPECT_TRUE(app->planPending());
    lock(LockReason::idle);
    EXPECT_FALSE(app->planPending());
    QTest::qWait(500);
    EXPECT_EQ(notifier->pendingCalls(), before + 1);
}

TEST_F(RootViewTest, APlanAskedForWhileOneIsHandedOverFollowsItWithTheRecordsOfThen)
{
    const auto restore = qScopeGuard([] { ToravelApp::planDelay = std::chrono::seconds(2); });
    ToravelApp::planDelay = std::chrono::milliseconds(10);
    // Dated ahead of the wall clock, which the plan reads.
    const auto ahead = [](const char *id, int days) {
        return Entity(QString::fromUtf8(id), u"task"_s, u"A"_s, u"h1"_s,
            Json { { "title", std::string("Tâche ") + id },
                { "date", isoDate(QDate::currentDate().addDays(days)).toStdString() } },
            u"household"_s, 1);
    };
    // The tasks' reminders, without the weekly summaries.
    const auto titles = [this] {
        QStringList shown;
        for (const ScheduledNotification &notification : notifier->scheduled()) {
            if (notification.title.startsWith(u"Tâche"_s))
                shown.append(notification.title);
        }
        shown.sort();
        return shown;
    };
    const int before = notifier->pendingCalls();
    notifier->hold();
    const Entity household(u"h1"_s, u"household"_s, u"A"_s, std::nullopt,
        Json { { "title", "Foyer" } }, u"household"_s, 1);
    app->open(account(u"A"_s, { household, ahead("t1", 3) }));
    // The first plan, worked out on a worker thread, is being handed over.
    ASSERT_TRUE(waitUntil([&] { return notifier->pendingCalls() > before; }));
    await(app->controller()->save(ahead("t2", 4)));
    ASSERT_TRUE(waitUntil([&] { return !app->planPending(); }));
    EXPECT_EQ(notifier->pendingCalls(), before + 1) << "the second waits for the first";
    notifier->release();
    ASSERT_TRUE(waitUntil([&] { return notifier->pendingCalls() > before + 1; }));
    ASSERT_TRUE(waitUntil([&] { return titles().contains(u"Tâche t2"_s); }));
    EXPECT_EQ(titles(), (QStringList { u"Tâche t1"_s, u"Tâche t2"_s }));
}

TEST_F(RootViewTest, OnlyASignedOutLockClearsTheAccountsNotifications)
{
    struct Case {
        const char *name;
        bool signedOut;
        LockReason reason;
        bool cleared;
    };
    const Case cases[] = {
        { "signed out, then locked", true, LockReason::manual, true },
        { "idle", false, LockReason::idle, false },
        { "locked by hand", false, LockReason::manual, false },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const QString user = QString::fromUtf8(row.name).left(6);
        app->open(account(user, { rootTask("t1") }));
        queue().add(givenRootAnswer("t1", Answer::open, user));
        const int before = notifier->pendingCalls();
        if (row.signedOut)
            await(app->controller()->markSignedOut());
        lock(row.reason);
        // Cleared without the lock waiting for it.
        test::settle();
        EXPECT_EQ(queue().take(user).size(), row.cleared ? 0 : 1);
        // Clearing cancels what was planned, which starts by asking what is pending.
        EXPECT_EQ(notifier->pendingCalls(), before + (row.cleared ? 1 : 0));
    }
}

} // namespace
} // namespace toravel
