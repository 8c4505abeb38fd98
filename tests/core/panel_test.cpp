/*
 * Checks how the records of an electrical panel are read and linked: rows with their modules,
 * devices, loads, rooms and widths, and the connection between a breaker and the appliance it
 * feeds. Records are put into a RecordFixture, read through the functions under test and, after a
 * save, looked up again or found in the saved batches. Many cases hold malformed values, because a
 * bad field has to read as absent or as a default and not stop the reading of the rest.
 */
#include "core/panel.h"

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

// A home with one panel of two rows.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.add(u"home"_s, u"home1"_s, J(R"({"title": "Maison"})"));
        panel = fx.add(u"panel"_s, u"p1"_s, J(R"({"title": "Tableau", "homeId": "home1",
            "rows": [{"id": "r1", "label": "Rangée 1"}, {"id": "r2", "label": "Rangée 2"}]})"));
    }

    // The given fields are laid over the defaults, so a test can also replace the panel or set it
    // to null. A module made without "rowId" is on the panel but in no row.
    EntityPtr module(const char *id, const char *data)
    {
        Json fields = J(R"({"title": "Module", "homeId": "home1", "panelId": "p1"})");
        fields.update(J(data));
        return fx.add(u"circuit"_s, QString::fromUtf8(id), fields);
    }

    RecordFixture fx;
    EntityPtr panel;
};

TEST_F(PanelTest, RowsHoldTheirModulesByPositionReadAsInteger)
{
    // The text "3" counts as 3 and a missing position as 0, so z comes first and a last. The equal
    // positions of b and tie leave them in that order. The row of "lost" does not exist on the
    // panel, so the module is reported as unplaced and does not vanish.
    module("c", R"({"rowId": "r1", "position": 2})");
    module("a", R"({"rowId": "r1", "position": "3"})");
    module("z", R"({"rowId": "r1"})");
    module("b", R"({"rowId": "r1", "position": 1})");
    module("tie", R"({"rowId": "r1", "position": 1})");
    module("d", R"({"rowId": "r2", "position": 0})");
    module("lost", R"({"rowId": "gone", "position": 0})");

    const QList<PanelRow> rows = rowsOf(fx, *panel);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, u"r1");
    EXPECT_EQ(rows[0].label, u"Rangée 1");
    EXPECT_EQ(idsOf(rows[0].modules), (QStringList { u"z"_s, u"b"_s, u"tie"_s, u"c"_s, u"a"_s }));
    EXPECT_EQ(idsOf(rows[1].modules), QStringList { u"d"_s });
    EXPECT_EQ(idsOf(unplaced(fx, u"home1"_s)), QStringList { u"lost"_s });
}

// Records from the server are not validated: shapes the format forbids read as absent.
TEST_F(PanelTest, MalformedRowsAndLoadsReadAsAbsent)
{
    // Six entries leave one row. The number, the numeric id, the missing id and the empty id are
    // dropped. The first r1 stays, its numeric label read as empty, and the second r1 is dropped
    // as a duplicate: its label "Bis" does not fill in for the unusable one.
    const EntityPtr odd = fx.add(u"panel"_s, u"p2"_s, J(R"({"title": "Garage", "homeId": "home1",
        "rows": [7, {"id": 3, "label": "Num"}, {"id": "r1", "label": 4}, {"id": "r1", "label": "Bis"},
                 {"label": "Sans id"}, {"id": "", "label": "Vide"}]})"));
    const QList<PanelRow> rows = rowsOf(fx, *odd);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, u"r1");
    EXPECT_EQ(rows[0].label, QString());

    const EntityPtr text = fx.add(u"panel"_s, u"p3"_s, J(R"({"title": "T", "homeId": "home1",
        "rows": "r1"})"));
    EXPECT_TRUE(rowsOf(fx, *text).isEmpty());

    // A single map where a list belongs gives no loads; it is not taken as a list of one.
    const EntityPtr loads = module("x", R"({"title": 12, "loads": {"label": "Four"},
        "rooms": ["Salon"], "position": 1e300})");
    EXPECT_TRUE(loadsOf(*loads).isEmpty());
    // Inside a proper list the bad entries are skipped one by one, so the load between them is
    // still found.
    const EntityPtr mixed = module("y", R"({"loads": [1, {"id": "l1", "label": "Four"}, null]})");
    ASSERT_EQ(loadsOf(*mixed).size(), 1);
    EXPECT_EQ(loadsOf(*mixed)[0].at("label"), "Four");
    // The search goes through the modules of the home, so it also meets x with its numeric title
    // and its list of rooms. It has to get past that one and find y through its load, whose title
    // is just "Module".
    EXPECT_EQ(breakerNaming(fx, u"home1"_s, u"Four"_s, {}), mixed);
}

