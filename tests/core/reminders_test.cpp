/*
 * Checks how tasks, events and other household records become dated alerts, and what answering an
 * alert does to its record. The planning cases fill a RecordFixture with JSON records, plan from a
 * fixed moment written as text, then compare keys or flat text lines, so that order and wording
 * count as much as content. The first cases work below that level, on offsets, labels and
 * wall-clock arithmetic; the last ones send answers back by alert key and read the saved records.
 * Keys of tasks and events read family:record:offset, followed by the occurrence date when the
 * event repeats. The expected offsets need a local zone that goes from +01:00 to +02:00 on 30
 * March 2025 and back on 26 October 2025.
 */
#include "core/reminders.h"

#include "core/errors.h"
#include "support/async.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::RecordFixture;

// The text carries no offset, so Qt reads it as local time and the result depends on the zone of
// the process. A text that is not ISO gives an invalid QDateTime, which is returned without a
// check.
QDateTime reminderMoment(const char *moment)
{
    const QDateTime value = QDateTime::fromString(QString::fromLatin1(moment), Qt::ISODate);
    return value;
}

using toravel::test::day;

// Builds a lone item outside any fixture, for the functions that need one entity and no record
// store. The JSON is taken by value and moved in, so a caller can pass a temporary.
Entity reminderItem(const QString &kind, Json data)
{
    return Entity(u"x"_s, kind, u"u1"_s, u"h1"_s, std::move(data), u"household"_s);
}

// "key | local time with offset | title | body", one line per alert.
QStringList alertLines(const QList<Alert> &alerts)
{
    // Qt::ISODate writes no offset for a local time, so expected lines read like
    // 2025-06-12T09:00:00. The cases that must tell +01:00 from +02:00 convert the moment with
    // toOffsetFromUtc first.
    QStringList result;
    for (const Alert &alert : alerts)
        result.append(alert.key() + u" | "_s + alert.when().toString(Qt::ISODate) + u" | "_s
            + alert.title() + u" | "_s + alert.body());
    return result;
}

// The alerts of one family ("task", "event"…).
QList<Alert> alertsOfFamily(const char *family, const QList<Alert> &alerts)
{
    QList<Alert> result;
    for (const Alert &alert : alerts) {
        // The colon belongs to the prefix, so "task" matches "task:t1:0" but not a longer family
        // name that merely starts with the same letters. The order of the plan is kept.
        if (alert.key().startsWith(QString::fromLatin1(family) + u':'))
            result.append(alert);
    }
    return result;
}

// Keeps order and duplicates, so comparing the result with a list also catches an alert planned
// twice or out of turn.
QStringList alertKeys(const QList<Alert> &alerts)
{
    QStringList result;
    for (const Alert &alert : alerts)
        result.append(alert.key());
    return result;
}

// Offsets are minutes before a reference: the start of a timed item, or midnight at the start of
// the day of an untimed one. Untimed offsets can therefore be negative: -540 is 540 minutes after
// midnight, 9 h on the day itself. A positive one counts back: 360 is 1440 - 360 = 1080 minutes
// into the day before, 18 h, and 19740 is 20160 - 420, two weeks before at 7 h.
TEST(Reminders, LabelsOfOffsets)
{
    const struct {
        qint64 offset;
        bool timed;
        // The labels hold accents and a typographic apostrophe, so they are UTF-16 literals read
        // with fromUtf16; the Latin-1 reading used for keys and dates would not carry that
        // apostrophe.
        const char16_t *label;
    } rows[] = {
        { 0, true, u"À l’heure prévue" },
        { 10, true, u"10 minutes avant" },
        { 30, true, u"30 minutes avant" },
        { 60, true, u"1 heure avant" },
        { 120, true, u"2 heures avant" },
        { 150, true, u"150 minutes avant" },
        { 1440, true, u"La veille à la même heure" },
        { 2880, true, u"2 jours avant" },
        { 10080, true, u"1 semaine avant" },
        { 40320, true, u"4 semaines avant" },
        { -540, false, u"Le jour même à 9 h" },
        { -570, false, u"Le jour même à 9 h 30" },
        { -1439, false, u"Le jour même à 23 h 59" },
        { 0, false, u"Le jour même à 0 h" },
        { 360, false, u"La veille à 18 h" },
        { 900, false, u"La veille à 9 h" },
        { 2340, false, u"2 jours avant à 9 h" },
        { 9540, false, u"Une semaine avant à 9 h" },
        { 19740, false, u"2 semaines avant à 7 h" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.offset) + (row.timed ? " timed" : ""));
        EXPECT_EQ(reminderLabel(row.offset, row.timed), QString::fromUtf16(row.label));
    }
}

