/*
 * Checks how a module record becomes what a board tile shows: its strings, flags, spoken name and
 * colours. Each test builds a record from JSON text with module(), hands it to one module_face
 * function and compares the result. No page or controller is involved and nothing is kept between
 * tests, so they can run in any order. Most go through a table of cases and print the JSON of the
 * one that failed.
 */
#include "ui/house/panel/module_face.h"

#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using test::J;

using test::module;

// The header is the number when there is one, otherwise the short name of the device. What header
// and rating already say is dropped from the name: "Disjoncteur 16 A" leaves an empty name under
// the header "Disjoncteur", but "Disjoncteur" under the header "Q3".
TEST(ModuleFaceTest, TheTileSaysWhatTheModuleIsOnceEach)
{
    // The line under the name lists the loads that the title does not mention. "Four et plaque"
    // covers both loads and leaves nothing, "Cuisine" covers neither and gives "+ Four, Plaque".
    // The match ignores case and accents, since "eclairage" counts as named by "Éclairage salon"
    // and only "+ Prises" remains. Rooms come from the record and from its loads and are merged:
    // "Salon et Entrée" plus a load in "Salon" gives "Salon, Entrée".
    const struct {
        // A rating may be stored as a number or as text; 16 and "16" both have to read "16 A".
        const char *data;
        QString header, rating, name, under, rooms;
    } cases[] = {
        // A title the form made up from the device: the header already says it.
        { R"({"device": "breaker", "rating": 16, "title": "Disjoncteur 16 A"})", u"Disjoncteur"_s,
            u"16 A"_s, u""_s, u""_s, u""_s },
        { R"({"device": "breaker", "number": "Q3", "rating": "16", "title": "Disjoncteur 16 A"})",
            u"Q3"_s, u"16 A"_s, u"Disjoncteur"_s, u""_s, u""_s },
        { R"({"device": "rcd", "number": "ID1", "rating": "40", "sensitivity": "30",
              "title": "Différentiel 40 A 30 mA"})",
            u"ID1"_s, u"40 A · 30 mA"_s, u"Différentiel"_s, u""_s, u""_s },
        { R"({"device": "breaker", "title": "Libre", "spare": true, "loads": [{"label": "Four"}]})",
            u"Disjoncteur"_s, u""_s, u"Libre"_s, u"Relié à rien"_s, u""_s },
        { R"({"number": "Q6", "title": "Four et plaque",
              "loads": [{"label": "Four", "room": "Cuisine"}, {"label": "Plaque"}]})",
            u"Q6"_s, u""_s, u"Four et plaque"_s, u""_s, u"Cuisine"_s },
        { R"({"number": "Q6", "title": "Cuisine",
              "loads": [{"label": "Four", "room": "Cuisine"}, {"label": "Plaque"}]})",
            u"Q6"_s, u""_s, u"Cuisine"_s, u"+ Four, Plaque"_s, u"Cuisine"_s },
        { R"({"number": "Q7", "title": "Éclairage salon", "rooms": "Salon et Entrée",
              "loads": [{"label": "eclairage"}, {"label": "Prises", "room": "Salon"}]})",
            u"Q7"_s, u""_s, u"Éclairage salon"_s, u"+ Prises"_s, u"Salon, Entrée"_s },
        // No device: no short name, so the title stays; an unknown device likewise.
        { R"({"title": "Module 20 A", "rating": 20})", u""_s, u"20 A"_s, u"Module 20 A"_s, u""_s,
            u""_s },
        { R"({"device": "laser", "title": "Mystère"})", u""_s, u""_s, u"Mystère"_s, u""_s, u""_s },
        { R"({"device": "surge", "title": "Parafoudre"})", u"Parafoudre"_s, u""_s, u""_s, u""_s,
            u""_s },
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every failing case.
    for (const auto &each : cases) {
        const module_face::Tile tile = module_face::tileOf(module(each.data));
        EXPECT_EQ(tile.header, each.header) << each.data;
        EXPECT_EQ(tile.rating, each.rating) << each.data;
        EXPECT_EQ(tile.name, each.name) << each.data;
        EXPECT_EQ(tile.under, each.under) << each.data;
        EXPECT_EQ(tile.rooms, each.rooms) << each.data;
    }
}