TEST_F(PanelTest, RowLabelComesFromThePanelEvenDeleted)
{
    const EntityPtr placed = module("m", R"({"rowId": "r2"})");
    // Replaces the panel with a deleted copy that still holds its rows; the label must be found
    // there all the same.
    fx.add(panel->copy({ .deleted = true }));
    EXPECT_EQ(rowLabelOf(fx, *placed), u"Rangée 2");
    // No panel, or a row id the panel does not list, gives an empty label.
    EXPECT_EQ(rowLabelOf(fx, *module("free", R"({"panelId": null})")), QString());
    EXPECT_EQ(rowLabelOf(fx, *module("norow", R"({"rowId": "r9"})")), QString());
}

TEST_F(PanelTest, RemovingARowLeavesItsModulesUnplaced)
{
    module("a", R"({"rowId": "r1", "position": 0})");
    module("b", R"({"rowId": "r2", "position": 0})");
    // A row with the id r1 exists on p1, but this module names p9. The row is looked up on the
    // module's own panel, so it counts as unplaced from the start.
    module("elsewhere", R"({"panelId": "p9", "rowId": "r1"})");
    EXPECT_EQ(idsOf(unplaced(fx, u"home1"_s)), QStringList { u"elsewhere"_s });

    // The list given replaces the old one as a whole: r1 keeps its id under a new label and so
    // keeps its module, while r2 is left out and b loses its row.
    test::await(saveRows(fx, *panel, { J(R"({"id": "r1", "label": "Haut"})") }));
    ASSERT_EQ(fx.saved().size(), 1);
    EXPECT_EQ(fx.saved()[0][0].data().at("rows"), J(R"([{"id": "r1", "label": "Haut"}])"));
    EXPECT_EQ(idsOf(unplaced(fx, u"home1"_s)), (QStringList { u"b"_s, u"elsewhere"_s }));
}

TEST_F(PanelTest, DeviceSpareLoadsAndRooms)
{
    // An empty device reads as a breaker, just as it does when modules are numbered.
    const EntityPtr plain = module("a", R"({"device": ""})");
    EXPECT_EQ(deviceOf(*plain), u"breaker");
    EXPECT_EQ(deviceOf(*module("b", R"({"device": "rcd"})")), u"rcd");
    EXPECT_FALSE(isSpare(*plain));
    // Only the boolean true makes a module spare; the text "true" does not.
    EXPECT_FALSE(isSpare(*module("c", R"({"spare": "true"})")));
    EXPECT_TRUE(isSpare(*module("d", R"({"spare": true})")));

    const EntityPtr served = module("e", R"({"rooms": "salon, Cuisine",
        "loads": [{"id": "l1", "label": "Four", "room": "cuisine et garage"}, {"id": "l2", "label": "Hotte"}]})");
    // The module's own rooms come first, then those of its loads. Text is split at commas and at
    // the word "et", names get a capital letter, and "cuisine" from the load is not listed again
    // beside "Cuisine". The load without a room adds nothing.
    EXPECT_EQ(roomsOf(*served), (QStringList { u"Salon"_s, u"Cuisine"_s, u"Garage"_s }));
    QList<Json> loads = loadsOf(*served);
    // The list is the caller's own copy: editing it must leave the stored record as it was.
    loads[0]["label"] = "Changé";
    EXPECT_EQ(served->data().at("loads")[0].at("label"), "Four");
}

