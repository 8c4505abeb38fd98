/*
 * Checks the dates that a household's records imply and how they are shown as things to do. Most
 * tests fill a fixture with records, ask for the deadlines at a chosen moment and compare short
 * text lines, so that type, date and order are checked together. Adding a record and asking again
 * shows how a later service, inspection or paper moves or removes a deadline. The helpers behind
 * the list are also called directly, to tell a wrong date from a wrong window. The closing tests
 * cover the periods of plant care and the common face that tasks, care, upkeep and deadlines
 * share.
 */
#include "core/deadlines.h"

#include "core/errors.h"
#include "core/garden.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::RecordFixture;

// The start of the day in local time. The hour matters: a warranty that ends today is listed at
// midnight but no longer at ten o'clock.
QDateTime midnight(const char *date)
{
    return QDate::fromString(QString::fromLatin1(date), Qt::ISODate).startOfDay();
}

using toravel::test::day;

// "id type date" for each deadline, in order.
QStringList listed(const RecordFixture &records, const QDateTime &now)
{
    // The lines keep the order that deadlines returns, so comparing two lists also checks the
    // sorting.
    QStringList lines;
    for (const Deadline &deadline : deadlines(records, now))
        lines.append(deadline.entity->id() + u' ' + deadlineTypeName(deadline.type) + u' '
            + isoDate(deadline.date));
    return lines;
}

TEST(Deadlines, TypesHaveFixedNamesLabelsAndTextForms)
{
    const struct {
        DeadlineType type;
        const char16_t *name;
        const char16_t *label;
    } rows[] = {
        { DeadlineType::warranty, u"warranty", u"Fin de garantie" },
        { DeadlineType::inspection, u"inspection", u"Contrôle technique" },
        { DeadlineType::service, u"service", u"Entretien obligatoire" },
        { DeadlineType::expiry, u"expiry", u"Fin de validité" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.name).toStdString());
        EXPECT_EQ(deadlineTypeName(row.type), QString::fromUtf16(row.name));
        EXPECT_EQ(deadlineTypeLabel(row.type), QString::fromUtf16(row.label));
        EXPECT_EQ(toString(row.type), u"DeadlineType."_s + QString::fromUtf16(row.name));
    }
    // Pins the numeric value too: inserting another type before expiry would shift it and fail
    // here.
    EXPECT_EQ(int(DeadlineType::expiry), 3);
}

TEST(Deadlines, ServicePeriodFollowsTheSwitchThenTheTitle)
{
    // A boolean annualService comes first: false cancels a boiler's yearly service, true gives one
    // year even without a keyword, yet a heat pump keeps its two. The text "false" is not a
    // boolean, so the title decides and the boiler stays at 1.
    const struct {
        const char *name;
        const char *data;
        // Empty when no service is expected.
        std::optional<int> years;
    } rows[] = {
        { "boiler", R"({"title": "Chaudière gaz"})", 1 },
        { "stove", R"({"title": "Poêle à bois"})", 1 },
        { "heat pump", R"({"title": "Pompe à chaleur air-eau"})", 2 },
        { "pac as a word", R"({"title": "PAC du salon"})", 2 },
        { "pac inside a word", R"({"title": "Pacemaker"})", std::nullopt },
        { "air conditioning", R"({"title": "Climatiseur"})", 2 },
        { "no keyword", R"({"title": "Lave-linge"})", std::nullopt },
        { "switched on, no keyword", R"({"title": "Lave-linge", "annualService": true})", 1 },
        { "switched on, keyword", R"({"title": "Clim", "annualService": true})", 1 },
        { "switched on, heat pump", R"({"title": "PAC", "annualService": true})", 2 },
        { "switched off boiler", R"({"title": "Chaudière", "annualService": false})",
            std::nullopt },
        { "switch as text", R"({"title": "Chaudière", "annualService": "false"})", 1 },
        { "title not a text", R"({"title": 12})", std::nullopt },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Entity appliance(
            u"a"_s, u"equipment"_s, u"u1"_s, u"h1"_s, Json::parse(row.data), u"household"_s);
        EXPECT_EQ(servicePeriod(appliance), row.years);
    }
    // The same word match on a bare title, without a record: "pac" counts in any case but must
    // stand as a word of its own.
    EXPECT_TRUE(suggestsService(u"Chaudière"_s));
    EXPECT_TRUE(suggestsService(u"ma pac"_s));
    EXPECT_FALSE(suggestsService(u"Pacemaker"_s));
}

