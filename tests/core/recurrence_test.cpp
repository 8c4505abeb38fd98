/*
 * Checks the rules for repeating dates: reading a rule from JSON, stepping by calendar units,
 * finding the next date, listing occurrences in a range and describing the rule in French. Most
 * tests run one function over a table of rows that pair a JSON text with the expected result. The
 * early tests cover the building blocks, namely unit, count, weekdays and single steps; the later
 * ones cover the functions that apply a whole rule. Odd input matters as much as ordinary input:
 * depending on the function, it is ignored, clamped, or reported as a FormatError.
 */
#include "core/recurrence.h"

#include "core/errors.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;

using toravel::test::day;

// Gives a moment in local time, midnight by default, since the rules work on local calendar days.
QDateTime at(const char *iso, int hour = 0, int minute = 0)
{
    return QDateTime(day(iso), QTime(hour, minute));
}

// Turns dates into text so that a failed comparison prints readable days.
QStringList isoTexts(const QList<QDate> &dates)
{
    QStringList texts;
    for (QDate date : dates)
        texts.append(date.toString(Qt::ISODate));
    return texts;
}

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(QString::fromLatin1(text));
    return result;
}

// The simple "repeat" field alone switches repetition on. A custom unit without it does not
// repeat, and neither does an unknown type of value.
TEST(Recurrence, RepeatsOnlyThroughTheSimpleFrequency)
{
    EXPECT_TRUE(repeats(Json::parse(R"({"repeat":"weekly"})")));
    EXPECT_TRUE(repeats(Json::parse(R"({"repeat":"yearly"})")));
    EXPECT_FALSE(repeats(Json::parse(R"({"repeat":"none"})")));
    EXPECT_FALSE(repeats(Json::parse(R"({"repeatUnit":"day"})")));
    EXPECT_FALSE(repeats(Json::parse(R"({"repeat":1})")));
    EXPECT_FALSE(repeats(Json::array()));
}

TEST(Recurrence, UnitPrefersTheCustomUnit)
{
    EXPECT_EQ(unitOf(Json::parse(R"({"repeat":"weekly","repeatUnit":"day"})")), u"day");
    // An unknown custom unit is passed over and the simple frequency decides, so the rule still
    // repeats by month.
    EXPECT_EQ(unitOf(Json::parse(R"({"repeat":"monthly","repeatUnit":"fortnight"})")), u"month");
    EXPECT_EQ(unitOf(Json::parse(R"({"repeat":"yearly"})")), u"year");
    EXPECT_EQ(unitOf(Json::parse(R"({"repeat":"none"})")), QString());
}

// Fractions are cut off, 2.7 giving 2. Anything below one, and a count written as text, falls back
// to 1, so a rule can neither stand still nor run backwards.
TEST(Recurrence, EveryIsAtLeastOneAndCapped)
{
    const struct {
        const char *data;
        int every;
    } rows[] = {
        { R"({})", 1 },
        { R"({"repeatEvery":3})", 3 },
        { R"({"repeatEvery":2.7})", 2 },
        { R"({"repeatEvery":"3"})", 1 },
        { R"({"repeatEvery":0})", 1 },
        { R"({"repeatEvery":-4})", 1 },
        // Larger than any integer type: must neither overflow nor wrap.
        { R"({"repeatEvery":1e300})", maxRepeatEvery },
        { R"({"repeatEvery":18446744073709551615})", maxRepeatEvery },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.data);
        EXPECT_EQ(everyOf(Json::parse(row.data)), row.every);
    }
}

TEST(Recurrence, WeekdaysAreCleanedAndNeverEmpty)
{
    const QDate wednesday = day("2025-01-01");
    // Only whole numbers from 1 to 7 survive, sorted and without repeats: 1.5, 0, 8, the text "2"
    // and null all fall away.
    EXPECT_EQ(weekdaysOf(Json::parse(R"({"weekdays":[4,1,4,1.5,0,8,"2",null]})"), wednesday),
        QList<int>({ 1, 4 }));
    // With no usable list, the weekday of the given date stands in; Wednesday is 3 because Qt
    // counts from Monday as 1.
    EXPECT_EQ(weekdaysOf(Json::parse(R"({"weekdays":[]})"), wednesday), QList<int>({ 3 }));
    EXPECT_EQ(weekdaysOf(Json::parse(R"({"weekdays":"1,2"})"), wednesday), QList<int>({ 3 }));
    EXPECT_EQ(weekdaysOf(Json::parse(R"({})"), wednesday), QList<int>({ 3 }));
}