// A missing "reminders" field gives a default that depends on the item: -540 for the untimed task,
// 30 for the timed event, nothing for the event whose source is google. An empty list is a choice
// and silences the item, while a value that is not a list counts as missing.
TEST(Reminders, OffsetsOfAnItemAndTheirSummary)
{
    const struct {
        const char *name;
        const char *kind;
        const char *data;
        // Offsets keep the order of the JSON list and are not sorted. In the mixed row, "60" and
        // null are dropped for not being numbers and 360.9 is cut to 360. A negative offset is
        // dropped on a timed item, yet kept when the time is unreadable: "9h" leaves the item
        // untimed, so -30 means 0 h 30.
        QList<qint64> offsets;
        const char16_t *summary;
    } rows[] = {
        { "untimed task", "task", R"({"date": "2025-06-12"})", { -540 }, u"Le jour même à 9 h" },
        { "timed event", "event", R"({"date": "2025-06-12", "time": "20:00"})", { 30 },
            u"30 minutes avant" },
        { "imported event", "event",
            R"({"date": "2025-06-12", "time": "20:00", "source": "google"})", {},
            u"Aucune notification" },
        { "explicit none", "task", R"({"date": "2025-06-12", "reminders": []})", {},
            u"Aucune notification" },
        { "not a list", "task", R"({"date": "2025-06-12", "reminders": 60})", { -540 },
            u"Le jour même à 9 h" },
        { "mixed entries", "task",
            R"({"date": "2025-06-12", "reminders": [900, "60", null, 360.9, -540]})",
            { 900, 360, -540 }, u"La veille à 9 h, La veille à 18 h, Le jour même à 9 h" },
        { "negative on a timed item", "task",
            R"({"date": "2025-06-12", "time": "14:30", "reminders": [-30, 0, 1440]})", { 0, 1440 },
            u"À l’heure prévue, La veille à la même heure" },
        { "unreadable time is untimed", "task",
            R"({"date": "2025-06-12", "time": "9h", "reminders": [-30]})", { -30 },
            u"Le jour même à 0 h 30" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Entity entity = reminderItem(QString::fromLatin1(row.kind), Json::parse(row.data));
        // Offsets and summary are checked on the same entity, because the summary must name the
        // same offsets in the same order, including those that come from a default.
        EXPECT_EQ(remindersOf(entity), row.offsets);
        EXPECT_EQ(remindersSummary(entity), QString::fromUtf16(row.summary));
    }
}

// localAt counts minutes on the wall clock from midnight of the given day, not elapsed time. For
// 31 March, 9 * 60 - 1440 = -900 gives 09:00 on the 30th, although that day has only 23 hours. A
// time inside the spring gap moves forward by the missing hour: 150 minutes is 02:30, which does
// not exist, and becomes 03:30+02:00.
TEST(Reminders, WallClockTimesAcrossDaylightSaving)
{
    const struct {
        const char *name;
        const char *date;
        qint64 minutes;
        const char *expected; // local time with its offset
    } rows[] = {
        { "the day before spring", "2025-03-31", 9 * 60 - 1440, "2025-03-30T09:00:00+02:00" },
        { "the week before spring", "2025-04-02", 9 * 60 - 7 * 1440, "2025-03-26T09:00:00+01:00" },
        { "the day before autumn", "2025-10-27", 10 * 60 - 1440, "2025-10-26T10:00:00+01:00" },
        { "inside the spring gap", "2025-03-30", 150, "2025-03-30T03:30:00+02:00" },
        { "start of the spring gap", "2025-03-30", 120, "2025-03-30T03:00:00+02:00" },
        { "into the gap from the next day", "2025-03-31", 150 - 1440, "2025-03-30T03:30:00+02:00" },
        { "just before the gap", "2025-03-30", 119, "2025-03-30T01:59:00+01:00" },
        { "past midnight", "2025-06-12", 1440 + 30, "2025-06-13T00:30:00+02:00" },
        // The repeated autumn hour gives its first pass, also right after a moment of each side.
        { "after the autumn change", "2025-10-26", 4 * 60, "2025-10-26T04:00:00+01:00" },
        { "the repeated hour after winter time", "2025-10-26", 150, "2025-10-26T02:30:00+02:00" },
        { "before the autumn change", "2025-10-26", 60, "2025-10-26T01:00:00+02:00" },
        { "the repeated hour after summer time", "2025-10-26", 150, "2025-10-26T02:30:00+02:00" },
        { "into the repeated hour from the day before", "2025-10-27", 150 - 1440,
            "2025-10-26T02:30:00+02:00" },
    };
    // The order of the rows is part of the test. The same 02:30 on 26 October is asked for once
    // after a winter moment and once after a summer one, so sorting the rows or merging the two
    // equal ones would lose that check.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QDateTime moment = localAt(day(row.date), row.minutes);
        // An invalid moment has no usable offset, so the test stops here rather than compare a
        // meaningless text.
        ASSERT_TRUE(moment.isValid());
        // Fixing the moment to its own offset makes the text show it. Without that, both passes of
        // the repeated hour would print as 02:30 and a choice of the wrong one would go unnoticed.
        EXPECT_EQ(moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate),
            QString::fromLatin1(row.expected));
    }
}

// A start inside the spring gap moves forward, 02:30 becoming 03:30, and an untimed item starts at
// midnight. A date that is not ISO throws here, whereas planning a whole household passes over
// such a task, as the "odd" record of TaskReminders shows.
TEST(Reminders, StartOfAnItem)
{
    EXPECT_EQ(
        startOf(reminderItem(u"task"_s, Json { { "date", "2025-03-30" }, { "time", "02:30" } })),
        reminderMoment("2025-03-30T03:30:00"));
    EXPECT_EQ(startOf(reminderItem(u"event"_s, Json { { "date", "2025-06-12" } })),
        reminderMoment("2025-06-12T00:00:00"));
    EXPECT_THROW(startOf(reminderItem(u"task"_s, Json { { "date", "12/06/2025" } })), FormatError);
}

// The moment of the alert and its text come apart in the gap: the task at 02:30 fires at 03:30 but
// its body still gives the time as entered. The result is also ordered by firing time, which puts
// t2 before t1 although t1 was added first.
TEST(Reminders, TaskRemindersAcrossTheSpringChange)
{
    RecordFixture records;
    records.add(u"task"_s, u"t1"_s,
        Json { { "title", "Vaccin" }, { "date", "2025-03-31" }, { "time", "09:00" },
            { "reminders", { 1440 } } });
    records.add(u"task"_s, u"t2"_s,
        Json { { "title", "Nuit" }, { "date", "2025-03-30" }, { "time", "02:30" },
            { "reminders", { 0 } } });
    EXPECT_EQ(
        alertLines(alertsOfFamily("task", alerts(records, reminderMoment("2025-03-29T12:00:00")))),
        (QStringList {
            u"task:t2:0 | 2025-03-30T03:30:00 | Nuit | Aujourd’hui à 02:30 · Rappel"_s,
            u"task:t1:1440 | 2025-03-30T09:00:00 | Vaccin | Demain à 09:00 · Rappel"_s,
        }));
}