TEST(Deadlines, ServiceIsListedFromThirtyDaysBeforeAndStaysOverdue)
{
    RecordFixture records;
    records.add(u"equipment"_s, u"boiler"_s,
        Json { { "title", "Chaudière" }, { "purchased", "2023-05-10" } });

    // With no service recorded yet, the first one falls a year after the purchase: 2023-05-10
    // gives 2024-05-10.
    EXPECT_EQ(nextService(records, *records.find(u"boiler"_s), midnight("2024-01-01")),
        day("2024-05-10"));
    // 9 April is 31 days ahead of the due date, one too many; 10 April is exactly 30.
    EXPECT_TRUE(listed(records, midnight("2024-04-09")).isEmpty());
    EXPECT_EQ(
        listed(records, midnight("2024-04-10")), QStringList { u"boiler service 2024-05-10"_s });
    // Once overdue, the deadline keeps its first date and does not roll on to the next year.
    EXPECT_EQ(
        listed(records, midnight("2024-09-01")), QStringList { u"boiler service 2024-05-10"_s });

    // A service recorded on it (by one of its lines) moves the next one a year after.
    records.add(u"intervention"_s, u"i1"_s,
        Json { { "title", "Passage du technicien" }, { "parentId", "boiler" },
            { "date", "2024-05-20" },
            { "items", Json::array({ Json { { "label", "Entretien annuel" } }, 3 }) } });
    // Later than the service but naming none, in title or lines, so it must not count as the last
    // service. In the intervention before it, the number 3 among the items has to be skipped
    // without failing.
    records.add(u"intervention"_s, u"i2"_s,
        Json { { "title", "Réparation" }, { "parentId", "boiler" }, { "date", "2024-07-01" } });
    EXPECT_EQ(lastService(records, *records.find(u"boiler"_s)), day("2024-05-20"));
    EXPECT_TRUE(listed(records, midnight("2024-09-01")).isEmpty());
    // 25 days before the new date, a year after 2024-05-20, hence back inside the window.
    const QList<Deadline> due = deadlines(records, midnight("2025-04-25"));
    // Stops the test here if the list is empty, since the next lines index into it.
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due[0].date, day("2025-05-20"));
    EXPECT_EQ(due[0].last, day("2024-05-20"));
}

TEST(Deadlines, ServiceWithoutAnyDateIsDueToday)
{
    // With neither a purchase nor a past service to count from, the service falls on the day of
    // asking. The tap has the same switch but is not listed: of these two plumbing points, the
    // water heater alone takes a service.
    RecordFixture records;
    records.add(u"plumbing"_s, u"heater"_s,
        Json { { "title", "Ballon" }, { "point", "water_heater" }, { "annualService", true } });
    records.add(u"plumbing"_s, u"tap"_s,
        Json { { "title", "Robinet" }, { "point", "tap" }, { "annualService", true } });
    EXPECT_EQ(
        listed(records, midnight("2025-06-12")), QStringList { u"heater service 2025-06-12"_s });
}

