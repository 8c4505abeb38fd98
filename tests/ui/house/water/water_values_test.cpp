/*
 * Checks the plain functions behind the manifold and meter dialogs, with no window: they take
 * stored Json, typed text or readings and return new data, texts or the entities to write. Several
 * tests compare dump() strings, which fixes the order of the keys as well as their values. The
 * manifold half follows an outlet from its edited form to its place in the list and on to the
 * writes it causes. The meter half goes from typed numbers to new meters, reading rows and monthly
 * usage.
 */
#include "core/data_values.h"
#include "support/record_fixture.h"
#include "ui/house/water/manifold_outlets.h"
#include "ui/house/water/meter_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;

// The smallest outlet the tests need; other keys are added where a case depends on them.
Json outlet(const char *id, const char *label)
{
    return Json { { "id", id }, { "label", label } };
}

QStringList ids(const QList<Json> &outlets)
{
    QStringList found;
    for (const Json &one : outlets)
        found.append(dataText(one, "id"));
    return found;
}

TEST(ManifoldEdit, ANewManifoldIsProposedColdUnlessOnlyACold)
{
    // Cold is proposed except when the home has a cold manifold and no hot one. A manifold whose
    // water is unset, as in the last case, does not count as cold.
    EXPECT_EQ(manifold_edit::defaultWater({}), u"cold"_s);
    EXPECT_EQ(manifold_edit::defaultWater({ u"cold"_s }), u"hot"_s);
    EXPECT_EQ(manifold_edit::defaultWater({ u"cold"_s, u"hot"_s }), u"cold"_s);
    EXPECT_EQ(manifold_edit::defaultWater({ u"hot"_s }), u"cold"_s);
    EXPECT_EQ(manifold_edit::defaultWater({ QString() }), u"cold"_s);
}

TEST(ManifoldEdit, ANewManifoldKeepsItsKeysInOrderAndOneOutletPerLine)
{
    // The blank location and the false flag leave no "location" or "inlet" key behind, while the
    // empty outlet list is still written.
    const Json empty = manifold_edit::newManifoldData(u"h1"_s, u"cold"_s, u"  "_s, false, {});
    EXPECT_EQ(empty.dump(),
        R"({"title":"Nourrice eau froide","homeId":"h1","point":"manifold","water":"cold",)"
        R"("status":"ok","outlets":[]})");

    // The typed text splits into "  Cuisine ", an empty line, " WC" and an empty end. Trimming and
    // dropping blanks leaves two outlets, and the flag set to true is stored as inlet "right".
    const Json made = manifold_edit::newManifoldData(
        u"h1"_s, u"hot"_s, u" Cave "_s, true, u"  Cuisine \n\n WC\n"_s);
    EXPECT_EQ(made["title"], "Nourrice eau chaude");
    EXPECT_EQ(made["location"], "Cave");
    EXPECT_EQ(made["inlet"], "right");
    ASSERT_EQ(made["outlets"].size(), 2u);
    EXPECT_EQ(made["outlets"][0]["label"], "Cuisine");
    EXPECT_EQ(made["outlets"][1]["label"], "WC");
    EXPECT_EQ(dataText(made["outlets"][0], "id").size(), 8);
    // Outlets are later found by id, so two made in the same call must not share one.
    EXPECT_NE(made["outlets"][0]["id"], made["outlets"][1]["id"]);
}

TEST(ManifoldEdit, TheOutletResultDropsEmptyTextsAndFalseAndKeepsOtherKeys)
{
    const Json stored { { "id", "f6" }, { "label", "Robinet du jardin" }, { "extra", 3 },
        { "rooms", "Arrosage" }, { "closed", true } };
    // The arguments after the stored outlet are label, rooms, notes and closed. The blank rooms
    // and the false closed remove their keys, and "extra", which the dialog does not handle,
    // survives.
    const Json edited
        = manifold_edit::outletResult(stored, u" Jardin "_s, u"  "_s, u"Purgé"_s, false);
    // The label keeps its old position because it is replaced in place; "notes" is new and goes to
    // the end.
    EXPECT_EQ(edited.dump(), R"({"id":"f6","label":"Jardin","extra":3,"notes":"Purgé"})");

    // An empty object stands for a new outlet, which receives a generated id of 8 characters.
    const Json fresh = manifold_edit::outletResult(Json::object(), u"WC"_s, {}, {}, true);
    EXPECT_EQ(dataText(fresh, "id").size(), 8);
    EXPECT_EQ(fresh["closed"], true);
}

