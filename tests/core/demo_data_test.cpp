/*
 * Checks the sample household that demoEntities builds for a given opening moment, and the user
 * and memberships that go with it. The tests build a list for one or more chosen moments, find
 * records in it by kind and title, by id, by module number or by position, and compare their JSON
 * with expected values. Ids are random for each call, so expected references are built from ids
 * found in the same list. Dates fall into groups tested apart: some move with the opening day,
 * some with its month or year, and some stay fixed. No test depends on another having run.
 */
#include "core/demo_data.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUuid>

#include <map>
#include <string>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;

// Builds a moment in the machine's local time zone, noon unless told otherwise. Near a clock
// change, what a given hour means therefore depends on where the tests run.
QDateTime demoAt(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Returns a string without the JSON quotes that dump would add, so module numbers can be compared
// with plain text; other values come back as JSON.
std::string text(const Json &value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// JSON text and std::string are UTF-8 here, so Qt strings pass through this before being compared
// with them or printed in a failure message.
std::string utf8(const QString &value)
{
    return value.toStdString();
}

// A string that is not an ISO date gives an invalid QDate, which then fails the comparison with a
// real date; a value that is not a string throws.
QDate dateOf(const Json &value)
{
    return QDate::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODate);
}

// Finds the first record of this kind with this title. The result refers into the list, so the
// list must outlive it. A missing record throws, which fails the test with the wanted title in the
// message.
const Entity &record(const QList<Entity> &records, const char *kind, const std::string &title)
{
    for (const Entity &entity : records)
        if (entity.kind() == QString::fromUtf8(kind) && entity.data().value("title", "") == title)
            return entity;
    throw std::runtime_error("no sample " + std::string(kind) + " titled " + title);
}

// Unlike record, a missing id gives null here, so a test can report the broken reference and go
// on. The pointer is into the list passed in.
const Entity *byId(const QList<Entity> &records, const std::string &id)
{
    for (const Entity &entity : records)
        if (entity.id() == QString::fromStdString(id))
            return &entity;
    return nullptr;
}

// The module of the main panel numbered `number`.
const Entity &module(const QList<Entity> &records, const char *number)
{
    // A circuit without a number reads as an empty string and so is never matched by a real one;
    // row r3 holds such a module.
    for (const Entity &entity : records)
        if (entity.kind() == u"circuit" && entity.data().value("number", "") == number)
            return entity;
    throw std::runtime_error("no module " + std::string(number));
}

// The person records in creation order: first adult, second adult, child.
QList<const Entity *> people(const QList<Entity> &records)
{
    // The result holds pointers into the caller's list, which must stay alive and unchanged while
    // they are used.
    QList<const Entity *> result;
    for (const Entity &entity : records)
        if (entity.kind() == u"person")
            result.append(&entity);
    return result;
}

// Opening moments chosen for their edges: a plain day, the last minute of January, midnight on a
// leap day, the spring and autumn clock changes in Europe, and the evening of the last day of a
// year. At 02:30 on 25 October the Central European clock passes the same time twice.
const QDateTime openingDays[] = {
    demoAt(2026, 3, 25),
    demoAt(2026, 1, 31, 23, 59),
    demoAt(2028, 2, 29, 0, 0),
    demoAt(2026, 3, 29, 3, 0),
    demoAt(2026, 10, 25, 2, 30),
    demoAt(2026, 12, 31, 18, 0),
};

TEST(DemoData, EveryRecordIsValidAndOwnedByTheDemonstration)
{
    for (const QDateTime &now : openingDays) {
        SCOPED_TRACE(utf8(now.toString(Qt::ISODate)));
        const QList<Entity> records = demoEntities(now);
        // Stops this test on a wrong count, before first() is called on what could be an empty
        // list. Adding or removing a sample record means changing this number and the runs in
        // KindsComeInCreationOrder.
        ASSERT_EQ(records.size(), 66);
        // The household must be the first record, since its id is what the other records are
        // compared with below.
        const QString household = records.first().id();
        for (const Entity &entity : records) {
            SCOPED_TRACE(utf8(entity.kind() + u' ' + entity.id() + u' ' + entity.title()));
            // validate reports a bad record by throwing. Catching it here lets the loop go on, so
            // one run lists all the bad records, named by the trace above.
            try {
                entity.validate();
            } catch (const std::exception &error) {
                ADD_FAILURE() << error.what();
            }
            EXPECT_EQ(entity.ownerId(), u"demo");
            EXPECT_EQ(entity.revision(), 0);
            EXPECT_FALSE(entity.deleted());
            EXPECT_TRUE(entity.readers().isEmpty());
            EXPECT_TRUE(entity.writers().isEmpty());
            // Having the title first shows that the JSON object keeps the order in which keys were
            // added; the dump comparisons further down rely on that order.
            EXPECT_EQ(entity.data().begin().key(), "title");
            // The gift note is the one private record; the rest are shared with the household.
            EXPECT_EQ(entity.visibility(),
                entity.title() == u"Idées de cadeaux" ? u"private"_s : u"household"_s);
            // The household cannot belong to itself, so it carries no household id, while the
            // others must carry exactly its id.
            if (entity.kind() == u"household")
                EXPECT_FALSE(entity.householdId().has_value());
            else
                EXPECT_EQ(entity.householdId().value_or(QString()), household);
        }
    }
}

TEST(DemoData, KindsComeInCreationOrder)
{
    // Shortens the list of kinds to runs, so that a record moved out of place shows up as a
    // changed run.
    QStringList runs;
    QString previous;
    for (const Entity &entity : demoEntities(demoAt(2026, 3, 25))) {
        if (entity.kind() == previous) {
            // A run of one has no count yet: "home" has nothing after the sign, reads as 0, is
            // raised to 1 and becomes "home×2". A third would read 2 and write "home×3".
            const qsizetype times = runs.last().section(u'×', 1).toLongLong();
            runs.last() = previous + u'×' + QString::number(std::max<qsizetype>(times, 1) + 1);
        } else {
            runs.append(entity.kind());
        }
        previous = entity.kind();
    }
    // The counts in these runs add up to the 66 records expected by the first test.
    EXPECT_EQ(runs.join(u", "),
        u"household, home×2, panel, circuit×17, plumbing×6, intervention, equipment×3, "
        u"intervention, equipment×2, meter×2, project×4, intervention×2, plant×4, vehicle×2, "
        u"intervention×2, pet, note×2, pet, person×3, intervention×2, task×5, event×2"_s);
}

TEST(DemoData, IdsAreUniqueRandomAndNewAtEveryCall)
{
    const QList<Entity> first = demoEntities(demoAt(2026, 3, 25));
    const QList<Entity> second = demoEntities(demoAt(2026, 3, 25));
    QSet<QString> seen;
    for (const Entity &entity : first) {
        SCOPED_TRACE(utf8(entity.title()));
        // A string that is no UUID parses to a null one, whose version is not Random, so this
        // checks the format as well as the version.
        EXPECT_EQ(QUuid::fromString(entity.id()).version(), QUuid::Random);
        // The lookup must come before the insert, or each id would find itself.
        EXPECT_FALSE(seen.contains(entity.id()));
        seen.insert(entity.id());
    }
    // By now the set holds the ids of the first call only, so this compares the two calls; repeats
    // within the second list are not looked for.
    for (const Entity &entity : second)
        EXPECT_FALSE(seen.contains(entity.id())) << utf8(entity.title());
}

TEST(DemoData, EveryReferencePointsAtASampleRecord)
{
    const QList<Entity> records = demoEntities(demoAt(2026, 10, 25, 2, 30));
    // Records a missing target as a failure and still returns null, so callers must test the
    // result. A fatal ASSERT cannot be used here because it needs a function that returns void.
    const auto target = [&](const Json &data, const char *key) -> const Entity * {
        const Entity *found = byId(records, data.at(key).get<std::string>());
        EXPECT_NE(found, nullptr) << key << " " << data.at(key);
        return found;
    };
    // A broken reference yields "(none)", which equals no expected kind, so the comparison fails
    // with a readable message instead of following a null pointer.
    const auto kindOf = [&](const Json &id) {
        const Entity *found = byId(records, id.get<std::string>());
        return found ? found->kind() : u"(none)"_s;
    };
    // Counted so that the checks below cannot pass merely because no record had the key; the
    // totals are compared after the loop.
    int protectedModules = 0;
    int supplied = 0;
    for (const Entity &entity : records) {
        SCOPED_TRACE(utf8(entity.kind() + u' ' + entity.title()));
        const Json &data = entity.data();
        if (entity.householdId()) {
            const Entity *household = byId(records, utf8(*entity.householdId()));
            ASSERT_NE(household, nullptr);
            EXPECT_EQ(household->kind(), u"household");
        }
        const auto kindAt = [&](const char *key) {
            return data.contains(key) ? kindOf(data.at(key)) : u"(none)"_s;
        };
        if (data.contains("homeId")) {
            EXPECT_EQ(kindAt("homeId"), u"home");
        }
        if (data.contains("vehicleId")) {
            EXPECT_EQ(kindAt("vehicleId"), u"vehicle");
        }
        // A parent may be of several kinds, so membership in this list is tested rather than one
        // kind. A new kind of parent has to be added here.
        if (data.contains("parentId")) {
            EXPECT_TRUE(
                QStringList({ u"home"_s, u"plumbing"_s, u"equipment"_s, u"pet"_s, u"person"_s })
                    .contains(kindAt("parentId")))
                << data.at("parentId");
        }
        if (data.contains("circuitId")) {
            EXPECT_EQ(kindAt("circuitId"), u"circuit");
        }
        if (data.contains("protectedBy")) {
            ++protectedModules;
            if (const Entity *rcd = target(data, "protectedBy")) {
                EXPECT_EQ(rcd->data().value("device", ""), "rcd");
                // The protecting module must sit on the same row. The two defaults differ on
                // purpose of the comparison: if both row ids were missing, "" and "?" would still
                // be unequal.
                EXPECT_EQ(rcd->data().value("rowId", ""), data.value("rowId", "?"));
            }
        }
        if (data.contains("panelId")) {
            const Entity *panel = target(data, "panelId");
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->kind(), u"panel");
            // Rows are not records of their own but entries inside the panel, so the row id is
            // looked up in the panel's list rather than with byId.
            bool rowFound = false;
            for (const Json &row : panel->data().at("rows"))
                rowFound = rowFound || row.at("id") == data.at("rowId");
            EXPECT_TRUE(rowFound) << data.at("rowId");
        }
        for (const Json &supply : data.value("supplies", Json::array())) {
            ++supplied;
            // A supply joins two ids with a slash, the manifold record and an outlet inside it, as
            // in the washing machine's reference ending in "/f4". Both halves have to resolve.
            const QStringList parts = QString::fromStdString(supply.get<std::string>()).split(u'/');
            ASSERT_EQ(parts.size(), 2);
            const Entity *manifold = byId(records, utf8(parts[0]));
            ASSERT_NE(manifold, nullptr) << supply;
            EXPECT_EQ(manifold->data().value("point", ""), "manifold");
            bool outletFound = false;
            for (const Json &outlet : manifold->data().at("outlets"))
                outletFound = outletFound || outlet.at("id") == utf8(parts[1]);
            EXPECT_TRUE(outletFound) << supply;
        }
    }
    // Of the 17 circuits, 13 name a protecting module.
    EXPECT_EQ(protectedModules, 13);
    EXPECT_EQ(supplied, 2);
}

