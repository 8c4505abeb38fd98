/*
 * Checks meters in two parts. The first tests build readings by hand and follow them through
 * parsing, usage per month, year or day, and the texts shown. The fixture tests work on stored
 * records: ordering meters, changing readings, and turning plumbing points marked as meters into
 * meter records. That merge saves one batch per point, holding the changed meter, the records that
 * referred to the point and the deleted point, so a run that stops can be started again.
 */
#include "core/meters.h"

#include "core/format.h"

#include "support/async.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace toravel;
using namespace toravel::meters;
using namespace Qt::StringLiterals;
using toravel::test::idsOf;
using toravel::test::J;
using toravel::test::RecordFixture;

namespace {

QDateTime day(const char *iso)
{
    return QDate::fromString(QString::fromUtf8(iso), Qt::ISODate).startOfDay();
}

// The two middle fields stay empty because the usage figures rest on date and value alone.
Reading reading(const char *date, double value)
{
    return { day(date), {}, {}, value };
}

QList<QDate> months(const char *first, int count)
{
    QList<QDate> list;
    for (int i = 0; i < count; ++i)
        list.append(day(first).date().addMonths(i));
    return list;
}

Entity meterWith(const char *readings)
{
    Json data = J(R"({"title": "Compteur", "homeId": "h", "energy": "water"})");
    data["readings"] = J(readings);
    return Entity(u"m"_s, u"meter"_s, u"u1"_s, u"h1"_s, data, u"household"_s);
}

TEST(MeterReadings, ReadValuesWithACommaAndSkipWhatCannotBeRead)
{
    // Fifteen entries go in and four come out. A comma works as the decimal sign, but a second
    // comma, hexadecimal, true or a value without a finite number drops the entry, as does 30
    // February. A bad entry must not cost the good ones.
    const Entity meter = meterWith(R"([
        {"id": "c", "date": "2024-03-01", "value": "12,5", "note": "relevé"},
        {"id": "a", "date": "2024-01-01", "value": 10},
        {"id": "b", "date": "2024-02-01T10:00:00Z", "value": 11.25},
        {"id": "same", "date": "2024-01-01", "value": "10.5"},
        {"id": "x1", "date": "2024-02-30", "value": 1},
        {"id": "x2", "date": "hier", "value": 1},
        {"id": "x3", "date": "2024-04-01", "value": "inf"},
        {"id": "x4", "date": "2024-04-01", "value": "nan"},
        {"id": "x5", "date": "2024-04-01", "value": "1,5,0"},
        {"id": "x6", "date": "2024-04-01", "value": "1e999"},
        {"id": "x7", "date": "2024-04-01"},
        {"id": "x8", "date": "2024-04-01", "value": true},
        {"id": "x9", "date": "2024-04-01", "value": "0x10"},
        "2024-05-01", null])");
    const QList<Reading> readings = readingsOf(meter);
    ASSERT_EQ(readings.size(), 4);
    // Readings come out sorted by date, and the two of 1 January keep their order in the list, "a"
    // before "same".
    EXPECT_EQ(readings[0].id, u"a");
    EXPECT_EQ(readings[1].id, u"same");
    EXPECT_EQ(readings[1].value, 10.5);
    EXPECT_EQ(readings[2].date, day("2024-02-01"));
    EXPECT_EQ(readings[2].value, 11.25);
    EXPECT_EQ(readings[3].value, 12.5);
    EXPECT_EQ(readings[3].note, u"relevé");
    EXPECT_EQ(readings[0].note, QString());

    EXPECT_TRUE(readingsOf(meterWith(R"({"id": "a"})")).isEmpty());
}

