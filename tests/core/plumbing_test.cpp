/*
 * Checks how water supplies are named, listed, ranked and labelled for a home, and which rooms and
 * fixtures are proposed for an outlet. Tests that need records first add plumbing points,
 * equipment or circuits to a record fixture, then hand that fixture to the function under test and
 * compare the ids, references or texts that come back. Lists are compared whole or from the front,
 * so their order is part of the expected result. One reference form, a record id with an optional
 * outlet id after a slash, ties the option, label and fed-by tests together.
 */
#include "core/plumbing.h"

#include "core/vocabulary.h"

#include "support/async.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace toravel;
using namespace Qt::StringLiterals;
using toravel::test::idsOf;
using toravel::test::J;
using toravel::test::RecordFixture;

namespace {

// Keeps the references in the order received, so one comparison checks both the ranking and what
// was left out.
QStringList referencesOf(const QList<SupplyOption> &options)
{
    QStringList references;
    for (const SupplyOption &option : options)
        references.append(option.reference);
    return references;
}

// googletest builds a new instance for each test, so no record added by one test is seen by
// another.
class PlumbingTest : public ::testing::Test {
protected:
    EntityPtr point(const char *id, const char *data)
    {
        // Defaults go in first because update overwrites equal keys: a title in data replaces
        // "Point", while homeId stays home1 unless data sets it.
        Json fields = J(R"({"title": "Point", "homeId": "home1"})");
        fields.update(J(data));
        return fx.add(u"plumbing"_s, QString::fromUtf8(id), fields);
    }
    EntityPtr equipment(const char *id, const char *data)
    {
        Json fields = J(R"({"title": "Appareil", "homeId": "home1"})");
        fields.update(J(data));
        return fx.add(u"equipment"_s, QString::fromUtf8(id), fields);
    }

    RecordFixture fx;
};

TEST(SupplyReference, NamesAnOutletOrAPoint)
{
    EXPECT_EQ(supplyReference(u"m1"_s, u"o2"_s), u"m1/o2");
    EXPECT_EQ(supplyRecordId(u"m1/o2"_s), u"m1");
    // The record id ends at the first slash, so a second slash does not lengthen it; without a
    // slash the whole text is the id.
    EXPECT_EQ(supplyRecordId(u"m1/o2/x"_s), u"m1");
    EXPECT_EQ(supplyRecordId(u"valve"_s), u"valve");
}

TEST_F(PlumbingTest, AppliancesAndManifolds)
{
    point("hot", R"({"point": "manifold", "water": "hot"})");
    point("heater", R"({"point": "water_heater"})");
    point("cold", R"({"point": "manifold", "water": "cold"})");
    point("plain", R"({"point": "manifold"})");
    point("cold2", R"({"point": "manifold", "water": "cold"})");
    point("pump", R"({"point": "pump"})");
    point("valve", R"({"point": "valve"})");
    equipment("washer", "{}");
    // All titles are equal, so the water decides: unmarked first, then cold, then hot, although
    // hot was added first.
    EXPECT_EQ(idsOf(manifoldsOf(fx, u"home1"_s)),
        (QStringList { u"plain"_s, u"cold"_s, u"cold2"_s, u"hot"_s }));
    // Equipment counts without naming a point type and comes ahead of the plumbing points. Among
    // those, the heater and the pump qualify; the manifolds and the valve do not.
    EXPECT_EQ(
        idsOf(appliancesIn(fx, u"home1"_s)), (QStringList { u"washer"_s, u"heater"_s, u"pump"_s }));
    EXPECT_TRUE(isAppliance(*fx.find(u"pump"_s)));
    EXPECT_FALSE(isAppliance(*fx.find(u"valve"_s)));
}

TEST_F(PlumbingTest, SupplyOptionsPutTheLikelyOutletsFirst)
{
    point("main", R"({"title": "Vanne générale", "point": "main_valve"})");
    point("hot", R"({"title": "Nourrice ECS", "point": "manifold", "water": "hot",
        "outlets": [{"id": "o1", "label": "Cuisine", "rooms": "Évier"}]})");
    point("cold", R"({"title": "Nourrice EF", "point": "manifold", "water": "cold",
        "outlets": [{"id": "o1", "label": "Salle de bain", "rooms": "Douche, Lavabo"},
                    {"id": "o2", "label": "CUISINE", "rooms": "Évier; Lave-vaisselle"},
                    {"id": "o3", "label": "Buanderie"}, 5]})");
    point("heater", R"({"title": "Ballon", "point": "water_heater"})");
    point("purge", R"({"title": "Purge", "point": "purge"})");
    point("tap", R"({"title": "Robinet jardin", "point": "outdoor"})");

    // The room is matched without regard to case or outer spaces, so it lifts cold/o2 and hot/o1,
    // cold manifold first. The other outlets follow, then the points that are not manifolds. The
    // main valve and the purge are not offered, and the stray 5 among the outlets is skipped.
    const QList<SupplyOption> byRoom
        = supplyOptions(fx, u"home1"_s, { .appliance = {}, .room = u" cuisine "_s });
    EXPECT_EQ(referencesOf(byRoom),
        (QStringList {
            u"cold/o2"_s, u"hot/o1"_s, u"cold/o1"_s, u"cold/o3"_s, u"heater"_s, u"tap"_s }));
    // A label joins title, outlet label and rooms; an absent part leaves no separator behind.
    EXPECT_EQ(byRoom[0].label, u"Nourrice EF · CUISINE · Évier; Lave-vaisselle");
    EXPECT_EQ(byRoom[3].label, u"Nourrice EF · Buanderie");
    EXPECT_EQ(byRoom[4].label, u"Ballon");

    // The appliance matches through the fixture its name begins with: cold/o2 lists Lave-vaisselle
    // among its rooms, so it passes cold/o1.
    const QList<SupplyOption> byFixture
        = supplyOptions(fx, u"home1"_s, { .appliance = u"Lave-vaisselle Bosch"_s, .room = {} });
    EXPECT_EQ(referencesOf(byFixture).first(3),
        (QStringList { u"cold/o2"_s, u"cold/o1"_s, u"cold/o3"_s }));
    EXPECT_EQ(referencesOf(supplyOptions(fx, u"home1"_s)).first(4),
        (QStringList { u"cold/o1"_s, u"cold/o2"_s, u"cold/o3"_s, u"hot/o1"_s }));
}