TEST(DemoData, TwoCallsDifferOnlyByIds)
{
    // Same day, twelve hours apart: the time of day must not change the content, only the ids may
    // differ.
    const QList<Entity> first = demoEntities(demoAt(2026, 7, 14, 9, 0));
    const QList<Entity> second = demoEntities(demoAt(2026, 7, 14, 21, 0));
    ASSERT_EQ(first.size(), second.size());
    // Records are paired by position, so both calls must also produce them in the same order.
    for (qsizetype i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(utf8(first[i].title()));
        std::string data = second[i].data().dump();
        // Put the first call's ids in place of the second's, references included.
        for (qsizetype j = 0; j < second.size(); ++j) {
            const std::string from = utf8(second[j].id());
            const std::string to = utf8(first[j].id());
            // The search resumes where the replacement starts, so it ends only because the new id
            // does not contain the old one. Ids from two calls must differ for this to hold.
            // Matching raw text also catches ids inside longer strings, such as supplies.
            for (auto at = data.find(from); at != std::string::npos; at = data.find(from, at))
                data.replace(at, from.size(), to);
        }
        EXPECT_EQ(data, first[i].data().dump());
        EXPECT_EQ(second[i].kind(), first[i].kind());
        EXPECT_EQ(second[i].visibility(), first[i].visibility());
    }
}

