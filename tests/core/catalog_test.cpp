/*
 * Pins the suggestion tables for vehicles, appliances, pets, homes and persons through their
 * lookup functions. The tests fix list sizes, a few entries at known positions and the fallback
 * for a text the tables do not know. Vehicle types and species must match exactly, while makes and
 * appliance names are matched more loosely. A change to a table therefore usually means changing
 * the counts and positions here too.
 */
#include "core/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

// Sorted order alone would let equal neighbours through, so the second check also refuses
// duplicates; it relies on the first, since only sorting brings equal texts together.
bool inCodeUnitOrder(const QStringList &texts)
{
    return std::is_sorted(texts.cbegin(), texts.cend())
        && std::adjacent_find(texts.cbegin(), texts.cend()) == texts.cend();
}

TEST(CatalogTest, makesForSortsByCodeUnits)
{
    const QStringList cars = makesFor(u"Voiture"_s);
    ASSERT_EQ(cars.size(), 35);
    EXPECT_TRUE(inCodeUnitOrder(cars));
    // Capitals come before small letters in code units: S is 0x53 and a is 0x61, so "DS" precedes
    // "Dacia". An alphabetical sort that ignores case would reverse both pairs.
    EXPECT_LT(cars.indexOf(u"DS"_s), cars.indexOf(u"Dacia"_s));
    EXPECT_LT(cars.indexOf(u"MG"_s), cars.indexOf(u"Mazda"_s));

    const QStringList motorhomes = makesFor(u"Camping-car"_s);
    // The size is asserted first because constFirst and constLast must not be called on an empty
    // list.
    ASSERT_EQ(motorhomes.size(), 15);
    EXPECT_EQ(motorhomes.constFirst(), u"Adria"_s);
    EXPECT_EQ(motorhomes.constLast(), u"Rapido"_s);
    EXPECT_TRUE(inCodeUnitOrder(motorhomes));

    EXPECT_EQ(makesFor(u"Scooter"_s), makesFor(u"Moto"_s));
    EXPECT_EQ(makesFor(u"Moto"_s).size(), 18);
    EXPECT_EQ(makesFor(u"Vélo"_s).size(), 18);
    // A type without a list of its own falls back to the cars, as do no type and "moto" in lower
    // case.
    EXPECT_EQ(makesFor(u"Utilitaire"_s), cars);
    EXPECT_EQ(makesFor(QString()), cars);
    EXPECT_EQ(makesFor(u"moto"_s), cars) << "the vehicle type compares exactly";
}

TEST(CatalogTest, modelsForFindsTheMakeWhateverItsCaseAndAccents)
{
    EXPECT_EQ(modelsFor(u"Camping-car"_s, u"Hymer"_s), QStringList());
    EXPECT_EQ(modelsFor(u"Voiture"_s, QString()), QStringList());
    EXPECT_EQ(modelsFor(u"Voiture"_s, u"   "_s), QStringList());
    EXPECT_EQ(modelsFor(u"Voiture"_s, u"Trabant"_s), QStringList());

    // The make is trimmed and matched without case, unlike the vehicle type before it.
    const QStringList yamaha = modelsFor(u"Moto"_s, u"  yamaha "_s);
    ASSERT_EQ(yamaha.size(), 11);
    EXPECT_EQ(yamaha.constFirst(), u"MT-07"_s);
    EXPECT_EQ(yamaha.constLast(), u"XSR700"_s);

    const QStringList citroen = modelsFor(u"Voiture"_s, u"citroen"_s);
    ASSERT_EQ(citroen.size(), 15);
    EXPECT_EQ(citroen.constLast(), u"ë-C4"_s) << "models keep table order";
    EXPECT_EQ(modelsFor(u"Voiture"_s, u"CITROËN"_s), citroen);
    // The type picks the catalog before the make is looked up, so a car make finds nothing among
    // motorcycles.
    EXPECT_EQ(modelsFor(u"Moto"_s, u"Citroën"_s), QStringList());

    // The same make name in two catalogs: the vehicle type chooses.
    EXPECT_EQ(modelsFor(u"Voiture"_s, u"Honda"_s).constFirst(), u"Civic"_s);
    EXPECT_EQ(modelsFor(u"Scooter"_s, u"Honda"_s).constFirst(), u"Africa Twin"_s);
}

TEST(CatalogTest, applianceTablesCoverTheSameNineteenCategories)
{
    ASSERT_EQ(applianceKeywords().size(), 19);
    ASSERT_EQ(makesByCategory().size(), 19);
    // With equal sizes, finding makes for each keyword category is enough to show that the tables
    // match, as long as no category is repeated.
    for (const ApplianceCategory &category : applianceKeywords()) {
        SCOPED_TRACE(category.category.toStdString());
        const bool hasMakes = std::any_of(makesByCategory().cbegin(), makesByCategory().cend(),
            [&category](const ApplianceMakes &row) { return row.category == category.category; });
        EXPECT_TRUE(hasMakes);
    }
}