TEST_F(PlumbingTest, ARepeatedReferenceKeepsItsFirstPlaceAndLastLabel)
{
    point("m", R"({"title": "Nourrice", "point": "manifold",
        "outlets": [{"id": "o1", "label": "Cuisine"}, {"id": "o1", "label": "Garage"}]})");
    // Asking for Garage ranks the second o1 first, which gives the order Garage, Cuisine. Both
    // carry the reference m/o1 and collapse into one option: it keeps the first place, but the
    // later label, Cuisine, replaces Garage.
    const QList<SupplyOption> options
        = supplyOptions(fx, u"home1"_s, { .appliance = {}, .room = u"Garage"_s });
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0].label, u"Nourrice · Cuisine");
}

TEST_F(PlumbingTest, SupplyLabels)
{
    point("m", R"({"title": "Nourrice", "point": "manifold",
        "outlets": [{"id": "o1", "label": "Cuisine"}]})");
    point("v", R"({"title": "Vanne cuisine", "point": "valve"})");
    // point adds a live record, then its deleted copy goes in under the same id. The title is
    // still there, yet the reference must give no label.
    fx.add(point("gone", R"({"title": "Ancienne"})")->copy({ .deleted = true }));
    const struct {
        const char *reference;
        std::optional<QString> label;
    } cases[] = {
        { "m/o1", u"Nourrice · Cuisine"_s },
        { "m/o9", std::nullopt },
        { "m", u"Nourrice"_s },
        { "v", u"Vanne cuisine"_s },
        { "gone", std::nullopt },
        { "nothing/o1", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.reference);
        EXPECT_EQ(supplyLabel(fx, QString::fromUtf8(row.reference)), row.label);
    }
}

TEST_F(PlumbingTest, FedByMatchesTheExactReference)
{
    equipment("a", R"({"supplies": ["m/o1", "v"]})");
    equipment("b", R"({"supplies": ["m/o10"]})");
    equipment("c", R"({"supplies": "m/o1"})");
    point("heater", R"({"point": "water_heater", "supplies": ["m/o1"]})");
    // Whole references are compared, so m/o10 does not match m/o1. Record c holds a text instead
    // of a list and reads as having no supplies. The heater lists m/o1 too, but it is a plumbing
    // point and only equipment is returned here.
    EXPECT_EQ(idsOf(fedBy(fx, u"m/o1"_s)), QStringList { u"a"_s });
    EXPECT_EQ(suppliesOf(*fx.find(u"c"_s)), QStringList());
    EXPECT_EQ(
        suppliesOf(*equipment("d", R"({"supplies": ["v", 7]})")), (QStringList { u"v"_s, u"7"_s }));
}