// Days and weeks are counted on the calendar and not in hours, so the 23-hour and 25-hour days of
// a clock change do not shift the result. Months and years aim at a day of the month and fall back
// to the last one when the target month is shorter.
TEST(Recurrence, SteppedMovesByCalendarUnits)
{
    const struct {
        const char *name;
        const char *from;
        const char *unit;
        qint64 count;
        // The day of the month to aim at; when empty, the start's own day is used. From
        // 2024-02-29, one month with day 31 gives 2024-03-31, where the start's own day would give
        // the 29th. Values below 1 become the first of the month.
        std::optional<int> day;
        const char *expected;
    } rows[] = {
        { "day over the spring change", "2025-03-29", "day", 1, {}, "2025-03-30" },
        { "day over the autumn change", "2025-10-25", "day", 2, {}, "2025-10-27" },
        { "week over the spring change", "2025-03-24", "week", 1, {}, "2025-03-31" },
        { "month clamps to February", "2025-01-31", "month", 1, {}, "2025-02-28" },
        { "month clamps in a leap year", "2024-01-31", "month", 1, {}, "2024-02-29" },
        { "month across the year", "2024-11-30", "month", 3, {}, "2025-02-28" },
        { "month keeps the given day", "2024-02-29", "month", 1, 31, "2024-03-31" },
        { "year from 29 February", "2024-02-29", "year", 1, {}, "2025-02-28" },
        { "year back to a leap day", "2027-02-28", "year", 1, 29, "2028-02-29" },
        { "day below 1 is the first", "2025-01-15", "month", 1, -5, "2025-02-01" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stepped(day(row.from), QString::fromLatin1(row.unit), row.count, row.day),
            day(row.expected));
    }
}

