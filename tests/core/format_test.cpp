/*
 * Checks the French texts that the format functions build for days, dates, amounts, numbers, ages,
 * time ranges and counts. Functions that relate a date to the present take today as an argument,
 * so the expected texts rest on a fixed day and not on the clock. Text that cannot be read as a
 * date or number must come back unchanged, except from age, which gives an empty text.
 */
#include "core/format.h"

#include "core/entity.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

// The French group separator of this Qt: a narrow no-break space.
const QString nnbsp = u"\u202F"_s;

// No zone is passed, so QDateTime reads the parts in the local zone of the process; without a
// time, the result is midnight.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Wednesday 12 March 2025, read in the afternoon.
const QDateTime today = format::today(local(2025, 3, 12, 15, 40));

TEST(FormatTest, todayIsLocalMidnight)
{
    EXPECT_EQ(today, local(2025, 3, 12));
    // The move to local time must come before the time is cut off: 23:30 UTC on the 11th is 00:30
    // on the 12th at UTC+1. The process has to run in a zone such as Paris for this to hold.
    EXPECT_EQ(format::today(QDateTime::fromString(u"2025-03-11T23:30:00Z"_s, Qt::ISODate)),
        local(2025, 3, 12))
        << "half past midnight in Paris is already the 12th";
}

// Days are counted between calendar dates, so 00:01 on the 11th is yesterday although less than 24
// hours before today's midnight. Past days keep a day count however old they are. Two to six days
// ahead give the weekday, and from seven on the date, with a year only when it differs from
// today's.
TEST(FormatTest, relativeDay)
{
    const struct {
        const char *name;
        QDateTime date;
        // Rows over a year's end or a clock change need another today. In Paris only 47 hours lie
        // between the starts of 29 and 31 March 2025, so dividing hours by 24 would give one day,
        // Demain, where Lundi is expected.
        QDateTime today;
        QString expected;
    } cases[] {
        { "today late", local(2025, 3, 12, 23, 59), today, u"Aujourd’hui"_s },
        { "tomorrow", local(2025, 3, 13, 8), today, u"Demain"_s },
        { "yesterday just after midnight", local(2025, 3, 11, 0, 1), today, u"Hier"_s },
        { "two days ago", local(2025, 3, 10), today, u"Il y a 2 jours"_s },
        { "long ago stays relative", local(2024, 3, 10), today, u"Il y a 367 jours"_s },
        { "two days ahead", local(2025, 3, 14), today, u"Vendredi"_s },
        { "six days ahead", local(2025, 3, 18), today, u"Mardi"_s },
        { "a week ahead, same year", local(2025, 3, 19), today, u"19 mars"_s },
        { "abbreviated month", local(2025, 7, 5), today, u"5 juil."_s },
        { "a week ahead, next year", local(2026, 1, 4), local(2025, 12, 28), u"4 janv. 2026"_s },
        { "over the change to summer time", local(2025, 3, 31), local(2025, 3, 29), u"Lundi"_s },
        { "over the change to winter time", local(2025, 10, 26, 23), local(2025, 10, 25),
            u"Demain"_s },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(format::relativeDay(row.date, row.today), row.expected);
    }
}

TEST(FormatTest, momentInSentence)
{
    EXPECT_EQ(format::momentInSentence(local(2025, 3, 13, 9, 5), today), u"demain à 09:05"_s);
    EXPECT_EQ(
        format::momentInSentence(local(2025, 3, 9, 18, 30), today), u"il y a 3 jours à 18:30"_s);
    EXPECT_EQ(format::momentInSentence(local(2025, 3, 14, 7), today), u"vendredi à 07:00"_s);
}

TEST(FormatTest, datesFromText)
{
    EXPECT_EQ(format::longDate(u"2024-02-29"_s), u"29 février 2024"_s);
    EXPECT_EQ(format::longDate(u"2024-01-05"_s), u"5 janvier 2024"_s);
    EXPECT_EQ(format::longDate(u"2024-01-05T10:00"_s), u"5 janvier 2024"_s);
    // 23:30 at -05:00 is already 05:30 on the 6th in Paris, yet the 5th must show.
    EXPECT_EQ(format::longDate(u"2024-01-05T23:30:00-05:00"_s), u"5 janvier 2024"_s)
        << "the date as written, not moved to Paris time";
    EXPECT_EQ(format::shortDate(u"2024-01-05"_s), u"5 janv. 2024"_s);
    EXPECT_EQ(format::shortDate(u"2024-08-15T08:00:00.000Z"_s), u"15 août 2024"_s);

    // Unreadable dates are refused whole: 30 February does not exist, 2024-1-5 lacks padding, and
    // a letter after a good date spoils it.
    for (const QString &notADate :
        { QString(), u"n/a"_s, u"2024-02-30"_s, u"2024-1-5"_s, u"2024-01-05x"_s, u"20240105"_s }) {
        SCOPED_TRACE(notADate.toStdString());
        EXPECT_EQ(format::longDate(notADate), notADate);
        EXPECT_EQ(format::shortDate(notADate), notADate);
    }

    EXPECT_EQ(format::dayMonth(local(2025, 1, 5), today), u"5 janvier"_s);
    EXPECT_EQ(format::dayMonth(local(2026, 1, 5), today), u"5 janvier 2026"_s);
    // The year shows because it differs from today's, not because of the distance, which is only
    // 71 days.
    EXPECT_EQ(format::dayMonth(local(2024, 12, 31), today), u"31 décembre 2024"_s);
}

