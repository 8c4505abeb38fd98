/*
 * Checks how modules on an electrical panel are numbered, protected and moved. The first tests
 * work on a bare BoardOrder, where numbers and protectors follow from the order and the device
 * names alone. The others use stored records: a move is awaited, then the saved batch and the
 * records in the fixture are read back. The stored example already agrees with the rules, so what
 * a batch contains is the effect of the move itself. The numbering mode, kept in the panel's
 * "autoNumber", decides whether a move also touches numbers and protectors.
 */
#include "core/panel_arrangement.h"

#include "core/panel.h"

#include "support/async.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace toravel;
using namespace Qt::StringLiterals;
using toravel::test::idsOf;
using toravel::test::J;
using toravel::test::RecordFixture;

namespace {

using Numbers = std::map<QString, QString>;
using Protectors = std::map<QString, std::optional<QString>>;

BoardOrder board(std::initializer_list<std::initializer_list<const char *>> rows)
{
    // Each module written "id:device".
    BoardOrder order;
    for (const auto &row : rows) {
        QList<BoardModule> modules;
        for (const char *module : row) {
            // value(1) gives an empty string when nothing follows the id, so a module can be
            // written without a device.
            const QStringList parts = QString::fromUtf8(module).split(u':');
            modules.append({ parts[0], parts.value(1) });
        }
        order.append(modules);
    }
    return order;
}

TEST(BoardNumbering, FollowsTheBoardFromTheTopRowDown)
{
    // Counters run on across rows and belong to a series, not to a device: breaker and rcbo share
    // Q, so E follows D as Q4. The rcd counts in ID and the contactor in KM, while main and surge
    // get no number.
    const BoardOrder example = board({ { "A:rcd", "B:breaker", "C:breaker" },
        { "D:breaker", "E:rcbo", "F:rcd", "G:contactor", "H:main", "I:surge" } });
    EXPECT_EQ(numbersByPosition(example),
        (Numbers { { u"A"_s, u"ID1"_s }, { u"B"_s, u"Q1"_s }, { u"C"_s, u"Q2"_s },
            { u"D"_s, u"Q3"_s }, { u"E"_s, u"Q4"_s }, { u"F"_s, u"ID2"_s },
            { u"G"_s, u"KM1"_s } }));
    // The search for a protector starts afresh in each row, which is why D has none although A
    // stands in the row above. Having no entry differs from having an empty one: the rcd, rcbo,
    // main and surge modules are missing from the map, while D is present with nullopt.
    EXPECT_EQ(protectorsByPosition(example),
        (Protectors { { u"B"_s, u"A"_s }, { u"C"_s, u"A"_s }, { u"D"_s, std::nullopt },
            { u"G"_s, u"F"_s } }));
}

TEST(BoardNumbering, OtherDevicesAreProtectedButNotNumbered)
{
    // N has an empty device and counts as a breaker, taking Q1. Relay, socket and other get a
    // protector entry but no number, and U, with a device the rules do not know, appears in
    // neither map.
    const BoardOrder order
        = board({ { "R:relay", "S:socket", "X:rcd", "O:other", "N:", "K:contactor" },
            { "U:unknown", "P:breaker" } });
    EXPECT_EQ(numbersByPosition(order),
        (Numbers { { u"X"_s, u"ID1"_s }, { u"N"_s, u"Q1"_s }, { u"K"_s, u"KM1"_s },
            { u"P"_s, u"Q2"_s } }));
    EXPECT_EQ(protectorsByPosition(order),
        (Protectors { { u"R"_s, std::nullopt }, { u"S"_s, std::nullopt }, { u"O"_s, u"X"_s },
            { u"N"_s, u"X"_s }, { u"K"_s, u"X"_s }, { u"P"_s, std::nullopt } }));
}

TEST(BoardNumbering, ManyModulesCountOnPastNine)
{
    // Twelve breakers in one row, so the number has to grow to two digits, without padding.
    QList<BoardModule> row;
    for (int i = 1; i <= 12; ++i)
        row.append({ u"b%1"_s.arg(i), u"breaker"_s });
    EXPECT_EQ(numbersByPosition({ row }).at(u"b12"_s), u"Q12");
}

// The example board stored: rows r1 [A rcd, B, C] and r2 [D, E rcbo, F rcd, G contactor,
// H main, I surge], with the numbers and protectors the rules give.
class ArrangementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel has no "autoNumber" key, so its mode is undecided until a move or a switch
        // stores one.
        panel = fx.add(u"panel"_s, u"p1"_s, J(R"({"title": "Tableau", "homeId": "home1",
            "rows": [{"id": "r1", "label": "Rangée 1"}, {"id": "r2", "label": "Rangée 2"}]})"));
        module("A", "r1", 0, R"({"device": "rcd", "number": "ID1"})");
        // B and D carry no device and are read as breakers. Their numbers and protectors are the
        // computed ones; a stored value that differed would be rewritten by a move or taken for a
        // choice made by hand.
        module("B", "r1", 1, R"({"number": "Q1", "protectedBy": "A"})");
        module("C", "r1", 2, R"({"device": "breaker", "number": "Q2", "protectedBy": "A"})");
        module("D", "r2", 0, R"({"number": "Q3"})");
        module("E", "r2", 1, R"({"device": "rcbo", "number": "Q4"})");
        module("F", "r2", 2, R"({"device": "rcd", "number": "ID2"})");
        module("G", "r2", 3, R"({"device": "contactor", "number": "KM1", "protectedBy": "F"})");
        module("H", "r2", 4, R"({"device": "main"})");
        module("I", "r2", 5, R"({"device": "surge"})");
    }

    // The extra fields are laid over the common ones and win over them. Adding a module under an
    // id already in use replaces the record, which the numbering mode test relies on.
    EntityPtr module(const char *id, const char *row, int position, const char *extra)
    {
        Json data = J(R"({"title": "Module", "homeId": "home1", "panelId": "p1"})");
        data["rowId"] = row;
        data["position"] = position;
        data.update(J(extra));
        return fx.add(u"circuit"_s, QString::fromUtf8(id), data);
    }

    // Panel and module are looked up by id on each call, because an earlier move may have replaced
    // both records. Passing nullopt for the mode leaves the decision to what the panel has stored.
    // A failed save comes out of await as an exception.
    void move(const char *id, const char *row, qint64 index, std::optional<bool> automatic = true)
    {
        test::await(moveModule(fx, *fx.find(u"p1"_s), *fx.find(QString::fromUtf8(id)),
            QString::fromUtf8(row), index, automatic));
    }

    // Reads the row back through rowsOf, so the order seen is the one given by the stored
    // positions.
    QStringList row(int index) { return idsOf(rowsOf(fx, *fx.find(u"p1"_s)).at(index).modules); }
    // Looks at the first batch only, and gives an empty list if nothing was saved. Tests that make
    // several saves have to check the number of batches themselves.
    QStringList savedIds() const
    {
        QStringList ids;
        for (const Entity &entity : fx.saved().value(0))
            ids.append(entity.id());
        return ids;
    }
    // Numbers come back as text, so position 1 reads "1". A missing key and an empty text both
    // read as "", and where that matters the tests ask the data for the key instead.
    QString textOf(const char *id, const char *key) const
    {
        return fx.find(QString::fromUtf8(id))->text(key);
    }

    RecordFixture fx;
    // The panel as it was added in SetUp. After a save the current record is found through fx.
    EntityPtr panel;
};

