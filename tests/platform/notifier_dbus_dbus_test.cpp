/*
 * Drives the notifier against a fake notification server on the session bus and checks what the
 * server is shown, what comes back as responses and what survives in the schedule file. The
 * fixture's clock is a plain value, so a test moves time by hand and then calls replan, restarts
 * the notifier or sends the wake-up signal; one test uses the real clock and waits for the timer.
 * A restart is played by destroying a notifier and starting another on the same directory. Bus
 * signals arrive later than they are sent, so tests poll for what should happen and make a round
 * trip before asserting that nothing more did.
 */
#include "platform/notifier_dbus.h"

#include "core/errors.h"
#include "support/async.h"
#include "support/fake_notification_server.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

#include <QDBusMessage>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace toravel {
namespace {

using test::await;
using test::FakeNotificationServer;
using test::waitUntil;

const QString appId = QStringLiteral("fr.toravel.Toravel");
// Actions travel as a flat list of key and label in turn, so this is a single action. The key
// "default" stands for a click on the notification itself and not for a button.
const QStringList clickOnly { QStringLiteral("default"), QStringLiteral("Ouvrir") };
// Three pairs: the click and two buttons. The tests compare the whole list, so labels and order
// count too.
const QStringList reminderActions { QStringLiteral("default"), QStringLiteral("Ouvrir"),
    QStringLiteral("done"), QStringLiteral("Fait"), QStringLiteral("postpone"),
    QStringLiteral("Reporter à demain") };

// Notifiers made here call back into the fixture for the clock and for responses, so they must not
// outlive it. The tests keep them in local variables, which are gone before the fixture is.
class DbusNotifierTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        server = std::make_unique<FakeNotificationServer>();
        ASSERT_TRUE(server->registered()) << "no session bus for the fake notification server";
    }

    // A notifier on the injected clock. The session bus stands in for the system bus, so a
    // test can send the sleep signal.
    std::unique_ptr<DbusNotifier> makeNotifier(std::optional<QString> directory = std::nullopt,
        QDBusConnection bus = QDBusConnection::sessionBus())
    {
        // The lambda reads `now` at every call, so a running notifier sees the time a test has
        // moved to. With no directory given, all notifiers of a test share one schedule file,
        // which is what makes a restart possible.
        auto notifier = std::make_unique<DbusNotifier>(
            directory.value_or(path()), bus, bus, [this] { return now; });
        // Connected before the caller can start the notifier, so no response is missed.
        QObject::connect(notifier.get(), &Notifier::responded,
            [this](const NotificationResponse &response) { responses.append(response); });
        return notifier;
    }

    // Uses EXPECT because ASSERT returns without a value and does not compile in a function that
    // returns one. Once start has been awaited, whatever fell due earlier has been handed to the
    // server, and tests rely on that.
    std::unique_ptr<DbusNotifier> started(std::optional<QString> directory = std::nullopt)
    {
        auto notifier = makeNotifier(std::move(directory));
        EXPECT_EQ(await(notifier->start()), std::nullopt) << "never a launch by notification";
        return notifier;
    }

    // Title and payload both carry the id, so a test can tell which notification was shown or
    // answered: id 2 gives "Rappel 2" and the key "task:2". With 0 minutes the moment equals
    // `now`, which schedule refuses, so tests that pass 0 set a moment of their own.
    ScheduledNotification reminder(qint32 id, int minutesFromNow) const
    {
        return { .id = id,
            .moment = now.addSecs(minutesFromNow * 60),
            .title = QStringLiteral("Rappel %1").arg(id),
            .body = QStringLiteral("Relever le compteur"),
            .category = QStringLiteral("reminder"),
            .payload = QStringLiteral(R"({"key":"task:%1"})").arg(id) };
    }

    // Keeps the order of arrival at the server, so comparing the list checks the order of showing
    // as well.
    QStringList summaries() const
    {
        QStringList shown;
        for (const auto &notification : server->received())
            shown << notification.summary;
        return shown;
    }

    // Changes only what the clock returns. No timer is woken by it, so something else has to make
    // the notifier look at the time again.
    void passMinutes(int minutes) { now = now.addSecs(minutes * 60); }

    // Half an hour after Paris moved its clocks forward at 01:00 UTC, so local time is two hours
    // ahead: 03:30.
    QDateTime now { QDate(2026, 3, 29), QTime(1, 30), Qt::UTC };
    std::unique_ptr<FakeNotificationServer> server;
    QList<NotificationResponse> responses;
};