TEST(Deadlines, EachTypeHasItsWindow)
{
    // Each row holds one record and one moment, mostly in pairs on either side of a limit. A car's
    // first test comes four years after registration, a scooter's five, and a motorbike's next
    // test three years after the last; 2024-02-29 plus three years is clamped to 2027-02-28. An
    // overdue test stays listed, while an expired paper drops out after a year. Six months before
    // 2025-08-31 would be 31 February, so the passport shows from the 28th.
    const struct {
        const char *name;
        const char *kind;
        const char *data;
        // Holds an hour as well as a day, and is read as local time because it names no zone.
        const char *now;
        const char *expected; // type and date, or "" when not listed
    } rows[] = {
        { "warranty ending today, at midnight", "equipment",
            R"({"title": "Four", "warranty": "2025-06-12"})", "2025-06-12T00:00:00",
            "warranty 2025-06-12" },
        { "warranty ending today, later that day", "equipment",
            R"({"title": "Four", "warranty": "2025-06-12"})", "2025-06-12T10:00:00", "" },
        { "warranty ended yesterday", "equipment", R"({"title": "Four", "warranty": "2025-06-11"})",
            "2025-06-12T00:00:00", "" },
        { "warranty in 30 days", "equipment", R"({"title": "Four", "warranty": "2025-07-12"})",
            "2025-06-12T00:00:00", "warranty 2025-07-12" },
        { "warranty in 31 days", "equipment", R"({"title": "Four", "warranty": "2025-07-13"})",
            "2025-06-12T00:00:00", "" },
        { "warranty as date and time", "equipment",
            R"({"title": "Four", "warranty": "2025-06-20T08:00:00"})", "2025-06-12T00:00:00",
            "warranty 2025-06-20" },
        { "warranty unreadable", "equipment", R"({"title": "Four", "warranty": "20/06/2025"})",
            "2025-06-12T00:00:00", "" },
        { "car registered on 28 February", "vehicle",
            R"({"title": "Clio", "type": "Voiture", "registered": "2021-02-28"})",
            "2025-01-01T00:00:00", "inspection 2025-02-28" },
        { "car test 61 days ahead", "vehicle",
            R"({"title": "Clio", "type": "Voiture", "registered": "2021-02-28"})",
            "2024-12-29T00:00:00", "" },
        { "car test overdue", "vehicle",
            R"({"title": "Clio", "type": "Voiture", "registered": "2021-02-28"})",
            "2026-01-01T00:00:00", "inspection 2025-02-28" },
        { "motorbike tested on 29 February", "vehicle",
            R"({"title": "MT", "type": "Moto", "inspected": "2024-02-29"})", "2027-01-01T00:00:00",
            "inspection 2027-02-28" },
        { "scooter first test", "vehicle",
            R"({"title": "Vespa", "type": "Scooter", "registered": "2020-05-02"})",
            "2025-04-01T00:00:00", "inspection 2025-05-02" },
        { "bicycle has no test", "vehicle",
            R"({"title": "Vélo", "type": "Vélo", "registered": "2020-05-02"})",
            "2025-04-01T00:00:00", "" },
        { "passport the day before its renewal", "document",
            R"({"title": "Passeport", "expires": "2025-08-31", "holder": "Léa"})",
            "2025-02-27T00:00:00", "" },
        { "passport from its renewal day, clamped", "document",
            R"({"title": "Passeport", "expires": "2025-08-31", "holder": "Léa"})",
            "2025-02-28T00:00:00", "expiry 2025-08-31" },
        { "passport a year after expiry", "document",
            R"({"title": "Passeport", "expires": "2025-08-31", "holder": "Léa"})",
            "2026-08-31T00:00:00", "expiry 2025-08-31" },
        { "passport a year and a day after expiry", "document",
            R"({"title": "Passeport", "expires": "2025-08-31", "holder": "Léa"})",
            "2026-09-01T00:00:00", "" },
        { "insurance one month before", "document",
            R"({"title": "Attestation d’assurance", "expires": "2025-03-31"})",
            "2025-02-28T00:00:00", "expiry 2025-03-31" },
        { "insurance just before its month", "document",
            R"({"title": "Attestation d’assurance", "expires": "2025-03-31"})",
            "2025-02-27T00:00:00", "" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for every row, since all of them store their record under the same id.
        RecordFixture records;
        records.add(QString::fromLatin1(row.kind), u"r"_s, Json::parse(row.data));
        const QDateTime now = QDateTime::fromString(QString::fromLatin1(row.now), Qt::ISODate);
        // An empty expected text stands for an empty list, not for a list with one blank line.
        const QStringList expected = *row.expected
            ? QStringList { u"r "_s + QString::fromLatin1(row.expected) }
            : QStringList {};
        EXPECT_EQ(listed(records, now), expected);
    }
}

TEST(Deadlines, RecordedInspectionMovesTheTest)
{
    RecordFixture records;
    records.add(u"vehicle"_s, u"car"_s,
        Json { { "title", "Clio" }, { "type", "Voiture" }, { "registered", "2021-02-28" } });
    records.add(u"intervention"_s, u"ct"_s,
        Json {
            { "title", "Contrôle technique" }, { "vehicleId", "car" }, { "date", "2025-02-20" } });
    // The oil change is the later of the two but is no inspection, so the last inspection must
    // stay at 20 February.
    records.add(u"intervention"_s, u"oil"_s,
        Json { { "title", "Vidange" }, { "vehicleId", "car" }, { "date", "2025-06-20" } });
    const EntityPtr car = records.find(u"car"_s);
    EXPECT_EQ(lastInspection(records, *car), day("2025-02-20"));
    // After a recorded test the next is two years on, counted from the test itself and not from
    // the registration.
    EXPECT_EQ(nextInspection(records, *car), day("2027-02-20"));
    // Without the recorded test the car would be listed here, its first one having been due on
    // 2025-02-28.
    EXPECT_TRUE(listed(records, midnight("2025-03-01")).isEmpty());
}

TEST(Deadlines, LaterPaperOfTheSameHolderAndKindRenewsIt)
{
    RecordFixture records;
    records.add(u"document"_s, u"old"_s,
        Json { { "title", "Passeport" }, { "expires", "2025-08-31" }, { "holder", "Léa" } });
    EXPECT_EQ(listed(records, midnight("2025-06-01")), QStringList { u"old expiry 2025-08-31"_s });

    // Two near misses that must not renew the old passport: the same kind of paper for another
    // holder, then another kind for the same holder.
    records.add(u"document"_s, u"other"_s,
        Json { { "title", "Passeport" }, { "expires", "2035-08-31" }, { "holder", "Paul" } });
    records.add(u"document"_s, u"card"_s,
        Json { { "title", "CNI" }, { "expires", "2035-08-31" }, { "holder", "Léa" } });
    EXPECT_EQ(listed(records, midnight("2025-06-01")), QStringList { u"old expiry 2025-08-31"_s });

    // Neither title nor holder matches letter for letter. Papers are paired by the kind read from
    // the title and by the holder without regard to case.
    records.add(u"document"_s, u"new"_s,
        Json { { "title", "passeport biométrique" }, { "expires", "2035-08-01" },
            { "holder", "LÉA" } });
    EXPECT_TRUE(renewed(records, *records.find(u"old"_s), day("2025-08-31")));
    // Two papers here expire later than the new passport, but one is Paul's and the other an
    // identity card, so neither renews it.
    EXPECT_FALSE(renewed(records, *records.find(u"new"_s), day("2035-08-01")));
    EXPECT_TRUE(listed(records, midnight("2025-06-01")).isEmpty());
}

TEST(Deadlines, PaperKindsAndNotice)
{
    // Identity cards and passports get six months' notice, the other papers one. A title of no
    // known kind becomes its own kind once folded, which is why the last row expects lower case
    // and a straight apostrophe.
    const struct {
        const char *title;
        const char *kind;
        int notice;
    } rows[] = {
        { "Passeport", "passport", 6 },
        { "Carte nationale d’identité", "identity", 6 },
        { "CNI de Léa", "identity", 6 },
        { "Permis de conduire", "licence", 1 },
        { "Titre de séjour", "residence", 1 },
        { "Attestation d’Assurance", "attestation d'assurance", 1 },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.title);
        const Entity document(u"d"_s, u"document"_s, u"u1"_s, u"h1"_s,
            Json { { "title", row.title }, { "expires", "2025-08-31" } }, u"household"_s);
        EXPECT_EQ(paperKind(document), QString::fromUtf8(row.kind));
        EXPECT_EQ(noticeMonths(document), row.notice);
        EXPECT_EQ(renewFrom(document), day("2025-08-31").addMonths(-row.notice));
    }
    // A day that the target month lacks is clamped to that month's last day and does not spill
    // into March.
    EXPECT_EQ(plusYears(day("2024-02-29"), 1), day("2025-02-28"));
    EXPECT_EQ(monthsBefore(day("2025-03-31"), 1), day("2025-02-28"));
}