TEST(FixtureRooms, RoomsOfTheTableByTheirFirstWords)
{
    // Matching goes by the opening words, ignores case and takes a straight apostrophe for a curly
    // one. The result is the table's own spelling, not the text that was passed in.
    const struct {
        const char *room;
        std::optional<QString> expected;
    } cases[] = {
        { "WC du bas", u"WC"_s },
        { "Salle de bain du haut", u"Salle de bain"_s },
        { "cuisine d’été", u"Cuisine"_s },
        { "Salle d'eau", u"Salle d’eau"_s },
        { "Chambre", std::nullopt },
        { "   ", std::nullopt },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.room);
        EXPECT_EQ(fixtureRoom(QString::fromUtf8(row.room)), row.expected);
    }
    // A room outside the table gets a general list of five fixtures instead of an empty one.
    EXPECT_EQ(fixturesFor(u"Chambre"_s),
        (QStringList { u"Évier"_s, u"Lavabo"_s, u"Douche"_s, u"WC"_s, u"Lave-linge"_s }));
    EXPECT_EQ(fixturesFor(u"WC du bas"_s), (QStringList { u"WC"_s, u"Lave-mains"_s }));
}

TEST_F(PlumbingTest, OutletDestinations)
{
    point("m", R"({"point": "manifold", "outlets": [{"id": "o1", "label": "cuisine"},
        {"id": "o2", "label": "Chambre"}, {"id": "o3"}, {"id": "o4", "label": "Cuisine"}]})");
    equipment("e", R"({"location": "WC du haut"})");
    // The household's own spelling displaces a standard room that differs only in case, so
    // "cuisine" is listed and "Cuisine" is not. "WC du haut" is another text, so "WC" stays beside
    // it. The label "Chambre" and the outlet without a label add nothing.
    const QStringList heater = outletDestinations(fx, u"home1"_s, true);
    EXPECT_EQ(heater,
        (QStringList { u"cuisine"_s, u"WC du haut"_s, u"Salle de bain"_s, u"Salle d’eau"_s, u"WC"_s,
            u"Buanderie"_s, u"Garage"_s, u"Extérieur"_s, u"Chauffe-eau"_s }));
    const QStringList hot = outletDestinations(fx, u"home1"_s, false);
    EXPECT_FALSE(hot.contains(u"Chauffe-eau"_s));
    EXPECT_EQ(hot.size(), heater.size() - 1);
}

TEST_F(PlumbingTest, RoomsNamedMostOftenComeFirst)
{
    const auto circuit = [&](const char *id, const char *data) {
        Json fields = J(R"({"title": "Module", "homeId": "home1"})");
        fields.update(J(data));
        fx.add(u"circuit"_s, QString::fromUtf8(id), fields);
    };
    circuit("c1", R"({"rooms": "Salon"})");
    circuit("c2", R"({"rooms": "salon, Cuisine"})");
    circuit("c3", R"({"loads": [{"id": "l", "label": "Prises", "room": "SALON et cuisine"}]})");
    equipment("e1", R"({"location": "Cuisine / Bureau"})");
    equipment("e2", R"({"location": "cuisine"})");
    equipment("e3", R"({"location": 4})");
    // Counted without regard to case, Cuisine is named 4 times (c2, c3, e1, e2), Salon 3 times
    // (c1, c2, c3), Bureau and 4 once each; the tie goes to the one met first. Commas, slashes and
    // "et" separate rooms, and the rooms of a circuit's loads count as well.
    EXPECT_EQ(roomsNamedIn(fx, u"home1"_s),
        (QStringList { u"Cuisine"_s, u"Salon"_s, u"Bureau"_s, u"4"_s }));

    const QStringList rooms = roomsIn(fx, u"home1"_s);
    EXPECT_EQ(rooms.first(4), (QStringList { u"Cuisine"_s, u"Salon"_s, u"Bureau"_s, u"4"_s }));
    // The defaults follow the four named rooms, less the three already listed. "4" is not a
    // default room, so it takes none away.
    EXPECT_EQ(rooms.size(), 4 + defaultRooms().size() - 3);
    EXPECT_EQ(roomsIn(fx), defaultRooms());
}

} // namespace
