/*
 * Fills form drafts over a small household and checks either the record data that collect()
 * returns or the French sentence it throws. A fixture seeds the household, and its form() helper
 * puts initial values, typed texts and operation lines into a draft; collect() then turns them
 * into JSON. Three tables of cases cover refusals, intervention lines and repeat rules, while the
 * single tests change a draft or its household in steps and collect again. Many collected results
 * also go through the validation of a stored record, so that a form can't quietly produce data the
 * model rejects. Records a draft refers to have to be in the fixture before the draft uses them.
 */
#include "ui/forms/draft.h"

#include "core/errors.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using test::J;
using test::RecordFixture;

using toravel::test::draftsDay;

// A household with a home, a vehicle, a pet, a child, and a second member, Paul.
class CollectTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so records and members added inside
    // one test never reach another. The ids given here (home1, v1, moka, lea, u2) are repeated as
    // plain text in the case tables below and must be changed together with them.
    void SetUp() override
    {
        // Paul is a member with a user id, which is what lets a typed "paul" become assigneeId
        // "u2" and what makes him count in a rotation.
        fx.addMembership(u"h1"_s, u"u2"_s, u"member"_s, u"Paul"_s);
        fx.add(u"home"_s, u"home1"_s, J(R"({"title": "Maison"})"));
        fx.add(u"vehicle"_s, u"v1"_s, J(R"({"title": "Clio", "type": "Voiture"})"));
        fx.add(u"pet"_s, u"moka"_s, J(R"({"title": "Moka", "species": "Chat"})"));
        // Léa is a record of the household but has no membership: naming her as the person in
        // charge gives a name without an assigneeId.
        fx.add(u"person"_s, u"lea"_s, J(R"({"title": "Léa", "born": "2015-06-01"})"));
    }

    // A form of the kind over `values`; `texts` are typed into their editors and each
    // "label|price" of `lines` becomes an operation line.
    std::unique_ptr<FormDraft> form(const QString &kind, const char *values,
        const char *texts = "{}", QStringList lines = {}, EntityPtr entity = nullptr)
    {
        // Without an entity the draft is for a new record. With one, the tests pass "{}" as values
        // and the draft starts from the data of that record.
        auto draft = std::make_unique<FormDraft>(fx, kind, std::move(entity), J(values), draftsDay);
        // The parsed JSON needs a name of its own: items() only refers to the object it is called
        // on, so looping over J(texts).items() directly could leave the loop reading a destroyed
        // temporary.
        const Json typed = J(texts);
        for (const auto &[key, text] : typed.items()) {
            TextEditor *editor = draft->text(QString::fromStdString(key));
            // A key without an editor is a mistake in the test's own data. A gtest ASSERT can't be
            // used in a function that returns a value, so an exception ends the test and names the
            // key.
            if (editor == nullptr)
                throw std::runtime_error("no editor for " + key);
            editor->setText(QString::fromStdString(text.get<std::string>()));
        }
        for (const QString &line : lines) {
            // QStringList::value() gives an empty string for a missing part. "Vidange" therefore
            // becomes a label without a price, and "|12" a price of 12 without a label.
            const QStringList parts = line.split(u'|');
            draft->addOperation({ .amount = parts.value(1), .label = parts.value(0) });
        }
        return draft;
    }

    // The sentence of the refusal, or "" when the draft collects.
    static QString refusalOf(const FormDraft &draft)
    {
        // Only FormatError counts as a refusal; another exception leaves this function and fails
        // the test. A draft that collects gives an empty string, which can't match a row that
        // expects a sentence.
        try {
            draft.collect();
        } catch (const FormatError &error) {
            return error.message();
        }
        return {};
    }

    // The collected data passes the checks of a stored record.
    void expectStorable(const QString &kind, const Json &data)
    {
        // The record exists just for this check and isn't added to the fixture. Owner, household
        // and visibility are fixed, so a failure points to the data, which is printed with it.
        const Entity record(u"r1"_s, kind, u"u1"_s, u"h1"_s, data, u"household"_s);
        EXPECT_NO_THROW(record.validate()) << data.dump();
    }

    RecordFixture fx;
};

// The comparison covers the whole object, so one key too many fails as surely as a missing one.
// The title is trimmed from " Payer " to "Payer", and "repeat" and "done" get their starting
// values although nobody entered them.
TEST_F(CollectTest, NewTaskHoldsOnlyWhatWasEntered)
{
    const auto task = form(u"task"_s, R"({"date": "2025-03-20"})", R"({"title": " Payer "})");
    const Json data = task->collect();
    EXPECT_EQ(data, J(R"({"date": "2025-03-20", "title": "Payer", "repeat": "none",
                          "done": false})"));
    expectStorable(u"task"_s, data);
    EXPECT_EQ(task->collect(), data) << "collecting leaves the draft as it was";
}