// An rcbo counts as a protector just as an rcd does, while the main switch does not.
TEST(ModuleFaceTest, FlagsOfProtectorsSpareAndToCheck)
{
    EXPECT_TRUE(module_face::tileOf(module(R"({"device": "rcbo"})")).protector);
    EXPECT_TRUE(module_face::tileOf(module(R"({"device": "rcd"})")).protector);
    EXPECT_FALSE(module_face::tileOf(module(R"({"device": "main"})")).protector);
    EXPECT_TRUE(module_face::tileOf(module(R"({"status": "check"})")).check);
    EXPECT_FALSE(module_face::tileOf(module(R"({"status": "ok"})")).check);
    // The text "true" is not the JSON boolean true, so such a record must not be drawn as spare.
    EXPECT_FALSE(module_face::tileOf(module(R"({"spare": "true"})")).spare) << "only the flag";
}

TEST(ModuleFaceTest, TheTileReadsOutAsOneButton)
{
    // The parts are joined in a fixed order: number, title, rating, loads, rooms, the check
    // status, and last "trouvé", which the second argument adds.
    EXPECT_EQ(module_face::tileName(module(R"({"number": "Q2", "title": "Cuisine",
        "rating": 20, "loads": [{"label": "Four", "room": "Cuisine"}, {"label": "Plaque"}],
        "status": "check"})"),
                  true),
        u"Q2, Cuisine, 20 A, alimente Four, Plaque, Cuisine, à vérifier, trouvé"_s);
    // For a spare module "libre, relié à rien" stands where the loads would be. The title "Libre"
    // is still read out, so the word comes twice.
    EXPECT_EQ(module_face::tileName(
                  module(R"({"device": "breaker", "title": "Libre", "spare": true})"), false),
        u"Libre, libre, relié à rien"_s);
    // Missing parts leave no separators behind: an empty record gives an empty string, not a row
    // of commas.
    EXPECT_EQ(module_face::tileName(module(R"({})"), false), u""_s);
}

// Found changes background, border and width together, and wins even for a spare rcd. Spare
// replaces only the background: a spare rcbo is "raised" instead of tinted but keeps the strip
// colour as its border.
TEST(ModuleFaceTest, FoundOutranksSpareWhichOutranksAProtectorsTint)
{
    const Palette &palette = Palette::light();
    const QColor strip = QColor::fromRgba(0xFF7C3AED);
    const struct {
        const char *data;
        bool found;
        QColor background, border;
        // 4 when the module is found, 1 in the other cases, so a found tile stands out by its
        // width as well as by its colour.
        qreal width;
    } cases[] = {
        { R"({"device": "rcd", "spare": true})", true, palette.color(palette.cautionTint),
            palette.color(palette.caution), 4 },
        { R"({"device": "rcbo", "spare": true})", false, palette.color(palette.raised), strip, 1 },
        { R"({"device": "rcbo"})", false, palette.tintOf(strip), strip, 1 },
        { R"({"device": "breaker", "spare": true})", false, palette.color(palette.raised),
            palette.color(palette.outline), 1 },
        { R"({"device": "breaker"})", false, palette.color(palette.surface),
            palette.color(palette.outline), 1 },
    };
    for (const auto &each : cases) {
        const module_face::Look look
            = module_face::tileLook(palette, module(each.data), strip, each.found);
        EXPECT_EQ(look.background, each.background) << each.data;
        EXPECT_EQ(look.border, each.border) << each.data;
        EXPECT_EQ(look.borderWidth, each.width) << each.data;
    }
}

