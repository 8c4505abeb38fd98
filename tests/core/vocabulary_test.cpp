/*
 * Pins the fixed French word lists and small text helpers to exact literal text, so a changed
 * accent, apostrophe or dash fails here as surely as a wrong word. The label tables are checked
 * for lookup, fallback and order, and some are compared with each other so that they can't drift
 * apart. The helpers work in pairs: the splitters cut typed text into names, and joinFixtures puts
 * names back into one line. Their tests walk through lists of named rows, and no test depends on
 * state left by another.
 */
#include "core/vocabulary.h"

#include "core/entity.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

TEST(LabelTableTest, looksUpLabelsAndFallsBackForUnknownKeys)
{
    EXPECT_EQ(kindLabels().label(u"project"_s), u"Travaux"_s);
    EXPECT_EQ(deviceShortLabels().label(u"rcbo"_s), u"Disj. diff."_s);
    EXPECT_EQ(deviceLabels().label(u"rcbo"_s), u"Disjoncteur différentiel"_s);
    EXPECT_EQ(pointLabels().label(u"main_valve"_s), u"Vanne d’arrêt générale"_s);
    EXPECT_EQ(stageLabels().label(u"idea"_s), u"À l’étude"_s);
    EXPECT_EQ(statusLabels().label(u"check"_s), u"À vérifier"_s);
    // Without a second argument an unknown key gives an empty string; with one, that text comes
    // back unchanged, which lets a caller show the raw key itself.
    EXPECT_EQ(careLabels().label(u"unknown"_s), QString());
    EXPECT_EQ(careLabels().label(u"unknown"_s, u"unknown"_s), u"unknown"_s);
    EXPECT_TRUE(waterLabels().contains(u"hot"_s));
    // Keys compare case-sensitively: "hot" is there, "Hot" is not.
    EXPECT_FALSE(waterLabels().contains(u"Hot"_s));
}

TEST(LabelTableTest, keepsTableOrder)
{
    // Equal sizes and each kind found in the table together rule out an extra label, as long as
    // kinds holds no duplicate.
    EXPECT_EQ(kindLabels().size(), qsizetype(kinds.size()));
    for (QStringView kind : kinds)
        EXPECT_TRUE(kindLabels().contains(kind.toString())) << kind.toString().toStdString();
    EXPECT_EQ(kindLabels().keys().constFirst(), u"household"_s);
    EXPECT_EQ(kindLabels().keys().constLast(), u"note"_s);
    // List equality compares positions too, so reordering the stages fails even when all the keys
    // are still present.
    EXPECT_EQ(stageLabels().keys(),
        QStringList({ u"idea"_s, u"quote"_s, u"planned"_s, u"ongoing"_s, u"done"_s }));
    // Both tables must hold the same keys in the same order; a point added to just one of them is
    // caught here.
    EXPECT_EQ(plumbingPoints().keys(), pointLabels().keys());
    EXPECT_EQ(plumbingPoints().keys().constLast(), u"other"_s);
    EXPECT_EQ(deviceLabels().keys(), deviceShortLabels().keys());
    EXPECT_EQ(careLabels().labels(),
        QStringList({ u"Taille"_s, u"Arrosage"_s, u"Engrais"_s, u"Traitement"_s, u"Rempotage"_s,
            u"Récolte"_s }));
}

TEST(VocabularyTest, roomsMonthsAndRubrics)
{
    EXPECT_EQ(defaultRooms().size(), 19);
    EXPECT_EQ(defaultRooms().constFirst(), u"Cuisine"_s);
    EXPECT_EQ(defaultRooms().constLast(), u"Terrasse"_s);
    EXPECT_EQ(fixturesByRoom().size(), 8);
    EXPECT_EQ(fixturesByRoom().constLast().room, u"Chauffe-eau"_s);

    EXPECT_EQ(monthNames().size(), 12);
    // Months count from 1, so 8 is août, and the neighbours of the valid range, 0 and 13, give an
    // empty string instead of an index out of bounds.
    EXPECT_EQ(monthName(8), u"août"_s);
    EXPECT_EQ(monthName(0), QString());
    EXPECT_EQ(monthName(13), QString());

    EXPECT_EQ(documentCategories().size(), 14);
    EXPECT_EQ(documentCategories().constFirst(), u"Identité"_s);
    EXPECT_EQ(documentCategories().constLast(), u"Autre"_s);
    EXPECT_EQ(personalCategories().size(), 5);
    EXPECT_TRUE(personalCategories().contains(u"Impôts"_s));
    EXPECT_FALSE(personalCategories().contains(u"Factures"_s));
}

// One row for either splitter: the name appears in failure messages, and an empty expected list
// means that no part survives.
struct SplitCase {
    const char *name;
    QString text;
    QStringList expected;
};