// The base is the planned day if there is one, else the date. With afterDone it is the local day
// of now. One step of the rule is then taken from that base. So with date 12 March and planned 10
// March, a monthly task goes to 10 April, but to 12 April when it counts from completion on the
// 12th.
TEST(Recurrence, NextDate)
{
    const struct {
        const char *name;
        const char *data;
        // Matters only for rules with afterDone. Elsewhere the result does not depend on it: a
        // weekly task of 6 January handled on the 27th still moves just one week, to the 13th,
        // even though that day is past.
        QDateTime now;
        // The UTC row expects 19 March, one week after the 12th, although the moment is 23:30 on
        // the 11th in UTC. It therefore holds only where local time is at least half an hour ahead
        // of UTC.
        const char *expected;
    } rows[] = {
        { "monthly from the 31st clamps to the leap day",
            R"({"date":"2024-01-31","repeat":"monthly"})", at("2024-01-31"), "2024-02-29" },
        { "the carried day comes back in a long month",
            R"({"date":"2024-02-29","repeat":"monthly","repeatDay":31})", at("2024-02-29"),
            "2024-03-31" },
        { "yearly from 29 February", R"({"date":"2024-02-29","repeat":"yearly"})", at("2024-02-29"),
            "2025-02-28" },
        { "yearly returns to 29 February in a leap year",
            R"({"date":"2027-02-28","repeat":"yearly","repeatDay":29})", at("2027-03-01"),
            "2028-02-29" },
        { "a postponed task keeps its rhythm",
            R"({"date":"2025-03-12","planned":"2025-03-10","repeat":"monthly"})", at("2025-03-12"),
            "2025-04-10" },
        { "after done counts from the completion",
            R"({"date":"2025-03-12","planned":"2025-03-10","repeat":"monthly","afterDone":true})",
            at("2025-03-12", 22, 30), "2025-04-12" },
        { "after done takes the local day of a UTC moment",
            R"({"date":"2025-03-01","repeat":"weekly","afterDone":true})",
            QDateTime(day("2025-03-11"), QTime(23, 30), Qt::UTC), "2025-03-19" },
        { "every three days",
            R"({"date":"2025-05-01","repeat":"weekly","repeatUnit":"day","repeatEvery":3})",
            at("2025-05-01"), "2025-05-04" },
        { "daily over the spring change",
            R"({"date":"2025-03-29","repeat":"weekly","repeatUnit":"day"})", at("2025-03-29"),
            "2025-03-30" },
        { "weekly over the autumn change", R"({"date":"2025-10-20","repeat":"weekly"})",
            at("2025-10-20"), "2025-10-27" },
        { "no catching up", R"({"date":"2025-01-06","repeat":"weekly"})", at("2025-01-27"),
            "2025-01-13" },
        { "no rule gives the base", R"({"date":"2025-01-06"})", at("2025-02-01"), "2025-01-06" },
        { "none gives the base", R"({"date":"2025-01-06","repeat":"none"})", at("2025-02-01"),
            "2025-01-06" },
        { "a repeat day on a weekly rule is ignored",
            R"({"date":"2025-01-06","repeat":"weekly","repeatDay":31})", at("2025-01-06"),
            "2025-01-13" },
        { "a real repeat day is not a day",
            R"({"date":"2024-02-29","repeat":"monthly","repeatDay":31.0})", at("2024-02-29"),
            "2024-03-29" },
        { "a negative repeat day from elsewhere lands on the first",
            R"({"date":"2025-01-15","repeat":"monthly","repeatDay":-3})", at("2025-01-15"),
            "2025-02-01" },
        { "a huge repeat day lands on the last",
            R"({"date":"2025-01-15","repeat":"monthly","repeatDay":18446744073709551615})",
            at("2025-01-15"), "2025-02-28" },
        { "a huge count is capped",
            R"({"date":"2025-01-06","repeat":"weekly","repeatEvery":1e300})", at("2025-01-06"),
            "2216-08-26" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Only an integer repeatDay counts: 31.0 is ignored and the step keeps day 29. Integers
        // out of range are clamped, -3 to the first and a huge value to the last day of the month.
        // The capped weekly row lands 9999 weeks, or 69993 days, after 2025-01-06, so its date is
        // tied to the value of the cap.
        EXPECT_EQ(nextDate(Json::parse(row.data), row.now), QString::fromLatin1(row.expected));
    }
}

// Without a base there is no date to return, so the call throws instead of guessing. The date must
// be real and written in full: 30 February fails, and so do single-digit months and a date stored
// as a number. A rule with afterDone needs a date as well, even though it counts from now.
TEST(Recurrence, NextDateNeedsAReadableBase)
{
    const QDateTime now = at("2025-03-12");
    for (const char *data : {
             R"({"repeat":"weekly"})",
             R"({"date":"2025-02-30","repeat":"weekly"})",
             R"({"date":"2025-3-1","repeat":"weekly"})",
             R"({"date":20250301,"repeat":"weekly"})",
             R"({"date":"2025-03-01","planned":"","repeat":"weekly"})",
             R"({"repeat":"weekly","afterDone":true})",
             R"([1,2])",
         }) {
        SCOPED_TRACE(data);
        // A plain try block is used because the message has to be checked too, not just the type
        // of the exception.
        try {
            nextDate(Json::parse(data), now);
            // Reached only when nothing was thrown. It records the failure without ending the
            // test, so the remaining inputs are still tried.
            ADD_FAILURE() << "no failure";
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(), u"La date est incorrecte.");
        }
    }
}

