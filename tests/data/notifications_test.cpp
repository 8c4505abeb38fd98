/*
 * Drives DeviceNotifications against a fake notifier and a setting file in a temporary directory.
 * Plans go out to the notifier, responses come back from it into a queue of answers, and the tests
 * look at both ends: what the fake has scheduled and the exact bytes of notifications.json. The
 * stored setting, a launch response and a start failure take effect during load, so a test that
 * needs one prepares it first.
 */
#include "data/notifications.h"

#include "support/async.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace toravel {
namespace {

using test::await;

// Counts from the real clock, as the fake's own clock does, so negative hours give an alert
// already past. The moment is local time, which lets a test see the conversion to UTC.
Alert alertIn(const char *key, int hours)
{
    return Alert(QString::fromUtf8(key), QDateTime::currentDateTime().addSecs(hours * 3600),
        QStringLiteral("Titre"), QStringLiteral("Corps"));
}

TEST(NotificationId, IsFnv1aOverUtf16CodeUnitsKeptTo31Bits)
{
    struct Row {
        const char *key;
        qint32 id;
    };
    // The empty key shows the bare starting value: the 32-bit offset basis 2166136261 without its
    // top bit is 2166136261 - 2147483648 = 18652613. Dropping that bit keeps ids non-negative in a
    // qint32.
    for (const Row &row : { Row { "", 18652613 }, Row { "task:t1:30", 611051514 },
             Row { "event:e1:-540:2025-03-04", 1438759933 },
             Row { "week:maison:2025-03-03", 2031311399 },
             Row { "deadline:d1:warranty:2025-06-01", 1079329718 },
             Row { "upkeep:u1:filtre:2025-03-01", 974841518 },
             // Outside ASCII each UTF-16 unit enters whole; over the UTF-8 bytes
             // these would be 1093625648, 799358618 and 1978049824.
             Row { "upkeep:u1:Détartrage:2025-03-01", 1158097735 },
             Row { "task:œuf:30", 228594345 }, Row { "task:😀:30", 1007025844 } }) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(notificationId(QString::fromUtf8(row.key)), row.id);
    }
}

class NotificationsTest : public test::TempDirTest {
protected:
    // Made anew for each test and kept by the fixture, so a test can go on steering the notifier
    // after load has been given it.
    std::shared_ptr<test::FakeNotifier> service = []() {
        auto notifier = std::make_shared<test::FakeNotifier>();
        notifier->setNow(QDateTime::currentDateTimeUtc());
        return notifier;
    }();

    std::unique_ptr<DeviceNotifications> load()
    {
        return await(DeviceNotifications::load(service, path()));
    }

