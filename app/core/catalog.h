#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace toravel {

// A vehicle make and its models, in the order the suggestions show them.
struct VehicleMake {
    QString name;
    QStringList models;
};
using MakeTable = QList<VehicleMake>;

// An appliance category with the words that recognise it in a folded, space-padded name.
struct ApplianceCategory {
    QString category;
    QStringList keywords;
};
// Tried in this order: the first category with a matching keyword wins.
const QList<ApplianceCategory> &applianceKeywords();

struct ApplianceMakes {
    QString category;
    QStringList makes;
};
const QList<ApplianceMakes> &makesByCategory();

// The makes suggested for a vehicle type ("Voiture", "Moto", "Camping-car"…), sorted by
// UTF-16 code units.
QStringList makesFor(const QString &vehicleType);
// The models of a make typed in any case or accents, in table order; none for an unknown make.
QStringList modelsFor(const QString &vehicleType, const QString &make);
// The makes suggested for an appliance named freely ("Pompe à chaleur", "Box internet"…).
QStringList makesOfAppliance(const QString &name);

// The care lines suggested for a new pet of that species; a new list the caller may change.
QStringList petCareFor(const QString &species);

// The operations suggested for the upkeep of a vehicle of that type: the motorbike list for
// "Moto" and "Scooter", the bicycle list for "Vélo", the car list for any other type.
const QStringList &vehicleOperations(const QString &vehicleType);
// The operations suggested for the upkeep of a home.
const QStringList &homeOperations();
// The care suggested for a person: a child's or an adult's, then the usual specialists.
QStringList personCare(bool child);

} // namespace toravel