// Short months would wear a late day down: 31 January steps to 29 February, and the next step
// would then give 29 March. The carried repeatDay keeps the original 31, so nextDate can return to
// 31 March. Days up to the 28th exist in every month and need no such help.
TEST(Recurrence, SeriesCarriesALateDayOfTheMonth)
{
    const struct {
        const char *name;
        const char *data;
        // Holds just the fields to carry over, so an empty object means nothing to add. A
        // repeatDay already present wins over the day of the current date, 31 over 29. One stored
        // as text yields nothing, and the date's own day does not replace it.
        const char *expected;
    } rows[] = {
        { "monthly on the 31st", R"({"date":"2024-01-31","repeat":"monthly"})",
            R"({"repeatDay":31})" },
        { "yearly on 29 February", R"({"date":"2024-02-29","repeat":"yearly"})",
            R"({"repeatDay":29})" },
        { "the carried day is kept", R"({"date":"2024-02-29","repeat":"monthly","repeatDay":31})",
            R"({"repeatDay":31})" },
        { "the planned day counts",
            R"({"date":"2025-02-02","planned":"2025-01-30","repeat":"monthly"})",
            R"({"repeatDay":30})" },
        { "the 28th needs nothing", R"({"date":"2025-01-28","repeat":"monthly"})", "{}" },
        { "weekly needs nothing", R"({"date":"2025-01-31","repeat":"weekly"})", "{}" },
        { "after done needs nothing",
            R"({"date":"2025-01-31","repeat":"monthly","afterDone":true})", "{}" },
        { "no rule needs nothing", R"({"date":"2025-01-31"})", "{}" },
        { "a text repeat day is not a day",
            R"({"date":"2025-01-31","repeat":"monthly","repeatDay":"31"})", "{}" },
        { "a weekly rule without date needs no date", R"({"repeat":"weekly"})", "{}" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(seriesOf(Json::parse(row.data)), Json::parse(row.expected));
    }
    // The date is read only when the unit makes the day of the month matter. The weekly row above
    // gets by without any date, while a monthly rule with an unreadable one throws.
    EXPECT_THROW(seriesOf(Json::parse(R"({"date":"31/01/2025","repeat":"monthly"})")), FormatError);
}

// One case for the range tests. Both from and to belong to the range, and an empty expected list
// means that no occurrence falls inside.
struct OccurrenceRow {
    const char *name;
    const char *data;
    const char *from;
    const char *to;
    QStringList expected;
};

TEST(Recurrence, Occurrences)
{
    // With every second week from Wednesday 2025-01-01 and days 1 and 4, the cycle counts from the
    // Monday of that week, 30 December. That Monday is before the first date and does not count,
    // Thursday the 2nd does, the week of the 6th is skipped, and the 13th and 16th follow. The
    // first date is an occurrence even though Wednesday was not chosen.
    const OccurrenceRow rows[] = {
        { "a single event on the first day", R"({"date":"2025-01-06"})", "2025-01-06", "2025-01-12",
            list({ "2025-01-06" }) },
        { "a single event on the last day", R"({"date":"2025-01-12","repeat":"none"})",
            "2025-01-06", "2025-01-12", list({ "2025-01-12" }) },
        { "a single event outside", R"({"date":"2025-01-13"})", "2025-01-06", "2025-01-12", {} },
        { "the first date is always one, then the chosen days",
            R"({"date":"2025-01-01","repeat":"weekly","weekdays":[4,1]})", "2024-12-01",
            "2025-01-19",
            list({ "2025-01-01", "2025-01-02", "2025-01-06", "2025-01-09", "2025-01-13",
                "2025-01-16" }) },
        { "every other week counts from the first date's week",
            R"({"date":"2025-01-01","repeat":"weekly","repeatUnit":"week","repeatEvery":2,"weekdays":[1,4]})",
            "2025-01-01", "2025-01-19",
            list({ "2025-01-01", "2025-01-02", "2025-01-13", "2025-01-16" }) },
        { "every other week asked later keeps the cycle",
            R"({"date":"2025-01-01","repeat":"weekly","repeatEvery":2,"weekdays":[1,4]})",
            "2025-01-20", "2025-02-02", list({ "2025-01-27", "2025-01-30" }) },
        { "a chosen day before the first date is not one",
            R"({"date":"2025-01-01","repeat":"weekly","weekdays":[1]})", "2024-12-30", "2025-01-12",
            list({ "2025-01-01", "2025-01-06" }) },
        { "weekly over the spring change", R"({"date":"2025-03-24","repeat":"weekly"})",
            "2025-03-01", "2025-04-07", list({ "2025-03-24", "2025-03-31", "2025-04-07" }) },
        { "daily over the autumn change",
            R"({"date":"2025-10-25","repeat":"weekly","repeatUnit":"day"})", "2025-10-26",
            "2025-10-27", list({ "2025-10-26", "2025-10-27" }) },
        { "every three days asked later keeps the cycle",
            R"({"date":"2025-03-28","repeat":"weekly","repeatUnit":"day","repeatEvery":3})",
            "2025-03-29", "2025-04-05", list({ "2025-03-31", "2025-04-03" }) },
        { "until ends the series and is included",
            R"({"date":"2025-01-06","repeat":"weekly","until":"2025-01-20"})", "2025-01-01",
            "2025-02-28", list({ "2025-01-06", "2025-01-13", "2025-01-20" }) },
        { "an unreadable until means no end",
            R"({"date":"2025-01-06","repeat":"weekly","until":"bientôt"})", "2025-01-01",
            "2025-01-20", list({ "2025-01-06", "2025-01-13", "2025-01-20" }) },
        { "skipped days are left out",
            R"({"date":"2025-01-06","repeat":"weekly","skipped":["2025-01-13",13,null]})",
            "2025-01-01", "2025-01-31", list({ "2025-01-06", "2025-01-20", "2025-01-27" }) },
        { "monthly from the 31st", R"({"date":"2025-01-31","repeat":"monthly"})", "2025-01-01",
            "2025-05-31",
            list({ "2025-01-31", "2025-02-28", "2025-03-31", "2025-04-30", "2025-05-31" }) },
        { "monthly from the 31st asked later", R"({"date":"2025-01-31","repeat":"monthly"})",
            "2025-04-01", "2025-05-31", list({ "2025-04-30", "2025-05-31" }) },
        { "every two months asked later",
            R"({"date":"2024-11-30","repeat":"monthly","repeatUnit":"month","repeatEvery":2})",
            "2025-02-01", "2025-06-30", list({ "2025-03-30", "2025-05-30" }) },
        { "yearly from 29 February", R"({"date":"2024-02-29","repeat":"yearly"})", "2024-01-01",
            "2028-12-31",
            list({ "2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29" }) },
        { "a lenient first date", R"({"date":"2025-01-06T10:00","repeat":"weekly"})", "2025-01-07",
            "2025-01-14", list({ "2025-01-13" }) },
        { "nothing before the first date", R"({"date":"2025-01-06","repeat":"weekly"})",
            "2024-12-01", "2025-01-05", {} },
        { "a huge count leaves the first date alone",
            R"({"date":"2025-01-06","repeat":"monthly","repeatEvery":1e300})", "2025-01-01",
            "2199-12-31", list({ "2025-01-06" }) },
        { "unreadable first date", R"({"date":"2025-13-01","repeat":"weekly"})", "2025-01-01",
            "2025-12-31", {} },
        { "no date", R"({"repeat":"weekly"})", "2025-01-01", "2025-12-31", {} },
        { "lists of the wrong type read as absent",
            R"({"date":"2025-01-01","repeat":"weekly","weekdays":{"a":1},"skipped":"2025-01-08"})",
            "2025-01-01", "2025-01-15", list({ "2025-01-01", "2025-01-08", "2025-01-15" }) },
        { "data that is not a map", R"(["2025-01-01"])", "2025-01-01", "2025-12-31", {} },
    };
    // Several rows ask for a range that begins after the series does. They make sure the cycle is
    // still counted from the first date and not from the start of the range: every three days from
    // 28 March gives 31 March and 3 April, whatever day is asked first.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each monthly date is worked out from the first one and not from the one before, so 31
        // January gives 28 February and then 31 March again. An unreadable first date gives an
        // empty list here, where nextDate throws. An unreadable end leaves the series open, and
        // skipped entries that are not dates are ignored.
        EXPECT_EQ(
            isoTexts(occurrences(Json::parse(row.data), day(row.from), day(row.to))), row.expected);
    }
}