TEST_F(PanelTest, PoweredByListsEquipmentThenPlumbing)
{
    const EntityPtr breaker = module("q1", "{}");
    // Added before the oven, yet expected after it: the kind decides the order, not the time of
    // adding. The fridge hangs on q2 and must not appear.
    fx.add(u"plumbing"_s, u"heater"_s,
        J(R"({"title": "Ballon", "homeId": "home1", "circuitId": "q1"})"));
    fx.add(
        u"equipment"_s, u"oven"_s, J(R"({"title": "Four", "homeId": "home1", "circuitId": "q1"})"));
    fx.add(u"equipment"_s, u"other"_s,
        J(R"({"title": "Frigo", "homeId": "home1", "circuitId": "q2"})"));
    EXPECT_EQ(idsOf(poweredBy(fx, *breaker)), (QStringList { u"oven"_s, u"heater"_s }));
}

TEST_F(PanelTest, WidthsStayWithinTheRail)
{
    // Widths are held between 1 and 8, and what cannot be read as an integer counts as 1. A
    // fraction is cut, so 2.7 gives 2, and digits in text are read. The two huge values part ways:
    // the text still fits a qint64 and is limited to 8, while 1e300 does not fit and falls back to
    // 1.
    const struct {
        const char *modules;
        qint64 width;
    } cases[] = {
        { "null", 1 },
        { "3", 3 },
        { "\"2\"", 2 },
        { "2.7", 2 },
        { "0", 1 },
        { "-4", 1 },
        { "99", 8 },
        { "\"9223372036854775807\"", 8 },
        { "1e300", 1 },
        { "\"deux\"", 1 },
        { "[2]", 1 },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.modules);
        Json data = J(R"({"title": "M"})");
        data["modules"] = J(row.modules);
        // The module is added again under the same id for each case. The dumped string lives until
        // the end of this statement, long enough for the pointer passed to module().
        EXPECT_EQ(moduleWidth(*module("w", data.dump().c_str())), row.width);
    }
    // A missing key gives the same width as null.
    EXPECT_EQ(moduleWidth(*module("v", "{}")), 1);
}

struct FeedingCase {
    const char *name;
    const char *breaker;
    // Whether the breaker has to be saved along with the appliance.
    bool changes;
    const char *title; // the breaker's title after the link
};

TEST_F(PanelTest, ConnectRevivesASpareBreaker)
{
    // "LIBRÉ" counts as the placeholder title despite its capitals and accent, and gives way to
    // the appliance's title. The last breaker is titled "Libre" as well but is not spare, so it
    // keeps its title: the flag decides first, then the title.
    const FeedingCase cases[] = {
        { "spare titled Libre takes the appliance's title", R"({"title": "LIBRÉ", "spare": true})",
            true, "Lave-linge" },
        { "spare with its own title keeps it", R"({"title": "Prises", "spare": true})", true,
            "Prises" },
        { "breaker in use is untouched", R"({"title": "Libre"})", false, "Libre" },
    };
    for (const FeedingCase &row : cases) {
        SCOPED_TRACE(row.name);
        // A store of its own for each case, so that the first saved batch belongs to the case at
        // hand.
        RecordFixture local;
        Json breakerData = J(row.breaker);
        breakerData["homeId"] = "home1";
        const EntityPtr breaker = local.add(u"circuit"_s, u"q1"_s, breakerData);
        const EntityPtr appliance = local.add(u"equipment"_s, u"wm"_s,
            J(R"({"title": "Lave-linge", "homeId": "home1", "circuitId": "old"})"));

        // nowFeeding returns the changed breaker, or nothing if it may stay as it is; connect has
        // to come to the same decision.
        EXPECT_EQ(nowFeeding(*breaker, *appliance).has_value(), row.changes);
        test::await(connect(local, *appliance, *breaker));
        ASSERT_EQ(local.saved().size(), 1);
        const QList<Entity> &batch = local.saved()[0];
        // Appliance and breaker go into one batch, the appliance first, so the link cannot be
        // saved without the breaker's change.
        ASSERT_EQ(batch.size(), row.changes ? 2 : 1);
        EXPECT_EQ(batch[0].id(), u"wm");
        // The earlier link to "old" is replaced.
        EXPECT_EQ(batch[0].text("circuitId"), u"q1");
        const EntityPtr after = local.find(u"q1"_s);
        EXPECT_EQ(after->text("title"), QString::fromUtf8(row.title));
        EXPECT_FALSE(isSpare(*after));
    }
}