// Each reminder at its wall-clock time on its own day, whatever the offset in force on the day
// of the item: the moments a plan shares between reminders of the same day and clock time
// must never carry one day's offset into another.
TEST(Reminders, PlanMomentsAcrossDaylightSavingLeapDayAndRepeats)
{
    // Each row starts from its own fixture and its own moment of planning. The offsets in the
    // expected lines carry the check: the occurrence of 30 March has one reminder on the 29th at
    // +01:00 and another on the 30th at +02:00, so an offset worked out once per occurrence would
    // be wrong for one of them.
    const struct {
        const char *name;
        const char *now;
        const char *records; // [kind, id, data] of each record
        // Some reminders are absent because they are already past: on 20 March, those of the choir
        // of 16 March. The "until" day is included, hence the occurrence of 6 April. In the leap
        // year, 2880 minutes before 1 March is 28 February, since the 29th lies between. When two
        // alerts share a moment, as at 03:30 in the gap row, the expected order still counts: the
        // task comes before the event, although the event was added first.
        QStringList expected; // key | local time with its offset
    } rows[] = {
        { "a weekly event across the spring change", "2025-03-20T12:00:00",
            R"([["event", "choir", {"date": "2025-03-16", "time": "18:00", "repeat": "weekly",
                 "until": "2025-04-06", "reminders": [30, 1440]}]])",
            {
                u"event:choir:1440:2025-03-23 | 2025-03-22T18:00:00+01:00"_s,
                u"event:choir:30:2025-03-23 | 2025-03-23T17:30:00+01:00"_s,
                u"event:choir:1440:2025-03-30 | 2025-03-29T18:00:00+01:00"_s,
                u"event:choir:30:2025-03-30 | 2025-03-30T17:30:00+02:00"_s,
                u"event:choir:1440:2025-04-06 | 2025-04-05T18:00:00+02:00"_s,
                u"event:choir:30:2025-04-06 | 2025-04-06T17:30:00+02:00"_s,
            } },
        { "the spring gap, reached from its own day and from the next", "2025-03-29T12:00:00",
            R"([["event", "gap", {"date": "2025-03-30", "time": "02:30", "reminders": [0]}],
                ["task", "next", {"date": "2025-03-31", "time": "02:30", "reminders": [1440]}],
                ["task", "same", {"date": "2025-03-30"}],
                ["task", "vaccin", {"date": "2025-03-31", "time": "09:00", "reminders": [1440]}],
                ["task", "before", {"date": "2025-03-30", "time": "01:30", "reminders": [0]}]])",
            {
                u"task:before:0 | 2025-03-30T01:30:00+01:00"_s,
                u"task:next:1440 | 2025-03-30T03:30:00+02:00"_s,
                u"event:gap:0 | 2025-03-30T03:30:00+02:00"_s,
                u"task:same:-540 | 2025-03-30T09:00:00+02:00"_s,
                u"task:vaccin:1440 | 2025-03-30T09:00:00+02:00"_s,
            } },
        { "the autumn change", "2025-10-19T12:00:00",
            R"([["task", "early", {"date": "2025-10-27", "time": "09:00", "reminders": [1440, 10080]}],
                ["task", "twice", {"date": "2025-10-26", "time": "02:30", "reminders": [0, 60]}],
                ["event", "weekly", {"date": "2025-10-19", "time": "09:00", "repeat": "weekly",
                 "until": "2025-11-02", "reminders": [1440]}]])",
            {
                u"task:early:10080 | 2025-10-20T09:00:00+02:00"_s,
                u"event:weekly:1440:2025-10-26 | 2025-10-25T09:00:00+02:00"_s,
                // The hour the clocks repeat: its first pass.
                u"task:twice:60 | 2025-10-26T01:30:00+02:00"_s,
                u"task:twice:0 | 2025-10-26T02:30:00+02:00"_s,
                u"task:early:1440 | 2025-10-26T09:00:00+01:00"_s,
                u"event:weekly:1440:2025-11-02 | 2025-11-01T09:00:00+01:00"_s,
            } },
        { "a leap day", "2028-02-20T12:00:00",
            R"([["task", "leap", {"date": "2028-02-29"}],
                ["event", "march", {"date": "2028-03-01", "time": "08:00", "reminders": [2880]}],
                ["event", "swim", {"date": "2028-02-22", "time": "19:00", "repeat": "weekly",
                 "until": "2028-03-07", "reminders": [10080]}]])",
            {
                u"event:swim:10080:2028-02-29 | 2028-02-22T19:00:00+01:00"_s,
                u"event:march:2880 | 2028-02-28T08:00:00+01:00"_s,
                u"task:leap:-540 | 2028-02-29T09:00:00+01:00"_s,
                u"event:swim:10080:2028-03-07 | 2028-02-29T19:00:00+01:00"_s,
            } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RecordFixture records;
        for (const Json &record : Json::parse(row.records)) {
            // Copied rather than referenced, because the title is added to it and it is then moved
            // into the fixture. The title is the same for all and plays no part in the expected
            // lines.
            Json data = record[2];
            data["title"] = "Rappel";
            records.add(QString::fromStdString(record[0].get<std::string>()),
                QString::fromStdString(record[1].get<std::string>()), std::move(data));
        }
        QStringList lines;
        for (const Alert &alert : alerts(records, reminderMoment(row.now))) {
            // A plan can hold alerts of other families, such as the weekly summaries. The rows
            // list tasks and events only, so the others are left out before comparing.
            if (alert.key().startsWith(u"task:"_s) || alert.key().startsWith(u"event:"_s))
                lines.append(alert.key() + u" | "_s
                    + alert.when()
                          .toOffsetFromUtc(alert.when().offsetFromUtc())
                          .toString(Qt::ISODate));
        }
        EXPECT_EQ(lines, row.expected);
    }
}