// Whole values show no decimals, others two. That choice comes before rounding: 99.999 gives
// 100,00, while 1500.0 counts as whole. A value that rounds to zero loses its minus sign.
// 9007199254740993 is 2^53 + 1, which a double cannot hold, so its digits must not pass through
// one.
TEST(FormatTest, amount)
{
    const struct {
        QString text;
        QString expected;
    } cases[] {
        { u"100"_s, u"100 €"_s },
        { u"1500"_s, u"1"_s + nnbsp + u"500 €"_s },
        { u"12.5"_s, u"12,50 €"_s },
        { u"99.999"_s, u"100,00 €"_s },
        { u"1500.0"_s, u"1"_s + nnbsp + u"500 €"_s },
        { u" 12.5 "_s, u"12,50 €"_s },
        { u"1e3"_s, u"1"_s + nnbsp + u"000 €"_s },
        { u"-42.1"_s, u"-42,10 €"_s },
        { u"-0.001"_s, u"0,00 €"_s },
        { u"9007199254740993"_s,
            u"9"_s + nnbsp + u"007"_s + nnbsp + u"199"_s + nnbsp + u"254"_s + nnbsp + u"740"_s
                + nnbsp + u"993 €"_s },
        { QString(), QString() },
        { u"12,5"_s, u"12,5"_s },
        { u"douze"_s, u"douze"_s },
        { u"nan"_s, u"nan"_s },
        { u"inf"_s, u"inf"_s },
        { u"1e400"_s, u"1e400"_s },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(format::amount(row.text), row.expected);
    }
}

// Unlike amounts, plain numbers keep up to three decimals and drop trailing zeros: 0.12345 gives
// 0,123 and 2.5000 gives 2,5.
TEST(FormatTest, grouped)
{
    const struct {
        QString text;
        QString expected;
    } cases[] {
        { u"1234.5"_s, u"1"_s + nnbsp + u"234,5"_s },
        { u"1234"_s, u"1"_s + nnbsp + u"234"_s },
        { u"1234567.125"_s, u"1"_s + nnbsp + u"234"_s + nnbsp + u"567,125"_s },
        { u"0.12345"_s, u"0,123"_s },
        { u"2.000"_s, u"2"_s },
        { u"2.5000"_s, u"2,5"_s },
        { u"-1234.5"_s, u"-1"_s + nnbsp + u"234,5"_s },
        { u"-0.0001"_s, u"0"_s },
        { u"100"_s, u"100"_s },
        { u"12,5"_s, u"12,5"_s },
        { u"n/a"_s, u"n/a"_s },
        { QString(), QString() },
        { u"nan"_s, u"nan"_s },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(format::grouped(row.text), row.expected);
    }
}

// Full years come first, then full months, then full weeks with a minimum of one. From 13 February
// to 12 March is 27 days, one short of a month, and 27 / 7 gives 3 weeks. A birth today would give
// 0 and is raised to 1.
TEST(FormatTest, age)
{
    const struct {
        const char *name;
        QString birth;
        QString expected;
    } cases[] {
        { "exactly two years", u"2023-03-12"_s, u"2 ans"_s },
        { "forty-one years", u"1984-01-01"_s, u"41 ans"_s },
        { "one year eleven months", u"2023-04-12"_s, u"1 an"_s },
        { "one day short of two years", u"2023-03-13"_s, u"1 an"_s },
        { "three months", u"2024-12-12"_s, u"3 mois"_s },
        { "one day short of a month", u"2025-02-13"_s, u"3 semaines"_s },
        { "fifteen days", u"2025-02-25"_s, u"2 semaines"_s },
        { "ten days", u"2025-03-02"_s, u"1 semaine"_s },
        { "born today", u"2025-03-12"_s, u"1 semaine"_s },
        { "a date and time", u"2025-01-12T22:00:00Z"_s, u"2 mois"_s },
        { "not a date", u"hier"_s, QString() },
        { "empty", QString(), QString() },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(format::age(row.birth, today), row.expected);
    }
}

TEST(FormatTest, timeRange)
{
    const auto event
        = [](Json data) { return Entity::create(u"event"_s, u"u1"_s, std::move(data)); };
    EXPECT_EQ(format::timeRange(event({ { "time", "09:00" }, { "endTime", "10:30" } })),
        u"09:00 – 10:30"_s);
    EXPECT_EQ(format::timeRange(event({ { "time", "09:00" }, { "endTime", "" } })), u"09:00"_s);
    EXPECT_EQ(format::timeRange(event(Json::object())), QString());
}

// The plural is passed in because a form like "animaux" cannot be made by adding an s. Zero takes
// the plural here.
TEST(FormatTest, counted)
{
    EXPECT_EQ(format::counted(0, u"note"_s, u"notes"_s), u"0 notes"_s);
    EXPECT_EQ(format::counted(1, u"note"_s, u"notes"_s), u"1 note"_s);
    EXPECT_EQ(format::counted(12, u"animal"_s, u"animaux"_s), u"12 animaux"_s);
    EXPECT_EQ(format::counted(1'500, u"mesure"_s, u"mesures"_s), u"1500 mesures"_s)
        << "never grouped by thousands";
}

TEST(FormatTest, capitalize)
{
    EXPECT_EQ(format::capitalize(QString()), QString());
    EXPECT_EQ(format::capitalize(u"écrire"_s), u"Écrire"_s);
    // The full uppercase of ß is SS, two letters; a mapping of one code unit to one leaves it as
    // it is.
    EXPECT_EQ(format::capitalize(u"ßa"_s), u"ßa"_s) << "one code unit, never lengthened";
    EXPECT_EQ(format::capitalize(u"1er"_s), u"1er"_s);
}

} // namespace
} // namespace toravel