// One row of the refusal table. The fields point to string literals, which live as long as the
// program, so rows can be copied freely. Columns that become a QString are UTF-16; those parsed as
// JSON stay plain char.
struct RefusalCase {
    const char *name;
    const char16_t *kind;
    const char *values;
    const char *texts;
    const char16_t *lines; // "label|price" joined by ";"
    const char16_t *sentence;
};

// GoogleTest finds this overload through the namespace of the row type. Without it a failing row
// would be printed as the raw bytes of its pointers, which say nothing about the case.
void PrintTo(const RefusalCase &row, std::ostream *out)
{
    *out << row.name;
}

// Deriving from CollectTest as well gives the parameterized tests the seeded household along with
// form() and refusalOf().
class RefusalTest : public CollectTest, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(RefusalTest, RefusesWithTheSentenceOfTheFirstFault)
{
    const RefusalCase &row = GetParam();
    const QString lines = QString::fromUtf16(row.lines);
    // Splitting an empty string gives a list holding one empty string, which form() would turn
    // into a blank operation line. The check keeps rows without lines free of operations.
    const auto draft = form(QString::fromUtf16(row.kind), row.values, row.texts,
        lines.isEmpty() ? QStringList() : lines.split(u';'));
    EXPECT_EQ(refusalOf(*draft), QString::fromUtf16(row.sentence));
}

// Rows named "Before" break two rules and fix the order of the checks: price, then date, then
// title, then interval. An interval has to be a whole number from 1 to 99, hence the rows with 0,
// 100 and "deux". The line "|12" has a price but no label and still counts as nothing done. Zoé is
// no member, so her rotation is left with Paul alone, one short of two. Vehicles speak of
// "opérations", while pets and people speak of "soins".
INSTANTIATE_TEST_SUITE_P(Sentences, RefusalTest,
    ::testing::Values(RefusalCase { "taskWithoutDate", u"task", "{}", R"({"title": "Payer"})", u"",
                          u"Indiquez : pour quand ?." },
        RefusalCase {
            "petWithoutSpecies", u"pet", "{}", R"({"title": "Moka"})", u"", u"Indiquez : espèce." },
        RefusalCase { "meterWithoutEnergy", u"meter", R"({"homeId": "home1"})",
            R"({"title": "Eau"})", u"", u"Indiquez : énergie." },
        RefusalCase { "manifoldWithoutWater", u"plumbing", R"({"point": "manifold"})", "{}", u"",
            u"Indiquez : eau." },
        RefusalCase {
            "noteWithoutName", u"note", "{}", R"({"title": "  "})", u"", u"Indiquez un nom." },
        RefusalCase { "interventionWithNothingDone", u"intervention",
            R"({"vehicleId": "v1", "date": "2025-03-01"})", "{}", u"",
            u"Indiquez ce qui a été fait : un intitulé ou des opérations." },
        RefusalCase { "petVisitWithNothingDone", u"intervention",
            R"({"parentId": "moka", "date": "2025-03-01"})", "{}", u"",
            u"Indiquez ce qui a été fait : un intitulé ou des soins." },
        RefusalCase { "consultationWithNothingDone", u"intervention",
            R"({"parentId": "lea", "date": "2025-03-01"})", "{}", u"|12",
            u"Indiquez ce qui a été fait : un intitulé ou des soins." },
        RefusalCase { "priceWithAUnit", u"intervention",
            R"({"vehicleId": "v1", "date": "2025-03-01"})", "{}", u"Vidange|12 €",
            u"Le prix d’une opération est incorrect." },
        RefusalCase { "negativePrice", u"intervention",
            R"({"vehicleId": "v1", "date": "2025-03-01"})", "{}", u"Vidange|-5",
            u"Le prix d’une opération est incorrect." },
        RefusalCase { "careWithAWordForPrice", u"intervention",
            R"({"parentId": "moka", "date": "2025-03-01"})", "{}", u"Vaccin|douze",
            u"Le prix d’un soin est incorrect." },
        RefusalCase { "priceBeforeTheMissingDate", u"intervention", R"({"vehicleId": "v1"})", "{}",
            u"Vidange|x", u"Le prix d’une opération est incorrect." },
        RefusalCase {
            "dateBeforeTheMissingTitle", u"task", "{}", "{}", u"", u"Indiquez : pour quand ?." },
        RefusalCase { "titleBeforeTheInterval", u"task",
            R"({"date": "2025-03-01", "repeat": "custom"})", R"({"repeatEvery": "0"})", u"",
            u"Indiquez un nom." },
        RefusalCase { "intervalZero", u"task", R"({"date": "2025-03-01", "repeat": "custom"})",
            R"({"title": "Payer", "repeatEvery": "0"})", u"",
            u"Répétez au plus tous les 99 jours, semaines, mois ou ans." },
        RefusalCase { "intervalAHundred", u"event",
            R"({"date": "2025-03-01", "repeat": "custom", "repeatUnit": "week"})",
            R"({"title": "Judo", "repeatEvery": "100"})", u"",
            u"Répétez au plus tous les 99 jours, semaines, mois ou ans." },
        RefusalCase { "intervalInWords", u"task", R"({"date": "2025-03-01", "repeat": "custom"})",
            R"({"title": "Payer", "repeatEvery": "deux"})", u"",
            u"Répétez au plus tous les 99 jours, semaines, mois ou ans." },
        RefusalCase { "rotationOfOneKnownPerson", u"task",
            R"({"date": "2025-03-01", "repeat": "weekly",
                "rotation": [{"name": "Paul", "id": "u2"}, {"name": "Zoé"}]})",
            R"({"title": "Poubelles"})", u"",
            u"Choisissez au moins deux personnes pour le tour de rôle." }),
    [](const auto &info) { return std::string(info.param.name); });