// Dates counted in days from the opening day: where they are and how far from it.
struct DayProbe {
    const char *kind;
    std::string title;
    const char *path;
    // Negative for days before the opening, zero for the opening day itself.
    int days;
};

// Opened on 25 March 2026, the washing machine's warranty at 20 days falls on 14 April, the date
// also expected in CalendarDatesCarryAcrossMonthsAndYears.
const DayProbe dayProbes[] = {
    { "home", "Maison des Tilleuls", "/todo/0/date", 6 },
    { "home", "Maison des Tilleuls", "/todo/2/date", 40 },
    { "equipment", "Lave-linge", "/warranty", 20 },
    { "intervention", "Entretien annuel", "/date", -350 },
    { "project", "Isoler les combles", "/date", 45 },
    { "vehicle", "Peugeot 308", "/todo/2/date", 4 },
    { "pet", "Moka", "/todo/0/date", 3 },
    { "pet", "Moka", "/todo/1/date", 45 },
    { "task", "Antiparasitaire", "/date", 12 },
    { "task", "Contrôle technique", "/date", -3 },
    { "task", "Nettoyer les filtres de la VMC", "/date", 0 },
    { "task", "Classer la facture des travaux", "/date", 2 },
    { "task", "Relever le compteur d’eau", "/date", 20 },
    { "event", "Rendez-vous cuisiniste", "/date", 1 },
};