// Each rise is shared evenly over the days from the earlier reading up to, but not including, the
// later one. From 15 January to 15 February, 31 units fall on 31 days: 17 in January, 14 in
// February. A drop adds nothing, so 1000, 10, 20 gives 10. Two readings on one day leave no days
// to share over.
TEST(MeterUsage, ByMonthSpreadsEachRiseOverItsDays)
{
    struct Case {
        const char *name;
        QList<Reading> readings;
        QList<QDate> months;
        QList<double> expected;
    } cases[] = {
        { "a rise over January", { reading("2024-01-01", 1000), reading("2024-02-01", 1310) },
            months("2024-01-01", 2), { 310, 0 } },
        { "a rise across two months", { reading("2024-01-15", 1000), reading("2024-02-15", 1031) },
            months("2024-01-01", 2), { 17, 14 } },
        { "a lower value is a new meter",
            { reading("2024-01-01", 1000), reading("2024-01-11", 10), reading("2024-01-21", 20) },
            months("2024-01-01", 1), { 10 } },
        { "two readings on one day", { reading("2024-01-05", 5), reading("2024-01-05", 50) },
            months("2024-01-01", 1), { 0 } },
        { "a gap between readings spreads over the months between",
            { reading("2023-12-01", 0), reading("2024-03-01", 91) },
            { QDate(2023, 12, 1), QDate(2024, 2, 1) }, { 31, 29 } },
        { "a month listed twice counts once",
            { reading("2024-01-01", 0), reading("2024-02-01", 31) },
            { QDate(2024, 1, 9), QDate(2024, 1, 20) }, { 31, 0 } },
        { "no readings", {}, months("2024-01-01", 2), { 0, 0 } },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const QList<double> usage = usageByMonth(row.readings, row.months);
        // There is one result per month asked for, in the same order. A month left out still takes
        // its share: from December to March is 31 + 31 + 29 = 91 days, so February gets 29
        // although January is not listed.
        ASSERT_EQ(usage.size(), row.expected.size());
        for (qsizetype i = 0; i < usage.size(); ++i)
            EXPECT_NEAR(usage[i], row.expected[i], 1e-9) << "month " << i;
    }
}

TEST(MeterUsage, ByYearAndTheYearsShown)
{
    const QList<Reading> readings { reading("2022-12-01", 0), reading("2023-01-01", 31),
        reading("2024-01-01", 396) };
    // The years run from that of the first reading to that of the given day, so 2025 appears
    // without a reading.
    const QList<QDate> years = yearsUntil(readings, day("2025-06-30"));
    EXPECT_EQ(years,
        (QList<QDate> {
            QDate(2022, 1, 1), QDate(2023, 1, 1), QDate(2024, 1, 1), QDate(2025, 1, 1) }));
    // December 2022 takes 31 and 2023 takes 396 - 31 = 365. The reading on 1 January 2024 closes
    // 2023 and adds nothing to 2024.
    const QList<double> totals = usageByYear(readings, years);
    ASSERT_EQ(totals.size(), 4);
    EXPECT_NEAR(totals[0], 31, 1e-9);
    EXPECT_NEAR(totals[1], 365, 1e-9);
    EXPECT_NEAR(totals[2], 0, 1e-9);
    EXPECT_TRUE(yearsUntil({}, day("2025-06-30")).isEmpty());
}

// The reference is the latest reading at least a year before the last one, or the first reading
// when none is that old. In the first row that year reaches back to 5 February 2023, so 20 January
// serves: 765 over 381 days. The rise of 3.4e308 in the last row overflows a double and gives no
// figure.
TEST(MeterUsage, DailyUsageOverAboutAYear)
{
    struct Case {
        const char *name;
        QList<Reading> readings;
        std::optional<double> expected;
    } cases[] = {
        { "400 days: from the latest reading a year before the last",
            { reading("2023-01-01", 0), reading("2023-01-20", 100), reading("2023-03-01", 500),
                reading("2024-02-05", 865) },
            (865.0 - 100) / 381 },
        { "200 days: from the first reading",
            { reading("2024-01-01", 100), reading("2024-07-19", 300) }, 1.0 },
        { "a last value below the reference",
            { reading("2024-01-01", 100), reading("2024-02-01", 50) }, std::nullopt },
        { "one reading", { reading("2024-01-01", 100) }, std::nullopt },
        { "same day", { reading("2024-01-01", 1), reading("2024-01-01", 2) }, std::nullopt },
        { "beyond the range of reals",
            { reading("2024-01-01", -1.7e308), reading("2024-01-02", 1.7e308) }, std::nullopt },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<double> usage = dailyUsage(row.readings);
        ASSERT_EQ(usage.has_value(), row.expected.has_value());
        if (usage) {
            EXPECT_NEAR(*usage, *row.expected, 1e-9);
        }
    }
}