// The dialog was opened on the list as it stood; another device changed it meanwhile. The
// answer lands on the outlet it names, and the other change stays.
TEST(ManifoldEdit, AnAnswerIsAppliedByIdToTheListAsStoredNow)
{
    // Stored now: "b" renamed and "d" added elsewhere since the dialog opened on a, b, c.
    const QList<Json> now { outlet("a", "A"), outlet("b", "B renamed"), outlet("c", "C"),
        outlet("d", "D") };
    // An edited id of nullopt means the dialog was creating an outlet; otherwise it names the one
    // the dialog was opened on.
    struct Case {
        const char *name;
        std::optional<QString> edited;
        QString action;
        QStringList order;
    };
    // Moves swap an outlet with its neighbour in the current list, so c moved left goes before b.
    // At the edge, or for an id that is gone, the list stays as it is, and a new outlet goes to
    // the end.
    const QList<Case> cases {
        { "move right", u"a"_s, u"right"_s, { u"b"_s, u"a"_s, u"c"_s, u"d"_s } },
        { "move left", u"c"_s, u"left"_s, { u"a"_s, u"c"_s, u"b"_s, u"d"_s } },
        { "left of the first", u"a"_s, u"left"_s, { u"a"_s, u"b"_s, u"c"_s, u"d"_s } },
        { "delete", u"c"_s, u"delete"_s, { u"a"_s, u"b"_s, u"d"_s } },
        { "delete one gone", u"x"_s, u"delete"_s, { u"a"_s, u"b"_s, u"c"_s, u"d"_s } },
        { "new", std::nullopt, u"save"_s, { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"n"_s } },
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.name);
        // The answer carries outlet "n" in every case, yet it shows up in the "new" case alone:
        // moves and deletions go by the edited id and ignore the content.
        const manifold_edit::OutletAnswer answer { one.action, outlet("n", "N") };
        const QList<Json> after = manifold_edit::outletsAfter(now, one.edited, answer);
        EXPECT_EQ(ids(after), one.order);
        for (const Json &kept : after) {
            if (dataText(kept, "id") == u"b") {
                EXPECT_EQ(kept["label"], "B renamed");
            }
        }
    }
    // Saving replaces the outlet where it stands, so c stays at index 2 and the new name of b is
    // not overwritten.
    const QList<Json> saved = manifold_edit::outletsAfter(
        now, u"c"_s, { u"save"_s, Json { { "id", "c" }, { "label", "C edited" } } });
    EXPECT_EQ(ids(saved), QStringList({ u"a"_s, u"b"_s, u"c"_s, u"d"_s }));
    EXPECT_EQ(saved.at(2)["label"], "C edited");
    EXPECT_EQ(saved.at(1)["label"], "B renamed");
}

// A deleted outlet fed two appliances: the one the user may edit loses the reference in the
// same batch as the manifold; the other keeps it and is not written.
TEST(ManifoldEdit, DeletingAnOutletWritesTheManifoldAndTheEditableAppliancesOnly)
{
    toravel::test::RecordFixture source;
    // Appliances refer to an outlet as record id, slash, outlet id: "m/f4" is outlet f4 of this
    // manifold.
    const EntityPtr manifold = source.add(u"plumbing"_s, u"m"_s,
        Json { { "homeId", "h" }, { "point", "manifold" },
            { "outlets", Json::array({ outlet("f1", "Cuisine"), outlet("f4", "Buanderie") }) } });
    const EntityPtr washer = source.add(u"equipment"_s, u"washer"_s,
        Json { { "title", "Lave-linge" }, { "homeId", "h" },
            { "supplies", Json::array({ "m/f4" }) } });
    const EntityPtr dryer = source.add(u"equipment"_s, u"dryer"_s,
        Json { { "title", "Sèche-linge" }, { "homeId", "h" },
            { "supplies", Json::array({ "m/f4", "m/f1" }) } });
    // Makes the dryer read-only, so it must be missing from the writes although it refers to f4
    // too.
    source.setEditable([](const Entity &entity) { return entity.id() != u"dryer"; });

    const QList<Entity> writes = manifold_edit::outletWrites(
        source, *manifold, u"f4"_s, { u"delete"_s, outlet("f4", "Buanderie") });
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes.at(0).id(), u"m"_s);
    EXPECT_EQ(writes.at(0).data()["outlets"].size(), 1u);
    EXPECT_EQ(writes.at(1).id(), u"washer"_s);
    // "m/f4" was the washer's sole supply; once it is removed the key goes too, instead of leaving
    // an empty array.
    EXPECT_FALSE(writes.at(1).data().contains("supplies"));

    // Starts again from the same manifold, where f4 is still second, and moves it to index 0. The
    // outlet still exists, so references to it remain valid.
    const QList<Entity> moved = manifold_edit::outletWrites(
        source, *manifold, u"f4"_s, { u"left"_s, outlet("f4", "Buanderie") });
    ASSERT_EQ(moved.size(), 1) << "a move writes the manifold alone";
    EXPECT_EQ(moved.at(0).data()["outlets"][0]["id"], "f4");
}