TEST(DemoData, DatesMoveWithTheOpeningDay)
{
    const struct {
        const char *name;
        QDateTime from;
        QDateTime to;
    } cases[] = {
        { "across a month end", demoAt(2026, 1, 28), demoAt(2026, 2, 3) },
        { "across a year end", demoAt(2026, 12, 30, 23, 0), demoAt(2027, 1, 2, 8, 0) },
        { "into the spring daylight-saving day", demoAt(2026, 3, 28, 23, 30),
            demoAt(2026, 3, 29, 3, 0) },
        { "over the autumn daylight-saving day", demoAt(2026, 10, 24, 0, 30),
            demoAt(2026, 10, 26, 0, 30) },
        { "over a leap day", demoAt(2028, 2, 27), demoAt(2028, 3, 1) },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QList<Entity> before = demoEntities(row.from);
        const QList<Entity> after = demoEntities(row.to);
        // Counts calendar days, not elapsed hours. From 28 March 23:30 to 29 March 03:00 is one
        // day although only a few hours pass, and the leap-day case, 27 February to 1 March 2028,
        // is three.
        const qint64 shift = row.from.date().daysTo(row.to.date());
        for (const DayProbe &probe : dayProbes) {
            SCOPED_TRACE(probe.title + probe.path);
            const Json::json_pointer path(probe.path);
            const QDate early = dateOf(record(before, probe.kind, probe.title).data().at(path));
            const QDate late = dateOf(record(after, probe.kind, probe.title).data().at(path));
            // This fixes the distance from the first opening day; the next check shows that the
            // date moves by the same shift as the opening.
            EXPECT_EQ(early, row.from.date().addDays(probe.days));
            EXPECT_EQ(early.daysTo(late), shift);
        }
        // The list ends with two events, so this is the first of them, taken by position. Its date
        // must be the opening day.
        const Json &dinner = before[before.size() - 2].data();
        EXPECT_EQ(dinner.at("date"), utf8(isoDate(row.from)));
    }
}

TEST(DemoData, CalendarDatesCarryAcrossMonthsAndYears)
{
    // Opening on the 31st shows that the expected days of the month do not come from the opening
    // day: the month and year move while the 12th, 15th or 18th stays.
    const QList<Entity> january = demoEntities(demoAt(2027, 1, 31));
    EXPECT_EQ(record(january, "project", "Remplacer la porte d’entrée").data().at("finished"),
        "2026-10-12");
    const Entity &child = *people(january).at(2);
    // July 2024 is 30 months before January 2027, and the last measure, July 2026, is 6 months
    // before. Opening in March 2026 gives September 2023 and September 2025 instead, at the same
    // distances.
    EXPECT_EQ(child.data().at("measures").at(0).at("date"), "2024-07-15");
    EXPECT_EQ(child.data().at("measures").at(2).at("date"), "2026-07-15");
    // The birth year follows the opening year: 2027 gives 2020 here, and 2026 gives 2019 in the
    // test of the child's record.
    EXPECT_EQ(child.data().at("born"), "2020-04-12");
    EXPECT_EQ(
        record(january, "intervention", "Révision des 65 000 km").data().at("date"), "2026-11-18");
    EXPECT_EQ(record(january, "intervention", "Vaccins annuels").data().at("date"), "2026-01-05");

    const QList<Entity> march = demoEntities(demoAt(2026, 3, 25));
    const Json &washer = record(march, "equipment", "Lave-linge").data();
    EXPECT_EQ(washer.at("purchased"), "2024-04-14");
    // Exactly two years after the purchase date, and 20 days after the opening, so the two dates
    // have to move together.
    EXPECT_EQ(washer.at("warranty"), "2026-04-14");
    EXPECT_EQ(record(march, "vehicle", "Honda CB500").data().at("registered"), "2021-05-04");
    EXPECT_EQ(record(march, "equipment", "Four encastrable").data().at("warranty"), "2027-03-15");
    EXPECT_EQ(record(march, "equipment", "Chaudière gaz").data().at("purchased"), "2020-10-02");
    // Five months before March falls in the year before, so the year has to be carried back along
    // with the month. The three dates after it cross the same boundary.
    EXPECT_EQ(record(march, "intervention", "Ramonage").data().at("date"), "2025-10-20");
    EXPECT_EQ(
        record(march, "intervention", "Remplacement des filtres").data().at("date"), "2025-09-02");
    EXPECT_EQ(
        record(march, "intervention", "Pneus et freins avant").data().at("date"), "2025-11-06");
    EXPECT_EQ(
        record(march, "intervention", "Visite chez le pédiatre").data().at("date"), "2025-09-15");
}

