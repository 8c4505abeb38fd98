/*
 * Pins how records become dated to-dos, and how completing or editing one is written back. A test
 * fills a RecordFixture, passes a fixed day instead of reading the clock, and compares the result
 * as text lines or stored JSON. Calls that save are coroutines: await gives their result, and
 * failureOf turns a refusal into a sentence to compare. The last test instead takes one KeptTodos
 * through a chain of changes and compares it at each step with a list built afresh.
 */
#include "core/todos.h"

#include "core/errors.h"
#include "support/async.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::RecordFixture;

// Gives the first instant of that day in the system time zone. Text that is no ISO date yields an
// invalid QDateTime, without an error.
QDateTime midnight(const char *date)
{
    return QDate::fromString(QString::fromLatin1(date), Qt::ISODate).startOfDay();
}

using toravel::test::day;

// The French sentence a task fails with, or nothing when it succeeds.
template <typename T> QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<T> task)
{
    try {
        // The await has to sit inside the try, because the task rethrows its stored exception
        // here. A returned value is dropped, and an exception other than UserError passes on to
        // the caller.
        co_await std::move(task);
    } catch (const UserError &error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

// "date title" of each to-do, in order.
QStringList shown(const QList<Todo> &items)
{
    QStringList lines;
    for (const Todo &todo : items)
        lines.append(isoDate(todo.date()) + u' ' + todo.title());
    return lines;
}

// Today is 12 June 2025. The comparison covers the whole list, so the records that must stay out
// count too: a task done, one without a date, and dates written "2025-6-3" or with a time, which
// are not repaired.
TEST(Todos, HouseholdListOnAFixedDay)
{
    RecordFixture records;
    records.add(
        u"task"_s, u"later"_s, Json { { "title", "Payer la cantine" }, { "date", "2025-06-20" } });
    records.add(u"task"_s, u"late"_s,
        Json { { "title", "Rappeler le plombier" }, { "date", "2025-06-01" } });
    records.add(u"task"_s, u"done"_s,
        Json { { "title", "Fait" }, { "date", "2025-06-02" }, { "done", true } });
    records.add(u"task"_s, u"short"_s, Json { { "title", "Date courte" }, { "date", "2025-6-3" } });
    records.add(
        u"task"_s, u"timed"_s, Json { { "title", "Avec heure" }, { "date", "2025-06-03T10:00" } });
    records.add(u"task"_s, u"undated"_s, Json { { "title", "Sans date" } });
    // The car stands at 12000, so the line at 12500 is exactly 500 away and due, while 12501 is
    // not. Of the dated lines, 19 June is seven days ahead and listed, 20 June is eight and left
    // out. The last line has no id and is listed all the same.
    records.add(u"vehicle"_s, u"car"_s,
        Json { { "title", "Clio" }, { "counter", 12000 },
            { "todo",
                Json::array({ Json { { "id", "a" }, { "label", "Vidange" }, { "counter", 12500 } },
                    Json { { "id", "b" }, { "label", "Pneus" }, { "counter", "12501" } },
                    Json { { "id", "c" }, { "label", "Lavage" }, { "date", "2025-06-19" } },
                    Json { { "id", "d" }, { "label", "Vitres" }, { "date", "2025-06-20" } },
                    Json { { "label", "Révision" }, { "date", "2024-06-01" } } }) } });
    records.add(u"pet"_s, u"cat"_s,
        Json { { "title", "Minou" },
            { "todo",
                Json::array({ Json {
                    { "id", "v" }, { "label", "Vaccin" }, { "date", "2025-06-12" } } }) } });
    records.add(u"plant"_s, u"rose"_s,
        Json { { "title", "Rosier" },
            { "care", Json { { "water", { 6, 7 } }, { "prune", { 5, 6 } } } } });
    // Watering on 1 June falls in the June to July period and settles it, so the rose is listed
    // only for its pruning.
    records.add(u"intervention"_s, u"watered"_s,
        Json { { "title", "Arrosage" }, { "careType", "water" }, { "parentId", "rose" },
            { "date", "2025-06-01" } });
    records.add(u"plant"_s, u"mint"_s,
        Json { { "title", "Menthe" }, { "care", Json { { "feed", { 6 } } } } });
    records.add(
        u"equipment"_s, u"oven"_s, Json { { "title", "Four" }, { "warranty", "2025-06-15" } });

    // Cares come after all the other to-dos, which is why 1 May follows 20 June. A care carries
    // the first day of its period: months 5 and 6 give 2025-05-01. A line due by its counter has
    // no date of its own and takes today's, as Vidange does.
    EXPECT_EQ(shown(todos(records, midnight("2025-06-12"))),
        (QStringList {
            u"2024-06-01 Révision · Clio"_s,
            u"2025-06-01 Rappeler le plombier"_s,
            u"2025-06-12 Vidange · Clio"_s,
            u"2025-06-12 Vaccin · Minou"_s,
            u"2025-06-15 Fin de garantie · Four"_s,
            u"2025-06-19 Lavage · Clio"_s,
            u"2025-06-20 Payer la cantine"_s,
            u"2025-05-01 Tailler · Rosier"_s,
            u"2025-06-01 Mettre de l’engrais · Menthe"_s,
        }));
}

// A line is due when its date is at most seven days ahead or its counter is within reach of the
// owner's reading; either is enough. Reach is 500, or 10 when the unit is "h": from 12000, 12500
// is due and 12501 is not, and in hours 12010 is due and 12011 is not.
TEST(Todos, UpkeepLineDueByDateOrCounter)
{
    // Some rows tell a refused value from a misread one. "12,5" taken as 12.5 would lie far below
    // 12000 and be due, and a missing reading taken as 0 would put a counter of 1 within reach;
    // both must give false. Beside the date "demain", the counter 900 is out of reach of 0, so it
    // cannot make the line due.
    const struct {
        const char *name;
        const char *owner; // the record's data
        const char *line;
        bool due;
    } rows[] = {
        { "dated in 8 days", R"({})", R"({"label": "x", "date": "2025-06-20"})", false },
        { "dated in 7 days", R"({})", R"({"label": "x", "date": "2025-06-19"})", true },
        { "dated today", R"({})", R"({"label": "x", "date": "2025-06-12"})", true },
        { "dated last year", R"({})", R"({"label": "x", "date": "2024-06-12"})", true },
        { "date unreadable", R"({"counter": 0})",
            R"({"label": "x", "date": "demain", "counter": 900})", false },
        { "500 km ahead", R"({"counter": 12000})", R"({"label": "x", "counter": 12500})", true },
        { "501 km ahead", R"({"counter": 12000})", R"({"label": "x", "counter": 12501})", false },
        { "counter as decimal text", R"({"counter": "12000.5"})",
            R"({"label": "x", "counter": "12500.5"})", true },
        { "counter with a comma", R"({"counter": 12000})", R"({"label": "x", "counter": "12,5"})",
            false },
        { "counter not finite", R"({"counter": 12000})", R"({"label": "x", "counter": "inf"})",
            false },
        { "10 hours ahead", R"({"counter": 12000, "unit": "h"})",
            R"({"label": "x", "counter": 12010})", true },
        { "11 hours ahead", R"({"counter": 12000, "unit": "h"})",
            R"({"label": "x", "counter": 12011})", false },
        { "no counter anywhere", R"({})", R"({"label": "x", "counter": 1})", false },
        { "far date, counter reached", R"({"counter": 12000})",
            R"({"label": "x", "date": "2026-01-01", "counter": 100})", true },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RecordFixture records;
        const EntityPtr car = records.add(u"vehicle"_s, u"car"_s, Json::parse(row.owner));
        EXPECT_EQ(upkeepDue(records, *car, Json::parse(row.line), midnight("2025-06-12")), row.due);
    }
}

// The reading is the highest of the record's own counter and those of the interventions whose
// vehicleId names it. The car is not saved again here, yet its reading rises.
TEST(Todos, MileageIsTheHighestCounterOfTheRecordAndItsInterventions)
{
    RecordFixture records;
    // The counter is text and must still read as 11000. The line at 12400 is then 1400 away and
    // not due; at 11900.5 it is 499.5 away and becomes due.
    const EntityPtr car = records.add(u"vehicle"_s, u"car"_s,
        Json { { "title", "Clio" }, { "counter", "11000" }, { "unit", "km" },
            { "todo",
                Json::array(
                    { Json { { "id", "a" }, { "label", "Vidange" }, { "counter", 12400 } } }) } });
    EXPECT_EQ(mileage(records, *car), 11000.0);
    EXPECT_TRUE(upkeepTodos(records, midnight("2025-06-12")).isEmpty());

    records.add(u"intervention"_s, u"i1"_s,
        Json { { "title", "Plein" }, { "vehicleId", "car" }, { "counter", 11900.5 } });
    // This reading belongs to "van"; counted for the car, it would make the mileage 50000.
    records.add(u"intervention"_s, u"i2"_s,
        Json { { "title", "Autre" }, { "vehicleId", "van" }, { "counter", 50000 } });
    EXPECT_EQ(mileage(records, *car), 11900.5);
    const QList<Todo> due = upkeepTodos(records, midnight("2025-06-12"));
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due[0].date(), day("2025-06-12"));
    EXPECT_EQ(due[0].title(), u"Vidange · Clio"_s);
    // The list hands the reading it made on to its to-do, which its row and group then use.
    ASSERT_TRUE(due[0].ownerCounter());
    EXPECT_EQ(due[0].ownerCounter()->highest, 11900.5);
}

TEST(Todos, MalformedListsReadAsEmpty)
{
    RecordFixture records;
    records.add(u"vehicle"_s, u"car"_s, Json { { "title", "Clio" }, { "todo", "vidange" } });
    records.add(u"home"_s, u"house"_s,
        Json { { "title", 7 },
            { "todo", Json::array({ 3, "x", Json { { "date", "2025-06-12" } } }) } });
    records.add(u"plant"_s, u"rose"_s,
        Json { { "title", "Rosier" }, { "care", Json::array({ "prune" }) } });
    records.add(u"plant"_s, u"fern"_s,
        Json { { "title", "Fougère" },
            { "care", Json { { "water", "juin" }, { "feed", { "6", 6.0 } } } } });
    records.add(u"task"_s, u"t"_s,
        Json { { "title", Json::object() }, { "date", "2025-06-12" }, { "done", "yes" } });

    // Titles that are not text appear as their JSON, {} and 7. The house line has no label, hence
    // two spaces before the dot: one after the date, one from the separator. The two share a day,
    // and the task comes first.
    EXPECT_EQ(shown(todos(records, midnight("2025-06-12"))),
        (QStringList { u"2025-06-12 {}"_s, u"2025-06-12  · 7"_s,
            u"2025-06-01 Mettre de l’engrais · Fougère"_s }));
    EXPECT_TRUE(upkeepOf(*records.find(u"car"_s)).isEmpty());
    // Counted as they are listed: only the maps.
    EXPECT_EQ(upkeepCount(*records.find(u"car"_s)), 0);
    EXPECT_EQ(upkeepCount(*records.find(u"house"_s)), upkeepOf(*records.find(u"house"_s)).size());
    EXPECT_EQ(upkeepCount(*records.find(u"house"_s)), 1);
}

// upkeepOf hands out copies: a caller can edit them, and nothing reaches the record until
// saveUpkeep is given the whole list back.
TEST(Todos, UpkeepLinesAreCopiedAndSavedInPlace)
{
    RecordFixture records;
    const EntityPtr car = records.add(u"vehicle"_s, u"car"_s,
        Json { { "title", "Clio" },
            { "todo", Json::array({ Json { { "id", "a" }, { "label", "Vidange" } } }) },
            { "type", "Voiture" } });
    QList<Json> lines = upkeepOf(*car);
    ASSERT_EQ(lines.size(), 1);
    lines[0]["date"] = "2025-07-01";
    lines.append(Json { { "id", "b" }, { "label", "Pneus" } });
    EXPECT_FALSE(car->data()["todo"][0].contains("date"));

    EXPECT_EQ(await(failureOf(saveUpkeep(records, *car, lines))), std::nullopt);
    EXPECT_EQ(records.find(u"car"_s)->data().dump(),
        R"({"title":"Clio","todo":[{"id":"a","label":"Vidange","date":"2025-07-01"},{"id":"b","label":"Pneus"}],"type":"Voiture"})");

    // A line the validation refuses stores nothing.
    lines.append(Json { { "id", "c" }, { "label", "  " } });
    EXPECT_EQ(await(failureOf(saveUpkeep(records, *records.find(u"car"_s), lines))),
        u"Les entretiens à faire sont incorrects."_s);
    EXPECT_EQ(records.find(u"car"_s)->data()["todo"].size(), 2u);
}

// Months 11, 12, 1 and 2 form one period across the new year, so on 15 January 2025 the current
// one began on 1 November 2024. A pruning on 31 October is a day too early and changes nothing;
// one on 1 November counts, since the first day is included.
TEST(Todos, CareDoneOnTheFirstDayOfItsPeriodIsNotDueAgain)
{
    RecordFixture records;
    const EntityPtr rose = records.add(u"plant"_s, u"rose"_s,
        Json { { "title", "Rosier" },
            { "care", Json { { "prune", { 11, 12, 1, 2 } }, { "water", { 1 } } } } });
    const QDateTime now = midnight("2025-01-15");
    EXPECT_EQ(careDue(records, *rose, now), (QStringList { u"prune"_s, u"water"_s }));

    records.add(u"intervention"_s, u"before"_s,
        Json { { "careType", "prune" }, { "parentId", "rose" }, { "date", "2024-10-31" } });
    EXPECT_EQ(careDue(records, *rose, now), (QStringList { u"prune"_s, u"water"_s }));
    records.add(u"intervention"_s, u"first"_s,
        Json { { "careType", "prune" }, { "parentId", "rose" }, { "date", "2024-11-01" } });
    EXPECT_EQ(careDue(records, *rose, now), QStringList { u"water"_s });
    EXPECT_EQ(shown(todos(records, now)), QStringList { u"2025-01-01 Arroser · Rosier"_s });
}

// The id depends on the plant and on a key made of the care and the first month of its period. A
// third group starting with 5 marks a name-based UUID. Another derivation would give new ids to
// cares already saved, and completing one again would add a second record instead of finding the
// first.
TEST(Todos, CareInterventionIdsAreDerivedFromPlantAndPeriod)
{
    EXPECT_EQ(
        careInterventionId(u"p1"_s, u"prune:2024-11"_s), u"28eeed70-52bd-571c-80e5-c2769ccecebc"_s);
    EXPECT_EQ(careInterventionId(u"rose"_s, u"water:2025-07"_s),
        u"33cf0edc-789f-546b-b95b-d8e0f2b0d254"_s);
}

// The fixed id leads back to the same record for the whole period. The test meets that record
// missing, then present, then deleted, so the order of its calls matters.
TEST(Todos, CompletingACareSavesOncePerPeriodAndUndoRevives)
{
    RecordFixture records;
    const EntityPtr rose = records.add(u"plant"_s, u"rose"_s,
        Json { { "title", "Rosier" }, { "care", Json { { "prune", { 11, 12, 1, 2 } } } } });
    const QString id = u"cf03c761-0a18-5f04-9254-0567556f84f4"_s; // rose, prune:2024-11

    UndoAction undo = await(completeCare(records, *rose, u"prune"_s, day("2025-01-15")));
    ASSERT_EQ(records.saved().size(), 1);
    const EntityPtr done = records.find(id);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->kind(), u"intervention"_s);
    EXPECT_EQ(done->ownerId(), u"u1"_s);
    EXPECT_EQ(done->householdId(), rose->householdId());
    EXPECT_EQ(done->visibility(), rose->visibility());
    EXPECT_EQ(done->data().dump(),
        R"({"title":"Taille","careType":"prune","parentId":"rose","date":"2025-01-15"})");
    EXPECT_TRUE(careDue(records, *rose, midnight("2025-02-01")).isEmpty());

    // Again in the same period: nothing saved, and its undo leaves the first one alone.
    UndoAction again = await(completeCare(records, *rose, u"prune"_s, day("2024-12-02")));
    EXPECT_EQ(records.saved().size(), 1);
    await(again());
    EXPECT_EQ(records.saved().size(), 1);

    await(undo());
    // Undo keeps the record and marks it deleted: find still returns it, but it no longer settles
    // the care.
    EXPECT_TRUE(records.find(id)->deleted());
    EXPECT_EQ(careDue(records, *rose, midnight("2025-02-01")), QStringList { u"prune"_s });

    await(completeCare(records, *rose, u"prune"_s, day("2025-02-03")));
    // The three saves are the first completion, its undo, and this one, which revives the record
    // with the new date.
    EXPECT_EQ(records.saved().size(), 3);
    EXPECT_FALSE(records.find(id)->deleted());
    EXPECT_EQ(records.find(id)->text("date"), u"2025-02-03"_s);
    EXPECT_EQ(records.entities().size(), 3); // household, plant, one intervention
}