TEST(Deadlines, OrderedByDateAcrossKinds)
{
    // The records are added in the reverse of their dates, 20, 15 then 13 June, so neither the
    // order of insertion nor a grouping by kind could pass.
    RecordFixture records;
    records.add(u"document"_s, u"paper"_s,
        Json { { "title", "Carte grise" }, { "expires", "2025-06-20" } });
    records.add(
        u"equipment"_s, u"oven"_s, Json { { "title", "Four" }, { "warranty", "2025-06-15" } });
    records.add(u"vehicle"_s, u"car"_s,
        Json { { "title", "Clio" }, { "type", "Voiture" }, { "registered", "2021-06-13" } });
    EXPECT_EQ(listed(records, midnight("2025-06-12")),
        (QStringList { u"car inspection 2025-06-13"_s, u"oven warranty 2025-06-15"_s,
            u"paper expiry 2025-06-20"_s }));
}

TEST(Deadlines, MalformedRecordsReadAsAbsent)
{
    // The numeric warranty is ignored while the switch still counts, so the appliance is due
    // today. Had the intervention been taken for a service, because its items are the bare text
    // "entretien", the next one would fall in 2026 and the list would be empty.
    RecordFixture records;
    records.add(u"equipment"_s, u"e"_s,
        Json {
            { "title", Json::array({ 1 }) }, { "warranty", 20250615 }, { "annualService", true } });
    records.add(u"intervention"_s, u"i"_s,
        Json { { "title", 3 }, { "parentId", "e" }, { "items", "entretien" },
            { "date", "2025-01-01" } });
    records.add(
        u"document"_s, u"d"_s, Json { { "title", "Passeport" }, { "expires", Json::object() } });
    EXPECT_EQ(listed(records, midnight("2025-06-12")), QStringList { u"e service 2025-06-12"_s });
}