TEST(Recurrence, OccurrencesOverMoments)
{
    // The range used below starts on a Sunday, 30 March, and ends on a Monday, so both chosen
    // weekdays, 7 and 1, fall into it, one at each edge.
    const Json data = Json::parse(R"({"date":"2025-03-24","repeat":"weekly","weekdays":[1,7]})");
    // Midnight opens the day; a moment later in the day leaves it out.
    EXPECT_EQ(isoTexts(occurrences(data, at("2025-03-30"), at("2025-03-31"))),
        list({ "2025-03-30", "2025-03-31" }));
    // The start at 9:00 is later than Sunday's midnight, so that day is lost. Monday's midnight
    // lies before the end, so Monday stays.
    EXPECT_EQ(isoTexts(occurrences(data, at("2025-03-30", 9), at("2025-03-31", 23, 59))),
        list({ "2025-03-31" }));
}

TEST(Recurrence, OccurrenceReplacesOnlyTheDate)
{
    const Entity series(u"e1"_s, u"event"_s, u"u1"_s, u"h1"_s,
        Json::parse(R"({"title":"Piscine","date":"2025-01-06","repeat":"weekly","time":"18:00"})"),
        u"household"_s, 7);
    // An occurrence is the whole event with another date. It keeps the id and revision of the
    // series, so occurrences of one series can be told apart only by their date.
    const Entity one = occurrence(series, day("2025-01-20"));
    EXPECT_EQ(one.data(),
        Json::parse(R"({"title":"Piscine","date":"2025-01-20","repeat":"weekly","time":"18:00"})"));
    EXPECT_EQ(one.id(), u"e1");
    EXPECT_EQ(one.revision(), 7);
    EXPECT_EQ(one.updatedAt(), series.updatedAt());
    // The occurrence is a separate copy; changing the series itself would shift every date counted
    // from it.
    EXPECT_EQ(series.data()["date"], "2025-01-06");
}