// The first reading must be on or before the start and the last on or after the end; one day
// outside is enough to fail. A single reading covers nothing, not even its own day.
TEST(MeterUsage, Coverage)
{
    const QList<Reading> readings { reading("2024-01-01", 0), reading("2024-12-31", 10) };
    EXPECT_TRUE(covered(readings, day("2024-01-01"), day("2024-12-31")));
    EXPECT_FALSE(covered(readings, day("2023-12-31"), day("2024-06-01")));
    EXPECT_FALSE(covered(readings, day("2024-02-01"), day("2025-01-01")));
    EXPECT_FALSE(covered(readings.first(1), day("2024-01-01"), day("2024-01-01")));
}

TEST(MeterFigures, Quantities)
{
    const struct {
        const char *unit;
        double value;
        QString number; // before grouping
    } cases[] = {
        { "m³", 1234.56, u"1235"_s },
        { "", 12.34, u"12.3"_s },
        { "", 99.96, u"100"_s },
        { "kWh", 100.5, u"101"_s },
        { "", 0.25, u"0.3"_s },
        { "", -0.04, u"0"_s },
        { "", 7, u"7"_s },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.value);
        const QString unit = QString::fromUtf8(row.unit);
        const QString number = format::grouped(row.number);
        EXPECT_EQ(quantity(unit, row.value), unit.isEmpty() ? number : number + u' ' + unit);
    }
    EXPECT_EQ(quantity(u"m³"_s, std::numeric_limits<double>::infinity()), QString());
}

// Halves round away from zero on both sides: 0.5 % becomes 1 and -0.5 % becomes -1. A previous
// value of zero or below gives no percentage, and neither does 1e300 over 1e-300, which overflows.
TEST(MeterFigures, ChangesBetweenPeriods)
{
    const struct {
        double current;
        double previous;
        std::optional<qint64> percent;
        const char *label;
    } cases[] = {
        { 110, 100, 10, "+10 %" },
        { 90, 100, -10, "−10 %" },
        { 100.5, 100, 1, "+1 %" },
        { 99.5, 100, -1, "−1 %" },
        { 100, 100, 0, "stable" },
        { 5, 0, std::nullopt, "" },
        { 5, -1, std::nullopt, "" },
        { 1e300, 1e-300, std::nullopt, "" },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(change(row.current, row.previous), row.percent);
        if (row.percent) {
            EXPECT_EQ(changeLabel(*row.percent), QString::fromUtf8(row.label));
        }
    }
    // The lowest qint64 has no positive counterpart, so a label made by negating the number would
    // overflow.
    EXPECT_EQ(changeLabel(std::numeric_limits<qint64>::min()), u"−9223372036854775808 %");
}

TEST(MeterFigures, UnitsAndLastReadingLine)
{
    Entity meter = meterWith("[]");
    EXPECT_EQ(meterUnit(meter), u"m³");
    EXPECT_EQ(lastReadingLine(meter, day("2024-06-10")), u"Aucun relevé");

    Json data = meter.data();
    data["energy"] = "other";
    EXPECT_EQ(meterUnit(meter.copy({ .data = data })), QString());
    data["energy"] = "electricity";
    EXPECT_EQ(meterUnit(meter.copy({ .data = data })), u"kWh");
    // A unit written in the record goes before the one that follows from the energy, so L replaces
    // kWh.
    data["unit"] = "L";
    data["location"] = "Cave";
    // The latest reading stands first here, so the line must go by date and not take the last
    // entry of the list.
    data["readings"] = J(R"([{"id": "a", "date": "2024-06-09", "value": 12.34},
        {"id": "b", "date": "2024-06-01", "value": 3}])");
    EXPECT_EQ(
        lastReadingLine(meter.copy({ .data = data }), QDateTime(QDate(2024, 6, 10), QTime(18, 0))),
        format::grouped(u"12.3"_s) + u" L · Hier · Cave"_s);
}