TEST_F(PanelTest, ConnectSavesNothingWhenTheBreakerMayNotChange)
{
    // The breaker must be spare here: one in use would not be changed, and the refusal below would
    // not come into play.
    const EntityPtr breaker = module("q1", R"({"title": "Libre", "spare": true})");
    const EntityPtr appliance
        = fx.add(u"equipment"_s, u"wm"_s, J(R"({"title": "Lave-linge", "homeId": "home1"})"));
    // Refuses changes to circuits and leaves the appliance editable, so an appliance saved by
    // itself would go through and be noticed.
    fx.setEditable([](const Entity &entity) { return entity.kind() != u"circuit"; });
    EXPECT_THROW(test::await(connect(fx, *appliance, *breaker)), std::exception);
    EXPECT_TRUE(fx.saved().isEmpty());
    // The link is still missing: the refused breaker has stopped the appliance's change too.
    EXPECT_EQ(fx.find(u"wm"_s)->text("circuitId"), QString());
}

struct NamingCase {
    const char *name;
    const char *appliance;
    const char *room;
    const char *expected; // empty: none
};

TEST_F(PanelTest, BreakerNamingProposesTheOneBreakerTheBoardNames)
{
    // The two washers have the same load, apart from capitals. One has its room on the load, the
    // other on the module, so both places have to be searched to tell them apart.
    module("washer1", R"({"loads": [{"id": "l1", "label": "Lave-linge", "room": "Buanderie"}]})");
    module("washer2", R"({"rooms": "Garage", "loads": [{"id": "l1", "label": "lave-linge"}]})");
    module("oven", R"({"title": "Four", "device": "rcbo"})");
    module("fridge", R"({"title": "Réfrigérateur", "device": "rcd"})");
    module("freezer", R"({"title": "Congélateur", "spare": true})");
    module("hob", R"({"title": "Plaque", "device": "main"})");
    module("pump", R"({"title": "Pompe", "device": "surge"})");
    module("light", R"({"title": "Éclairage", "device": "relay", "rooms": "Salon"})");
    // Belongs to home2 while the search is made for home1.
    fx.add(u"circuit"_s, u"away"_s, J(R"({"title": "Sèche-linge", "homeId": "home2"})"));

    // Names are compared without regard to case, accents and outer spaces, against titles and load
    // labels. A single match is taken even if the room differs; with two, the room has to pick
    // one, otherwise there is no proposal. "Four encastrable" matches "Four" because a space
    // follows the prefix, while in "Fournil" the word goes on. Spare modules and the devices rcd,
    // main and surge are passed over even when the title fits exactly.
    const NamingCase cases[] = {
        { "one match whatever the room", "  four  ", "Chambre", "oven" },
        { "whole-word prefix", "Four encastrable", "", "oven" },
        { "prefix without a word break", "Fournil", "", "" },
        { "two matches told apart by room", "Lave-linge", "garage", "washer2" },
        { "room from a load", "Lave-linge", "BUANDERIE", "washer1" },
        { "two matches without room", "Lave-linge", "", "" },
        { "two matches, room of neither", "Lave-linge", "Cave", "" },
        { "rcd never feeds", "Réfrigérateur", "", "" },
        { "spare never feeds", "Congélateur", "", "" },
        { "main never feeds", "Plaque", "", "" },
        { "surge never feeds", "Pompe", "", "" },
        { "relay may feed", "eclairage", "", "light" },
        { "another home's module", "Sèche-linge", "", "" },
        { "empty name", "  ", "Garage", "" },
    };
    for (const NamingCase &row : cases) {
        SCOPED_TRACE(row.name);
        const EntityPtr found = breakerNaming(
            fx, u"home1"_s, QString::fromUtf8(row.appliance), QString::fromUtf8(row.room));
        // No match is a null pointer, turned into an empty id so that it can be compared with the
        // empty expectation.
        EXPECT_EQ(found ? found->id() : QString(), QString::fromUtf8(row.expected));
    }
}

} // namespace