TEST(DemoData, FixedDatesStayPut)
{
    // Runs through opening days from 2026 to 2028, so a date that followed the opening day, month
    // or year would differ in at least one pass.
    for (const QDateTime &now : openingDays) {
        SCOPED_TRACE(utf8(now.toString(Qt::ISODate)));
        const QList<Entity> records = demoEntities(now);
        EXPECT_EQ(module(records, "Q1").data().at("verified"), "2026-05-10");
        EXPECT_EQ(
            record(records, "intervention", "Détartrage et anode").data().at("date"), "2025-11-14");
        EXPECT_EQ(people(records).at(0)->data().at("born"), "1988-06-21");
        EXPECT_EQ(people(records).at(1)->data().at("born"), "1987-02-03");
        EXPECT_EQ(record(records, "pet", "Moka").data().at("born"), "2021-04-12");
        EXPECT_EQ(record(records, "pet", "Pixel").data().at("born"), "2019-08-30");
        // Only a year is stored for this plant, not a full date.
        EXPECT_EQ(record(records, "plant", "Olivier").data().at("planted"), "2024");
    }
}

TEST(DemoData, GardenMonthsFollowTheOpeningMonth)
{
    const struct {
        int month;
        // First and last month of the span, from the opening month to four months later, wrapping
        // after December: 8 gives 8 to 12, and 9 gives 9 to 1.
        Json hedge;
        // The span runs from the month before the opening to the opening month, so January wraps
        // back to December.
        Json lavender;
    } cases[] = {
        { 1, { 1, 5 }, { 12, 1 } },
        { 8, { 8, 12 }, { 7, 8 } },
        { 9, { 9, 1 }, { 8, 9 } },
        { 10, { 10, 2 }, { 9, 10 } },
        { 12, { 12, 4 }, { 11, 12 } },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.month);
        const QList<Entity> records = demoEntities(demoAt(2026, row.month, 15));
        EXPECT_EQ(record(records, "plant", "Haie de laurier").data().at("care").dump(),
            Json({ { "prune", row.hedge } }).dump());
        EXPECT_EQ(record(records, "plant", "Lavande").data().at("care").dump(),
            Json({ { "prune", row.lavender } }).dump());
        // These months are the same in all the cases: the roses do not follow the opening month.
        EXPECT_EQ(record(records, "plant", "Rosiers").data().at("care").dump(),
            R"({"prune":[2,3],"treat":[4,5],"feed":[3,6]})");
    }
}

TEST(DemoData, ReadingsCoverThreeYearsWhateverTheMonth)
{
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        // Late in the month, but on a day that exists in all of them; the readings must still fall
        // on the first.
        const QDateTime now = demoAt(2026, month, month == 2 ? 28 : 30);
        const QList<Entity> records = demoEntities(now);
        const QString firstOfMonth = isoDate(QDate(2026, month, 1));
        const struct {
            const char *title;
            std::size_t count;
            char prefix;
            // Months between two readings, also used in numbering their ids.
            int step;
            // Zero means the first value depends on the opening month and is checked against a
            // range instead.
            double first;
            double last;
        } meters[] = {
            { "Compteur électrique", 36, 'e', 1, 0, 27682 },
            { "Compteur d’eau", 18, 'w', 2, 719, 1024 },
        };
        for (const auto &meter : meters) {
            SCOPED_TRACE(meter.title);
            const Json &readings = record(records, "meter", meter.title).data().at("readings");
            // Stops on a wrong count, because the index arithmetic and the calls to front and back
            // below depend on it.
            ASSERT_EQ(readings.size(), meter.count);
            for (std::size_t i = 0; i < readings.size(); ++i) {
                const Json &reading = readings[i];
                // Ids count months back from the newest reading, while the list runs oldest first.
                // For water, the first of 18 readings gives (18 - 1 - 0) × 2 = 34, so "w34", and
                // the last gives "w0".
                const int n = int(meter.count - 1 - i) * meter.step;
                EXPECT_EQ(reading.at("id"), meter.prefix + std::to_string(n));
                // Stepping from the first of the month never lands on a missing day, so no date is
                // shortened to a month's end.
                EXPECT_EQ(dateOf(reading.at("date")), QDate(2026, month, 1).addMonths(-n));
                EXPECT_TRUE(reading.at("value").is_number_float());
                // The oldest reading has nothing before it to compare with; from there on the
                // meter must strictly rise.
                if (i > 0) {
                    EXPECT_GT(reading.at("value").get<double>(),
                        readings[i - 1].at("value").get<double>());
                }
            }
            EXPECT_EQ(readings.back().at("date"), utf8(firstOfMonth));
            // The newest value is the same whatever the opening month.
            EXPECT_EQ(readings.back().at("value").get<double>(), meter.last);
            const double first = readings.front().at("value").get<double>();
            if (meter.first > 0) {
                EXPECT_EQ(first, meter.first);
            } else {
                // The final electricity value is fixed, so the oldest one varies with the months
                // in between. A January opening gives 18070, the upper bound.
                EXPECT_GE(first, 17757);
                EXPECT_LE(first, 18070);
            }
        }
    }
}