TEST_F(ArrangementTest, ProtectorsLeftOfAPlaceAndOfThePanel)
{
    struct Case {
        const char *name;
        const char *row;
        qint64 index;
        // Empty means that no protector is expected.
        const char *expected;
    } cases[] = {
        { "behind the first rcd", "r1", 2, "A" },
        { "first place has none", "r1", 0, "" },
        { "nearest of two", "r2", 5, "F" },
        { "before the second rcd", "r2", 2, "" },
        { "past the end looks from the last", "r2", 999, "F" },
        { "largest index", "r2", std::numeric_limits<qint64>::max(), "F" },
        { "negative index", "r2", std::numeric_limits<qint64>::min(), "" },
        { "unknown row", "r9", 3, "" },
    };
    // The index is a place between modules, and the search runs left from it within the row. Index
    // 2 in r2 sees D and E, and E, an rcbo, protects nobody; index 5 sees F. The two extreme
    // indexes have to act like the ends of the row: subtracting one from the smallest qint64
    // before limiting it would overflow.
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const EntityPtr found = protectorBefore(fx, *panel, QString::fromUtf8(row.row), row.index);
        EXPECT_EQ(found ? found->id() : QString(), QString::fromUtf8(row.expected));
    }
    // Protectors of the whole panel in board order; the rcbo E is not among them.
    EXPECT_EQ(idsOf(protectorsOf(fx, *panel)), (QStringList { u"A"_s, u"F"_s }));
}