// Four of these tasks must stay silent: the one with an empty list, the done one, the one assigned
// to u2, and the one whose date is not written with two-digit months. Being assigned to u1, or to
// nobody, lets the reminder through. The body is worded from the day the alert fires, so the same
// task reads "Demain" the day before and "Aujourd’hui" on the day.
TEST(Reminders, TaskReminders)
{
    RecordFixture records;
    records.addMembership(u"h1"_s, u"u2"_s, u"member"_s, u"Paul"_s);
    records.add(u"task"_s, u"plain"_s, Json { { "title", "Poubelles" }, { "date", "2025-06-12" } });
    records.add(u"task"_s, u"silent"_s,
        Json { { "title", "Muette" }, { "date", "2025-06-12" }, { "reminders", Json::array() } });
    // Of the three offsets only two remain: 10080 minutes before 13 June 14:30 is 6 June, already
    // past at the moment of planning. The list is not in time order, and the plan must sort it.
    records.add(u"task"_s, u"timed"_s,
        Json { { "title", "Dentiste" }, { "date", "2025-06-13" }, { "time", "14:30" },
            { "reminders", { 1440, 30, 10080 } } });
    // Untimed offsets count back from midnight on 20 June: 2880 gives 18 June 00:00, and 900 gives
    // 09:00 on the 19th.
    records.add(u"task"_s, u"later"_s,
        Json { { "title", "Impôts" }, { "date", "2025-06-20" }, { "reminders", { 900, 2880 } } });
    records.add(u"task"_s, u"done"_s,
        Json { { "title", "Faite" }, { "date", "2025-06-12" }, { "done", true } });
    records.add(u"task"_s, u"paul"_s,
        Json { { "title", "Pour Paul" }, { "date", "2025-06-12" }, { "assignee", "Paul" },
            { "assigneeId", "u2" } });
    records.add(u"task"_s, u"me"_s,
        Json { { "title", "Pour moi" }, { "date", "2025-06-12" }, { "assignee", "Camille" },
            { "assigneeId", "u1" } });
    records.add(u"task"_s, u"odd"_s, Json { { "title", "Date libre" }, { "date", "2025-6-12" } });

    EXPECT_EQ(
        alertLines(alertsOfFamily("task", alerts(records, reminderMoment("2025-06-12T08:00:00")))),
        (QStringList {
            u"task:plain:-540 | 2025-06-12T09:00:00 | Poubelles | Aujourd’hui · Rappel"_s,
            u"task:me:-540 | 2025-06-12T09:00:00 | Pour moi | Aujourd’hui · Rappel"_s,
            u"task:timed:1440 | 2025-06-12T14:30:00 | Dentiste | Demain à 14:30 · Rappel"_s,
            u"task:timed:30 | 2025-06-13T14:00:00 | Dentiste | Aujourd’hui à 14:30 · Rappel"_s,
            u"task:later:2880 | 2025-06-18T00:00:00 | Impôts | Le 20 juin · Rappel"_s,
            u"task:later:900 | 2025-06-19T09:00:00 | Impôts | Demain · Rappel"_s,
        }));
    // The window is strict: a reminder firing at the very moment of planning is past.
    EXPECT_FALSE(alertKeys(alerts(records, reminderMoment("2025-06-12T09:00:00")))
                     .contains(u"task:plain:-540"_s));
}

// The end of the window depends on the day of planning, not on its hour: 12 June plus 60 days is
// 11 August at 00:00, and that instant is outside. Offset 0 falls exactly on it and is dropped;
// offset 1 falls on 10 August at 23:59 and stays.
TEST(Reminders, WindowEndsAtMidnightSixtyDaysAhead)
{
    RecordFixture records;
    records.add(u"task"_s, u"edge"_s,
        Json { { "title", "Bord" }, { "date", "2025-08-11" }, { "reminders", { 0, 1 } } });
    EXPECT_EQ(
        alertKeys(alertsOfFamily("task", alerts(records, reminderMoment("2025-06-12T15:00:00")))),
        QStringList { u"task:edge:1"_s });
}

// The window applies to the moment of the alert, not to the event: the wedding of 6 September lies
// beyond it, but 40320 minutes is 28 days, so its alert of 9 August is planned. A repeating event
// gives one alert per occurrence, with the date in the key to tell them apart; the choir of 5 June
// is past. The body adds the place when there is one.
TEST(Reminders, EventReminders)
{
    RecordFixture records;
    records.add(u"event"_s, u"choir"_s,
        Json { { "title", "Chorale" }, { "date", "2025-06-05" }, { "time", "20:00" },
            { "repeat", "weekly" }, { "until", "2025-06-26" }, { "reminders", { 30 } } });
    records.add(u"event"_s, u"party"_s,
        Json { { "title", "Fête" }, { "date", "2025-06-14" }, { "time", "20:00" },
            { "location", "Salle des fêtes" }, { "reminders", { 60 } } });
    // Unlike for a task, "done" and "assignee" do not silence an event, so this one keeps its
    // alert.
    records.add(u"event"_s, u"fair"_s,
        Json { { "title", "Brocante" }, { "date", "2025-06-22" }, { "reminders", { 900 } },
            { "done", true }, { "assignee", "Paul" } });
    records.add(u"event"_s, u"far"_s,
        Json { { "title", "Mariage" }, { "date", "2025-09-06" }, { "time", "15:00" },
            { "reminders", { 40320 } } });
    // With no "reminders" field, an event from this source gets no default, so it is missing from
    // the plan.
    records.add(u"event"_s, u"google"_s,
        Json { { "title", "Importé" }, { "date", "2025-06-13" }, { "source", "google" } });

    EXPECT_EQ(
        alertLines(alertsOfFamily("event", alerts(records, reminderMoment("2025-06-12T12:00:00")))),
        (QStringList {
            u"event:choir:30:2025-06-12 | 2025-06-12T19:30:00 | Chorale | Aujourd’hui à 20:00"_s,
            u"event:party:60 | 2025-06-14T19:00:00 | Fête | Aujourd’hui à 20:00 · Salle des fêtes"_s,
            u"event:choir:30:2025-06-19 | 2025-06-19T19:30:00 | Chorale | Aujourd’hui à 20:00"_s,
            u"event:fair:900 | 2025-06-21T09:00:00 | Brocante | Demain"_s,
            u"event:choir:30:2025-06-26 | 2025-06-26T19:30:00 | Chorale | Aujourd’hui à 20:00"_s,
            u"event:far:40320 | 2025-08-09T15:00:00 | Mariage | Le 6 septembre à 15:00"_s,
        }));
}

