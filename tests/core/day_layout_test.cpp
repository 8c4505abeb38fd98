/*
 * Checks how the records of one day become blocks on a timeline. A stored time is read into
 * minutes since midnight, the records with such a time are placed in lanes side by side, and from
 * the placed blocks come the hours to show and the minute to bring into view. The tests of those
 * last two steps feed on the real output of placeOnDay, so a fault in placing can fail them too.
 * The wording of an agenda line is checked apart from the layout.
 */
#include "core/day_layout.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;

EntityPtr record(const QString &id, const QString &kind, const char *data)
{
    // Taking raw JSON lets a test store a value of the wrong type, such as a time of 930 or a
    // title that is a list.
    return Entity::share(Entity(id, kind, u"u1"_s, u"h1"_s, Json::parse(data), u"household"_s));
}

EntityPtr event(const QString &id, const char *time, const char *endTime = nullptr)
{
    Json data = { { "title", id.toStdString() }, { "date", "2025-03-30" }, { "time", time } };
    // The key is left out rather than set to null, so an event without an end differs from one
    // whose end can't be read.
    if (endTime != nullptr)
        data["endTime"] = endTime;
    return Entity::share(Entity(id, u"event"_s, u"u1"_s, u"h1"_s, data, u"household"_s));
}

// A Placed with the record's id in place of its pointer, so that expected blocks can be written as
// literals and compared by value. Start and end are minutes since midnight; lane counts from 0.
struct Block {
    QString id;
    int start;
    int end;
    int lane;
    int lanes;
    bool operator==(const Block &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Block. A
// failure then reads "a 540-600 lane 0/2" instead of raw bytes.
void PrintTo(const Block &block, std::ostream *out)
{
    *out << block.id.toStdString() << ' ' << block.start << '-' << block.end << " lane "
         << block.lane << '/' << block.lanes;
}

QList<Block> blocksOf(const QList<Placed> &placed)
{
    QList<Block> blocks;
    for (const Placed &p : placed)
        blocks.append({ p.entity->id(), p.start, p.end, p.lane, p.lanes });
    return blocks;
}

TEST(DayLayout, MinutesOfReadsOnlyTwoDigitTimes)
{
    // 09:05 gives 9 * 60 + 5 = 545. The final newline is a case that a pattern ending in $ can let
    // through, and the Arabic-Indic digits one that a Unicode digit test would.
    const struct {
        const char *text;
        std::optional<int> minutes;
    } rows[] = {
        { "00:00", 0 },
        { "09:05", 545 },
        { "23:59", 1439 },
        { "9:05", std::nullopt },
        { "24:00", std::nullopt },
        { "12:60", std::nullopt },
        { "", std::nullopt },
        { "12:30\n", std::nullopt },
        { " 12:30", std::nullopt },
        { "12:30:00", std::nullopt },
        { "١٢:٣٠", std::nullopt },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(minutesOf(QString::fromUtf8(row.text)), row.minutes);
    }
}

TEST(DayLayout, TimedNeedsATaskOrEventWithAReadableTime)
{
    EXPECT_TRUE(timed(*record(u"t"_s, u"task"_s, R"({"time":"09:30"})")));
    EXPECT_TRUE(timed(*record(u"e"_s, u"event"_s, R"({"time":"23:45"})")));
    // A malformed time, a number and a missing key all read as untimed instead of throwing; the
    // document fails by its kind although its time is good.
    EXPECT_FALSE(timed(*record(u"t"_s, u"task"_s, R"({"time":"9:30"})")));
    EXPECT_FALSE(timed(*record(u"t"_s, u"task"_s, R"({"time":930})")));
    EXPECT_FALSE(timed(*record(u"t"_s, u"task"_s, R"({})")));
    EXPECT_FALSE(timed(*record(u"d"_s, u"document"_s, R"({"time":"09:30"})")));
}

TEST(DayLayout, PlaceOnDay)
{
    const struct {
        const char *name;
        QList<EntityPtr> records;
        // Blocks are expected in order of start. In the first row c starts at 600, just as a ends,
        // and takes lane 0 again; b still runs until 660, so all three share one group of 2 lanes.
        // Without a usable end a block lasts 60 minutes, an end five minutes after the start is
        // stretched to 30, and 23:45 plus an hour, 1485, is cut to 1440.
        QList<Block> expected;
    } rows[] = {
        { "a free lane is taken again",
            { event(u"a"_s, "09:00", "10:00"), event(u"b"_s, "09:30", "11:00"),
                event(u"c"_s, "10:00", "10:30") },
            { { u"a"_s, 540, 600, 0, 2 }, { u"b"_s, 570, 660, 1, 2 },
                { u"c"_s, 600, 630, 0, 2 } } },
        { "touching blocks are separate groups",
            { event(u"b"_s, "10:00", "11:00"), event(u"a"_s, "09:00", "10:00") },
            { { u"a"_s, 540, 600, 0, 1 }, { u"b"_s, 600, 660, 0, 1 } } },
        { "on equal starts the longer comes first",
            { event(u"short"_s, "14:00", "14:30"), event(u"long"_s, "14:00", "15:00") },
            { { u"long"_s, 840, 900, 0, 2 }, { u"short"_s, 840, 870, 1, 2 } } },
        { "full ties keep the caller's order", { event(u"y"_s, "08:00"), event(u"x"_s, "08:00") },
            { { u"y"_s, 480, 540, 0, 2 }, { u"x"_s, 480, 540, 1, 2 } } },
        { "every block of a group counts all its lanes",
            { event(u"a"_s, "09:00", "12:00"), event(u"b"_s, "09:00", "10:00"),
                event(u"c"_s, "09:00", "10:00"), event(u"d"_s, "11:00", "11:30"),
                event(u"e"_s, "13:00") },
            { { u"a"_s, 540, 720, 0, 3 }, { u"b"_s, 540, 600, 1, 3 }, { u"c"_s, 540, 600, 2, 3 },
                { u"d"_s, 660, 690, 1, 3 }, { u"e"_s, 780, 840, 0, 1 } } },
        { "no end or an earlier end lasts an hour",
            { event(u"a"_s, "10:00"), event(u"b"_s, "12:00", "09:00") },
            { { u"a"_s, 600, 660, 0, 1 }, { u"b"_s, 720, 780, 0, 1 } } },
        { "a short block lasts half an hour", { event(u"a"_s, "10:00", "10:05") },
            { { u"a"_s, 600, 630, 0, 1 } } },
        { "nothing runs past midnight", { event(u"a"_s, "23:45"), event(u"b"_s, "22:00", "23:00") },
            { { u"b"_s, 1320, 1380, 0, 1 }, { u"a"_s, 1425, 1440, 0, 1 } } },
        { "an unreadable end lasts an hour", { event(u"a"_s, "10:00", "24:00") },
            { { u"a"_s, 600, 660, 0, 1 } } },
        { "untimed records are left out",
            { record(u"t"_s, u"task"_s, R"({"time":"9:30"})"),
                record(u"n"_s, u"note"_s, R"({"time":"09:30"})"),
                record(u"d"_s, u"task"_s, R"({"date":"2025-03-30"})"), nullptr,
                record(u"ok"_s, u"task"_s, R"({"time":"09:30","endTime":["10:00"]})") },
            { { u"ok"_s, 570, 630, 0, 1 } } },
        { "no records", {}, {} },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(blocksOf(placeOnDay(row.records)), row.expected);
    }
}

TEST(DayLayout, HoursShown)
{
    using Hours = std::pair<int, int>;
    EXPECT_EQ(hoursShown({}), Hours(7, 22));
    // The usual 7 to 22 widens to whole hours: 06:15 rounds down to 6 and 23:10 up to 24.
    EXPECT_EQ(hoursShown(
                  placeOnDay({ event(u"a"_s, "06:15", "07:00"), event(u"b"_s, "22:30", "23:10") })),
        Hours(6, 24));
    EXPECT_EQ(hoursShown(placeOnDay({ event(u"a"_s, "09:00", "21:00") })), Hours(7, 22));
    EXPECT_EQ(hoursShown(placeOnDay({ event(u"a"_s, "00:00", "00:30") })), Hours(0, 22));
    // One minute past 22:00 is enough to add the hour up to 23.
    EXPECT_EQ(hoursShown(placeOnDay({ event(u"a"_s, "21:10", "22:01") })), Hours(7, 23));
}

TEST(DayLayout, FocusMinute)
{
    // Sunday is the day clocks go forward in Paris.
    const QDate sunday(2025, 3, 30);
    const QDate monday(2025, 3, 31);
    const QDateTime now(sunday, QTime(15, 42));
    const QList<Placed> placed = placeOnDay({ event(u"a"_s, "11:00"), event(u"b"_s, "08:30") });

    // 15:42 on the clock is 15 * 60 + 42 = 942. Minutes elapsed since midnight would give 882, an
    // hour having been skipped that night.
    EXPECT_EQ(focusMinute({ sunday, monday }, {}, now), 942);
    // Today isn't among the days shown, so the earliest block decides: 08:30 is 510.
    EXPECT_EQ(focusMinute({ monday }, placed, now), 510);
    EXPECT_EQ(focusMinute({ monday }, {}, now), std::nullopt);
    // A moment given in UTC is read on the local clock.
    EXPECT_EQ(focusMinute({ monday }, {}, QDateTime(sunday, QTime(22, 5), Qt::UTC)), 5);
}

TEST(DayLayout, AgendaTitle)
{
    EXPECT_EQ(agendaTitle(*record(u"d"_s, u"document"_s, R"({"title":"Passeport"})")),
        u"Fin de validité · Passeport");
    EXPECT_EQ(
        agendaTitle(*record(u"d"_s, u"document"_s, R"({"title":"Passeport","holder":"Léa"})")),
        u"Fin de validité · Passeport · Léa");
    // A missing title leaves no empty part or doubled separator behind.
    EXPECT_EQ(agendaTitle(*record(u"d"_s, u"document"_s, R"({"holder":"Léa"})")),
        u"Fin de validité · Léa");
    EXPECT_EQ(agendaTitle(*record(u"t"_s, u"task"_s, R"({"title":"Vidange","holder":"Léa"})")),
        u"Vidange");
    // A title of another type never reaches the screen as a failure.
    EXPECT_EQ(agendaTitle(*record(u"t"_s, u"task"_s, R"({"title":12})")), QString());
    EXPECT_EQ(agendaTitle(*record(u"d"_s, u"document"_s, R"({"title":[1],"holder":"Léa"})")),
        u"Fin de validité · Léa");
}

} // namespace
} // namespace toravel