TEST(ManifoldEdit, SuppliesAndInletKeys)
{
    const Json twice { { "title", "Lave-linge" }, { "supplies", Json::array({ "m/f4", "m/f1" }) } };
    // Other references keep their place: removing m/f4 from two supplies leaves m/f1.
    EXPECT_EQ(manifold_edit::withoutSupply(twice, u"m/f4"_s)["supplies"], Json::array({ "m/f1" }));
    const Json once { { "title", "Lave-linge" }, { "supplies", Json::array({ "m/f4" }) } };
    EXPECT_FALSE(manifold_edit::withoutSupply(once, u"m/f4"_s).contains("supplies"));

    const Json data { { "title", "N" }, { "inlet", "right" }, { "endTo", "Garage" },
        { "stale", nullptr }, { "water", "hot" } };
    // The three values are where the water comes from, the inlet side and where the end leads.
    // Left is stored as no "inlet" key and the empty end removes "endTo". The null "stale" is
    // dropped as well, and "inletFrom" is added last.
    const Json plugged = manifold_edit::withInlet(data, { u"Chauffe-eau"_s, u"left"_s, {} });
    EXPECT_EQ(plugged.dump(), R"({"title":"N","water":"hot","inletFrom":"Chauffe-eau"})");
}

TEST(ManifoldEdit, FixtureChipsToggleTheirNameInTheText)
{
    // Added after another name, the fixture loses its capital; removing it must therefore ignore
    // case, and its separator goes with it.
    EXPECT_EQ(manifold_edit::toggledFixture(u"Évier"_s, u"Lave-vaisselle"_s, true),
        u"Évier, lave-vaisselle"_s);
    EXPECT_EQ(manifold_edit::toggledFixture(u"Évier, lave-vaisselle"_s, u"Lave-vaisselle"_s, false),
        u"Évier"_s);
    // Recognised without its accent and capital, and with a semicolon as the separator.
    EXPECT_TRUE(manifold_edit::hasFixture(u"evier; Lave-vaisselle"_s, u"Évier"_s));
}

TEST(MeterValues, AnIndexIsReadWithAStrictGrammar)
{
    struct Case {
        QString text;
        std::optional<double> value;
    };
    // Plain, no-break and narrow no-break spaces may group digits, and a comma or a point marks
    // the decimals. Exponents, hexadecimal, "inf" and "nan" are refused although common number
    // parsers take them. The 400 nines are well formed but exceed the range of a double, about
    // 1.8e308, so they give no value either.
    const QList<Case> cases {
        { u"1234,5"_s, 1234.5 },
        { u"1 234,5"_s, 1234.5 },
        { u"1\u00A0234,5"_s, 1234.5 },
        { u"1\u202F234.5"_s, 1234.5 },
        { u"12,5"_s, 12.5 },
        { u"-3"_s, -3 },
        { u"0"_s, 0 },
        { u"+7"_s, 7 },
        { u""_s, std::nullopt },
        { u"   "_s, std::nullopt },
        { u"abc"_s, std::nullopt },
        { u"12abc"_s, std::nullopt },
        { u"1e400"_s, std::nullopt },
        { u"1e3"_s, std::nullopt },
        { u"inf"_s, std::nullopt },
        { u"nan"_s, std::nullopt },
        { u"0x1p3"_s, std::nullopt },
        { u"1,2,3"_s, std::nullopt },
        { QString(400, u'9'), std::nullopt },
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.text.toStdString());
        EXPECT_EQ(meter_values::readNumber(one.text), one.value);
    }
    // Three different messages: nothing typed, not a number, and negative. readNumber accepts -3,
    // so the sign is refused here and not by the grammar.
    EXPECT_EQ(meter_values::indexProblem(u""_s), u"Indiquez l’index lu sur le compteur."_s);
    EXPECT_EQ(meter_values::indexProblem(u"1e400"_s),
        u"Écrivez l’index en chiffres, par exemple 1234,5."_s);
    EXPECT_EQ(meter_values::indexProblem(u"-3"_s), u"L’index ne peut pas être négatif."_s);
    EXPECT_EQ(meter_values::indexProblem(u"12,5"_s), std::nullopt);
}