// These alerts fire at 09:00 on the day an item starts to be listed. The upkeep entries appear
// seven days ahead, 7 March giving 28 February; the paper expiring on 31 August appears six months
// ahead, also on 28 February since that month has no 31st. An entry assigned to u2, or one already
// in view at the moment of planning, gives nothing.
TEST(Reminders, ItemsComingIntoTheList)
{
    RecordFixture records;
    records.addMembership(u"h1"_s, u"u2"_s, u"member"_s, u"Paul"_s);
    records.add(u"document"_s, u"pass"_s,
        Json { { "title", "Passeport" }, { "holder", "Léa" }, { "expires", "2025-08-31" } });
    // The entries differ in what can identify them. The key uses the id when there is one, then
    // the label, as in "upkeep:car:Pneus:2025-03-10". With neither, it falls back to "null" and
    // the title starts with an empty label, yet the entry is still announced.
    records.add(u"vehicle"_s, u"car"_s,
        Json { { "title", "Clio" },
            { "todo",
                Json::array({ Json {
                                  { "id", "a" }, { "label", "Vidange" }, { "date", "2025-03-07" } },
                    Json { { "label", "Pneus" }, { "date", "2025-03-10" } },
                    Json { { "note", "?" }, { "date", "2025-03-12" } },
                    Json { { "id", "p" }, { "label", "Lavage" }, { "date", "2025-03-07" },
                        { "assignee", "Paul" }, { "assigneeId", "u2" } },
                    Json { { "id", "now" }, { "label", "Déjà" }, { "date", "2025-02-01" } } }) } });

    EXPECT_EQ(alertLines(appearingAlerts(records, reminderMoment("2025-02-16T10:00:00"))),
        (QStringList {
            u"upkeep:car:a:2025-03-07 | 2025-02-28T09:00:00 | Vidange · Clio | Prévu le 7 mars"_s,
            u"deadline:pass:expiry:2025-08-31 | 2025-02-28T09:00:00 | Fin de validité · Passeport · Léa | Échéance : 31 août"_s,
            u"upkeep:car:Pneus:2025-03-10 | 2025-03-03T09:00:00 | Pneus · Clio | Prévu le 10 mars"_s,
            u"upkeep:car:null:2025-03-12 | 2025-03-05T09:00:00 |  · Clio | Prévu le 12 mars"_s,
        }));
    // Listed yesterday already: nothing comes into view.
    EXPECT_TRUE(appearingAlerts(records, reminderMoment("2025-03-13T08:00:00")).isEmpty());
}

