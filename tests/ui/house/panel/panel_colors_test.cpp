/*
 * Checks which colour each module of a panel is drawn in, in three steps. colorsOf gives colours
 * to a list of ids by their place, protectorColors chooses and orders the ids for a panel, and
 * moduleColor uses that result to colour one module. The first tests pass ids directly; those on
 * ModuleColorTest read records from a fixture filled in SetUp. Expected colours are written as
 * ARGB values, opaque ones starting with 0xFF.
 */
#include "ui/house/panel/panel_colors.h"

#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using test::J;
using test::RecordFixture;

const Palette &light = Palette::light();
const Palette &dark = Palette::dark();

// The place in the list picks the colour, modulo eight: "i" is at index 8, and 8 % 8 = 0 gives the
// colour of "a" again.
TEST(ColorsOfTest, NineProtectorsGoRoundTheEightColours)
{
    const ProtectorColors colors = colorsOf(
        light, { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s, u"i"_s });
    EXPECT_EQ(colors.value(u"a"_s).rgba(), 0xFF1F63A8);
    EXPECT_EQ(colors.value(u"b"_s).rgba(), 0xFF7C3AED);
    EXPECT_EQ(colors.value(u"h"_s).rgba(), 0xFF334155);
    EXPECT_EQ(colors.value(u"i"_s).rgba(), 0xFF1F63A8) << "the ninth takes the first colour";
}

// "a" stands at 0 and again at 2, and ends up with the third colour. The repeat still uses up a
// place but adds no entry, hence a size of 2.
TEST(ColorsOfTest, AnIdGivenTwiceKeepsItsLastPlace)
{
    const ProtectorColors colors = colorsOf(light, { u"a"_s, u"b"_s, u"a"_s });
    EXPECT_EQ(colors.value(u"a"_s).rgba(), 0xFF0E7490);
    EXPECT_EQ(colors.size(), 2);
}

TEST(ColorsOfTest, TheDarkPaletteLightensAndSoftensEveryColour)
{
    const QStringList ids { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s };
    const ProtectorColors colors = colorsOf(dark, ids);
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const QColor original = QColor::fromRgba(protectorPalette.at(std::size_t(index)));
        const QColor shown = colors.value(ids[index]);
        EXPECT_GE(shown.lightnessF(), 0.675) << index;
        // Saturation drops to four fifths of the original while the hue stays recognisable. For
        // the first colour, red 31, green 99, blue 168 becomes about 128, 173, 218, which is
        // checked below.
        EXPECT_NEAR(shown.hslSaturationF(), original.hslSaturationF() * 0.8, 0.01) << index;
    }
    const QColor blue = colors.value(u"a"_s);
    EXPECT_NEAR(blue.red(), 128, 2);
    EXPECT_NEAR(blue.green(), 173, 2);
    EXPECT_NEAR(blue.blue(), 218, 2);
}

class ModuleColorTest : public ::testing::Test {
protected:
    // Fills one panel with two rows. The modules are added out of order on purpose, id2 of the
    // second row first, so that a result based on insertion order would fail.
    void SetUp() override
    {
        panel = fx.add(
            u"panel"_s, u"p1"_s, J(R"({"homeId": "home1", "rows": [{"id": "r1"}, {"id": "r2"}]})"));
        // Row 2 is below row 1, whatever the order the records come in.
        module(u"id2"_s, R"({"device": "rcd", "rowId": "r2", "position": 0})");
        module(u"id1"_s, R"({"device": "rcd", "rowId": "r1", "position": 1})");
        module(u"q1"_s, R"({"device": "rcbo", "rowId": "r1", "position": 0})");
        // A residual current switch without a rowId: it exists in the panel but has no place on
        // the board.
        module(u"loose"_s, R"({"device": "rcd"})");
    }

