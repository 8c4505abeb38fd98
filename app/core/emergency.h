#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The emergency sheet of a home, assembled on demand from what the household already
// described, and the home's list of emergency contacts.
namespace toravel {

// Something to act on in an emergency and where or how.
struct EmergencyLine {
    QString title;
    QString detail;
};

// A number to dial, written with spaces, and when to call it.
struct EmergencyNumber {
    QString label;
    QString number;
    QString hint;
};

struct EmergencySheet {
    EntityPtr home;
    // Where to cut the water, the electricity and the gas.
    QList<EmergencyLine> water;
    QList<EmergencyLine> electricity;
    QList<EmergencyLine> gas;
    QList<Json> contacts;
    // The persons with at least one health line, and every pet of the household.
    QList<EntityPtr> people;
    QList<EntityPtr> pets;
    QString instructions;
    QList<EmergencyNumber> numbers;
};

// The sheet of a home of the current household.
EmergencySheet emergencyOf(const RecordSource &source, const EntityPtr &home);
// Copies of the home's contact maps, in their stored order.
QList<Json> contactsOf(const Entity &home);
// Stores the list as the home's emergency contacts, replacing the former one whole.
QCoro::Task<void> saveContacts(
    RecordSource &source, const Entity &home, const QList<Json> &contacts);

// The six national numbers, then the local electricity breakdown line when the address has a
// postcode that gives one.
QList<EmergencyNumber> emergencyNumbers(const QString &address);
// The electricity network's breakdown number for the department of the address's last
// five-digit group.
std::optional<QString> enedisNumber(const QString &address);
// "Vétérinaire : …", "Identification : …", "Alimentation : …", "Assurance : …".
QStringList petEmergencyLines(const Entity &pet);

} // namespace toravel