TEST(DemoData, ElectricityUseIsTheMonthBeforeWithOlderYearsHigher)
{
    // Opened in January: e35 counts December's 400 kWh at +12 %, e0 December's at face value.
    const Json readings = record(demoEntities(demoAt(2026, 1, 10)), "meter", "Compteur électrique")
                              .data()
                              .at("readings");
    // The whole first reading is compared as text, which also pins the ".0" of a real number.
    EXPECT_EQ(readings.front().dump(), R"({"id":"e35","date":"2023-02-01","value":18070.0})");
    EXPECT_EQ(readings[1].at("value").get<double>() - 18070, 426); // February, 380 × 1.12
    // At index i the id is "e" followed by 35 - i, so index 12 is e23, dated 1 February 2024, and
    // its rise is the use of January 2024.
    EXPECT_EQ(readings[12].at("value").get<double>() - readings[11].at("value").get<double>(),
        445); // e23, January, 420 × 1.06 = 445.2
    // The step between e1 and e0 is December 2025, 400 with no increase applied, against 1.12 and
    // 1.06 in the older steps above.
    EXPECT_EQ(readings[35].at("value").get<double>() - readings[34].at("value").get<double>(), 400);
}

TEST(DemoData, MembershipsMatchTheSamplePeople)
{
    const QList<Entity> records = demoEntities(demoAt(2026, 3, 25));
    const QList<const Entity *> family = people(records);
    const std::string firstAdult = utf8(family.at(0)->title());
    const std::string secondAdult = utf8(family.at(1)->title());
    // A member's id is "demo-" followed by the name in lower case, so renaming the second adult
    // changes the id with it.
    const std::string memberId = "demo-" + utf8(family.at(1)->title().toLower());

    // The demonstration user is the first adult, and "demo" is the same id that owns the records.
    EXPECT_EQ(demoUser().dump(), Json({ { "id", "demo" }, { "name", firstAdult } }).dump());

    // The household id passed in must come back unchanged in each of the three memberships.
    const QList<Json> memberships = demoMemberships(u"foyer-1"_s);
    ASSERT_EQ(memberships.size(), 3);
    EXPECT_EQ(memberships[0].dump(),
        Json({ { "householdId", "foyer-1" }, { "userId", "demo" }, { "name", firstAdult },
                 { "role", "admin" } })
            .dump());
    EXPECT_EQ(memberships[1].dump(),
        Json({ { "householdId", "foyer-1" }, { "userId", memberId }, { "name", secondAdult },
                 { "role", "member" } })
            .dump());
    const QString sitter = QString::fromStdString(memberships[2].at("name").get<std::string>());
    ASSERT_TRUE(sitter.endsWith(u", baby-sitter"));
    // Only the part before the comma goes into the id, while the full name keeps the ",
    // baby-sitter" ending.
    EXPECT_EQ(memberships[2].dump(),
        Json({ { "householdId", "foyer-1" },
                 { "userId", "demo-" + utf8(sitter.section(u',', 0, 0).toLower()) },
                 { "name", utf8(sitter) }, { "role", "reader" } })
            .dump());
    // Two of these ids are derived from names, so a new sample name must still give an id that
    // isIdentifier accepts.
    for (const Json &membership : memberships)
        EXPECT_TRUE(isIdentifier(membership.at("userId"))) << membership;

    // The to-dos name the members by the same ids and first names.
    const Json &rotated = record(records, "task", "Nettoyer les filtres de la VMC").data();
    EXPECT_EQ(rotated.at("rotation").dump(),
        Json::array({ Json { { "name", firstAdult }, { "id", "demo" } },
                        Json { { "name", secondAdult }, { "id", memberId } } })
            .dump());
    const Json &filed = record(records, "task", "Classer la facture des travaux").data();
    // A task stores both the name and the id of its assignee, and the two must stay in agreement.
    EXPECT_EQ(filed.at("assignee"), secondAdult);
    EXPECT_EQ(filed.at("assigneeId"), memberId);
    // The note quotes the second adult's name in its text, so it has to change along with that
    // person's title.
    EXPECT_EQ(record(records, "note", "Idées de cadeaux").data().at("text"),
        "Un livre de cuisine pour " + secondAdult + "\nDes places de concert");
}

// A few records as the sample describes them, key by key and in key order.
class PinnedRecords : public ::testing::Test {
protected:
    std::string id(const Entity &entity) const { return utf8(entity.id()); }

    // Must stay the first field: members are initialized in the order they are declared, and the
    // two ids below are looked up in this list. A new fixture is made for each test, so ids hold
    // within one test only.
    const QList<Entity> records = demoEntities(demoAt(2026, 3, 25));
    const std::string home = id(record(records, "home", "Maison des Tilleuls"));
    const std::string panel = id(record(records, "panel", "Tableau principal"));
};