TEST_F(ArrangementTest, MovingToTheEdgeOfItsRowChangesNothing)
{
    // Minus one is brought to the front and three lies past the last module, so both modules keep
    // the place they had.
    move("A", "r1", -1);
    move("C", "r1", 3);
    EXPECT_EQ(row(0), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
    // The panel's numbering mode was undecided: the first move stores it, and nothing else.
    ASSERT_EQ(fx.saved().size(), 1);
    EXPECT_EQ(savedIds(), QStringList { u"p1"_s });
    EXPECT_EQ(fx.find(u"p1"_s)->data().at("autoNumber"), true);
}

TEST_F(ArrangementTest, AMoveSavesExactlyTheModulesThatChange)
{
    // B moves to the end of row 2, behind F: it gets the next numbers and F as protector;
    // C closes up and is renumbered; D and E are renumbered; A, G, H, I keep everything.
    move("B", "r2", 999);
    ASSERT_EQ(fx.saved().size(), 1);
    // The batch lists the changed modules in their new board order and the panel last. The panel
    // is in it only because its undecided mode is stored now.
    EXPECT_EQ(savedIds(), (QStringList { u"C"_s, u"D"_s, u"E"_s, u"B"_s, u"p1"_s }));
    EXPECT_EQ(row(0), (QStringList { u"A"_s, u"C"_s }));
    EXPECT_EQ(row(1), (QStringList { u"D"_s, u"E"_s, u"F"_s, u"G"_s, u"H"_s, u"I"_s, u"B"_s }));
    // G stands for the modules that are not in the batch: its place, number and protector have to
    // be the old ones.
    const struct {
        const char *id;
        const char *position;
        const char *number;
        const char *protector;
    } expected[] = {
        { "C", "1", "Q1", "A" },
        { "D", "0", "Q2", "" },
        { "E", "1", "Q3", "" },
        { "B", "6", "Q4", "F" },
        { "G", "3", "KM1", "F" },
    };
    for (const auto &module : expected) {
        SCOPED_TRACE(module.id);
        EXPECT_EQ(textOf(module.id, "rowId"), module.id == std::string("C") ? u"r1" : u"r2");
        EXPECT_EQ(textOf(module.id, "position"), QString::fromUtf8(module.position));
        EXPECT_EQ(textOf(module.id, "number"), QString::fromUtf8(module.number));
        EXPECT_EQ(textOf(module.id, "protectedBy"), QString::fromUtf8(module.protector));
    }
    // textOf would also read an empty string as "", so the key itself is checked to be absent.
    EXPECT_FALSE(fx.find(u"D"_s)->data().contains("protectedBy"));
}

TEST_F(ArrangementTest, AStoredPositionInTextThatStaysPutIsNotSaved)
{
    fx.add(fx.find(u"B"_s)->copy({ .data = [&] {
        Json data = fx.find(u"B"_s)->data();
        // The text "1" reads as the same place as the number 1. B keeps that place, so it must not
        // be written again just to change the type.
        data["position"] = "1";
        return data;
    }() }));
    fx.add(fx.find(u"p1"_s)->copy({ .data = [&] {
        Json data = fx.find(u"p1"_s)->data();
        // With the mode already stored the panel has nothing to save, which keeps p1 out of the
        // expected batch.
        data["autoNumber"] = true;
        return data;
    }() }));
    move("I", "r2", 0, std::nullopt);
    EXPECT_EQ(savedIds(), (QStringList { u"I"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s, u"H"_s }));
}

TEST_F(ArrangementTest, AProtectorChosenByHandStaysWhereverTheModuleGoes)
{
    // C chose F by hand while standing behind A.
    fx.add(fx.find(u"C"_s)->copy({ .data = [&] {
        Json data = fx.find(u"C"_s)->data();
        // For C behind A the rule gives A. That stored value and rule disagree is what marks F as
        // chosen by hand.
        data["protectedBy"] = "F";
        return data;
    }() }));
    // At the front of row 2 the rule would give no protector, and back in row 1 it would give A; F
    // has to outlast both moves.
    move("C", "r2", 0);
    EXPECT_EQ(textOf("C", "protectedBy"), u"F");
    move("C", "r1", 999);
    EXPECT_EQ(textOf("C", "protectedBy"), u"F");
    // B followed the rule: behind F it is protected by F, at the front of row 2 by nothing.
    move("B", "r2", 3);
    EXPECT_EQ(textOf("B", "protectedBy"), u"F");
    move("B", "r2", 0);
    EXPECT_FALSE(fx.find(u"B"_s)->data().contains("protectedBy"));
}

TEST_F(ArrangementTest, ManualNumberingMovesPlacesOnly)
{
    move("B", "r2", 0, false);
    // C closes the gap in row 1, B arrives at the front of row 2 and the six modules there shift
    // by one: eight modules, and the panel for its mode.
    EXPECT_EQ(savedIds(),
        (QStringList { u"C"_s, u"B"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s, u"H"_s, u"I"_s, u"p1"_s }));
    EXPECT_EQ(textOf("B", "number"), u"Q1");
    // A is kept although B now stands first in row 2, with no rcd to its left. In manual mode both
    // the number and the protector stay as they were.
    EXPECT_EQ(textOf("B", "protectedBy"), u"A");
    EXPECT_EQ(textOf("C", "number"), u"Q2");
    EXPECT_EQ(fx.find(u"p1"_s)->data().at("autoNumber"), false);
}

TEST_F(ArrangementTest, AMoveToARowThePanelLacksChangesNothing)
{
    move("B", "gone", 0);
    // Not even the numbering mode is stored, although the move was asked for with one.
    EXPECT_TRUE(fx.saved().isEmpty());
    EXPECT_EQ(row(0), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
}

TEST_F(ArrangementTest, AnUnplacedModuleTakesItsPlaceAndProtector)
{
    // A row the panel does not have, and no number. On arrival the module is treated like one that
    // changed rows.
    module("N", "nowhere", 0, "{}");
    move("N", "r1", 1);
    EXPECT_EQ(row(0), (QStringList { u"A"_s, u"N"_s, u"B"_s, u"C"_s }));
    EXPECT_EQ(textOf("N", "number"), u"Q1");
    EXPECT_EQ(textOf("N", "protectedBy"), u"A");
    // N takes Q1, so B becomes Q2 and C, which was Q2, becomes Q3.
    EXPECT_EQ(textOf("C", "number"), u"Q3");
}

TEST_F(ArrangementTest, NumberingModeOfAnUndecidedPanel)
{
    // With no stored mode the numbers decide: as long as they match the computed ones the panel
    // counts as automatic.
    EXPECT_TRUE(autoNumbered(fx, *panel));
    module("J", "r2", 6, R"({"number": "Q7"})"); // Q5 is computed
    EXPECT_FALSE(autoNumbered(fx, *panel));
    // An empty number is not a deviation, so the panel is automatic again.
    module("J", "r2", 6, R"({"number": ""})");
    EXPECT_TRUE(autoNumbered(fx, *panel));

    RecordFixture bare;
    const EntityPtr empty = bare.add(u"panel"_s, u"p"_s, J(R"({"title": "T", "homeId": "h",
        "rows": [{"id": "r", "label": "R"}]})"));
    bare.add(
        u"circuit"_s, u"m"_s, J(R"({"title": "M", "homeId": "h", "panelId": "p", "rowId": "r"})"));
    // A module without any number does not speak against automatic numbering.
    EXPECT_TRUE(autoNumbered(bare, *empty));
    const EntityPtr manual = bare.add(u"panel"_s, u"q"_s, J(R"({"title": "T", "homeId": "h",
        "autoNumber": false})"));
    // A stored false wins at once, although this panel has no modules that could disagree.
    EXPECT_FALSE(autoNumbered(bare, *manual));
}

TEST_F(ArrangementTest, SwitchingTheNumberingMode)
{
    // J and K leave gaps in the positions, and J has a number the rules would not give. The
    // relay's T1 belongs to no automatic series.
    module("J", "r2", 9, R"({"number": "Q9"})");
    module("K", "r2", 7, R"({"device": "relay", "number": "T1"})");
    test::await(setAutoNumber(fx, *panel, false));
    ASSERT_EQ(fx.saved().size(), 1);
    // Switching to manual saves the panel alone; the odd number and the gaps stay.
    EXPECT_EQ(savedIds(), QStringList { u"p1"_s });
    EXPECT_EQ(textOf("J", "number"), u"Q9");

    test::await(setAutoNumber(fx, *panel, true));
    ASSERT_EQ(fx.saved().size(), 2);
    // Switching to automatic brings the row in order: Q4 was the last number in use, so J gets Q5.
    // The gaps close too, K from 7 to 6 and J from 9 to 7, while T1 is left alone.
    EXPECT_EQ(textOf("J", "number"), u"Q5");
    EXPECT_EQ(textOf("J", "position"), u"7");
    EXPECT_EQ(textOf("K", "position"), u"6");
    EXPECT_EQ(textOf("K", "number"), u"T1");
    EXPECT_EQ(fx.find(u"p1"_s)->data().at("autoNumber"), true);

    test::await(renumber(fx, *panel, false));
    test::await(renumber(fx, *panel, true));
    // With the row already in order neither call finds a change, and no empty batch may be saved.
    EXPECT_EQ(fx.saved().size(), 2);
}

TEST_F(ArrangementTest, AFailedSaveMovesNothing)
{
    fx.failNextSave(u"Espace verrouillé."_s);
    EXPECT_THROW(move("B", "r2", 0), std::exception);
    // The row is read from the stored records after the failure, so a move applied before its save
    // had succeeded would show here.
    EXPECT_EQ(row(0), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
}

} // namespace