// One row for the lines of an intervention. There is no kind column because the test passes
// "intervention" itself.
struct LinesCase {
    const char *name;
    const char *values;
    const char *texts;
    const char16_t *lines;
    const char *expected; // a subset of the data
};

void PrintTo(const LinesCase &row, std::ostream *out)
{
    *out << row.name;
}

// A parameterized suite has a single parameter type, so each table needs its own class over the
// shared fixture.
class InterventionLinesTest : public CollectTest,
                              public ::testing::WithParamInterface<LinesCase> { };

TEST_P(InterventionLinesTest, LinesMakeTheTitleAndTheTotal)
{
    const LinesCase &row = GetParam();
    // The lines are split without a check for an empty string, so a row in this table needs at
    // least one line.
    const auto draft
        = form(u"intervention"_s, row.values, row.texts, QString::fromUtf16(row.lines).split(u';'));
    const Json data = draft->collect();
    // "items" may be missing from the data; the empty array then lets the comparison below report
    // a difference instead of throwing.
    Json lines = data.value("items", Json::array());
    for (Json &line : lines)
        line.erase("id"); // made at random
    const Json expected = J(row.expected);
    // Only the keys named in the row are compared. An absent key reads as null, so "amount": null
    // in a row means that no total was written. Items are compared with the copy whose ids were
    // removed.
    for (const auto &[key, value] : expected.items())
        EXPECT_EQ(key == "items" ? lines : data.value(key, Json()), value) << key;
    expectStorable(u"intervention"_s, data);
}

// An automatic title names two lines and counts the rest: four labels give two names and "et 2
// autres". The blank line between Vidange and Bougies is neither named nor counted. Totals are
// exact decimals: 12,50 + 7 gives "19.50", and 0,01 + 4,89 + 0,10 gives "5", since a whole total
// is written without decimals. Lines without a price give no total. A typed total of 1 200,50 wins
// over the 10 of its line.
INSTANTIATE_TEST_SUITE_P(Lines, InterventionLinesTest,
    ::testing::Values(
        LinesCase { "fourOperationsTitled", R"({"vehicleId": "v1", "date": "2025-03-01"})", "{}",
            u"Vidange;Filtre à huile;Filtre à air;Bougies",
            R"({"title": "Vidange, Filtre à huile et 2 autres opérations", "amount": null})" },
        LinesCase { "twoOperationsTitled", R"({"vehicleId": "v1", "date": "2025-03-01"})", "{}",
            u"Vidange;  ;Bougies", R"({"title": "Vidange, Bougies"})" },
        LinesCase { "fourCareTitled", R"({"parentId": "moka", "date": "2025-03-01"})", "{}",
            u"Vaccin;Vermifuge;Pesée;Griffes",
            R"({"title": "Vaccin, Vermifuge et 2 autres soins", "parentId": "moka"})" },
        LinesCase { "pricesWithADecimalComma", R"({"vehicleId": "v1", "date": "2025-03-01"})",
            R"({"title": "Révision"})", u"Vidange|12,50;Filtre|7",
            R"({"amount": "19.50", "items": [{"label": "Vidange", "amount": "12.50"},
                {"label": "Filtre", "amount": "7"}]})" },
        LinesCase { "wholePrices", R"({"vehicleId": "v1", "date": "2025-03-01"})",
            R"({"title": "Révision"})", u"Vidange|10;Filtre|5", R"({"amount": "15"})" },
        LinesCase { "centsAddUpExactly", R"({"vehicleId": "v1", "date": "2025-03-01"})",
            R"({"title": "Petites pièces"})", u"Vis|0,01;Joint|4,89;Rondelle|0,10",
            R"({"amount": "5"})" },
        LinesCase { "typedTotalWins", R"({"vehicleId": "v1", "date": "2025-03-01"})",
            R"({"title": "Révision", "amount": " 1 200,50 ", "counter": "45 000"})", u"Vidange|10",
            R"({"amount": "1200.50", "counter": "45000"})" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CollectTest, LineIdsAreKeptAndMadeOnce)
{
    const EntityPtr visit
        = fx.add(u"intervention"_s, u"i1"_s, J(R"({"vehicleId": "v1", "date": "2025-03-01",
              "items": [{"id": "a1", "label": "Vidange"}]})"));
    // The stored line stays first and the added one follows it, which is why the checks below
    // expect the old id at index 0 and a new one at index 1.
    const auto draft = form(u"intervention"_s, "{}", "{}", { u"Filtre"_s }, visit);
    const Json items = draft->collect()["items"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["id"], "a1");
    EXPECT_EQ(items[1]["id"].get<std::string>().size(), 8u);
    // The new id has to belong to the line of the draft. If it were drawn again on each collect,
    // the same line would look like another one the second time.
    EXPECT_EQ(draft->collect()["items"], items);
}