class MeterRecordsTest : public ::testing::Test {
protected:
    // The given fields are laid over the defaults, so a test names only what differs and can even
    // move the meter to another home.
    EntityPtr meter(const char *id, const char *data)
    {
        Json fields = J(R"({"title": "Compteur", "homeId": "home1", "energy": "water"})");
        fields.update(J(data));
        return fx.add(u"meter"_s, QString::fromUtf8(id), fields);
    }
    EntityPtr point(const char *id, const char *data)
    {
        Json fields = J(R"({"title": "Compteur d’eau", "homeId": "home1", "point": "meter"})");
        fields.update(J(data));
        return fx.add(u"plumbing"_s, QString::fromUtf8(id), fields);
    }
    QStringList savedIds(qsizetype batch) const
    {
        QStringList ids;
        // value() gives an empty list for a batch that does not exist, so a missing save shows as
        // a failed comparison and not as a read out of bounds.
        for (const Entity &entity : fx.saved().value(batch))
            ids.append(entity.id());
        return ids;
    }

    RecordFixture fx;
};

TEST_F(MeterRecordsTest, MetersInEnergyOrder)
{
    meter("other", R"({"energy": "other"})");
    meter("gas", R"({"energy": "gas"})");
    meter("water1", "{}");
    meter("odd", R"({"energy": "steam"})");
    meter("elec", R"({"energy": "electricity"})");
    meter("water2", "{}");
    meter("away", R"({"homeId": "home2"})");
    // An unknown energy sorts before the known ones, which run water, electricity, gas, other. The
    // meter of home2 is left out.
    EXPECT_EQ(idsOf(metersOf(fx, u"home1"_s)),
        (QStringList { u"odd"_s, u"water1"_s, u"water2"_s, u"elec"_s, u"gas"_s, u"other"_s }));
    EXPECT_EQ(idsOf(waterMetersOf(fx, u"home1"_s)), (QStringList { u"water1"_s, u"water2"_s }));
}

TEST_F(MeterRecordsTest, AddingAndRemovingReadings)
{
    const EntityPtr counter
        = meter("m", R"({"readings": [{"id": "r1", "date": "2024-01-01", "value": 1}]})");
    test::await(addReading(fx, *counter, J(R"({"id": "r2", "date": "2024-02-01", "value": 2.5})")));
    EXPECT_EQ(fx.find(u"m"_s)->data().at("readings").size(), 2u);
    test::await(removeReading(fx, *fx.find(u"m"_s), u"r1"_s));
    EXPECT_EQ(fx.find(u"m"_s)->data().at("readings"),
        J(R"([{"id": "r2", "date": "2024-02-01", "value": 2.5}])"));

    // An unreadable date is refused before anything is written, so the one reading stays.
    EXPECT_THROW(test::await(addReading(
                     fx, *fx.find(u"m"_s), J(R"({"id": "r3", "date": "x", "value": 1})"))),
        std::exception);
    EXPECT_EQ(fx.find(u"m"_s)->data().at("readings").size(), 1u);
}

TEST(WaterMeterIds, DerivedAlikeOnEveryDevice)
{
    // The id follows from the point's id alone. Its exact text is pinned because a changed
    // derivation could leave two devices with two different meters for one point.
    EXPECT_EQ(waterMeterIdOf(u"p1"_s), u"75e0e02d-950f-5839-85ab-30e52b4c887b");
    EXPECT_EQ(waterMeterIdOf(u"p1"_s).size(), 36);
    EXPECT_NE(waterMeterIdOf(u"p2"_s), waterMeterIdOf(u"p1"_s));
}