TEST(Garden, PeriodStartAndKey)
{
    // Pruning, treating and harvesting start with the first month of the unbroken run around the
    // day, even across New Year: 15 January in months 11, 12, 1, 2 goes back to November 2024.
    // Watering and feeding start afresh with the current month. With all twelve months set the run
    // has no beginning, so the search stops after eleven steps back, from March 2025 to April
    // 2024.
    const struct {
        const char *action;
        std::vector<qint64> months;
        const char *day;
        const char *start; // "" when not due
    } rows[] = {
        { "prune", { 11, 12, 1, 2 }, "2025-01-15", "2024-11-01" },
        { "prune", { 11, 12, 1, 2 }, "2025-03-01", "" },
        { "water", { 6, 7, 8 }, "2025-07-20", "2025-07-01" },
        { "feed", { 6, 7, 8 }, "2025-08-31", "2025-08-01" },
        { "treat", { 6, 7, 8 }, "2025-08-31", "2025-06-01" },
        { "harvest", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, "2025-03-10", "2024-04-01" },
        { "repot", {}, "2025-03-10", "" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.action) + ' ' + row.day);
        const std::optional<QDate> start
            = periodStart(QString::fromLatin1(row.action), row.months, day(row.day));
        if (*row.start)
            EXPECT_EQ(start, day(row.start));
        else
            EXPECT_EQ(start, std::nullopt);
    }
    // The key is made from the start of the period, not from the day, so every day of one winter's
    // pruning shares "prune:2024-11".
    EXPECT_EQ(periodKey(u"prune"_s, day("2024-11-01")), u"prune:2024-11"_s);
    EXPECT_EQ(periodKey(u"water"_s, day("2025-07-01")), u"water:2025-07"_s);
}