TEST_F(CollectTest, AutomaticTitlesOfPointsAndVehicles)
{
    // No row types a title, so the collected one is derived from other fields. A manifold adds its
    // water to its name. A vehicle joins brand and model, uses the model alone when there is no
    // brand, and falls back to its type when there is neither.
    const struct {
        const char16_t *kind;
        const char *values;
        const char *texts;
        const char16_t *title;
    } rows[] = {
        { u"plumbing", R"({"homeId": "home1", "point": "manifold", "water": "hot"})", "{}",
            u"Nourrice eau chaude" },
        { u"plumbing", R"({"homeId": "home1", "point": "valve"})", "{}", u"Robinet d’arrêt" },
        { u"vehicle", R"({"type": "Voiture"})", R"({"brand": "Renault", "model": "Clio"})",
            u"Renault Clio" },
        { u"vehicle", R"({"type": "Voiture"})", R"({"model": "Zoé"})", u"Zoé" },
        { u"vehicle", R"({"type": "Vélo"})", "{}", u"Vélo" },
    };
    for (const auto &row : rows) {
        // The rows run inside one test, so the trace is what tells which row failed.
        SCOPED_TRACE(row.values);
        const QString kind = QString::fromUtf16(row.kind);
        const Json data = form(kind, row.values, row.texts)->collect();
        EXPECT_EQ(data["title"], QString::fromUtf16(row.title).toStdString());
        expectStorable(kind, data);
    }
    // autoTitle() works on the data it is given and not on the draft's own values: the draft here
    // is empty, yet the pump gets its name. Without a point the general name is used, and a home
    // has no automatic title even when its type is known.
    const Json untyped = J(R"({"point": "pump"})");
    EXPECT_EQ(form(u"plumbing"_s, "{}")->autoTitle(untyped), u"Pompe / surpresseur"_s);
    EXPECT_EQ(form(u"plumbing"_s, "{}")->autoTitle(J("{}")), u"Point de plomberie"_s);
    EXPECT_EQ(form(u"home"_s, "{}")->autoTitle(J(R"({"type": "Maison"})")), QString());
}