// The plant has no care calendar to take a period from. The care is still accepted, saved under a
// fixed id and titled from its type: "repot" gives "Rempotage".
TEST(Todos, CareOutsideItsMonthsTakesThePeriodOfItsDate)
{
    RecordFixture records;
    const EntityPtr rose = records.add(u"plant"_s, u"rose"_s, Json { { "title", "Rosier" } });
    await(completeCare(records, *rose, u"repot"_s, day("2025-03-10")));
    const EntityPtr done = records.find(u"18d1b67d-6d2e-5ec1-8744-9a3c817f2e85"_s);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text("title"), u"Rempotage"_s);
}

TEST(Todos, RefusedCareSavesNothing)
{
    RecordFixture records;
    const EntityPtr rose = records.add(u"plant"_s, u"rose"_s, Json { { "title", "Rosier" } });
    // The failure is set up before the call and hits its save. Only the household and the plant
    // may remain, so completeCare must not leave the intervention among the records when the save
    // fails.
    records.failNextSave(u"Espace verrouillé."_s);
    EXPECT_EQ(await(failureOf(completeCare(records, *rose, u"prune"_s, day("2025-03-10")))),
        u"Espace verrouillé."_s);
    EXPECT_EQ(records.entities().size(), 2);
}

// Each to-do as a list shows it and acts on it: its date, its title, what it is, on which
// record, and whether that record is the one held now or an older version of it.
QStringList told(const RecordSource &source, const QList<Todo> &items)
{
    QStringList lines;
    for (const Todo &todo : items) {
        const QString what = todo.care() ? u"care"_s
            : todo.upkeep()              ? u"upkeep"_s
            : todo.deadline()            ? u"deadline"_s
                                         : u"task"_s;
        // The test against find compares pointers, not contents. A record replaced by an equal one
        // therefore prints as old, which catches a list with the right text but the wrong version.
        const EntityPtr &record = todo.entity();
        lines.append(isoDate(todo.date()) + u' ' + todo.title() + u" ("_s + what + u' '
            + record->id() + (source.find(record->id()) == record ? u")"_s : u", old)"_s));
    }
    return lines;
}