// Puts a rule into words: the frequency, then the weekdays, then the end or the note that it
// counts from completion. A count of one gives "Chaque", a larger one "Tous les" with the number.
// Weekdays are named in week order, so [4,1] reads Monday and Thursday.
TEST(Recurrence, Summary)
{
    const struct {
        const char *name;
        const char *data;
        // No value means the rule does not repeat, which a unit alone cannot change. No date is
        // needed for the basic wording. Days are named only for a weekly unit with a weekdays list
        // and a readable date; an empty list then names the date's own weekday, while an absent
        // list names none. An impossible end such as 31 June is left out.
        std::optional<QString> expected;
    } rows[] = {
        { "weekly with days and an end",
            R"({"date":"2025-01-06","repeat":"weekly","weekdays":[4,1],"until":"2025-06-30"})",
            u"Chaque semaine le lundi et le jeudi, jusqu’au 30 juin 2025"_s },
        { "every two weeks on three days",
            R"({"date":"2025-01-06","repeat":"weekly","repeatUnit":"week","repeatEvery":2,"weekdays":[1,3,5]})",
            u"Tous les 2 semaines le lundi, le mercredi et le vendredi"_s },
        { "every three months from completion",
            R"({"date":"2025-01-06","repeat":"monthly","repeatUnit":"month","repeatEvery":3,"afterDone":true})",
            u"Tous les 3 mois, à partir du jour où c’est fait"_s },
        { "yearly", R"({"repeat":"yearly"})", u"Chaque année"_s },
        { "every two years", R"({"repeat":"yearly","repeatEvery":2})", u"Tous les 2 ans"_s },
        { "daily", R"({"repeat":"weekly","repeatUnit":"day"})", u"Chaque jour"_s },
        { "every three days", R"({"repeat":"weekly","repeatUnit":"day","repeatEvery":3})",
            u"Tous les 3 jours"_s },
        { "monthly", R"({"repeat":"monthly"})", u"Chaque mois"_s },
        { "an empty list names the first date's day",
            R"({"date":"2025-01-01","repeat":"weekly","weekdays":[]})",
            u"Chaque semaine le mercredi"_s },
        { "no list names no day", R"({"date":"2025-01-01","repeat":"weekly"})",
            u"Chaque semaine"_s },
        { "an unreadable date names no day",
            R"({"date":"mercredi","repeat":"weekly","weekdays":[1]})", u"Chaque semaine"_s },
        { "days only for a weekly unit",
            R"({"date":"2025-01-01","repeat":"monthly","weekdays":[1]})", u"Chaque mois"_s },
        { "an unreadable end is left out",
            R"({"date":"2025-01-01","repeat":"monthly","until":"2025-06-31"})", u"Chaque mois"_s },
        { "no rule", R"({"date":"2025-01-01"})", std::nullopt },
        { "none", R"({"date":"2025-01-01","repeat":"none"})", std::nullopt },
        { "a unit alone", R"({"repeatUnit":"week"})", std::nullopt },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(repeatSummary(Json::parse(row.data)), row.expected);
    }
}

} // namespace
} // namespace toravel