TEST_F(CollectTest, ModuleRoomsComeFromItsLoads)
{
    const auto breaker = form(u"circuit"_s, R"({"homeId": "home1", "position": "3"})");
    // A new circuit already has one blank load line, which is filled in here; addLoad() appends
    // further lines after it.
    breaker->loadLines()[0].label->setText(u"Four"_s);
    breaker->loadLines()[0].room->setText(u"Cuisine"_s);
    // A room text may hold several rooms separated by commas. "cuisine" is the same room as the
    // "Cuisine" of the first line, so it isn't repeated and the first spelling stays.
    breaker->addLoad({ .label = u"Lave-linge"_s, .room = u"Buanderie, cuisine"_s });
    breaker->addLoad({ .room = u"Garage"_s });
    const Json data = breaker->collect();
    // The rooms follow the order of the lines. Garage is missing because its line has no label and
    // is dropped together with its room.
    EXPECT_EQ(data["rooms"], "Cuisine, Buanderie");
    EXPECT_EQ(data["title"], "Four, Lave-linge");
    EXPECT_EQ(data["loads"].size(), 2u) << "a line without label is not kept";
    // The position was given as the text "3" and is stored as a number. The number of modules was
    // not entered, so its key is left out instead of getting a made-up value.
    EXPECT_EQ(data["position"], 3);
    EXPECT_FALSE(data.contains("modules"));
    expectStorable(u"circuit"_s, data);

    // Made spare with its title unchanged, it is titled "Libre"; freed back, titled "libre",
    // it takes its loads' title again.
    const EntityPtr stored = fx.add(
        u"circuit"_s, u"q1"_s, J(R"({"homeId": "home1", "device": "breaker", "title": "Cuisine",
              "loads": [{"id": "l1", "label": "Four", "room": "Cuisine"}], "rooms": "Cuisine",
              "uses": "Four"})"));
    const auto spare = form(u"circuit"_s, "{}", "{}", {}, stored);
    // Marking the circuit spare goes through choose(), as a user's choice would. The loads then
    // go, and with them "rooms" and "uses", which would otherwise describe appliances that are no
    // longer connected.
    spare->choose(*spare->field(u"spare"_s), true);
    const Json spared = spare->collect();
    EXPECT_EQ(spared["title"], "Libre");
    EXPECT_FALSE(spared.contains("loads"));
    EXPECT_FALSE(spared.contains("rooms"));
    EXPECT_FALSE(spared.contains("uses"));

    const EntityPtr free = fx.add(u"circuit"_s, u"q1"_s,
        J(R"({"homeId": "home1", "device": "breaker", "title": "libre", "spare": true,
              "loads": [{"id": "l1", "label": "Four"}]})"));
    const auto freed = form(u"circuit"_s, "{}", "{}", {}, free);
    // A null value takes the choice back, so the circuit is no longer spare. The stored title
    // "libre" is recognized in spite of its lower case as the automatic one, and gives way to the
    // label of the load.
    freed->choose(*freed->field(u"spare"_s), Json());
    EXPECT_EQ(freed->collect()["title"], "Four");

    // The rooms are worked out from the loads for a breaker but not for this device: "Tout" was
    // entered directly and has to survive. With no title typed, the device gets its own automatic
    // name.
    const auto rcd = form(u"circuit"_s, R"({"homeId": "home1", "device": "rcd", "rooms": "Tout"})");
    EXPECT_EQ(rcd->collect()["rooms"], "Tout") << "a residual-current switch keeps its rooms";
    EXPECT_EQ(rcd->collect()["title"], "Différentiel");
}

// One row of the repeat table: "values" holds what was picked in the form and "texts" what was
// typed, such as the interval.
struct RepeatCase {
    const char *name;
    const char16_t *kind;
    const char *values;
    const char *texts;
    const char *expected; // a subset of the data; null for a key that must be absent
};

void PrintTo(const RepeatCase &row, std::ostream *out)
{
    *out << row.name;
}

class RepeatRuleTest : public CollectTest, public ::testing::WithParamInterface<RepeatCase> { };

// The expected data is the stored form of the rule, which differs from what the form holds:
// "custom" is a choice of the form and is replaced on collecting.
TEST_P(RepeatRuleTest, WritesTheRuleReadersUnderstand)
{
    const RepeatCase &row = GetParam();
    const QString kind = QString::fromUtf16(row.kind);
    const Json data = form(kind, row.values, row.texts)->collect();
    const Json expected = J(row.expected);
    // As null stands for an absent key, a row can demand that a leftover key is gone. Keys the row
    // doesn't name are not compared.
    for (const auto &[key, value] : expected.items())
        EXPECT_EQ(data.value(key, Json()), value) << key;
    expectStorable(kind, data);
}