    // Opening with WriteOnly empties the file first, so a shorter text leaves no tail of a longer
    // one. The file is closed when this returns, before load reads it.
    void store(const QByteArray &content)
    {
        QFile file(filePath(QStringLiteral("notifications.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The marker returned when the file cannot be opened keeps a missing file apart from an empty
    // one.
    QByteArray stored()
    {
        QFile file(filePath(QStringLiteral("notifications.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // Takes the keys from the payloads, so each scheduled payload must be JSON with a text key.
    // Sorting frees the tests from the order of scheduling, and expected lists must therefore be
    // in sorted order.
    QStringList scheduledKeys() const
    {
        QStringList keys;
        for (const ScheduledNotification &notification : service->scheduled())
            keys.append(
                QString::fromStdString(Json::parse(notification.payload.toStdString())["key"]));
        keys.sort();
        return keys;
    }
    // An id that is not scheduled gives a default value. Its empty fields would satisfy an empty
    // expectation, so check the scheduled keys first when expecting one.
    ScheduledNotification shown(qint32 id) const
    {
        for (const ScheduledNotification &notification : service->scheduled()) {
            if (notification.id == id)
                return notification;
        }
        return {};
    }
};

TEST_F(NotificationsTest, ReadsTheSettingDefensively)
{
    struct Row {
        const char *content;
        bool on, asked, weekly;
        std::optional<const char *> planned;
    };
    // A missing, null or wrongly typed value falls back alone to its default: on and weekly to
    // true, asked to false, planned to none. The number 1 and the text "true" do not count as true
    // for asked. An array or broken JSON gives all the defaults.
    for (const Row &row : {
             Row { R"({"on":false,"asked":true,"weekly":false,"planned":"u1"})", false, true, false,
                 "u1" },
             Row { R"({"on":"non","asked":1,"weekly":0})", true, false, true, std::nullopt },
             Row { R"({"on":null,"asked":"true","weekly":null,"planned":7})", true, false, true,
                 std::nullopt },
             Row { R"([false])", true, false, true, std::nullopt },
             Row { R"({"on":fal)", true, false, true, std::nullopt },
         }) {
        SCOPED_TRACE(row.content);
        store(row.content);
        const auto notifications = load();
        EXPECT_EQ(notifications->on(), row.on);
        EXPECT_EQ(notifications->asked(), row.asked);
        EXPECT_EQ(notifications->weekly(), row.weekly);
        EXPECT_EQ(notifications->planned(),
            row.planned ? std::optional(QString::fromUtf8(*row.planned)) : std::nullopt);
        // A refusal is not part of the stored setting, so it is unset after load even when asked
        // is true.
        EXPECT_FALSE(notifications->denied());
    }
}

// A damaged file must neither stop the setting from being saved nor lose the answers.
TEST_F(NotificationsTest, ADamagedFileKeepsSavingAndTheQueue)
{
    store(R"({"on":false,"weekly":)");
    const auto notifications = load();
    ASSERT_TRUE(notifications->queue());
    notifications->chooseWeekly(false);
    // The damaged text said "on":false, yet true is written: nothing is salvaged from a file that
    // does not parse.
    EXPECT_EQ(stored(), R"({"on":true,"asked":false,"weekly":false})");
}

TEST_F(NotificationsTest, WithoutDirectoryNothingIsSavedAndAnswersAreOnlyCounted)
{
    const auto notifications = await(DeviceNotifications::load(service, QString()));
    // An empty path means no queue, so code that may run without a directory must test this
    // pointer before using it.
    EXPECT_FALSE(notifications->queue());
    notifications->chooseWeekly(false);
    service->respond(QStringLiteral(R"({"key":"task:t1:30"})"), QStringLiteral("done"));
    EXPECT_EQ(notifications->answers(), 1);
    EXPECT_FALSE(notifications->weekly());
}

TEST_F(NotificationsTest, FirstPlanAsksOnceAndWritesOnlyWhenTheAccountChanges)
{
    const auto notifications = load();
    // Created after load, so it counts only what follows. Asking and noting the account together
    // give a single signal.
    QSignalSpy changes(notifications.get(), &DeviceNotifications::changed);
    await(notifications->plan({ alertIn("task:t1:30", 2) }, QStringLiteral("u1")));
    EXPECT_EQ(service->allowCalls(), 1);
    EXPECT_TRUE(notifications->asked());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(stored(), R"({"on":true,"asked":true,"weekly":true,"planned":"u1"})");

    // With the file gone, any further write would bring it back and show itself.
    QFile::remove(filePath(QStringLiteral("notifications.json")));
    await(notifications->plan({ alertIn("task:t1:30", 2) }, QStringLiteral("u1")));
    EXPECT_EQ(stored(), "<none>") << "the same account again writes nothing";
    EXPECT_EQ(service->allowCalls(), 1);

    // A plan without alerts still records its account.
    await(notifications->plan({}, QStringLiteral("u2")));
    EXPECT_EQ(stored(), R"({"on":true,"asked":true,"weekly":true,"planned":"u2"})");
}

TEST_F(NotificationsTest, PlanReplacesEveryPendingNotification)
{
    // A leftover that did not come from plan, which must cancel it all the same. Its empty payload
    // would make scheduledKeys fail to parse if it were still there.
    await(service->schedule(
        ScheduledNotification { 5, QDateTime::currentDateTimeUtc().addDays(1), {}, {}, {}, {} }));
    const auto notifications = load();
    const Alert task = alertIn("task:t1:30", 2);
    await(notifications->plan({ task, alertIn("event:e1:30", 3) }, QStringLiteral("u1")));
    ASSERT_EQ(scheduledKeys(),
        (QStringList { QStringLiteral("event:e1:30"), QStringLiteral("task:t1:30") }));

    const ScheduledNotification reminder = shown(notificationId(task.key()));
    EXPECT_EQ(reminder.moment, task.when());
    // Equal instants can differ in zone, so the conversion to UTC is checked separately.
    EXPECT_EQ(reminder.moment.timeSpec(), Qt::UTC);
    EXPECT_EQ(reminder.title, task.title());
    EXPECT_EQ(reminder.body, task.body());
    EXPECT_EQ(reminder.category, QStringLiteral("reminder"));
    // This is the shape answerOf reads when the response comes back, and the account in it ties
    // the answer to its owner.
    EXPECT_EQ(reminder.payload, QStringLiteral(R"({"key":"task:t1:30","account":"u1"})"));
    EXPECT_EQ(shown(notificationId(u"event:e1:30")).category, QString())
        << "only tasks carry the actions";

    // A plan is the full set and not an addition, so both earlier keys must go.
    await(notifications->plan({ alertIn("event:e2:30", 4) }, QStringLiteral("u1")));
    EXPECT_EQ(scheduledKeys(), QStringList { QStringLiteral("event:e2:30") });
}

TEST_F(NotificationsTest, PlanSkipsPastAndRefusedAlertsAndGoesOn)
{
    const auto notifications = load();
    service->refuse(notificationId(u"task:refused:30"));
    // The two alerts that cannot be scheduled come before the good one, so stopping at either
    // would leave nothing.
    await(notifications->plan(
        { alertIn("task:past:30", -1), alertIn("task:refused:30", 1), alertIn("task:next:30", 2) },
        QStringLiteral("u1")));
    EXPECT_EQ(scheduledKeys(), QStringList { QStringLiteral("task:next:30") });
}

TEST_F(NotificationsTest, WeeklySummariesAreDroppedWhenOffAndEverythingWhenNotificationsAre)
{
    const auto notifications = load();
    notifications->chooseWeekly(false);
    // One alert for each of five key prefixes, so the result shows that the weekly choice removes
    // week and spares the other four.
    const QList<Alert> alerts { alertIn("week:h1:2025-03-03", 1), alertIn("task:t1:30", 1),
        alertIn("event:e1:30", 1), alertIn("deadline:d1:expiry:2025-03-03", 1),
        alertIn("upkeep:u1:filtre:2025-03-03", 1) };
    await(notifications->plan(alerts, QStringLiteral("u1")));
    EXPECT_EQ(scheduledKeys(),
        (QStringList { QStringLiteral("deadline:d1:expiry:2025-03-03"),
            QStringLiteral("event:e1:30"), QStringLiteral("task:t1:30"),
            QStringLiteral("upkeep:u1:filtre:2025-03-03") }));

    // Turning off cancels what is pending at once, and the plan after it schedules nothing while
    // the setting stays off.
    await(notifications->choose(false));
    EXPECT_TRUE(service->scheduled().isEmpty());
    await(notifications->plan(alerts, QStringLiteral("u1")));
    EXPECT_TRUE(service->scheduled().isEmpty());
    EXPECT_EQ(stored(), R"({"on":false,"asked":true,"weekly":false,"planned":"u1"})");
}

// Turning notifications off while a plan is still scheduling must leave none behind.
TEST_F(NotificationsTest, ReplacementsRunOneAfterTheOther)
{
    const auto notifications = load();
    service->hold();
    QCoro::Task<void> planning = notifications->plan(
        { alertIn("task:t1:30", 1), alertIn("task:t2:30", 2) }, QStringLiteral("u1"));
    // QCoro tasks start when called, so both are under way before the hold is released. If the
    // cancel did not wait for the plan, task:t2:30 could be scheduled after it and survive.
    QCoro::Task<void> turningOff = notifications->choose(false);
    service->release();
    await(std::move(planning));
    await(std::move(turningOff));
    EXPECT_TRUE(service->scheduled().isEmpty());
}

TEST_F(NotificationsTest, ARefusedPermissionIsRememberedAndAlertsAreStillHanded)
{
    service->setAllowed(false);
    const auto notifications = load();
    await(notifications->plan({ alertIn("task:t1:30", 1) }, QStringLiteral("u1")));
    EXPECT_TRUE(notifications->denied());
    EXPECT_EQ(scheduledKeys(), QStringList { QStringLiteral("task:t1:30") });

    service->setAllowed(true);
    // The first of the two calls came from plan. The reply to this one replaces the remembered
    // refusal.
    await(notifications->choose(true));
    EXPECT_EQ(service->allowCalls(), 2) << "choosing on asks again";
    EXPECT_FALSE(notifications->denied());

    // The request itself now fails, and the permission granted just before must not be kept.
    service->setAllowFailure(QStringLiteral("Pas de réponse."));
    await(notifications->choose(true));
    EXPECT_TRUE(notifications->denied()) << "no answer counts as refused";
}

TEST_F(NotificationsTest, ClearCancelsOnlyForThePlannedAccountAndDropsItsAnswers)
{
    const auto notifications = load();
    await(notifications->plan({ alertIn("task:t1:30", 1) }, QStringLiteral("u1")));
    // One answer for u1, one for u2 and one without an account, to tell apart what each clear
    // removes.
    notifications->queue()->add({ QStringLiteral("task:a:30"), Answer::done,
        QDateTime::currentDateTime(), QStringLiteral("u1") });
    notifications->queue()->add({ QStringLiteral("task:b:30"), Answer::done,
        QDateTime::currentDateTime(), QStringLiteral("u2") });
    notifications->queue()->add(
        { QStringLiteral("task:c:30"), Answer::open, QDateTime::currentDateTime(), std::nullopt });

    // u2 is not the planned account, so the schedule and the planned account stay; only the queue
    // is affected.
    await(notifications->clear(QStringLiteral("u2")));
    EXPECT_EQ(scheduledKeys(), QStringList { QStringLiteral("task:t1:30") });
    EXPECT_EQ(notifications->planned(), QStringLiteral("u1"));
    // take also hands over answers without an account, so asking as u3 would bring up the unowned
    // one if it were still queued.
    EXPECT_EQ(notifications->queue()->take(QStringLiteral("u3")).size(), 0)
        << "u2's and the unowned gone";

    await(notifications->clear(QStringLiteral("u1")));
    EXPECT_TRUE(service->scheduled().isEmpty());
    EXPECT_FALSE(notifications->planned());
    // Without a planned account the field is left out and not written as null.
    EXPECT_EQ(stored(), R"({"on":true,"asked":true,"weekly":true})");
    // The last answer was u1's own, and an emptied queue leaves no file behind.
    EXPECT_FALSE(QFile::exists(notifications->queue()->path()));
}

TEST_F(NotificationsTest, AnswersAreQueuedThenCountedIncludingTheOneThatLaunched)
{
    service->setLaunchResponse(NotificationResponse {
        QStringLiteral(R"({"key":"task:t1:30","account":"u1"})"), QStringLiteral("postpone") });
    const auto notifications = load();
    EXPECT_EQ(notifications->answers(), 1);
    // The launch answer was counted during load, before this spy existed, so only later ones reach
    // it.
    QSignalSpy counted(notifications.get(), &DeviceNotifications::answersChanged);

    service->respond(QStringLiteral(R"({"key":"task:t2:30"})"), std::nullopt);
    // A numeric key decodes to nothing, so neither the count nor the signal moves: one at launch
    // plus one valid response makes 2.
    service->respond(QStringLiteral(R"({"key":3})"), QStringLiteral("done"));
    EXPECT_EQ(notifications->answers(), 2);
    ASSERT_EQ(counted.count(), 1);

    // Answers come in order of arrival. The second has no account and is still given to u1.
    const QList<NotificationAnswer> taken = notifications->queue()->take(QStringLiteral("u1"));
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken[0].key, QStringLiteral("task:t1:30"));
    EXPECT_EQ(taken[0].answer, Answer::postpone);
    EXPECT_EQ(taken[0].account, QStringLiteral("u1"));
    EXPECT_EQ(taken[1].answer, Answer::open);
}

TEST_F(NotificationsTest, WithoutTheServiceOnlyTheSettingChanges)
{
    service->setStartFailure(
        QStringLiteral("Les notifications ne sont pas disponibles sur cet appareil."));
    const auto notifications = load();
    EXPECT_FALSE(notifications->local());
    await(notifications->plan({ alertIn("task:t1:30", 1) }, QStringLiteral("u1")));
    EXPECT_FALSE(notifications->planned());
    await(notifications->choose(true));
    // A missing service is not a refusal, and the permission is not requested at all. Even so,
    // asked ends up stored as true below.
    EXPECT_FALSE(notifications->denied());
    EXPECT_EQ(service->allowCalls(), 0);
    EXPECT_EQ(stored(), R"({"on":true,"asked":true,"weekly":true})");
}

} // namespace
} // namespace toravel