TEST(VocabularyTest, splitRooms)
{
    // Commas, semicolons, slashes and the lower-case word "et" all separate. "cuisine et salon /
    // entrée" gives three names, each trimmed and with its first letter raised, while the "et"
    // inside "Cabinet" stays. Only the first letter changes: "éTAGE" becomes "ÉTAGE", and "ß"
    // stays because its upper case is no single character.
    const QList<SplitCase> cases {
        { "empty", QString(), {} },
        { "only separators", u", ;"_s, {} },
        { "word et and slash", u"cuisine et salon / entrée"_s,
            { u"Cuisine"_s, u"Salon"_s, u"Entrée"_s } },
        { "slash without spaces", u"salle d’eau/WC"_s, { u"Salle d’eau"_s, u"WC"_s } },
        { "et as a word", u"Chambre et bureau"_s, { u"Chambre"_s, u"Bureau"_s } },
        { "et inside a word", u"Cabinet"_s, { u"Cabinet"_s } },
        { "upper-case ET does not split", u"Cuisine ET salon"_s, { u"Cuisine ET salon"_s } },
        { "one unit upper-cased", u"ßalle;éTAGE"_s, { u"ßalle"_s, u"ÉTAGE"_s } },
    };
    for (const SplitCase &row : cases) {
        // Failures carry the row's name, since the loop goes on to the remaining rows after one of
        // them fails.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(splitRooms(row.text), row.expected);
    }
}

TEST(VocabularyTest, splitFixtures)
{
    // Fixtures split on commas and semicolons only and keep their case: "lave-linge" isn't
    // capitalised, and "Lavabo/Douche" remains one fixture.
    const QList<SplitCase> cases {
        { "comma and semicolon", u"Évier ; lave-linge,WC"_s,
            { u"Évier"_s, u"lave-linge"_s, u"WC"_s } },
        { "slash does not split", u"Lavabo/Douche"_s, { u"Lavabo/Douche"_s } },
        { "empty parts dropped", u" ,; Douche ,"_s, { u"Douche"_s } },
    };
    for (const SplitCase &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(splitFixtures(row.text), row.expected);
    }
}

TEST(VocabularyTest, joinFixtures)
{
    EXPECT_EQ(joinFixtures({}), QString());
    EXPECT_EQ(joinFixtures({ u"Lavabo"_s }), u"Lavabo"_s);
    // Names after the first start in lower case, but "WC" keeps its capitals. Duplicates are kept,
    // as the two "Évier" in the next check show.
    EXPECT_EQ(joinFixtures({ u"Lavabo"_s, u"Douche"_s, u"WC"_s }), u"Lavabo, douche, WC"_s);
    EXPECT_EQ(joinFixtures({ u"Évier"_s, u"Évier"_s, u"2"_s }), u"Évier, évier, 2"_s);
    EXPECT_EQ(joinFixtures(splitFixtures(u"Évier ; lave-linge,WC"_s)), u"Évier, lave-linge, WC"_s);
}

TEST(VocabularyTest, monthRange)
{
    // A run of neighbouring months is written as first and last: 9, 3, 4, 5 is put in order, then
    // 3 to 5 becomes "mars – mai" and 9 stands alone. December and January are neighbours too, so
    // 1, 6, 12 gives "décembre – janvier" first and "juin" after it. All twelve months read from
    // January to December, without a wrap.
    const struct {
        const char *name;
        QList<int> months;
        QString expected;
    } cases[] {
        { "empty", {}, QString() },
        { "one month", { 6 }, u"juin"_s },
        { "run and single", { 9, 3, 4, 5 }, u"mars – mai, septembre"_s },
        { "over the new year", { 11, 12, 1, 2 }, u"novembre – février"_s },
        { "whole year", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, u"janvier – décembre"_s },
        { "december and january", { 12, 1 }, u"décembre – janvier"_s },
        { "two singles", { 1, 3 }, u"janvier, mars"_s },
        { "wrap with a gap", { 1, 2, 12 }, u"décembre – février"_s },
        { "wrap keeps middle runs", { 1, 6, 12 }, u"décembre – janvier, juin"_s },
        { "out of range ignored", { 0, 13, -4, 5, 1000 }, u"mai"_s },
        { "only out of range", { 0, 13 }, QString() },
        { "duplicates named once", { 3, 3, 4, 4 }, u"mars – avril"_s },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(monthRange(row.months), row.expected);
    }
}

TEST(VocabularyTest, petCareFor)
{
    EXPECT_EQ(petCareFor(u"Oiseau"_s),
        QStringList(
            { u"Vermifuge"_s, u"Antiparasitaire"_s, u"Visite chez le vétérinaire"_s, u"Pesée"_s }));
    // A species without a list of its own gets the general one; the empty string and the
    // lower-case "chien" both end up there.
    EXPECT_EQ(petCareFor(QString()), petCareFor(u"Oiseau"_s));
    EXPECT_EQ(petCareFor(u"chien"_s), petCareFor(u"Oiseau"_s)) << "the species compares exactly";
    EXPECT_EQ(petCareFor(u"Rongeur"_s), petCareFor(u"Lapin"_s));

    const QStringList dog = petCareFor(u"Chien"_s);
    // Stops the test on a wrong size, because at(9) and the end accessors need those elements to
    // exist.
    ASSERT_EQ(dog.size(), 12);
    EXPECT_EQ(dog.constFirst(), u"Vaccin CHPPiL"_s);
    EXPECT_EQ(dog.at(9), u"Détartrage"_s);
    EXPECT_EQ(dog.constLast(), u"Pesée"_s);
    EXPECT_EQ(petCareFor(u"Poisson"_s),
        QStringList({ u"Changement de l’eau"_s, u"Nettoyage du filtre"_s,
            u"Visite chez le vétérinaire"_s, u"Pesée"_s }));
}

} // namespace
} // namespace toravel