    // Adds a module to panel p1 whatever the JSON says; home and panel are always overwritten.
    EntityPtr module(const QString &id, const char *data)
    {
        Json values = J(data);
        values["homeId"] = "home1";
        values["panelId"] = "p1";
        return fx.add(u"circuit"_s, id, std::move(values));
    }

    RecordFixture fx;
    EntityPtr panel;
};

// The rcbo stands before id1 in the first row but uses up no colour, so id1 still gets the first
// one and id2, a row further down, the second.
TEST_F(ModuleColorTest, OnlyPlacedResidualCurrentSwitchesGetColoursInBoardOrder)
{
    const ProtectorColors colors = protectorColors(light, fx, *panel);
    EXPECT_EQ(colors.size(), 2) << "neither the rcbo nor the switch in no row";
    EXPECT_EQ(colors.value(u"id1"_s).rgba(), 0xFF1F63A8);
    EXPECT_EQ(colors.value(u"id2"_s).rgba(), 0xFF7C3AED);
}

// The main switch keeps its red even when protected. Other modules take the colour of their
// protector, an rcbo included. Without a protector, or with one that has no colour because it is
// unplaced or unknown, they fall back to the idle grey.
TEST_F(ModuleColorTest, EachModuleTakesTheColourOfWhatItIsOrWhatProtectsIt)
{
    const struct {
        const char *data;
        QRgb light;
    } cases[] = {
        { R"({"device": "main"})", 0xFFC0392B },
        { R"({"device": "main", "protectedBy": "id1"})", 0xFFC0392B },
        { R"({"device": "breaker", "protectedBy": "id1"})", 0xFF1F63A8 },
        { R"({"protectedBy": "id2"})", 0xFF7C3AED },
        { R"({"device": "rcbo", "protectedBy": "id2"})", 0xFF7C3AED },
        { R"({"device": "rcbo"})", Palette::light().idle },
        { R"({"device": "breaker", "protectedBy": "loose"})", Palette::light().idle },
        { R"({"device": "breaker", "protectedBy": "deleted-long-ago"})", Palette::light().idle },
        { R"({"device": "surge"})", Palette::light().idle },
    };
    const ProtectorColors colors = protectorColors(light, fx, *panel);
    for (const auto &each : cases) {
        // Built on its own and never added to the fixture: moduleColor needs only the record, the
        // palette and the colours already worked out.
        const Entity module(u"m"_s, u"circuit"_s, u"u1"_s, u"h1"_s, J(each.data), u"household"_s);
        EXPECT_EQ(moduleColor(light, module, colors).rgba(), each.light) << each.data;
    }
    EXPECT_EQ(moduleColor(light, *fx.find(u"id1"_s), colors).rgba(), 0xFF1F63A8);
    EXPECT_EQ(moduleColor(light, *fx.find(u"loose"_s), colors).rgba(), 0xFF9A6200)
        << "a switch in no row keeps its own fixed colour";
}

TEST_F(ModuleColorTest, TheFixedColoursAreMadeReadableInTheDark)
{
    const ProtectorColors colors = protectorColors(dark, fx, *panel);
    const Entity main(
        u"m"_s, u"circuit"_s, u"u1"_s, u"h1"_s, J(R"({"device": "main"})"), u"household"_s);
    // The fixed colours pass through accent() in the dark palette; idle, checked last, is taken
    // from the palette unchanged.
    EXPECT_EQ(moduleColor(dark, main, colors), dark.accent(QColor::fromRgba(0xFFC0392B)));
    EXPECT_EQ(
        moduleColor(dark, *fx.find(u"loose"_s), colors), dark.accent(QColor::fromRgba(0xFF9A6200)));
    const Entity bare(
        u"b"_s, u"circuit"_s, u"u1"_s, u"h1"_s, J(R"({"device": "breaker"})"), u"household"_s);
    EXPECT_EQ(moduleColor(dark, bare, colors).rgba(), dark.idle);
}

} // namespace
} // namespace toravel
