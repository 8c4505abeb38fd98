/*
 * Checks the short figures that each space shows for a household, and how many columns the grid
 * takes for a width. Each test fills a RecordFixture with records, and figuresOf then asks a space
 * for its figures on one fixed day, so that what is due this month does not depend on the clock.
 * Figures are mostly compared as whole lists, which also checks their order and that a count of
 * zero is left out. The true in a figure marks something still to do.
 */
#include "support/record_fixture.h"
#include "ui/spaces/space.h"
#include "ui/spaces/space_figures.h"
#include "ui/spaces/spaces_tab.h"

#include <gtest/gtest.h>

namespace toravel::spaces_tab {
namespace {

using namespace Qt::StringLiterals;
using toravel::test::RecordFixture;

const QDate thursday(2025, 7, 10);

QList<Figure> figuresOf(const QString &space, const RecordSource &source)
{
    // Space::named gives null for an unknown name, so the name passed here must be one of the
    // exact names checked below.
    return Space::named(space)->figures(source, thursday);
}

TEST(Spaces, ComeInFoldedOrderAndAreNamedExactly)
{
    QStringList names;
    for (const Space &space : Space::all())
        names.append(space.name);
    EXPECT_EQ(names, (QStringList { u"Famille"_s, u"Maison"_s, u"Notes"_s, u"Véhicules"_s }));
    ASSERT_TRUE(Space::named(u"Maison"_s));
    // The domains are compared by address: both sides must refer to the same object, not to equal
    // copies.
    EXPECT_EQ(Space::named(u"Maison"_s)->domain, &domainOf(u"home"));
    // The lookup respects case, so a lowercase name finds nothing.
    EXPECT_FALSE(Space::named(u"maison"_s));
}

TEST(SpaceFigures, AnEmptyHouseholdSaysSoInEachSpace)
{
    RecordFixture source;
    // A household in which nobody is a member yet: no one to count in the family.
    source.setHousehold(u"h2"_s);
    // An empty space gives a single sentence without the to-do mark, not a list of zeros.
    EXPECT_EQ(figuresOf(u"Maison"_s, source), (QList<Figure> { { u"Aucune maison"_s } }));
    EXPECT_EQ(figuresOf(u"Véhicules"_s, source), (QList<Figure> { { u"Aucun véhicule"_s } }));
    EXPECT_EQ(
        figuresOf(u"Famille"_s, source), (QList<Figure> { { u"Aucune fiche pour l’instant"_s } }));
    EXPECT_EQ(figuresOf(u"Notes"_s, source), (QList<Figure> { { u"Aucune note"_s } }));
}

TEST(SpaceFigures, HomesCountWhatTheyHoldAndWhatIsToDo)
{
    RecordFixture source;
    source.add(u"home"_s, u"home"_s,
        { { "title", "Maison" },
            { "todo",
                Json::array({ Json { { "id", "a" }, { "label", "Ramonage" } },
                    Json { { "id", "b" }, { "label", "Chaudière" } },
                    Json { { "id", "c" }, { "label", "Gouttières" } } }) } });
    source.add(u"meter"_s, u"m1"_s, { { "title", "Eau" }, { "homeId", "home" } });
    source.add(u"meter"_s, u"m2"_s, { { "title", "Électricité" }, { "homeId", "home" } });
    // A project still at the "quote" stage adds no figure. The one added later as "ongoing" is the
    // only one counted under "chantier en cours".
    source.add(u"project"_s, u"p1"_s, { { "title", "Toiture" }, { "stage", "quote" } });
    EXPECT_EQ(figuresOf(u"Maison"_s, source),
        (QList<Figure> {
            { u"1 maison"_s }, { u"2 compteurs"_s }, { u"3 entretiens à faire"_s, true } }));

    source.add(u"project"_s, u"p2"_s, { { "title", "Salle de bain" }, { "stage", "ongoing" } });
    // The care lists months by number, and 7 is the month of the fixed day, so a watering is due.
    source.add(u"plant"_s, u"rose"_s,
        { { "title", "Rosier" }, { "care", Json { { "water", Json::array({ 6, 7, 8 }) } } } });
    // Watered last month: this month's watering is still to do.
    source.add(u"intervention"_s, u"i1"_s,
        { { "title", "Arrosage" }, { "parentId", "rose" }, { "careType", "water" },
            { "date", "2025-06-30" } });
    // What counts is the calendar month, not the days gone by: 30 June is only ten days before 10
    // July, yet it does not cover July.
    EXPECT_EQ(figuresOf(u"Maison"_s, source),
        (QList<Figure> { { u"1 maison"_s }, { u"1 plante"_s }, { u"2 compteurs"_s },
            { u"1 chantier en cours"_s }, { u"3 entretiens à faire"_s, true },
            { u"1 soin du jardin ce mois-ci"_s, true } }));

    // Watered on the first day of the period: nothing left to do in the garden.
    source.add(u"intervention"_s, u"i2"_s,
        { { "title", "Arrosage" }, { "parentId", "rose" }, { "careType", "water" },
            { "date", "2025-07-01" } });
    // Only this figure is looked for, text and mark together, so the rest of the list is left
    // unchecked here.
    EXPECT_FALSE(
        figuresOf(u"Maison"_s, source).contains(Figure { u"1 soin du jardin ce mois-ci"_s, true }));
}

TEST(SpaceFigures, VehiclesFamilyAndNotes)
{
    RecordFixture source;
    source.add(u"vehicle"_s, u"car"_s,
        { { "title", "Clio" },
            { "todo", Json::array({ Json { { "id", "a" }, { "label", "Pneus" } } }) } });
    EXPECT_EQ(figuresOf(u"Véhicules"_s, source),
        (QList<Figure> { { u"1 véhicule"_s }, { u"1 entretien à faire"_s, true } }));

    // Two members without a person record count as two persons.
    source.addMembership(u"h1"_s, u"u2"_s, u"member"_s, u"Paul"_s);
    EXPECT_EQ(figuresOf(u"Famille"_s, source), (QList<Figure> { { u"2 personnes"_s } }));
    source.add(u"pet"_s, u"cat"_s,
        { { "title", "Minou" },
            { "todo",
                Json::array({ Json { { "id", "v" }, { "label", "Vaccin" } },
                    Json { { "id", "w" }, { "label", "Vermifuge" } } }) } });
    // The pet's two items are counted as care, and the vehicle's open item stays out of the
    // family's total.
    EXPECT_EQ(figuresOf(u"Famille"_s, source),
        (QList<Figure> {
            { u"2 personnes"_s }, { u"1 animal"_s }, { u"2 soins à faire"_s, true } }));

    source.add(u"note"_s, u"n1"_s,
        { { "title", "Courses" },
            { "checklist",
                Json::array({ Json { { "id", "1" }, { "label", "Pain" }, { "done", true } },
                    Json { { "id", "2" }, { "label", "Lait" } },
                    Json { { "id", "3" }, { "label", "Œufs" } } }) } });
    source.add(u"note"_s, u"n2"_s, { { "title", "Idées" }, { "text", "Repeindre" } });
    // Of three boxes one is done, which leaves 2. The note without a checklist adds to the number
    // of notes only.
    EXPECT_EQ(figuresOf(u"Notes"_s, source),
        (QList<Figure> { { u"2 notes"_s }, { u"2 cases à cocher"_s, true } }));
}

TEST(SpaceGrid, ColumnsFollowTheWidth)
{
    // Each limit is tried one pixel below and exactly on it: 520 and 840 already belong to the
    // wider layout.
    EXPECT_EQ(columnsFor(519), 1);
    EXPECT_EQ(columnsFor(520), 2);
    EXPECT_EQ(columnsFor(839), 2);
    EXPECT_EQ(columnsFor(840), 3);
}

} // namespace
} // namespace toravel::spaces_tab