// A custom rule is stored as a plain one plus its unit: weeks and days under "weekly", months
// under "monthly", and month when no unit was picked. The interval is written only above 1, so
// "every 1 month" has no repeatEvery while "every 3 days" keeps 3. A plain choice ignores the "4"
// still typed in the interval. Without a repeat, the keys of the series go, but the assignee
// stays. In the rotation, "paul" takes the name and id of Paul, and Mamie, who has no id, is left
// out.
INSTANTIATE_TEST_SUITE_P(Rules, RepeatRuleTest,
    ::testing::Values(RepeatCase { "everyTwoWeeks", u"task",
                          R"({"date": "2025-03-01", "repeat": "custom", "repeatUnit": "week"})",
                          R"({"title": "Tondre", "repeatEvery": "2"})",
                          R"({"repeat": "weekly", "repeatUnit": "week", "repeatEvery": 2})" },
        RepeatCase { "everyMonthIsPlainMonthly", u"task",
            R"({"date": "2025-03-01", "repeat": "custom", "repeatUnit": "month"})",
            R"({"title": "Loyer", "repeatEvery": "1"})",
            R"({"repeat": "monthly", "repeatUnit": "month", "repeatEvery": null})" },
        RepeatCase { "customWithoutIntervalIsEveryUnit", u"task",
            R"({"date": "2025-03-01", "repeat": "custom"})", R"({"title": "Loyer"})",
            R"({"repeat": "monthly", "repeatUnit": "month", "repeatEvery": null})" },
        RepeatCase { "dailyIsWrittenWeeklyByDay", u"task",
            R"({"date": "2025-03-01", "repeat": "custom", "repeatUnit": "day"})",
            R"({"title": "Arroser", "repeatEvery": "3"})",
            R"({"repeat": "weekly", "repeatUnit": "day", "repeatEvery": 3})" },
        RepeatCase { "plainChoiceDropsTheCustomKeys", u"task",
            R"({"date": "2025-03-01", "repeat": "yearly"})",
            R"({"title": "Assurance", "repeatEvery": "4"})",
            R"({"repeat": "yearly", "repeatUnit": null, "repeatEvery": null})" },
        RepeatCase { "stoppingDropsTheSeries", u"task",
            R"({"date": "2025-03-01", "repeat": "none", "afterDone": true, "until": "2025-12-01",
                "skipped": ["2025-04-01"], "weekdays": [1],
                "rotation": [{"name": "Paul", "id": "u2"}, {"name": "Léa"}]})",
            R"({"title": "Poubelles", "assignee": "Léa"})",
            R"({"repeat": "none", "afterDone": null, "until": null, "skipped": null,
                "weekdays": null, "rotation": null, "assignee": "Léa", "assigneeId": null})" },
        RepeatCase { "afterDoneKeptWhileRepeating", u"task",
            R"({"date": "2025-03-01", "repeat": "monthly", "afterDone": true, "weekdays": [2]})",
            R"({"title": "Filtre"})", R"({"afterDone": true, "weekdays": null})" },
        RepeatCase { "weeklyEventKeepsItsDays", u"event",
            R"({"date": "2025-03-03", "repeat": "weekly", "weekdays": [1, 3],
                "until": "2025-06-30"})",
            R"({"title": "Judo"})",
            R"({"weekdays": [1, 3], "until": "2025-06-30", "repeatUnit": null})" },
        RepeatCase { "rotationStartsWithTheOneInCharge", u"task",
            R"({"date": "2025-03-01", "repeat": "weekly",
                "rotation": [{"name": "Camille", "id": "u1"}, {"name": "Paul", "id": "u2"},
                             {"name": "Mamie"}]})",
            R"({"title": "Poubelles", "assignee": "paul"})",
            R"({"assignee": "Paul", "assigneeId": "u2",
                "rotation": [{"name": "Camille", "id": "u1"}, {"name": "Paul", "id": "u2"}]})" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CollectTest, PersonInChargeIsAMemberWhenTheNameSaysSo)
{
    // The typed name decides and not the id left in the values: "stale" is replaced by u2. The
    // match ignores case and outer spaces, while the name itself is only trimmed, so it stays
    // "paul".
    const auto member = form(u"task"_s, R"({"date": "2025-03-01", "assigneeId": "stale"})",
        R"({"title": "Payer", "assignee": "  paul "})");
    const Json data = member->collect();
    EXPECT_EQ(data["assignee"], "paul");
    EXPECT_EQ(data["assigneeId"], "u2");

    // Somebody outside the household may be in charge; the name is then kept as free text, without
    // an id.
    const auto stranger = form(
        u"task"_s, R"({"date": "2025-03-01"})", R"({"title": "Payer", "assignee": "Mamie"})");
    EXPECT_EQ(stranger->collect()["assignee"], "Mamie");
    EXPECT_FALSE(stranger->collect().contains("assigneeId"));

    // Two members of the same first name: only the one picked in the form is in charge.
    fx.addMembership(u"h1"_s, u"u3"_s, u"member"_s, u"Paul Martin"_s);
    // A first name is enough to find a member, so "Paul" now fits both Paul and Paul Martin.
    // Writing either id would be a guess, so none is written.
    const auto twin
        = form(u"task"_s, R"({"date": "2025-03-01"})", R"({"title": "Payer", "assignee": "Paul"})");
    EXPECT_FALSE(twin->collect().contains("assigneeId"));
    // The id in the values settles the doubt because u3 also answers to "Paul". This differs from
    // the stale id above, which belonged to no member.
    const auto picked = form(u"task"_s, R"({"date": "2025-03-01", "assigneeId": "u3"})",
        R"({"title": "Payer", "assignee": "Paul"})");
    EXPECT_EQ(picked->collect()["assigneeId"], "u3");
}

