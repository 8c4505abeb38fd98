/*
 * Compares the facts that factsOf derives from a record, as pairs of label and value, with literal
 * French text. A table of cases runs over one shared fixture of linked records; each case builds
 * its own record beside that fixture and both sides are compared as text. Two further tests look
 * at facts computed from dates, and at the sample household read through a real controller. All of
 * them read the same fixed day, so ages and due dates do not move with the clock.
 */
#include "ui/records/record_facts.h"

#include "core/format.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "support/async.h"
#include "support/record_fixture.h"

#include <gtest/gtest.h>

namespace toravel::records {
namespace {

using namespace Qt::StringLiterals;
using toravel::test::RecordFixture;

// The expected texts are worked out from this day: a person born on 2015-03-02 is 10, the birthday
// in March having passed, and a task of 2025-06-20 is still to come. Another day here means
// working those texts out again.
const QDateTime today = QDate(2025, 6, 13).startOfDay(); // a Friday
// The French group separator, as the locale writes it.
const QString group = format::locale().groupSeparator();

// Turns the pairs into one line each, such as "Calibre = 20 A", so that a failed comparison prints
// something readable. The order of the facts counts as much as their content. An empty list gives
// an empty text, which is how a case expecting no fact passes.
QString factsText(const Facts &facts)
{
    QStringList lines;
    for (const auto &[label, value] : facts)
        lines.append(label + u" = "_s + value);
    return lines.join(u"\n"_s);
}

// The record of a case is made from kind and data. The keys in skip are handed to factsOf to be
// left out, as "stage" is in one project case; a case that does not name it skips nothing.
struct Case {
    const char *name;
    const char *kind;
    Json data;
    Facts expected;
    QSet<QString> skip = {};
};

// One fixture of linked records for every case: a home, a vehicle counted in hours, a
// module numbered Q3 and a deleted one.
RecordFixture &fixture()
{
    // Built at the first call and then shared by the whole table, so a case must leave it as it
    // found it. The record under test is passed beside it and is not added to it.
    static RecordFixture records = [] {
        RecordFixture made;
        made.add(u"home"_s, u"home"_s, Json { { "title", "Maison des Tilleuls" } });
        made.add(u"vehicle"_s, u"tractor"_s, Json { { "title", "Tondeuse" }, { "unit", "h" } });
        made.add(u"circuit"_s, u"q3"_s, Json { { "title", "Cuisine" }, { "number", "Q3" } });
        // Added as a whole Entity so that it can carry the deleted mark. A link to it, as with
        // protectedBy "gone", has to give no fact, while the same link to "q3" gives "Q3 ·
        // Cuisine".
        made.add(Entity(u"gone"_s, u"circuit"_s, u"u1"_s, u"h1"_s,
            Json { { "title", "Ancien" }, { "number", "Q9" } }, u"household"_s, 1, true));
        return made;
    }();
    return records;
}

TEST(RecordFacts, EachRuleAndKindVariant)
{
    // The same value may be stored as a number or as text: modules is 1 in one case and "2" in the
    // next, and both read as a count. The text "false" does not make an animal neutered. The
    // expected facts stand in the order of the sheet, not of the data: one intervention stores its
    // amount before its garage, yet "Montant" comes after "Réalisé par".
    const QList<Case> cases {
        { "no known key: no fact", "equipment", Json { { "title", "Four" }, { "colour", "rouge" } },
            {} },
        { "neutered only when true", "pet",
            Json { { "title", "Moka" }, { "neutered", "false" }, { "species", "Chien" } },
            { { u"Espèce"_s, u"Chien"_s } } },
        { "neutered true, weight grouped", "pet",
            Json { { "title", "Moka" }, { "neutered", true }, { "weight", "1234.5" } },
            { { u"Stérilisé(e)"_s, u"Oui"_s }, { u"Poids"_s, u"1"_s + group + u"234,5 kg"_s } } },
        { "modules in the singular and plural", "circuit", Json { { "modules", 1 } },
            { { u"Largeur"_s, u"1 module"_s } } },
        { "modules plural", "circuit", Json { { "modules", "2" } },
            { { u"Largeur"_s, u"2 modules"_s } } },
        { "protected by a deleted module: nothing", "circuit", Json { { "protectedBy", "gone" } },
            {} },
        { "protected by Q3", "circuit",
            Json { { "device", "rcbo" }, { "rating", "20" }, { "sensitivity", "30" },
                { "protectedBy", "q3" } },
            { { u"Type"_s, u"Disjoncteur différentiel"_s }, { u"Calibre"_s, u"20 A"_s },
                { u"Sensibilité"_s, u"30 mA"_s }, { u"Protégé par"_s, u"Q3 · Cuisine"_s } } },
        { "unknown labelled values shown as stored", "circuit",
            Json { { "device", "varistor" }, { "water", "tiede" }, { "status", "peut-être" } },
            { { u"Type"_s, u"varistor"_s }, { u"Eau"_s, u"tiede"_s },
                { u"Information"_s, u"peut-être"_s } } },
        { "project labels and skipped stage", "project",
            Json { { "stage", "planned" }, { "date", "2025-09-01" },
                { "location", "Salle de bain" }, { "budget", "12000" } },
            { { u"Prévus pour"_s, u"1 septembre 2025"_s }, { u"Pièce"_s, u"Salle de bain"_s },
                { u"Budget"_s, u"12"_s + group + u"000 €"_s } },
            { u"stage"_s } },
        { "project stage labelled", "project", Json { { "stage", "quote" } },
            { { u"Avancement"_s, u"Devis demandés"_s } } },
        { "person born: date and age", "person",
            Json { { "born", "2015-03-02" }, { "bloodType", "A+" } },
            { { u"Date de naissance"_s, u"2 mars 2015 (10 ans)"_s },
                { u"Groupe sanguin"_s, u"A+"_s } } },
        { "pet born, unreadable date kept without brackets", "pet", Json { { "born", "bientôt" } },
            { { u"Né le"_s, u"bientôt"_s } } },
        { "an unreadable date shown unchanged", "intervention",
            Json { { "date", "bientôt" }, { "amount", "89.9" }, { "garage", "Garage du Lac" } },
            { { u"Date"_s, u"bientôt"_s }, { u"Réalisé par"_s, u"Garage du Lac"_s },
                { u"Montant"_s, u"89,90 €"_s } } },
        { "vehicle: registration in capitals, counter in hours", "vehicle",
            Json { { "registration", "ab-123-cd" }, { "counter", "1500" }, { "unit", "h" } },
            { { u"Immatriculation"_s, u"AB-123-CD"_s },
                { u"Compteur"_s, u"1"_s + group + u"500 h"_s } } },
        { "counter of an intervention reads its vehicle's unit", "intervention",
            Json { { "counter", "320" }, { "vehicleId", "tractor" } },
            { { u"Compteur"_s, u"320 h"_s }, { u"Véhicule"_s, u"Tondeuse"_s } } },
        { "counter without vehicle in kilometres", "intervention",
            Json { { "counter", "320" }, { "vehicleId", "nowhere" } },
            { { u"Compteur"_s, u"320 km"_s } } },
        { "document file name falls back to filename, links", "document",
            Json {
                { "category", "Factures" }, { "filename", "facture.pdf" }, { "homeId", "home" } },
            { { u"Catégorie"_s, u"Factures"_s }, { u"Fichier"_s, u"facture.pdf"_s },
                { u"Maison"_s, u"Maison des Tilleuls"_s } } },
        { "task: reminders computed, none", "task",
            Json { { "date", "2025-06-20" }, { "reminders", Json::array() } },
            { { u"Date"_s, u"20 juin 2025"_s }, { u"Me prévenir"_s, u"Aucune notification"_s } } },
        { "appliance with a service period but nothing dated", "equipment",
            Json { { "title", "Chaudière gaz" }, { "annualService", true } },
            { { u"Entretien obligatoire"_s, u"Chaque année"_s },
                { u"Prochain entretien"_s, u"À faire : aucun noté"_s } } },
        { "appliance bought: next service from the purchase", "equipment",
            Json { { "title", "Chaudière gaz" }, { "annualService", true },
                { "purchased", "2025-01-10" } },
            { { u"Acheté le"_s, u"10 janvier 2025"_s },
                { u"Entretien obligatoire"_s, u"Chaque année"_s },
                { u"Prochain entretien"_s, u"Avant le 10 janvier 2026"_s } } },
    };
    for (const Case &c : cases) {
        // The cases share a single assertion, so this name is what tells which one failed.
        SCOPED_TRACE(c.name);
        const Entity record(
            u"r"_s, QString::fromLatin1(c.kind), u"u1"_s, u"h1"_s, c.data, u"household"_s);
        EXPECT_EQ(factsText(factsOf(fixture(), record, today, c.skip)), factsText(c.expected));
    }
}

// Both computed facts are expected at the end of the list, after those read straight from the
// data, so the last pair is the one looked at.
TEST(RecordFacts, DocumentRenewalAndVehicleInspectionAreComputed)
{
    RecordFixture records;
    const EntityPtr passport = records.add(
        u"document"_s, u"p"_s, Json { { "title", "Passeport" }, { "expires", "2026-01-15" } });
    const Facts paper = factsOf(records, *passport, today);
    // Stops the test when there is no fact, since last() must not be called on an empty list.
    ASSERT_FALSE(paper.isEmpty());
    // The paper expires on 15 January 2026 and the reminder starts six months earlier, on 15 July
    // 2025.
    EXPECT_EQ(paper.last(), qMakePair(u"Rappelé à partir du"_s, u"15 juillet 2025"_s));

    const EntityPtr car = records.add(u"vehicle"_s, u"c"_s,
        Json { { "title", "Clio" }, { "type", "Voiture" }, { "registered", "2022-03-01" } });
    const Facts vehicle = factsOf(records, *car, today);
    ASSERT_FALSE(vehicle.isEmpty());
    EXPECT_EQ(vehicle.last().first, u"Prochain contrôle technique"_s);
    // The start of the text is enough here, so the date that follows may change with the rule; a
    // failure prints the whole value.
    EXPECT_TRUE(vehicle.last().second.startsWith(u"Avant le "_s))
        << vehicle.last().second.toStdString();
}

// Every record of the sample household reads without a failure, and each kind but the
// household and the notes has something to show.
TEST(RecordFacts, EveryKindOfTheSampleHousehold)
{
    ControllerOptions options;
    auto controller = test::await(openSampleHousehold(today, options));
    QSet<QString> kindsWithFacts;
    // Kinds are gathered over all the records before anything is checked, because one record may
    // have nothing to show while another of its kind does.
    for (const EntityPtr &record : controller->entities()) {
        if (!factsOf(*controller, *record, today).isEmpty())
            kindsWithFacts.insert(record->kind());
    }
    for (const char *kind : { "home", "vehicle", "equipment", "circuit", "plant", "intervention",
             "task", "event", "panel", "plumbing", "project", "pet", "meter", "person" })
        EXPECT_TRUE(kindsWithFacts.contains(QString::fromLatin1(kind))) << kind;
    // Waits for the controller to finish its work while it still exists; it is destroyed on
    // leaving the test.
    test::await(controller->shutdown().result());
}

} // namespace
} // namespace toravel::records