TEST_F(PinnedRecords, ModulesNumberTheirPositionWithinEachRow)
{
    // Gathers module numbers by row id, in the order the records come.
    std::map<std::string, std::vector<std::string>> rows;
    for (const Entity &entity : records)
        if (entity.kind() == u"circuit") {
            const Json &data = entity.data();
            ASSERT_TRUE(data.at("position").is_number_integer());
            ASSERT_TRUE(data.at("modules").is_number_integer());
            std::vector<std::string> &row = rows[data.at("rowId").get<std::string>()];
            // Checked before the push, so the expected position is the number of modules already
            // seen on the row, starting at 0. It counts modules, not their width: ID1 is two
            // modules wide, yet Q1 after it is at position 1.
            EXPECT_EQ(data.at("position").get<std::size_t>(), row.size());
            row.push_back(text(data.value("number", Json("—"))));
        }
    EXPECT_EQ(rows["r1"], (std::vector<std::string> { "ID1", "Q1", "Q2", "Q3", "Q4" }));
    EXPECT_EQ(rows["r2"], (std::vector<std::string> { "ID2", "Q5", "Q6", "Q7", "Q8" }));
    // The dash stands for the module that has no number. Q11 comes fifth, which matches the
    // position 4 in its full record in the next test.
    EXPECT_EQ(
        rows["r3"], (std::vector<std::string> { "ID3", "Q9", "KM1", "Q10", "Q11", "Q12", "—" }));
}

TEST_F(PinnedRecords, ModuleWithAStatusToCheck)
{
    // The nested pairs become one JSON object that keeps this order, and comparing dumps makes
    // order and types count: position and modules are numbers, while the rating is a string.
    const Json expected = {
        { "title", "Portail et éclairage jardin" },
        { "homeId", home },
        { "panelId", panel },
        { "rowId", "r3" },
        { "position", 4 },
        { "status", "check" },
        { "device", "breaker" },
        { "modules", 1 },
        { "rating", "10" },
        { "number", "Q11" },
        { "rooms", "Jardin" },
        { "loads",
            Json::array({ Json { { "id", "l1" }, { "label", "Portail" }, { "room", "Jardin" } },
                Json { { "id", "l2" }, { "label", "Éclairage" }, { "room", "Jardin" } } }) },
        { "notes", "Étiquette effacée, à confirmer en coupant le circuit." },
        { "protectedBy", id(module(records, "ID3")) },
    };
    EXPECT_EQ(module(records, "Q11").data().dump(), expected.dump());
    // This module has rcd keys, sensitivity and type, and no protectedBy, rooms, loads or notes.
    // The exact text would show any of them added, even if empty.
    EXPECT_EQ(module(records, "ID1").data().dump(),
        Json({ { "title", "Différentiel éclairage et prises" }, { "homeId", home },
                 { "panelId", panel }, { "rowId", "r1" }, { "position", 0 }, { "status", "ok" },
                 { "device", "rcd" }, { "modules", 2 }, { "rating", "40" }, { "sensitivity", "30" },
                 { "rcdType", "AC" }, { "number", "ID1" } })
            .dump());
    // This load has no room, and the key is left out rather than stored empty.
    EXPECT_EQ(module(records, "KM1").data().at("loads").dump(),
        R"([{"id":"l1","label":"Commande du chauffe-eau"}])");
}

TEST_F(PinnedRecords, ColdManifoldAndTheMachinesItFeeds)
{
    const Entity &manifold = record(records, "plumbing", "Nourrice eau froide");
    // Optional outlet keys appear only where they apply: f3 has no rooms, and only f6 carries
    // closed and notes.
    const Json expected = {
        { "title", "Nourrice eau froide" },
        { "homeId", home },
        { "point", "manifold" },
        { "water", "cold" },
        { "location", "Cave, à droite de la vanne générale" },
        { "status", "ok" },
        { "outlets",
            Json::array({
                Json {
                    { "id", "f1" }, { "label", "Cuisine" }, { "rooms", "Évier, lave-vaisselle" } },
                Json {
                    { "id", "f2" }, { "label", "Salle de bain" }, { "rooms", "Lavabo, douche" } },
                Json { { "id", "f3" }, { "label", "WC étage" } },
                Json { { "id", "f4" }, { "label", "Buanderie" }, { "rooms", "Lave-linge" } },
                Json {
                    { "id", "f5" }, { "label", "Chauffe-eau" }, { "rooms", "Arrivée du ballon" } },
                Json { { "id", "f6" }, { "label", "Robinet du jardin" }, { "closed", true },
                    { "notes", "Fermé et purgé pour l’hiver." } },
            }) },
    };
    EXPECT_EQ(manifold.data().dump(), expected.dump());

    // The supply is the manifold's id plus "/f4", the outlet labelled Buanderie whose rooms name
    // the washing machine. Json::array makes the single entry an explicit array instead of leaving
    // it to how braces are read.
    const Json washer = {
        { "title", "Lave-linge" },
        { "homeId", home },
        { "location", "Buanderie" },
        { "brand", "Samsung" },
        { "model", "WW90T" },
        { "purchased", "2024-04-14" },
        { "warranty", "2026-04-14" },
        { "circuitId", id(module(records, "Q7")) },
        { "supplies", Json::array({ id(manifold) + "/f4" }) },
    };
    EXPECT_EQ(record(records, "equipment", "Lave-linge").data().dump(), washer.dump());

    // The water heater is a plumbing record, not equipment, yet it points at a circuit just as the
    // washing machine does.
    const Json heater = {
        { "title", "Chauffe-eau" },
        { "homeId", home },
        { "point", "water_heater" },
        { "location", "Cellier" },
        { "reference", "Atlantic Chaufféo 200 L" },
        { "status", "ok" },
        { "circuitId", id(module(records, "Q9")) },
    };
    EXPECT_EQ(record(records, "plumbing", "Chauffe-eau").data().dump(), heater.dump());
}