TEST_F(CollectTest, NumbersAreReadLikeAmounts)
{
    // Decimals are stored as text with a point: " 4,5 " loses its spaces and becomes "4.5".
    const Json pet
        = form(u"pet"_s, R"({"species": "Chat"})", R"({"title": "Moka", "weight": " 4,5 "})")
              ->collect();
    EXPECT_EQ(pet["weight"], "4.5");
    expectStorable(u"pet"_s, pet);

    const Json project = form(u"project"_s, R"({"homeId": "home1", "stage": "done"})",
        R"({"title": "Toiture", "budget": "2 500,50", "cost": "1\u202F200"})")
                             ->collect();
    EXPECT_EQ(project["budget"], "2500.50");
    EXPECT_EQ(project["cost"], "1200") << "grouped with the French narrow space";
    expectStorable(u"project"_s, project);

    // No stage was picked, so the project starts as an idea. The typed cost is dropped for that
    // reason: the same field is kept above, where the stage is "done".
    const Json planned
        = form(u"project"_s, R"({"homeId": "home1"})", R"({"title": "Isoler", "cost": "900"})")
              ->collect();
    EXPECT_EQ(planned["stage"], "idea");
    EXPECT_FALSE(planned.contains("cost")) << "a cost only once the works are done";

    // The year is trimmed but stays text, unlike the position of a circuit, which becomes a
    // number.
    const Json plant
        = form(u"plant"_s, R"({"homeId": "home1"})", R"({"title": "Olivier", "planted": " 2019 "})")
              ->collect();
    EXPECT_EQ(plant["planted"], "2019");
}

TEST_F(CollectTest, HiddenAndOutdatedValuesAreLeftOut)
{
    // A bill has no use for a holder or an expiry date, so values left from another category are
    // dropped. The mime type has no field in this form and must pass through, or editing the
    // document would lose it.
    const Json bill = form(u"document"_s,
        R"({"category": "Factures", "holder": "Léa", "expires": "2030-01-01", "mime": "image/png"})",
        R"({"title": "Facture"})")
                          ->collect();
    EXPECT_FALSE(bill.contains("holder"));
    EXPECT_FALSE(bill.contains("expires"));
    EXPECT_EQ(bill["mime"], "image/png") << "a key the form does not own is kept";

    // The same holder is kept when the category asks for one, which shows that the category
    // decides and not the key alone.
    const Json passport = form(
        u"document"_s, R"({"category": "Identité"})", R"({"title": "Passeport", "holder": "Léa"})")
                              ->collect();
    EXPECT_EQ(passport["holder"], "Léa");

    // A supply is written as the id of the manifold, a slash and the id of the outlet. m1 has the
    // outlet o1 only, so "m1/gone" points to nothing and is removed on collecting.
    fx.add(u"plumbing"_s, u"m1"_s, J(R"({"homeId": "home1", "point": "manifold", "water": "cold",
              "outlets": [{"id": "o1", "label": "Cuisine"}]})"));
    const Json dishwasher
        = form(u"equipment"_s, R"({"homeId": "home1", "supplies": ["m1/o1", "m1/gone"]})",
            R"({"title": "Lave-vaisselle"})")
              ->collect();
    EXPECT_EQ(dishwasher["supplies"], J(R"(["m1/o1"])"));
    expectStorable(u"equipment"_s, dishwasher);

    // The numbers of a task are sorted, [3, 2] becoming [2, 3], and a task with an empty list is
    // dropped. When no care remains, the whole key is absent instead of holding an empty object.
    const Json plant = form(u"plant"_s,
        R"({"homeId": "home1", "care": {"prune": [3, 2], "water": []}})", R"({"title": "Olivier"})")
                           ->collect();
    EXPECT_EQ(plant["care"], J(R"({"prune": [2, 3]})"));
    const Json bare
        = form(u"plant"_s, R"({"homeId": "home1"})", R"({"title": "Olivier"})")->collect();
    EXPECT_FALSE(bare.contains("care"));
}

TEST_F(CollectTest, ServiceSwitchedOffStaysOffOnlyWhereItHasADefault)
{
    const auto boiler
        = form(u"equipment"_s, R"({"homeId": "home1"})", R"({"title": "Chaudière gaz"})");
    // A boiler has the yearly service by default, so "off" has to be stored as false; leaving the
    // key out would bring the default back when the record is opened again.
    boiler->choose(*boiler->field(u"annualService"_s), false);
    const Json data = boiler->collect();
    EXPECT_EQ(data["annualService"], false);
    const EntityPtr stored = fx.add(u"equipment"_s, u"e1"_s, data);
    const auto reopened = form(u"equipment"_s, "{}", "{}", {}, stored);
    EXPECT_EQ(reopened->values()["annualService"], false);

    // There is no default to override here, so false means the same as no value and is not
    // written.
    const auto heater = form(u"plumbing"_s, R"({"point": "water_heater"})");
    heater->choose(*heater->field(u"annualService"_s), false);
    EXPECT_FALSE(heater->collect().contains("annualService"));
}