TEST_F(DbusNotifierTest, ShowsANotificationAtItsMomentOnTheRealClock)
{
    // Built by hand because makeNotifier would install the fixture's clock, which does not advance
    // by itself.
    DbusNotifier notifier(path(), QDBusConnection::sessionBus(), QDBusConnection::sessionBus(),
        &QDateTime::currentDateTimeUtc);
    await(notifier.start());
    auto notification = reminder(42, 0);
    // Counted from the real clock, since the moment from reminder belongs to the fixture's. It has
    // to lie ahead when schedule looks at it, yet be near enough for waitUntil to see the timer
    // fire.
    notification.moment = QDateTime::currentDateTimeUtc().addMSecs(300);
    await(notifier.schedule(notification));
    EXPECT_EQ(await(notifier.pending()), QList<qint32> { 42 });

    ASSERT_TRUE(waitUntil([&] { return !server->received().isEmpty(); }));
    const auto &shown = server->received().constFirst();
    EXPECT_EQ(shown.appName, QStringLiteral("Toravel"));
    EXPECT_EQ(shown.replacesId, 0u);
    EXPECT_EQ(shown.appIcon, appId);
    EXPECT_EQ(shown.summary, QStringLiteral("Rappel 42"));
    EXPECT_EQ(shown.body, QStringLiteral("Relever le compteur"));
    EXPECT_EQ(shown.actions, reminderActions);
    EXPECT_EQ(shown.hints.value(QStringLiteral("desktop-entry")).toString(), appId);
    // In the notification protocol -1 leaves the time on screen to the server.
    EXPECT_EQ(shown.expireTimeout, -1);
    EXPECT_TRUE(await(notifier.pending()).isEmpty());
}

TEST_F(DbusNotifierTest, ShowsWhatFellDueOnceAndInOrder)
{
    auto notifier = started();
    // Scheduled as 1, 3, 2 with moments at 20, 30 and 10 minutes. Neither the order of scheduling
    // nor that of the ids gives the expected 2 then 1; only the moments do.
    await(notifier->schedule(reminder(1, 20)));
    await(notifier->schedule(reminder(3, 30)));
    await(notifier->schedule(reminder(2, 10)));

    await(notifier->replan());
    EXPECT_TRUE(server->received().isEmpty()) << "nothing is due yet";

    // Notification 1 is due at exactly this minute, so a moment equal to the clock already counts
    // as due.
    passMinutes(20);
    await(notifier->replan());
    EXPECT_EQ(
        summaries(), (QStringList { QStringLiteral("Rappel 2"), QStringLiteral("Rappel 1") }));
    EXPECT_EQ(await(notifier->pending()), QList<qint32> { 3 });

    await(notifier->replan());
    EXPECT_EQ(server->received().size(), 2) << "a notification shown is never shown again";
}