TEST_F(MeterRecordsTest, TwoPointsOfAHomeBecomeOneMeter)
{
    fx.add(u"home"_s, u"home1"_s, J(R"({"title": "Maison"})"));
    fx.addMembership(u"h1"_s, u"u2"_s, u"member"_s);
    fx.add(Entity(u"p1"_s, u"plumbing"_s, u"u2"_s, u"h1"_s,
        J(R"({"title": "Compteur rue", "homeId": "home1", "point": "meter", "location": "Regard",
              "notes": "Clé carrée"})"),
        u"selected"_s, 3, false, { u"u3"_s }, { u"u1"_s, u"u4"_s }));
    point("p2", R"({"location": "Cave", "reference": "N° 42", "notes": "Clé carrée"})");
    point("p3", R"({"notes": "Relevé en mars"})");
    fx.add(
        u"task"_s, u"t1"_s, J(R"({"title": "Relever", "date": "2024-01-01", "parentId": "p1"})"));
    // A reference can name the point itself or go on after a slash, as p1/o1 does; both must go.
    // In the next record m/o1 belongs to no merged point and stays.
    fx.add(u"equipment"_s, u"e1"_s, J(R"({"title": "Adoucisseur", "homeId": "home1",
        "supplies": ["p1", "p1/o1"]})"));
    fx.add(u"equipment"_s, u"e2"_s, J(R"({"title": "Lave-linge", "homeId": "home1",
        "supplies": ["m/o1", "p2"]})"));
    fx.add(Entity(u"e3"_s, u"equipment"_s, u"u1"_s, u"other"_s,
        J(R"({"title": "Ailleurs", "homeId": "home9", "supplies": ["p2"]})"), u"household"_s));

    test::await(mergeWaterMeterPoints(fx));

    const QString meterId = waterMeterIdOf(u"p1"_s);
    ASSERT_EQ(fx.saved().size(), 3);
    // Each batch starts with the meter and ends with the deleted point, with the records that
    // referred to it between them. e3 is cleaned too, although it lies in another household and
    // home.
    EXPECT_EQ(savedIds(0), (QStringList { meterId, u"t1"_s, u"e1"_s, u"p1"_s }));
    EXPECT_EQ(savedIds(1), (QStringList { meterId, u"e2"_s, u"e3"_s, u"p2"_s }));
    EXPECT_EQ(savedIds(2), (QStringList { meterId, u"p3"_s }));

    const Entity &made = fx.saved()[0][0];
    EXPECT_EQ(made.kind(), u"meter");
    EXPECT_EQ(made.ownerId(), u"u1");
    EXPECT_EQ(made.householdId(), u"h1"_s);
    EXPECT_EQ(made.visibility(), u"selected");
    EXPECT_EQ(made.revision(), 0);
    EXPECT_EQ(made.readers(), QStringList { u"u3"_s });
    // u1 is now the owner and leaves the writers; u2, who owned p1, joins them, so neither loses
    // the right to write.
    EXPECT_EQ(made.writers(), (QStringList { u"u4"_s, u"u2"_s }));
    EXPECT_EQ(made.data(), J(R"({"homeId": "home1", "energy": "water", "title": "Compteur rue",
        "location": "Regard", "notes": "Clé carrée"})"));

    const EntityPtr meter = fx.find(meterId);
    // What the meter already says stays: Cave from p2 does not replace Regard. Missing fields are
    // filled, like the reference, and notes grow only by new text, so the repeated "Clé carrée" is
    // not added twice.
    EXPECT_EQ(meter->data(), J(R"({"homeId": "home1", "energy": "water", "title": "Compteur rue",
        "location": "Regard", "notes": "Clé carrée\nRelevé en mars", "reference": "N° 42"})"));
    // The task moves up to the home, not to the new meter. A supplies list left empty is removed
    // altogether.
    EXPECT_EQ(fx.find(u"t1"_s)->text("parentId"), u"home1");
    EXPECT_FALSE(fx.find(u"e1"_s)->data().contains("supplies"));
    EXPECT_EQ(fx.find(u"e2"_s)->data().at("supplies"), J(R"(["m/o1"])"));
    EXPECT_FALSE(fx.find(u"e3"_s)->data().contains("supplies"));
    for (const char *id : { "p1", "p2", "p3" })
        EXPECT_TRUE(fx.find(QString::fromUtf8(id))->deleted()) << id;

    test::await(mergeWaterMeterPoints(fx));
    EXPECT_EQ(fx.saved().size(), 3);
}