TEST_F(PinnedRecords, CarServiceWithItsOperations)
{
    // The garage is read back from the record itself, so the comparison pins where the key stands
    // but not its value. The four item amounts, 89.9 + 25 + 35 + 40, add up to the total of 189.9,
    // and all are stored as strings.
    const Json expected = {
        { "title", "Révision des 65 000 km" },
        { "date", "2026-01-18" },
        { "vehicleId", id(record(records, "vehicle", "Peugeot 308")) },
        { "counter", "65000" },
        { "garage",
            record(records, "intervention", "Révision des 65 000 km")
                .text("garage")
                .toStdString() },
        { "amount", "189.9" },
        { "items",
            Json::array({ Json { { "id", "r1" }, { "label", "Vidange" }, { "amount", "89.9" } },
                Json { { "id", "r2" }, { "label", "Filtre à huile" }, { "amount", "25" } },
                Json { { "id", "r3" }, { "label", "Filtre à air" }, { "amount", "35" } },
                Json { { "id", "r4" }, { "label", "Filtre d’habitacle" }, { "amount", "40" } } }) },
    };
    const Entity &service = record(records, "intervention", "Révision des 65 000 km");
    EXPECT_EQ(service.data().dump(), expected.dump());
    // Covers the one value that the comparison above takes from the record: it must not be blank.
    EXPECT_FALSE(service.text("garage").trimmed().isEmpty());
    // A visit without a price has no amount key at all, rather than an empty or zero one.
    EXPECT_FALSE(
        record(records, "intervention", "Visite chez le pédiatre").data().contains("amount"));
}

TEST_F(PinnedRecords, RepeatedTaskTakenInTurns)
{
    // The rotation is copied from the record, so only its place is pinned here; its content is
    // checked in MembershipsMatchTheSamplePeople. The first adult, first in that rotation, is also
    // the current assignee.
    const Json expected = {
        { "title", "Nettoyer les filtres de la VMC" },
        { "date", "2026-03-25" },
        { "homeId", home },
        { "repeat", "monthly" },
        { "assignee", utf8(people(records).at(0)->title()) },
        { "assigneeId", "demo" },
        { "rotation",
            record(records, "task", "Nettoyer les filtres de la VMC").data().at("rotation") },
        { "done", false },
    };
    EXPECT_EQ(
        record(records, "task", "Nettoyer les filtres de la VMC").data().dump(), expected.dump());
}

TEST_F(PinnedRecords, ChildWithMeasuresAsReals)
{
    const Json &child = people(records).at(2)->data();
    EXPECT_EQ(child.at("born"), "2019-04-12");
    // Whole heights must be stored as reals: 104.0 would be written as 104 if it were an integer,
    // and the text would differ.
    EXPECT_EQ(child.at("measures").dump(),
        R"([{"id":"m0","date":"2023-09-15","height":104.0,"weight":16.5},)"
        R"({"id":"m1","date":"2024-09-15","height":110.0,"weight":18.2},)"
        R"({"id":"m2","date":"2025-09-15","height":116.0,"weight":20.4}])");
    // 23 June is 90 days after the opening on 25 March.
    EXPECT_EQ(child.at("todo").dump(), R"([{"id":"j1","label":"Rappel DTP","date":"2026-06-23"}])");
    std::vector<std::string> keys;
    for (const auto &[key, value] : child.items())
        keys.push_back(key);
    // Only the names and order of the keys are fixed here, so details such as the doctor or the
    // allergies can change without touching this test.
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "title", "born", "bloodType", "allergies", "doctor", "carers", "todo", "measures" }));
}

} // namespace
} // namespace toravel