// A kept list asked again after each kind of change gives what a list built afresh gives.
TEST(Todos, KeptListFollowsEachKindOfChange)
{
    RecordFixture records;
    records.add(u"task"_s, u"t1"_s, Json { { "title", "Cantine" }, { "date", "2025-06-20" } });
    // Tasks and a line on one day: at a tie the tasks come first, in the order of the records.
    records.add(u"task"_s, u"t5"_s, Json { { "title", "Pharmacie" }, { "date", "2025-06-15" } });
    records.add(u"pet"_s, u"cat"_s,
        Json { { "title", "Moka" },
            { "todo",
                Json::array({ Json {
                    { "id", "v" }, { "label", "Vaccin" }, { "date", "2025-06-15" } } }) } });
    // At 12000 the line at 12600 is 600 away and not due; the later intervention at 12200 brings
    // it to 400.
    records.add(u"vehicle"_s, u"car"_s,
        Json { { "title", "Clio" }, { "type", "Voiture" }, { "registered", "2021-07-01" },
            { "counter", 12000 },
            { "todo",
                Json::array(
                    { Json { { "id", "a" }, { "label", "Vidange" }, { "counter", 12600 } } }) } });
    records.add(u"equipment"_s, u"oven"_s,
        Json { { "title", "Chaudière" }, { "purchased", "2024-06-01" },
            { "warranty", "2025-06-30" } });
    records.add(u"document"_s, u"passport"_s,
        Json { { "title", "Passeport" }, { "holder", "Ana" }, { "expires", "2025-09-01" } });

    struct Change {
        const char *name;
        std::function<void()> make;
        QDateTime now;
    };
    const QDateTime now = midnight("2025-06-12");
    // The steps build on one another, so their order counts: adding under a known id stands for a
    // new version of that record, and a task must be done before it is reopened. The lambdas run
    // only in the loop below.
    const QList<Change> changes {
        { "nothing changed", [] {}, now },
        { "a task added",
            [&] {
                records.add(
                    u"task"_s, u"t2"_s, Json { { "title", "Plombier" }, { "date", "2025-06-01" } });
            },
            now },
        { "a task done",
            [&] {
                records.add(u"task"_s, u"t1"_s,
                    Json { { "title", "Cantine" }, { "date", "2025-06-20" }, { "done", true } });
            },
            now },
        { "a counter reached by an intervention",
            [&] {
                records.add(u"intervention"_s, u"fuel"_s,
                    Json { { "title", "Plein" }, { "vehicleId", "car" }, { "counter", 12200 },
                        { "date", "2025-06-10" } });
            },
            now },
        { "an appliance serviced",
            [&] {
                records.add(u"intervention"_s, u"service"_s,
                    Json { { "title", "Entretien annuel" }, { "parentId", "oven" },
                        { "date", "2025-06-11" } });
            },
            now },
        { "a paper renewed",
            [&] {
                records.add(u"document"_s, u"passport2"_s,
                    Json { { "title", "Passeport" }, { "holder", "Ana" },
                        { "expires", "2035-09-01" } });
            },
            now },
        { "a task renamed",
            [&] {
                records.add(u"task"_s, u"t2"_s,
                    Json { { "title", "Plombier, rappeler" }, { "date", "2025-06-01" } });
            },
            now },
        { "a task moved to a day of other to-dos, before the task of a later record",
            [&] {
                // The 15th already holds t5 and the vaccine line, so changing the date in place is
                // not enough: t2 must land where a fresh sort puts it.
                records.add(u"task"_s, u"t2"_s,
                    Json { { "title", "Plombier, rappeler" }, { "date", "2025-06-15" } });
            },
            now },
        { "a task reopened on that day, before the tasks of later records",
            [&] {
                records.add(
                    u"task"_s, u"t1"_s, Json { { "title", "Cantine" }, { "date", "2025-06-15" } });
            },
            now },
        { "a task added on that day",
            [&] {
                records.add(
                    u"task"_s, u"t3"_s, Json { { "title", "Banque" }, { "date", "2025-06-15" } });
            },
            now },
        { "a task given a time of day, then no plain date",
            [&] {
                records.add(u"task"_s, u"t3"_s,
                    Json { { "title", "Banque" }, { "date", "2025-06-15T10:00:00" } });
            },
            now },
        { "a task with a date no calendar holds",
            [&] {
                records.add(
                    u"task"_s, u"t3"_s, Json { { "title", "Banque" }, { "date", "2025-13-40" } });
            },
            now },
        { "a task of another household saved",
            [&] {
                records.add(Entity(u"t4"_s, u"task"_s, records.userId(), u"h2"_s,
                    Json { { "title", "Ailleurs" }, { "date", "2025-06-15" } }, u"household"_s));
            },
            now },
        { "two tasks saved together, one of them reopened",
            [&] {
                records.add(u"task"_s, u"t1"_s,
                    Json { { "title", "Cantine" }, { "date", "2025-06-14" }, { "done", false } });
                records.add(
                    u"task"_s, u"t6"_s, Json { { "title", "Poste" }, { "date", "2025-06-13" } });
            },
            now },
        { "a task and a pet saved together",
            [&] {
                records.add(
                    u"task"_s, u"t6"_s, Json { { "title", "Poste" }, { "date", "2025-06-16" } });
                records.add(u"pet"_s, u"cat"_s, Json { { "title", "Moka" } });
            },
            now },
        { "a record deleted",
            [&] { records.add(records.find(u"t2"_s)->copy({ .deleted = true })); }, now },
        { "another household", [&] { records.setHousehold(u"h2"_s); }, now },
        { "back to the first", [&] { records.setHousehold(u"h1"_s); }, now },
        { "later that day", [] {}, now.addSecs(10 * 3600) },
        { "the next day", [] {}, midnight("2025-06-13") },
        { "a month later", [] {}, midnight("2025-07-12") },
    };
    KeptTodos kept;
    // Asked whether it is up to date without building, it answers only with the right list:
    // after the changes that touch tasks alone.
    qsizetype followed = 0;
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        // ready is asked before at, because at brings the list up to date and would hide whether
        // ready could answer by itself. Null is a fair answer here, a stale list is not.
        if (const QList<Todo> *ready = kept.ready(records, change.now)) {
            ++followed;
            EXPECT_EQ(told(records, *ready), told(records, todos(records, change.now)));
        }
        EXPECT_EQ(
            told(records, kept.at(records, change.now)), told(records, todos(records, change.now)));
        // Asked again without a change, the same list.
        EXPECT_EQ(
            told(records, kept.at(records, change.now)), told(records, todos(records, change.now)));
        const QList<Todo> *ready = kept.ready(records, change.now);
        ASSERT_NE(ready, nullptr);
        EXPECT_EQ(ready, &kept.at(records, change.now));
    }
    // These bounds keep the check on ready from being empty: it must have answered after at least
    // one change and declined after at least one.
    EXPECT_GT(followed, 0);
    EXPECT_LT(followed, changes.size());
}

} // namespace
} // namespace toravel