TEST_F(MeterRecordsTest, APointMergesIntoTheHomesWaterMeter)
{
    meter("elec", R"({"energy": "electricity"})");
    meter("m", R"({"title": "Principal", "location": "Cave", "notes": "Vanne à gauche",
        "readings": [{"id": "r", "date": "2024-01-01", "value": 3}]})");
    // The location is the same and "Vanne" is already part of "Vanne à gauche", so nothing is left
    // to add.
    point("same", R"({"location": "Cave", "notes": "Vanne"})");
    test::await(mergeWaterMeterPoints(fx));
    // The meter already says all the point said: only the point goes.
    ASSERT_EQ(fx.saved().size(), 1);
    EXPECT_EQ(savedIds(0), QStringList { u"same"_s });

    // Jardin gives way to the stored Cave, and only the missing reference is taken over; the
    // readings stay as they were.
    point("more", R"({"location": "Jardin", "reference": "R7"})");
    test::await(mergeWaterMeterPoints(fx));
    ASSERT_EQ(fx.saved().size(), 2);
    EXPECT_EQ(fx.find(u"m"_s)->data(), J(R"({"title": "Principal", "homeId": "home1",
        "energy": "water", "location": "Cave", "notes": "Vanne à gauche",
        "readings": [{"id": "r", "date": "2024-01-01", "value": 3}], "reference": "R7"})"));
}

// p stays because the water meter of its home is locked, and no second meter is made beside it. r
// stays because it is locked itself. q must still go through, so a point that has to stay does not
// end the run.
TEST_F(MeterRecordsTest, PointsTheUserMayNotChangeStay)
{
    meter("locked", "{}");
    point("p", "{}");
    fx.add(u"plumbing"_s, u"q"_s, J(R"({"title": "Autre", "homeId": "home2", "point": "meter"})"));
    fx.add(u"plumbing"_s, u"r"_s,
        J(R"({"title": "Verrouillé", "homeId": "home3", "point": "meter"})"));
    fx.setEditable(
        [](const Entity &entity) { return entity.id() != u"locked" && entity.id() != u"r"; });
    test::await(mergeWaterMeterPoints(fx));
    ASSERT_EQ(fx.saved().size(), 1);
    EXPECT_EQ(savedIds(0), (QStringList { waterMeterIdOf(u"q"_s), u"q"_s }));
    EXPECT_FALSE(fx.find(u"p"_s)->deleted());
    EXPECT_FALSE(fx.find(u"r"_s)->deleted());
    EXPECT_EQ(fx.find(waterMeterIdOf(u"q"_s))->text("title"), u"Autre");
}

TEST_F(MeterRecordsTest, AFailedSaveEndsTheUpgrade)
{
    point("p1", R"({"homeId": "home1"})");
    point("p2", R"({"homeId": "home2"})");
    // Only the next save fails. The error reaches the caller with neither point deleted, and the
    // failed batch is not among the saved ones, so the two batches counted at the end both come
    // from the second run.
    fx.failNextSave(u"Espace verrouillé."_s);
    EXPECT_THROW(test::await(mergeWaterMeterPoints(fx)), std::exception);
    EXPECT_FALSE(fx.find(u"p1"_s)->deleted());
    EXPECT_FALSE(fx.find(u"p2"_s)->deleted());
    test::await(mergeWaterMeterPoints(fx));
    EXPECT_EQ(fx.saved().size(), 2);
}

} // namespace