// A schedule file nested beyond any of ours must not stop the application at every start: it
// reads as damaged, and scheduling writes a good one again.
TEST_F(DbusNotifierTest, ADeepScheduleFileStartsAnewAndSchedulingStillWorks)
{
    QFile file(filePath(QStringLiteral("scheduled-notifications.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The brackets balance, so only the depth is wrong: 100,000 levels, far beyond what Qt's JSON
    // parser accepts.
    file.write(QByteArray(100'000, '[') + QByteArray(100'000, ']'));
    file.close();

    {
        auto notifier = started();
        EXPECT_TRUE(await(notifier->pending()).isEmpty());
        await(notifier->schedule(reminder(1, 20)));
    }
    // Reads the file afresh. Finding id 1 proves that scheduling replaced the damaged content on
    // disk and did not just keep the entry in memory.
    auto restarted = started();
    EXPECT_EQ(await(restarted->pending()), QList<qint32> { 1 });
}

TEST_F(DbusNotifierTest, SchedulingAgainUnderOneIdReplacesTheNotification)
{
    auto notifier = started();
    await(notifier->schedule(reminder(5, 10)));
    // Both the moment and the title change. An empty server at 10 minutes shows that the old
    // moment is gone, and the title at 15 minutes that the old content is.
    auto changed = reminder(5, 15);
    changed.title = QStringLiteral("Changé");
    await(notifier->schedule(changed));
    EXPECT_EQ(await(notifier->pending()), QList<qint32> { 5 });

    passMinutes(10);
    await(notifier->replan());
    EXPECT_TRUE(server->received().isEmpty()) << "the first moment was replaced";
    passMinutes(5);
    await(notifier->replan());
    EXPECT_EQ(summaries(), QStringList { QStringLiteral("Changé") });
}

TEST_F(DbusNotifierTest, CancelRemovesFromTheScheduleAndIgnoresUnknownIds)
{
    auto notifier = started();
    for (qint32 id : { 7, 3, 9 })
        await(notifier->schedule(reminder(id, 10)));

    await(notifier->cancel(7));
    // Cancelling an id that was never scheduled, or one already cancelled, changes nothing and is
    // no error.
    EXPECT_NO_THROW(await(notifier->cancel(12345)));
    EXPECT_NO_THROW(await(notifier->cancel(7)));
    EXPECT_EQ(await(notifier->pending()), (QList<qint32> { 3, 9 }));

    passMinutes(10);
    await(notifier->replan());
    EXPECT_EQ(
        summaries(), (QStringList { QStringLiteral("Rappel 3"), QStringLiteral("Rappel 9") }));
}

TEST_F(DbusNotifierTest, RefusesAMomentThatIsNotInTheFuture)
{
    auto notifier = started();
    // The clock's own time, a second before it and an invalid date are all refused. As replan
    // treats a moment equal to the clock as due, this keeps a notification from being overdue the
    // instant it is accepted.
    for (const QDateTime &moment : { now, now.addSecs(-1), QDateTime() }) {
        SCOPED_TRACE(moment.toString(Qt::ISODateWithMs).toStdString());
        auto notification = reminder(1, 0);
        notification.moment = moment;
        EXPECT_THROW(await(notifier->schedule(notification)), StateError);
    }
    EXPECT_TRUE(await(notifier->pending()).isEmpty());
}

TEST_F(DbusNotifierTest, AMomentGivenInLocalTimeIsTheSameInstant)
{
    auto notifier = started();
    auto notification = reminder(1, 0);
    // 03:40 in Paris on the day clocks go forward is 01:40 UTC.
    notification.moment = QDateTime(QDate(2026, 3, 29), QTime(3, 40), Qt::LocalTime);
    ASSERT_EQ(notification.moment.toUTC(), now.addSecs(10 * 60))
        << "tests run with TZ=Europe/Paris";
    await(notifier->schedule(notification));

    // The moment is ten minutes ahead, so nine show nothing and the tenth does. Reading 03:40 as
    // UTC would delay it by two hours.
    passMinutes(9);
    await(notifier->replan());
    EXPECT_TRUE(server->received().isEmpty());
    passMinutes(1);
    await(notifier->replan());
    EXPECT_EQ(server->received().size(), 1);
}

// What a server says it can do, next to the body and the actions it should then receive.
struct PresentationCase {
    const char *name;
    QStringList capabilities;
    QString category;
    QString expectedBody;
    QStringList expectedActions;
};

void PrintTo(const PresentationCase &row, std::ostream *out)
{
    *out << row.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from DbusNotifierTest.
class DbusNotifierPresentation : public DbusNotifierTest,
                                 public ::testing::WithParamInterface<PresentationCase> { };

TEST_P(DbusNotifierPresentation, FollowsTheServerCapabilities)
{
    const auto &row = GetParam();
    // Set before the notifier starts, so the list is in place whenever the notifier asks for it.
    server->setCapabilities(row.capabilities);
    auto notifier = started();
    auto notification = reminder(1, 10);
    notification.category = row.category;
    // The same text as rawBody, which is defined below; the rows compare against that constant, so
    // the two must change together.
    notification.body = QStringLiteral("<b>Eau</b> & \"gaz\" <a href=\"x\">ici</a>");
    await(notifier->schedule(notification));
    passMinutes(10);
    await(notifier->replan());

    ASSERT_EQ(server->received().size(), 1);
    EXPECT_EQ(server->received().constFirst().body, row.expectedBody);
    EXPECT_EQ(server->received().constFirst().actions, row.expectedActions);
}

const QString rawBody = QStringLiteral("<b>Eau</b> & \"gaz\" <a href=\"x\">ici</a>");
// Each special character is escaped exactly once. If the ampersand were replaced after the angle
// brackets, "&lt;" would turn into "&amp;lt;" and the reader would see the entity.
const QString escapedBody = QStringLiteral(
    "&lt;b&gt;Eau&lt;/b&gt; &amp; &quot;gaz&quot; &lt;a href=&quot;x&quot;&gt;ici&lt;/a&gt;");

// The first two rows differ only in body-markup, which decides whether the text is escaped. The
// last two reach the same single action by different ways: a notification without a category has
// no buttons to offer, and a server without actions is sent none. The click stays in both.
INSTANTIATE_TEST_SUITE_P(Servers, DbusNotifierPresentation,
    ::testing::Values(
        PresentationCase { "MarkupServerGetsEscapedText",
            { QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup") },
            QStringLiteral("reminder"), escapedBody, reminderActions },
        PresentationCase { "PlainServerGetsTheTextAsItIs",
            { QStringLiteral("actions"), QStringLiteral("body") }, QStringLiteral("reminder"),
            rawBody, reminderActions },
        PresentationCase { "NoCategoryOffersOnlyTheClick",
            { QStringLiteral("actions"), QStringLiteral("body") }, QString(), rawBody, clickOnly },
        PresentationCase { "ServerWithoutActionsGetsNoButtons", { QStringLiteral("body") },
            QStringLiteral("reminder"), rawBody, clickOnly }),
    [](const auto &info) { return std::string(info.param.name); });

// `expected` is empty for the plain click: "default" is a key between notifier and server and is
// not passed on as an action.
struct AnswerCase {
    const char *name;
    QString actionKey;
    std::optional<QString> expected;
};

void PrintTo(const AnswerCase &row, std::ostream *out)
{
    *out << row.name;
}

class DbusNotifierAnswers : public DbusNotifierTest,
                            public ::testing::WithParamInterface<AnswerCase> { };

TEST_P(DbusNotifierAnswers, MapsTheServerActionBackToOurPayload)
{
    const auto &row = GetParam();
    auto notifier = started();
    await(notifier->schedule(reminder(1, 10)));
    // Two are shown and the second is answered, so a notifier that always used the first or the
    // only payload would fail.
    await(notifier->schedule(reminder(2, 10)));
    passMinutes(10);
    await(notifier->replan());
    ASSERT_EQ(server->received().size(), 2);
    // The id here is the number the server gave, not the one used for scheduling; actions come
    // back under the server's number.
    const uint second = server->received().at(1).id;

    // An id the server never gave us comes first, as another application's from a server
    // that still sends its signals to every client.
    server->invokeAction(second + 100, row.actionKey);
    server->invokeAction(second, row.actionKey);
    ASSERT_TRUE(waitUntil([&] { return !responses.isEmpty(); }));
    // Signals from one sender arrive in the order sent, so once the real answer is here the
    // foreign id has been dealt with. A single response therefore means that it was ignored.
    ASSERT_EQ(responses.size(), 1);
    EXPECT_EQ(responses.constFirst().payload, QStringLiteral(R"({"key":"task:2"})"));
    EXPECT_EQ(responses.constFirst().action, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Actions, DbusNotifierAnswers,
    ::testing::Values(AnswerCase { "Done", QStringLiteral("done"), QStringLiteral("done") },
        AnswerCase { "Postpone", QStringLiteral("postpone"), QStringLiteral("postpone") },
        AnswerCase { "Click", QStringLiteral("default"), std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DbusNotifierTest, AnAnsweredNotificationIsClosedAndAnswersOnlyOnce)
{
    auto notifier = started();
    await(notifier->schedule(reminder(1, 10)));
    await(notifier->schedule(reminder(2, 10)));
    passMinutes(10);
    await(notifier->replan());
    ASSERT_EQ(server->received().size(), 2);
    const uint first = server->received().at(0).id;
    const uint second = server->received().at(1).id;

    // The server leaves the notification on screen with its buttons: the user clicks on.
    server->invokeAction(first, QStringLiteral("done"));
    // Sent without waiting, so the notifier must drop the repeats itself and cannot count on the
    // server having closed the notification in between.
    server->invokeAction(first, QStringLiteral("done"));
    server->invokeAction(first, QStringLiteral("postpone"));
    server->invokeAction(first, QStringLiteral("default"));
    // Sent last on purpose: when its response arrives, the repeats for the first have been
    // processed too. Six clicks or fewer must not matter; two responses are expected, one for each
    // notification, with the first action winning.
    server->invokeAction(second, QStringLiteral("postpone"));
    ASSERT_TRUE(waitUntil([&] { return responses.size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return server->closedByClient().size() == 2; }));
    EXPECT_EQ(responses.at(0).payload, QStringLiteral(R"({"key":"task:1"})"));
    EXPECT_EQ(responses.at(0).action, QStringLiteral("done"));
    EXPECT_EQ(responses.at(1).payload, QStringLiteral(R"({"key":"task:2"})"));
    EXPECT_EQ(responses.at(1).action, QStringLiteral("postpone"));
    EXPECT_EQ(server->closedByClient(), (QList<uint> { first, second }));

    // Both have been closed by now, and a late click on either must give no response.
    server->invokeAction(first, QStringLiteral("postpone"));
    server->invokeAction(second, QStringLiteral("done"));
    await(notifier->replan()); // a round trip to the bus, so any response would have come
    EXPECT_EQ(responses.size(), 2) << "a closed notification no longer answers";
}

TEST_F(DbusNotifierTest, ForgetsANotificationOnceTheServerClosedIt)
{
    auto notifier = started();
    await(notifier->schedule(reminder(1, 10)));
    await(notifier->schedule(reminder(2, 10)));
    passMinutes(10);
    await(notifier->replan());
    ASSERT_EQ(server->received().size(), 2);
    const uint first = server->received().at(0).id;
    const uint second = server->received().at(1).id;

    // The close is sent before the click, so the notifier has forgotten the first by the time its
    // "done" comes in. The answer to the second marks the point where both have been handled.
    server->close(first);
    server->invokeAction(first, QStringLiteral("done"));
    server->invokeAction(second, QStringLiteral("done"));
    ASSERT_TRUE(waitUntil([&] { return !responses.isEmpty(); }));
    ASSERT_EQ(responses.size(), 1);
    EXPECT_EQ(responses.constFirst().payload, QStringLiteral(R"({"key":"task:2"})"));
}

TEST_F(DbusNotifierTest, WhatIsStillShownIsClosedWhenTheApplicationQuits)
{
    auto notifier = started();
    // Sets up every state the end of the notifier has to tell apart: one answered, one dismissed
    // by the user, one left on screen, and a fourth that is not due.
    for (qint32 id = 1; id <= 3; ++id)
        await(notifier->schedule(reminder(id, 10)));
    await(notifier->schedule(reminder(4, 60)));
    passMinutes(10);
    await(notifier->replan());
    ASSERT_EQ(server->received().size(), 3);
    const uint answered = server->received().at(0).id;
    const uint dismissed = server->received().at(1).id;
    const uint left = server->received().at(2).id;
    server->invokeAction(answered, QStringLiteral("done"));
    server->close(dismissed);
    // This close request is for the answered one. The dismissed one was closed by the server
    // itself, so the notifier has nothing to ask for.
    ASSERT_TRUE(waitUntil([&] { return server->closedByClient().size() == 1; }));
    await(notifier->replan()); // a round trip, so the dismissal has reached the notifier

    // Its buttons would answer a process that is gone.
    notifier.reset();
    ASSERT_TRUE(waitUntil([&] { return server->closedByClient().size() == 2; }));
    EXPECT_EQ(server->closedByClient(), (QList<uint> { answered, left }))
        << "only what was still on screen is closed, once";
    EXPECT_EQ(server->received().size(), 3) << "what is not due stays scheduled, unshown";
}

// Another instance of the application, with its own connection to the bus: its end without
// quitting is its connection going away with its notifications still on screen.
class OtherInstance {
public:
    // The name has to differ from those of the other connections in this process, because
    // connectToBus hands back an existing connection when the name is already known.
    explicit OtherInstance(const QString &name)
        : _name(name)
        , _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    ~OtherInstance() { QDBusConnection::disconnectFromBus(_name); }
    // A copy would disconnect the same name a second time, under the feet of the instance still
    // using it.
    Q_DISABLE_COPY_MOVE(OtherInstance)

    QDBusConnection bus() const { return _bus; }
    void die() { QDBusConnection::disconnectFromBus(_name); }

private:
    QString _name;
    QDBusConnection _bus;
};

TEST_F(DbusNotifierTest, WhatAnInstanceThatDiedLeftOnScreenIsClosedAtTheNextStart)
{
    OtherInstance crashed(QStringLiteral("notifier-that-dies"));
    {
        // Uses the fixture's directory, so the notifier started later finds what this one
        // recorded.
        auto notifier = makeNotifier(std::nullopt, crashed.bus());
        await(notifier->start());
        for (qint32 id = 1; id <= 3; ++id)
            await(notifier->schedule(reminder(id, 10)));
        passMinutes(10);
        await(notifier->replan());
        ASSERT_EQ(server->received().size(), 3);
        server->close(server->received().at(1).id); // dismissed while it ran
        await(notifier->allow()); // a round trip, so the dismissal has reached it
        // Has to come before the notifier is destroyed at the end of the block, since a notifier
        // that quits normally closes what it still shows.
        crashed.die();
    }
    ASSERT_TRUE(server->closedByClient().isEmpty()) << "a process that died closes nothing";

    auto notifier = started();
    // Three were shown and one was dismissed, so the next start has two to close: the first and
    // the third.
    ASSERT_TRUE(waitUntil([&] { return server->closedByClient().size() == 2; }));
    // A further round trip, so a close request for the dismissed one would have arrived before the
    // list is read.
    await(notifier->allow());
    QList<uint> closed = server->closedByClient();
    std::sort(closed.begin(), closed.end()); // in no particular order
    EXPECT_EQ(closed, (QList<uint> { server->received().at(0).id, server->received().at(2).id }));
    // Yet another start on the same directory: what was closed must no longer be on record, or it
    // would be closed again.
    notifier.reset();
    notifier = started();
    await(notifier->allow());
    EXPECT_EQ(server->closedByClient().size(), 2) << "closed once";
}

TEST_F(DbusNotifierTest, NotificationsOfARunningInstanceOrOfAnotherServerStayOpen)
{
    OtherInstance running(QStringLiteral("notifier-running-beside"));
    auto beside = makeNotifier(std::nullopt, running.bus());
    await(beside->start());
    await(beside->schedule(reminder(1, 10)));
    passMinutes(10);
    await(beside->replan());
    ASSERT_EQ(server->received().size(), 1);
    {
        // Shares the directory with the running notifier and so can see its record. It must leave
        // the notification alone as long as that instance is there to answer.
        auto notifier = started();
        await(notifier->allow());
        EXPECT_TRUE(server->closedByClient().isEmpty()) << "its buttons still answer";
    }
    // It dies, and the server it showed them on quits too: the ids are not the new server's.
    running.die();
    beside.reset();
    // The old server goes before the new one is built, because only one can own the notification
    // name. Assigning directly would construct the new one while the old still held it.
    server.reset();
    server = std::make_unique<FakeNotificationServer>();
    ASSERT_TRUE(server->registered());
    auto notifier = started();
    await(notifier->allow());
    // A new server may give the same numbers to other notifications, so closing by a remembered id
    // could remove one that is not ours.
    EXPECT_TRUE(server->closedByClient().isEmpty());
}

TEST_F(DbusNotifierTest, TheScheduleOutlivesTheProcessAndShowsWhatFellDueOnce)
{
    {
        // Each block is one life of the process. The moments are at 60 and 180 minutes, so the
        // start at 120 shows the first and keeps the second.
        auto notifier = started();
        await(notifier->schedule(reminder(1, 60)));
        await(notifier->schedule(reminder(2, 180)));
    }
    EXPECT_TRUE(QFile::exists(filePath(QStringLiteral("scheduled-notifications.json"))));

    passMinutes(120); // the process was not running
    {
        auto notifier = started();
        EXPECT_EQ(summaries(), QStringList { QStringLiteral("Rappel 1") })
            << "shown right after start";
        EXPECT_EQ(await(notifier->pending()), QList<qint32> { 2 });
    }
    {
        auto notifier = started();
        EXPECT_EQ(server->received().size(), 1) << "a later start does not show it again";
        EXPECT_EQ(await(notifier->pending()), QList<qint32> { 2 });
        // Brings the clock to 180 minutes, exactly the moment of the second.
        passMinutes(60);
        await(notifier->replan());
    }
    EXPECT_EQ(
        summaries(), (QStringList { QStringLiteral("Rappel 1"), QStringLiteral("Rappel 2") }));
    auto notifier = started();
    EXPECT_TRUE(await(notifier->pending()).isEmpty());
}

// The disk is full when the schedule is written again: the file keeps the last schedule it
// held whole, and the next start catches up with that.
TEST_F(DbusNotifierTest, AScheduleNotWrittenLeavesTheLastOneWhole)
{
    test::FullDisk disk;
    const QString file = disk.filePath(QStringLiteral("scheduled-notifications.json"));
    {
        auto notifier = started(disk.path());
        await(notifier->schedule(reminder(1, 60)));
        // The content with only the first notification, kept to compare byte for byte after the
        // failed write.
        const QByteArray kept = test::FullDisk::contentOf(file);
        ASSERT_FALSE(kept.isEmpty());
        disk.fill();
        // Scheduling does not fail when the file cannot be written: the notification stays pending
        // in memory and is lost only if the process ends.
        await(notifier->schedule(reminder(2, 90)));
        EXPECT_EQ(await(notifier->pending()), (QList<qint32> { 1, 2 }));
        EXPECT_EQ(test::FullDisk::contentOf(file), kept);
    }
    disk.free();
    passMinutes(120);
    auto notifier = started(disk.path());
    // At 120 minutes both moments, 60 and 90, have passed. Only the first is shown, because the
    // second never reached the disk.
    EXPECT_EQ(summaries(), QStringList { QStringLiteral("Rappel 1") });
}

TEST_F(DbusNotifierTest, ANotificationDueWithoutAServerWaitsForOneAndIsShownOnce)
{
    auto notifier = started();
    await(notifier->schedule(reminder(1, 10)));
    await(notifier->schedule(reminder(2, 20)));
    // The name is now without an owner. What falls due is no longer pending, but it is still owed
    // to the next server.
    server.reset(); // the notification server quits
    passMinutes(10);
    await(notifier->replan());

    // A new plan cancels what is pending and schedules anew: the owed one is no longer its.
    EXPECT_EQ(await(notifier->pending()), QList<qint32> { 2 });
    // The owed notification has the same id, so cancelling and scheduling 1 must act on the plan
    // alone and leave the owed one waiting.
    await(notifier->cancel(1));
    auto again = reminder(1, 60);
    again.title = QStringLiteral("Rappel 1 suivant");
    await(notifier->schedule(again));
    // Notification 2 was scheduled earlier and is due earlier, yet 1 is expected first: pending
    // lists ids in ascending order.
    EXPECT_EQ(await(notifier->pending()), (QList<qint32> { 1, 2 }));

    server = std::make_unique<FakeNotificationServer>();
    ASSERT_TRUE(server->registered());
    // No replan here: the new owner of the name is enough to have the owed notification delivered.
    ASSERT_TRUE(waitUntil([&] { return !server->received().isEmpty(); }))
        << "shown as soon as a server takes the name";
    await(notifier->replan());
    // The original title, so what was owed is shown and not its successor under the same id, which
    // is still pending.
    EXPECT_EQ(summaries(), QStringList { QStringLiteral("Rappel 1") });
    EXPECT_EQ(await(notifier->pending()), (QList<qint32> { 1, 2 }));

    notifier.reset();
    notifier = started();
    EXPECT_EQ(server->received().size(), 1) << "a later start does not show it again";
}

TEST_F(DbusNotifierTest, ANotificationDueWithoutAServerIsShownAtTheNextStartOnce)
{
    {
        auto notifier = started();
        await(notifier->schedule(reminder(1, 10)));
        server.reset();
        passMinutes(10);
        // Without a server this must neither show nor forget the notification; the debt has to
        // reach the file to outlive the block.
        await(notifier->replan());
    }
    server = std::make_unique<FakeNotificationServer>();
    ASSERT_TRUE(server->registered());
    {
        auto notifier = started();
        EXPECT_EQ(summaries(), QStringList { QStringLiteral("Rappel 1") });
    }
    // By now the notification has been shown, and neither a further start nor a replan may bring
    // it back.
    auto notifier = started();
    await(notifier->replan());
    EXPECT_EQ(server->received().size(), 1);
}

TEST_F(DbusNotifierTest, AServerErrorDropsOnlyThatNotification)
{
    // The server is there but answers this title with an error. Unlike a missing server, that
    // settles the matter: the notification is given up, and the next one due still goes out.
    server->refuse(QStringLiteral("Rappel 1"));
    auto notifier = started();
    for (qint32 id : { 1, 2 })
        await(notifier->schedule(reminder(id, 10)));
    passMinutes(10);
    await(notifier->replan());
    EXPECT_EQ(summaries(), QStringList { QStringLiteral("Rappel 2") });

    await(notifier->replan());
    notifier.reset();
    notifier = started();
    EXPECT_EQ(summaries(), QStringList { QStringLiteral("Rappel 2") })
        << "the refused one is not tried again, now or at the next start";
}

TEST_F(DbusNotifierTest, KeepsTheSoundEntriesOfADamagedScheduleFile)
{
    // Text that is not JSON, JSON that is no array, and an array where only id 3 is sound. Its
    // neighbours have an unreadable moment, a negative id, an id given as text, and a bare number
    // for an entry. Id 3 is kept although its title is a number, so a wrong title does not cost
    // the notification. Its moment is half an hour after the fixture's clock, so it stays pending.
    const QList<QByteArray> contents {
        "not json at all",
        R"({"id": 1})",
        R"([{"id": 1, "moment": "hier"}, {"id": -4, "moment": "2026-03-29T02:00:00.000Z"},
            {"id": "2", "moment": "2026-03-29T02:00:00.000Z"}, 17,
            {"id": 3, "moment": "2026-03-29T02:00:00.000Z", "title": 5, "payload": "p"}])",
    };
    for (const QByteArray &content : contents) {
        SCOPED_TRACE(content.toStdString());
        QFile file(filePath(QStringLiteral("scheduled-notifications.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();

        auto notifier = started();
        // Only the array contains a sound entry, and its first character is enough to recognise
        // it.
        const bool sound = content.startsWith('[');
        EXPECT_EQ(await(notifier->pending()), sound ? QList<qint32> { 3 } : QList<qint32> {});
    }
}

TEST_F(DbusNotifierTest, CatchesUpWhenTheMachineWakesUp)
{
    // The sleep signal comes from the login manager; here it owns its name on the session bus.
    QDBusConnection login = server->connection();
    // Taken on the fake server's own connection, so the signals sent below come from the owner of
    // the login manager's name.
    ASSERT_TRUE(login.registerService(QStringLiteral("org.freedesktop.login1")));
    auto notifier = started();
    await(notifier->schedule(reminder(1, 10)));

    auto sendSleep = [&](bool sleeping) {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        // On failure this leaves only the lambda, not the test.
        ASSERT_TRUE(login.send(signal));
    };
    sendSleep(true);
    passMinutes(60); // the machine slept; its timers stood still
    // The signal carries false on waking. That alone must make the notifier look at the clock
    // again, as the test calls no replan.
    sendSleep(false);
    EXPECT_TRUE(waitUntil([&] { return server->received().size() == 1; }));
    EXPECT_TRUE(await(notifier->pending()).isEmpty());
    login.unregisterService(QStringLiteral("org.freedesktop.login1"));
}

TEST_F(DbusNotifierTest, WithoutAServerStartFailsAndNothingIsAllowed)
{
    server.reset();
    // Not made with started, whose start would throw here.
    auto notifier = makeNotifier();
    // Asking for permission reports a missing server as false, while start and schedule throw.
    EXPECT_FALSE(await(notifier->allow()));
    try {
        await(notifier->start());
        FAIL() << "start succeeded without a notification server";
    } catch (const StateError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("service de notifications")));
    }
    // The moment is valid and lies ahead, so the error comes from the failed start and not from
    // the date.
    EXPECT_THROW(await(notifier->schedule(reminder(1, 10))), StateError);
}

TEST_F(DbusNotifierTest, AllowsWhenTheServerAnswers)
{
    auto notifier = makeNotifier();
    // Works on a notifier that has not been started.
    EXPECT_TRUE(await(notifier->allow()));
}

} // namespace
} // namespace toravel