TEST(CatalogTest, makesOfAppliance)
{
    // Reads the expected makes straight from the table, so the cases below need to name only a
    // category.
    const auto makesOf = [](const QString &category) {
        for (const ApplianceMakes &row : makesByCategory()) {
            if (row.category == category) {
                // The row is const and in table order; a copy is sorted because makesOfAppliance
                // returns its makes sorted.
                QStringList makes = row.makes;
                std::sort(makes.begin(), makes.end());
                return makes;
            }
        }
        return QStringList();
    };
    // Some names contain keywords of two categories: "Pompe à chaleur" could also be a plain pump,
    // so the order of the keyword rows decides. Moving the pump row ahead of the heat pump or pool
    // row would break these cases.
    const struct {
        const char *name;
        QString appliance;
        QString category;
    } cases[] {
        { "accent folded", u"Chaudière gaz"_s, u"boiler"_s },
        { "padded word at the start", u"Box internet"_s, u"network"_s },
        { "padded word, other case", u"Pac air-eau"_s, u"heatPump"_s },
        { "earlier row wins over pump", u"Pompe à chaleur"_s, u"heatPump"_s },
        { "pool wins over pump", u"Pompe de piscine"_s, u"pool"_s },
        { "plain pump", u"  Pompe de relevage "_s, u"waterPump"_s },
        { "hyphen keyword", u"Lave-vaisselle"_s, u"appliances"_s },
        { "typographic apostrophe folded", u"Cave à vin de l’entrée"_s, u"wine"_s },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(makesOfAppliance(row.appliance), makesOf(row.category));
    }
    EXPECT_EQ(makesOfAppliance(u"Chaudière gaz"_s).size(), 13);
    // "Pacman" begins with the letters that make "Pac air-eau" a heat pump, but not as a separate
    // word.
    EXPECT_NE(makesOfAppliance(u"Pacman"_s), makesOf(u"heatPump"_s)) << "whole words only";
}

TEST(CatalogTest, unknownApplianceGetsEveryMakeOnce)
{
    // No keyword matches, so the makes of the categories are merged, sorted and stripped of
    // repeats; "ABB" precedes "AEG" because B sorts before E.
    const QStringList all = makesOfAppliance(u"Toaster"_s);
    EXPECT_TRUE(inCodeUnitOrder(all));
    EXPECT_EQ(all.size(), 149);
    EXPECT_EQ(all.constFirst(), u"ABB"_s);
    EXPECT_EQ(all.at(1), u"AEG"_s);
    EXPECT_EQ(all.constLast(), u"Zodiac"_s);
    EXPECT_EQ(all.count(u"Atlantic"_s), 1);
    EXPECT_EQ(makesOfAppliance(QString()), all);
}

TEST(CatalogTest, petCareFor)
{
    EXPECT_EQ(petCareFor(u"Oiseau"_s),
        QStringList(
            { u"Vermifuge"_s, u"Antiparasitaire"_s, u"Visite chez le vétérinaire"_s, u"Pesée"_s }));
    // The bird's list doubles as the general one, given for no species and for "chien" in lower
    // case.
    EXPECT_EQ(petCareFor(QString()), petCareFor(u"Oiseau"_s));
    EXPECT_EQ(petCareFor(u"chien"_s), petCareFor(u"Oiseau"_s)) << "the species compares exactly";
    EXPECT_EQ(petCareFor(u"Rongeur"_s), petCareFor(u"Lapin"_s));

    const QStringList dog = petCareFor(u"Chien"_s);
    // Twelve entries put the last at index 11, so index 9 checks the third from the end.
    ASSERT_EQ(dog.size(), 12);
    EXPECT_EQ(dog.constFirst(), u"Vaccin CHPPiL"_s);
    EXPECT_EQ(dog.at(9), u"Détartrage"_s);
    EXPECT_EQ(dog.constLast(), u"Pesée"_s);
    EXPECT_EQ(petCareFor(u"Poisson"_s),
        QStringList({ u"Changement de l’eau"_s, u"Nettoyage du filtre"_s,
            u"Visite chez le vétérinaire"_s, u"Pesée"_s }));
}

TEST(CatalogTest, upkeepSuggestionsFollowTheVehicleTypeAndThePersonsAge)
{
    const QStringList car = vehicleOperations(u"Voiture"_s);
    ASSERT_EQ(car.size(), 25);
    EXPECT_EQ(car.at(11), u"Plaquettes de frein arrière"_s);
    EXPECT_EQ(car.constLast(), u"Révision constructeur"_s);
    // An unlisted type or none gets the car operations, and scooters share the motorcycle list.
    EXPECT_EQ(vehicleOperations(u"Autre"_s), car);
    EXPECT_EQ(vehicleOperations(QString()), car);
    EXPECT_EQ(vehicleOperations(u"Scooter"_s), vehicleOperations(u"Moto"_s));
    EXPECT_EQ(vehicleOperations(u"Moto"_s).size(), 16);
    EXPECT_EQ(vehicleOperations(u"Moto"_s).at(4), u"Kit chaîne"_s);
    EXPECT_EQ(vehicleOperations(u"Vélo"_s).constFirst(), u"Chambre à air"_s);
    EXPECT_EQ(homeOperations().size(), 16);
    EXPECT_EQ(homeOperations().constLast(), u"Élagage"_s);

    // Both age groups end with these four, in this order.
    const QStringList specialists { u"Dentiste"_s, u"Ophtalmologue"_s, u"Orthodontiste"_s,
        u"Kinésithérapeute"_s };
    EXPECT_EQ(personCare(false),
        QStringList({ u"Consultation médecin"_s, u"Rappel DTP"_s, u"Vaccin contre la grippe"_s,
            u"Prise de sang"_s })
            + specialists);
    const QStringList child = personCare(true);
    ASSERT_EQ(child.size(), 10);
    EXPECT_EQ(child.constFirst(), u"Visite chez le pédiatre"_s);
    // Ten entries less the six for children leave exactly the four specialists from index 6 on.
    EXPECT_EQ(child.mid(6), specialists);
}

} // namespace
} // namespace toravel