TEST_F(CollectTest, TargetAndProposalsAreWritten)
{
    // "target" is a value of the draft only, made from homeId or parentId as kind and id joined by
    // a colon. Collecting turns it back into one of these keys.
    const auto vermifuge = form(
        u"task"_s, R"({"date": "2025-03-01", "homeId": "home1"})", R"({"title": "Vermifuge"})");
    EXPECT_EQ(vermifuge->values()["target"], "home:home1");
    // Moving the task from the home to the pet must also remove homeId, otherwise the record would
    // concern both.
    vermifuge->values()["target"] = "pet:moka";
    const Json task = vermifuge->collect();
    EXPECT_EQ(task["parentId"], "moka");
    EXPECT_FALSE(task.contains("homeId"));
    EXPECT_FALSE(task.contains("target"));
    expectStorable(u"task"_s, task);

    const auto prescription
        = form(u"document"_s, R"({"parentId": "lea"})", R"({"title": "Ordonnance"})");
    EXPECT_EQ(prescription->values()["target"], "person:lea");
    // An empty target is a valid answer, and the parentId the draft started with must not come
    // back.
    prescription->values()["target"] = "";
    const Json document = prescription->collect();
    EXPECT_FALSE(document.contains("parentId")) << "concerning nothing in particular";

    // The load has the title and the room of the equipment created below, and this match is what
    // makes the circuit a proposal.
    fx.add(u"circuit"_s, u"q2"_s, J(R"({"homeId": "home1", "title": "Four",
              "loads": [{"id": "l1", "label": "Four", "room": "Cuisine"}]})"));
    const auto oven = form(
        u"equipment"_s, R"({"homeId": "home1"})", R"({"title": "Four", "location": "Cuisine"})");
    // The proposal is collected although nobody confirmed it, so what the form suggests is also
    // what gets saved.
    EXPECT_EQ(oven->proposed(*oven->field(u"circuitId"_s)), u"q2"_s);
    EXPECT_EQ(oven->collect()["circuitId"], "q2");
    // Choosing the empty value is an answer, unlike a field nobody touched. The proposal must stop
    // here, or the user could never leave the equipment without a circuit.
    oven->choose(*oven->field(u"circuitId"_s), "");
    EXPECT_FALSE(oven->proposed(*oven->field(u"circuitId"_s))) << "the user chose";
    EXPECT_FALSE(oven->collect().contains("circuitId"));
}

TEST_F(CollectTest, MovedDateStartsAFreshSeriesDay)
{
    const EntityPtr rent = fx.add(u"task"_s, u"t1"_s,
        J(R"({"title": "Loyer", "date": "2025-03-31", "repeat": "monthly", "planned": "2025-03-31",
              "repeatDay": 31, "done": false})"));
    // "planned" and "repeatDay" tell where the stored date stands in its series. As long as the
    // date doesn't move they are kept, even though the form was opened and collected.
    const auto same = form(u"task"_s, "{}", "{}", {}, rent);
    EXPECT_EQ(same->collect()["repeatDay"], 31);
    EXPECT_EQ(same->collect()["planned"], "2025-03-31");

    const auto moved = form(u"task"_s, "{}", "{}", {}, rent);
    // After a move to 5 April, a repeatDay of 31 would pull later dates back to the end of the
    // month. Both keys are dropped so that the series starts again from the new date; "done" has
    // nothing to do with the move and stays.
    moved->values()["date"] = "2025-04-05";
    const Json data = moved->collect();
    EXPECT_FALSE(data.contains("planned"));
    EXPECT_FALSE(data.contains("repeatDay"));
    EXPECT_EQ(data["done"], false);
}

TEST_F(CollectTest, RemindersAreWrittenForTheTimingTheyWereChosenFor)
{
    const auto timed
        = form(u"task"_s, R"({"date": "2025-03-20", "time": "10:00"})", R"({"title": "RDV"})");
    // The result holds 30 as well as 60: a task with a time already has the 30-minute reminder,
    // and toggling adds to that default instead of replacing it.
    timed->toggleReminder(60);
    EXPECT_EQ(timed->collect()["reminders"], J("[30, 60]"));
    // With both switched off an empty list is stored. An absent key would mean the default, and
    // the reminder would return.
    timed->toggleReminder(30);
    timed->toggleReminder(60);
    EXPECT_EQ(timed->collect()["reminders"], J("[]")) << "none at all is a choice";
    // Reminders counted in minutes before a time make no sense once the time is gone, so the key
    // is left out, not written as an empty list.
    timed->values().erase("time");
    EXPECT_FALSE(timed->collect().contains("reminders")) << "chosen for a time now gone";
}

} // namespace
} // namespace toravel