// The week starts on Monday 16 June and includes Sunday 22 June, on which the first task falls.
// Kinds with a count of zero are left out of the sentence, and a week with nothing at all gives no
// summary rather than an empty one.
TEST(Reminders, WeekSummaryTexts)
{
    const struct {
        const char *name;
        std::function<void(RecordFixture &)> fill;
        const char16_t *summary; // empty when none
    } rows[] = {
        { "nothing", [](RecordFixture &) {}, u"" },
        { "one of each",
            [](RecordFixture &r) {
                r.add(
                    u"event"_s, u"e"_s, Json { { "title", "Réunion" }, { "date", "2025-06-18" } });
                r.add(u"task"_s, u"t"_s, Json { { "title", "Tâche" }, { "date", "2025-06-22" } });
                r.add(u"equipment"_s, u"q"_s,
                    Json { { "title", "Four" }, { "warranty", "2025-06-20" } });
                r.add(u"document"_s, u"d"_s,
                    Json { { "title", "CNI" }, { "expires", "2025-06-21" } });
                r.add(u"document"_s, u"later"_s,
                    Json { { "title", "Permis" }, { "expires", "2025-07-01" } });
                r.add(u"pet"_s, u"cat"_s,
                    Json { { "title", "Minou" },
                        { "todo",
                            Json::array(
                                { Json { { "label", "Vaccin" }, { "date", "2025-06-19" } } }) } });
                r.add(u"home"_s, u"house"_s,
                    Json { { "title", "Maison" },
                        { "todo",
                            Json::array({ Json {
                                { "label", "Gouttières" }, { "date", "2025-06-19" } } }) } });
            },
            u"1 rendez-vous, 1 tâche pour vous, 1 entretien, 1 soin, 1 papier à renouveler, 1 fin "
            u"de garantie" },
        { "plurals, overdue and later items",
            [](RecordFixture &r) {
                // A second member is needed so that the task assigned to u2 belongs to somebody
                // real; it must not be counted among the tasks of the current user.
                r.addMembership(u"h1"_s, u"u2"_s, u"member"_s, u"Paul"_s);
                // Occurrences are counted, not events: weekdays 1 and 3 fall on 16 and 18 June, so
                // this single record gives "2 rendez-vous".
                r.add(u"event"_s, u"e"_s,
                    Json { { "title", "Sport" }, { "date", "2025-06-01" }, { "repeat", "weekly" },
                        { "repeatUnit", "week" }, { "weekdays", { 1, 3 } } });
                // An overdue task still counts, with the one of 20 June, which makes two. The one
                // of 23 June is the Monday after and stays out.
                r.add(u"task"_s, u"old"_s,
                    Json { { "title", "En retard" }, { "date", "2025-05-01" } });
                r.add(u"task"_s, u"t"_s,
                    Json { { "title", "Cette semaine" }, { "date", "2025-06-20" } });
                r.add(u"task"_s, u"next"_s,
                    Json { { "title", "La semaine prochaine" }, { "date", "2025-06-23" } });
                r.add(u"task"_s, u"paul"_s,
                    Json { { "title", "Pour Paul" }, { "date", "2025-06-20" },
                        { "assignee", "Paul" }, { "assigneeId", "u2" } });
                // Neither vehicle has a dated entry, only a registration. Four years on, the first
                // falls on 20 June 2025, inside the week, and the second on 23 June, just after
                // it.
                r.add(u"vehicle"_s, u"car"_s,
                    Json { { "title", "Clio" }, { "type", "Voiture" },
                        { "registered", "2021-06-20" } });
                r.add(u"vehicle"_s, u"van"_s,
                    Json { { "title", "Trafic" }, { "type", "Utilitaire" },
                        { "registered", "2021-06-23" } });
                r.add(u"equipment"_s, u"boiler"_s, Json { { "title", "Chaudière" } });
                r.add(u"plant"_s, u"rose"_s,
                    Json { { "title", "Rosier" }, { "care", Json { { "water", { 6 } } } } });
                r.add(u"equipment"_s, u"a"_s,
                    Json { { "title", "Four" }, { "warranty", "2025-06-16" } });
                r.add(u"equipment"_s, u"b"_s,
                    Json { { "title", "Frigo" }, { "warranty", "2025-06-17" } });
            },
            u"2 rendez-vous, 2 tâches pour vous, 2 entretiens, 2 fins de garantie" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RecordFixture records;
        row.fill(records);
        const std::optional<QString> summary = weekSummary(records, day("2025-06-16"));
        const QString expected = QString::fromUtf16(row.summary);
        // The empty text of a row stands for no summary, so it is turned into nullopt; an optional
        // holding an empty string would not be equal to it.
        EXPECT_EQ(summary, expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
    }
}

// The summary is sent on Sunday at 18:00 and its key names the Monday that follows: 22 June
// announces the week of 23 June. The Sunday of 15 June gives nothing, since the week of the 16th
// is empty.
TEST(Reminders, WeeklySummariesOnSundayEveningOnlyForBusyWeeks)
{
    RecordFixture records;
    records.add(u"event"_s, u"e"_s, Json { { "title", "Réunion" }, { "date", "2025-06-25" } });
    EXPECT_EQ(alertLines(weekAlerts(records, reminderMoment("2025-06-12T10:00:00"))),
        QStringList {
            u"week:h1:2025-06-23 | 2025-06-22T18:00:00 | Votre semaine | 1 rendez-vous"_s });

    // A task counts from its week on, every week until it is done.
    records.add(u"task"_s, u"t"_s,
        Json { { "title", "Tâche" }, { "date", "2025-07-02" }, { "reminders", Json::array() } });
    // An empty reminder list silences the task itself but does not keep it out of the count. The
    // last week is that of 11 August, as its Sunday evening, 10 August, is still inside the sixty
    // days.
    const QStringList weeks = alertKeys(weekAlerts(records, reminderMoment("2025-06-12T10:00:00")));
    EXPECT_EQ(weeks,
        (QStringList { u"week:h1:2025-06-23"_s, u"week:h1:2025-06-30"_s, u"week:h1:2025-07-07"_s,
            u"week:h1:2025-07-14"_s, u"week:h1:2025-07-21"_s, u"week:h1:2025-07-28"_s,
            u"week:h1:2025-08-04"_s, u"week:h1:2025-08-11"_s }));
}

// The plan counts the appointments of all its weeks at once: each summary must still say what
// the week alone says, for series of every shape, whatever day the plan starts on.
TEST(Reminders, WeeklySummariesCountEachWeekAsItsOwnSummaryDoes)
{
    RecordFixture records;
    // The shapes are chosen for their edges: a series that includes Sunday, one every two weeks
    // with an end, a monthly one on the 31st with a skipped date, one every three days, and single
    // events on Sundays. 17 August is the last day of the last week a plan can announce here.
    const char *events[] = {
        R"({"date": "2025-06-01", "repeat": "weekly", "repeatUnit": "week", "weekdays": [1, 3, 7]})",
        R"({"date": "2025-06-10", "repeat": "weekly", "repeatEvery": 2, "until": "2025-07-29"})",
        R"({"date": "2025-05-31", "repeat": "monthly", "skipped": ["2025-07-31"]})",
        R"({"date": "2025-06-15", "repeat": "weekly", "repeatUnit": "day", "repeatEvery": 3})",
        R"({"date": "2025-07-06"})",
        R"({"date": "2025-08-17"})",
    };
    int serial = 0;
    for (const char *event : events) {
        Json data = Json::parse(event);
        data["title"] = "Rendez-vous";
        records.add(u"event"_s, u"e"_s + QString::number(serial++), std::move(data));
    }
    // Seven starts in a row, 11 to 17 June, put the planning on every day of the week. At 10:00 on
    // Sunday 15 June, the summary of that evening is still to come.
    for (int start = 0; start < 7; ++start) {
        const QDateTime now(day("2025-06-11").addDays(start), QTime(10, 0));
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        const QList<Alert> weeks = weekAlerts(records, now);
        // The first series has no end, so every week is busy and each Sunday evening in the window
        // gives a summary. There are eight or nine of them depending on the start; from 11 June,
        // they run from 15 June to 3 August. A shorter list would let the loop below pass while
        // checking too little.
        ASSERT_GE(weeks.size(), 8);
        for (const Alert &week : weeks) {
            // The Monday is the third part of a key such as "week:h1:2025-06-23". The temporary
            // byte array lives until the end of the full expression, so the pointer must be used
            // within it and not be stored.
            const QDate monday = day(week.key().section(u':', 2, 2).toLatin1().constData());
            EXPECT_EQ(week.body(), weekSummary(records, monday).value_or(QString()))
                << week.key().toStdString();
        }
    }
}

// The household record and the membership of u1 go together, because planning everywhere goes
// through the households the user belongs to. h1 needs no such call: the tests add to it directly.
void addReminderHousehold(RecordFixture &records, const QString &id)
{
    records.add(Entity(
        id, u"household"_s, u"u1"_s, std::nullopt, Json { { "title", "Foyer" } }, u"household"_s));
    records.addMembership(id, u"u1"_s, u"admin"_s, u"Camille"_s);
}

// Gives one task a day from 13 June, each with an alert at its own time since the offset is 0. Ids
// join household and index, so h1-0 is due on 13 June and h1-29 on 12 July; different times per
// household make the merged order predictable.
void addDailyReminderTasks(
    RecordFixture &records, const QString &household, int count, const QString &time)
{
    for (int i = 0; i < count; ++i) {
        records.add(Entity(household + u'-' + QString::number(i), u"task"_s, u"u1"_s, household,
            Json { { "title", "Tâche" },
                { "date", isoDate(day("2025-06-13").addDays(i)).toStdString() },
                { "time", time.toStdString() }, { "reminders", { 0 } } },
            u"household"_s));
    }
}

TEST(Reminders, EveryHouseholdKeepsTheHundredNearest)
{
    RecordFixture records;
    addReminderHousehold(records, u"h2"_s);
    addReminderHousehold(records, u"h3"_s);
    addDailyReminderTasks(records, u"h1"_s, 50, u"08:00"_s);
    addDailyReminderTasks(records, u"h2"_s, 50, u"09:00"_s);
    addDailyReminderTasks(records, u"h3"_s, 50, u"10:00"_s);

    // The limit of one hundred applies to the merged list, not to each household: 150 tasks and
    // their weekly summaries compete, and the nearest stay whatever household they come from.
    const QList<Alert> all = alertsEverywhere(records, reminderMoment("2025-06-12T12:00:00"));
    ASSERT_EQ(all.size(), 100);
    EXPECT_EQ(all.first().key(), u"task:h1-0:0"_s);
    // 29 days of three reminders and four Sundays of three summaries, then the 30th day's 08:00.
    EXPECT_EQ(all.last().key(), u"task:h1-29:0"_s);
    EXPECT_EQ(all[1].key(), u"task:h2-0:0"_s);
    // Planning everywhere makes each household current in turn, so the one that was current before
    // must be back afterwards.
    EXPECT_EQ(records.householdId(), u"h1"_s);
    // The weekly summaries name their own household.
    EXPECT_TRUE(alertKeys(all).contains(u"week:h3:2025-06-16"_s));
}

TEST(Reminders, APlanWorksOutAgainOnlyTheHouseholdsThatChanged)
{
    RecordFixture records;
    addReminderHousehold(records, u"h2"_s);
    addDailyReminderTasks(records, u"h1"_s, 3, u"08:00"_s);
    addDailyReminderTasks(records, u"h2"_s, 3, u"09:00"_s);
    // One plan object serves all the calls below, and each expectation depends on what the earlier
    // calls left in it. Reordering them changes which households are worked out.
    AlertPlan plan;
    // Plans at the given moment and returns the households that had to be worked out for it. The
    // list is read after the comparison, which uses the free function and so leaves this object
    // alone.
    const auto workedOut = [&](const char *moment) {
        const QList<Alert> kept = plan.plan(records, reminderMoment(moment));
        // Whatever it kept, the plan is the one worked out from nothing.
        EXPECT_EQ(alertLines(kept), alertLines(alertsEverywhere(records, reminderMoment(moment))))
            << moment;
        return plan.workedOut();
    };
    const QStringList both { u"h1"_s, u"h2"_s };
    EXPECT_EQ(workedOut("2025-06-12T07:00:00"), both);
    EXPECT_EQ(workedOut("2025-06-12T08:00:00"), QStringList {}) << "nothing changed since";
    // Adds to the current household h1 only, so h2 must keep its plan.
    records.add(u"task"_s, u"new"_s, Json { { "title", "Nouvelle" }, { "date", "2025-06-14" } });
    EXPECT_EQ(workedOut("2025-06-12T09:00:00"), QStringList { u"h1"_s });
    // Earlier than h1's plan, later than h2's.
    EXPECT_EQ(workedOut("2025-06-12T08:30:00"), QStringList { u"h1"_s });
    // A new day moves the end of the window, so the kept plans lack the alerts of the day that
    // comes in, and both households are worked out even though no record changed.
    EXPECT_EQ(workedOut("2025-06-13T07:00:00"), both) << "the next day";
    records.addMembership(u"h2"_s, u"u2"_s, u"member"_s, u"Paul"_s);
    EXPECT_EQ(workedOut("2025-06-13T08:00:00"), both) << "the memberships changed";
}

TEST(Reminders, EveryHouseholdRestoresTheCurrentOneOnFailure)
{
    RecordFixture records;
    addReminderHousehold(records, u"h2"_s);
    addReminderHousehold(records, u"h3"_s);
    // The current household is set to h3, not the fixture's own h1, so that going back to a
    // default instead of the previous household would be noticed.
    records.setHousehold(u"h3"_s);
    records.failListIn(u"h2"_s);
    EXPECT_THROW(alertsEverywhere(records, reminderMoment("2025-06-12T12:00:00")), StateError);
    EXPECT_EQ(records.householdId(), u"h3"_s);
    // The last recorded switch shows that the way back was really taken after the failure in h2,
    // and not that the household was simply left alone.
    EXPECT_EQ(records.switches().last(), u"h3"_s);
}

// A field of the wrong type must cost no more than itself: one bad record may not stop the plan of
// the others. The list of the task keeps only 60, as 1e300 fits no integer offset. The event has
// an unusable "repeat" and so gets a key without occurrence date, and its "reminders" text gives
// way to the default -540. A numeric title is shown as its digits.
TEST(Reminders, PlanOfMalformedRecordsFromTheServer)
{
    RecordFixture records;
    records.add(u"task"_s, u"t"_s,
        Json { { "title", 42 }, { "date", "2025-06-13" }, { "time", 900 },
            { "reminders", Json::array({ "x", 1e300, Json::object(), 60 }) }, { "assignee", 3 } });
    records.add(u"event"_s, u"e"_s,
        Json { { "title", Json::array() }, { "date", "2025-06-14" }, { "location", 12 },
            { "repeat", 7 }, { "reminders", "none" } });
    records.add(u"plant"_s, u"p"_s, Json { { "title", "Rosier" }, { "care", "prune" } });
    records.add(u"vehicle"_s, u"v"_s,
        Json {
            { "title", "Clio" }, { "todo", Json { { "id", "a" } } }, { "counter", "beaucoup" } });
    records.add(u"pet"_s, u"cat"_s,
        Json { { "title", "Minou" },
            { "todo",
                Json::array(
                    { nullptr, Json { { "id", Json::array() }, { "date", 20250613 } } }) } });
    records.add(u"document"_s, u"d"_s, Json { { "title", "Passeport" }, { "expires", true } });

    const QList<Alert> all = alertsEverywhere(records, reminderMoment("2025-06-12T12:00:00"));
    EXPECT_EQ(alertKeys(alertsOfFamily("task", all)), QStringList { u"task:t:60"_s });
    EXPECT_EQ(alertKeys(alertsOfFamily("event", all)), QStringList { u"event:e:-540"_s });
    EXPECT_EQ(all.first().title(), u"42"_s);
}

// The person answering is u1 in every case; tests vary the key, the action and the moment of the
// click.
AlertAnswer givenAlertAnswer(const char *key, AlertAction action, const char *moment)
{
    return { QString::fromLatin1(key), action, reminderMoment(moment), u"u1"_s };
}

// Answers may arrive more than once, either as a second click or as an exact copy. Three "done"
// for the same task lead to one save, and the postponed task to another, hence two in all. The
// click and the task are both on 12 June, so the new date is the 13th even ten minutes before
// midnight. Nothing was opened, so the returned list is empty.
TEST(Reminders, AnswersCompleteAndPostponeOnce)
{
    RecordFixture records;
    records.add(u"task"_s, u"t"_s, Json { { "title", "Poubelles" }, { "date", "2025-06-12" } });
    records.add(u"task"_s, u"p"_s, Json { { "title", "Impôts" }, { "date", "2025-06-12" } });

    const QList<EntityPtr> opened = await(answer(records,
        { givenAlertAnswer("task:t:-540", AlertAction::done, "2025-06-12T09:05:00"),
            givenAlertAnswer("task:t:-540", AlertAction::done, "2025-06-12T09:06:00"),
            givenAlertAnswer("task:p:-540", AlertAction::postpone, "2025-06-12T23:50:00"),
            givenAlertAnswer("task:t:-540", AlertAction::done, "2025-06-12T09:05:00") }));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(records.saved().size(), 2);
    EXPECT_TRUE(records.find(u"t"_s)->data().value("done", false));
    EXPECT_EQ(records.find(u"p"_s)->text("date"), u"2025-06-13"_s);
}

// Three answers that must change nothing and raise nothing: a task the user may not edit, a
// postpone on an event, and a task that cannot be found.
TEST(Reminders, AnswersOnlyActOnOpenEditableTasks)
{
    RecordFixture records;
    records.add(
        u"task"_s, u"locked"_s, Json { { "title", "Verrouillée" }, { "date", "2025-06-12" } });
    records.add(u"event"_s, u"e"_s, Json { { "title", "Fête" }, { "date", "2025-06-12" } });
    records.setEditable([](const Entity &entity) { return entity.id() != u"locked"; });
    await(answer(records,
        { givenAlertAnswer("task:locked:-540", AlertAction::done, "2025-06-12T09:05:00"),
            givenAlertAnswer("event:e:30", AlertAction::postpone, "2025-06-12T09:05:00"),
            givenAlertAnswer("task:missing:-540", AlertAction::done, "2025-06-12T09:05:00") }));
    EXPECT_TRUE(records.saved().isEmpty());
}

// The answers are given out of order on purpose. Task a was clicked at 09:00 and 09:02 and takes
// the later place, after b at 09:01. The key of a weekly summary opens the household it names, so
// h1 comes last with 09:04.
TEST(Reminders, OpenAnswersListEachRecordOnceInTheOrderOfTheirLastClick)
{
    RecordFixture records;
    records.add(u"task"_s, u"a"_s, Json { { "title", "A" }, { "date", "2025-06-12" } });
    records.add(u"event"_s, u"b"_s, Json { { "title", "B" }, { "date", "2025-06-12" } });
    // Built with a trailing true that the other records lack; its click at 09:03 must leave no
    // trace in the result.
    records.add(Entity(u"gone"_s, u"task"_s, u"u1"_s, u"h1"_s, Json { { "title", "C" } },
        u"household"_s, 1, true));

    const QList<EntityPtr> opened = await(answer(records,
        { givenAlertAnswer("task:a:-540", AlertAction::open, "2025-06-12T09:00:00"),
            givenAlertAnswer("week:h1:2025-06-16", AlertAction::open, "2025-06-12T09:04:00"),
            givenAlertAnswer("task:gone:-540", AlertAction::open, "2025-06-12T09:03:00"),
            givenAlertAnswer("event:b:30:2025-06-12", AlertAction::open, "2025-06-12T09:01:00"),
            givenAlertAnswer("task:a:-540", AlertAction::open, "2025-06-12T09:02:00") }));
    QStringList ids;
    for (const EntityPtr &record : opened)
        ids.append(record->id());
    EXPECT_EQ(ids, (QStringList { u"b"_s, u"a"_s, u"h1"_s }));
}

// Answers are handled in the order of their clicks, not of the list: a at 09:00 is saved, b at
// 09:01 is refused, and c at 09:02 is not reached. What was saved before the refusal stays saved,
// and the error comes out through await.
TEST(Reminders, AnswerStopsAtARefusedSave)
{
    RecordFixture records;
    records.add(u"task"_s, u"a"_s, Json { { "title", "A" }, { "date", "2025-06-12" } });
    // Synchronised from elsewhere without a title: saving it is refused.
    records.add(u"task"_s, u"b"_s, Json { { "date", "2025-06-12" } });
    records.add(u"task"_s, u"c"_s, Json { { "title", "C" }, { "date", "2025-06-12" } });
    EXPECT_THROW(
        await(answer(records,
            { givenAlertAnswer("task:c:-540", AlertAction::done, "2025-06-12T09:02:00"),
                givenAlertAnswer("task:a:-540", AlertAction::done, "2025-06-12T09:00:00"),
                givenAlertAnswer("task:b:-540", AlertAction::done, "2025-06-12T09:01:00") })),
        FormatError);
    EXPECT_TRUE(records.find(u"a"_s)->data().value("done", false));
    EXPECT_FALSE(records.find(u"c"_s)->data().value("done", false));
}

} // namespace
} // namespace toravel