TEST(MeterValues, ANewMeterTakesTheFirstEnergyMissingAndItsDefaults)
{
    // Gas is the first one missing when water and electricity exist. With all four present the
    // proposal falls back to "other", which may repeat.
    EXPECT_EQ(meter_values::proposedEnergy({ u"water"_s, u"electricity"_s }), u"gas"_s);
    EXPECT_EQ(meter_values::proposedEnergy({ u"water"_s, u"electricity"_s, u"gas"_s, u"other"_s }),
        u"other"_s);
    // A fixed day, passed in, keeps the dated results the same whenever the test runs.
    const QDate today(2025, 6, 13);
    const std::string electricity
        = meter_values::newMeterData(u"h"_s, u"electricity"_s, {}, u" 123 "_s, u"1 234,5"_s, today)
              .dump();
    // Compared up to the reading's id, because that id is generated and differs between runs.
    EXPECT_TRUE(electricity.starts_with(
        R"({"title":"Compteur électrique","homeId":"h","energy":"electricity",)"
        R"("unit":"kWh","reference":"123","readings":[{"id":")"))
        << electricity;
    const Json reading = meter_values::newMeterData(
        u"h"_s, u"water"_s, {}, {}, u"1 234,5"_s, today)["readings"][0];
    EXPECT_EQ(reading["date"], "2025-06-13");
    EXPECT_EQ(reading["value"], 1234.5);
    // The negative index yields no "readings" key, the empty reference is left out, and this
    // energy gets no unit.
    const Json other = meter_values::newMeterData(u"h"_s, u"other"_s, {}, {}, u"-4"_s, today);
    EXPECT_EQ(other.dump(), R"({"title":"Compteur","homeId":"h","energy":"other"})");

    EXPECT_FALSE(meter_values::readingData(3, today, u"  "_s).contains("note"));
    // The reminder starts on the first day of the following month: from 15 December 2025 that is 1
    // January 2026, so the year must advance too.
    EXPECT_EQ(meter_values::reminderValues(u"h"_s, QDate(2025, 12, 15)).dump(),
        R"({"homeId":"h","title":"Relever les compteurs","date":"2026-01-01",)"
        R"("repeat":"monthly","purpose":"meters"})");
}

TEST(MeterValues, AFallingReadingGetsNoRiseAndCountsNothing)
{
    const auto at = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); };
    // Oldest first. The drop from 1500 to 20 is a replaced meter, as its note says, and 51 is the
    // latest index.
    const QList<meters::Reading> readings { { at(2025, 1, 1), u"a"_s, {}, 1500 },
        { at(2025, 3, 1), u"b"_s, u"Nouveau compteur"_s, 20 }, { at(2025, 4, 1), u"c"_s, {}, 51 } };
    const QList<meter_values::ReadingRow> rows = meter_values::readingRows(u"m³"_s, readings);
    ASSERT_EQ(rows.size(), 3);
    // Rows come newest first. The rise is 51 - 20 = 31 over the 31 days from 1 March to 1 April;
    // the row for the drop below shows its note and no rise.
    EXPECT_EQ(rows.at(0).subtitle, u"1 avril 2025 · +31 m³ en 31 j"_s);
    EXPECT_EQ(rows.at(1).subtitle, u"1 mars 2025 · Nouveau compteur"_s);
    EXPECT_EQ(rows.at(2).title, meters::quantity(u"m³"_s, 1500));
    // A new index is compared with the latest one, 51: 50 is below it, while an equal index is
    // accepted.
    EXPECT_TRUE(meter_values::belowPrevious(readings, 50));
    EXPECT_FALSE(meter_values::belowPrevious(readings, 51));
    // With a current day in June, index 6 is January and 8 is March. The 31 used between 1 March
    // and 1 April belongs wholly to March.
    const meter_values::Usage usage = meter_values::usage(readings, false, at(2025, 6, 13));
    EXPECT_EQ(usage.values.at(6), 0) << "January: the fall counts nothing";
    EXPECT_EQ(usage.values.at(8), 31) << "March";
}

} // namespace
} // namespace toravel