TEST(Todo, DateAndTitleOfEachSort)
{
    const EntityPtr task = Entity::share(Entity(u"t"_s, u"task"_s, u"u1"_s, u"h1"_s,
        Json { { "title", "Sortir les poubelles" }, { "date", "2025-06-12" } }, u"household"_s));
    const EntityPtr badTask = Entity::share(Entity(u"b"_s, u"task"_s, u"u1"_s, u"h1"_s,
        Json { { "title", "Sans date" }, { "date", "2025-6-12" } }, u"household"_s));
    const EntityPtr plant = Entity::share(Entity(
        u"p"_s, u"plant"_s, u"u1"_s, u"h1"_s, Json { { "title", "Rosier" } }, u"household"_s));
    const EntityPtr car = Entity::share(Entity(
        u"c"_s, u"vehicle"_s, u"u1"_s, u"h1"_s, Json { { "title", "Clio" } }, u"household"_s));
    const EntityPtr passport = Entity::share(Entity(u"d"_s, u"document"_s, u"u1"_s, u"h1"_s,
        Json { { "title", "Passeport" }, { "holder", "Léa" } }, u"household"_s));

    EXPECT_TRUE(Todo::ofTask(task).isTask());
    EXPECT_EQ(Todo::ofTask(task).date(), day("2025-06-12"));
    EXPECT_EQ(Todo::ofTask(task).title(), u"Sortir les poubelles"_s);
    // A task's date must be strictly written: a month of one digit throws here, whereas the
    // deadlines above pass over a date they can't read.
    EXPECT_THROW(Todo::ofTask(badTask).date(), FormatError);

    // An action without a wording of its own, such as mulch, is shown as it is. The vehicle has no
    // holder, so its title ends at its name.
    const struct {
        Todo todo;
        const char16_t *title;
    } rows[] = {
        { Todo::ofCare(plant, u"prune"_s, day("2024-11-01")), u"Tailler · Rosier" },
        { Todo::ofCare(plant, u"feed"_s, day("2024-11-01")), u"Mettre de l’engrais · Rosier" },
        { Todo::ofCare(plant, u"harvest"_s, day("2024-11-01")), u"Récolter · Rosier" },
        { Todo::ofCare(plant, u"mulch"_s, day("2024-11-01")), u"mulch · Rosier" },
        { Todo::ofUpkeep(car, Json { { "label", "Vidange" } }, day("2025-06-12")),
            u"Vidange · Clio" },
        { Todo::ofDeadline({ passport, DeadlineType::expiry, day("2025-08-31"), {} }),
            u"Fin de validité · Passeport · Léa" },
        { Todo::ofDeadline({ car, DeadlineType::inspection, day("2025-08-31"), {} }),
            u"Contrôle technique · Clio" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.title).toStdString());
        EXPECT_FALSE(row.todo.isTask());
        EXPECT_EQ(row.todo.title(), QString::fromUtf16(row.title));
    }
    // Index 5 is the passport's deadline; a row added before it would shift the index. The record
    // itself has no expiry date, so the date can come only from the deadline given.
    EXPECT_EQ(rows[5].todo.date(), day("2025-08-31"));
}

} // namespace
} // namespace toravel