// A number, when there is one, replaces the mark of the device: an rcd alone shows "ID", with the
// number "ID3" it shows "ID3". Breakers, rcbos, "other" and records without a device have no mark
// of their own and stay blank.
TEST(ModuleFaceTest, TheOverviewBoxShowsAMarkAndItsLook)
{
    const struct {
        const char *data;
        QString mark;
    } marks[] = {
        { R"({"device": "main"})", u"AG"_s },
        { R"({"device": "rcd"})", u"ID"_s },
        { R"({"device": "contactor"})", u"KM"_s },
        { R"({"device": "relay"})", u"TL"_s },
        { R"({"device": "surge"})", u"PF"_s },
        { R"({"device": "socket"})", u"PC"_s },
        { R"({"device": "breaker"})", u""_s },
        { R"({"device": "rcbo"})", u""_s },
        { R"({"device": "other"})", u""_s },
        { R"({})", u""_s },
        { R"({"device": "rcd", "number": "ID3"})", u"ID3"_s },
    };
    for (const auto &each : marks)
        EXPECT_EQ(module_face::overviewMark(module(each.data)), each.mark) << each.data;

    const Palette &palette = Palette::dark();
    const QColor strip = QColor::fromRgba(0xFF1F63A8);
    const Entity spare = module(R"({"number": "Q9", "title": "Libre", "spare": true})");
    // The same spare record is drawn twice to show that found takes over completely: the italic
    // and muted text of a spare module must go, not just its background.
    const module_face::Look found = module_face::overviewLook(palette, spare, strip, true);
    EXPECT_EQ(found.background, palette.color(palette.caution));
    EXPECT_EQ(found.text, palette.color(palette.onPrimary));
    EXPECT_FALSE(found.italic);
    const module_face::Look quiet = module_face::overviewLook(palette, spare, strip, false);
    EXPECT_EQ(quiet.background, palette.color(palette.surface));
    EXPECT_EQ(quiet.text, palette.color(palette.muted));
    EXPECT_TRUE(quiet.italic);
    // Shorter than tileName: a spare module is read as "libre" here, without the "relié à rien".
    EXPECT_EQ(module_face::overviewName(spare, true), u"Q9, Libre, libre, trouvé"_s);
    EXPECT_EQ(module_face::overviewRowName(u"Rangée 2"_s), u"Rangée 2 : la voir en grand"_s);
}

TEST(ModuleFaceTest, CountsTipsAndLegend)
{
    EXPECT_EQ(module_face::rowCount(0), u"vide"_s);
    EXPECT_EQ(module_face::rowCount(1), u"1 module"_s);
    EXPECT_EQ(module_face::rowCount(12), u"12 modules"_s);
    // Zero reads differently in the two counts: a row says "vide", a card says "0 modules".
    EXPECT_EQ(module_face::cardCount(0), u"0 modules"_s);
    EXPECT_EQ(module_face::addTooltip(u"Rangée 1"_s), u"Ajouter un module dans Rangée 1"_s);
    EXPECT_EQ(module_face::overviewToggleTip(true), u"Masquer la vue d’ensemble"_s);
    EXPECT_EQ(module_face::overviewToggleTip(false), u"Afficher la vue d’ensemble"_s);

    const QList<module_face::LegendItem> items = module_face::legend(Palette::dark());
    // An ASSERT, because the lines below index up to items[4] and must not run on a shorter list.
    ASSERT_EQ(items.size(), 5);
    // The blue goes through accent() for the dark palette, whereas the idle grey already belongs
    // to the palette and is used as it is.
    EXPECT_EQ(items[0].color, Palette::dark().accent(QColor::fromRgba(0xFF1F63A8)));
    EXPECT_EQ(items[1].color.rgba(), Palette::dark().idle);
    EXPECT_TRUE(items[3].italic);
    EXPECT_EQ(items[4].label, u"À vérifier"_s);
}

} // namespace
} // namespace toravel
