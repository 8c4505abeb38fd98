#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A home's water installation ("plumbing" records) and where appliances take their water
// from. A supply reference is a manifold's id, "/" and one of its outlets' id, or a plumbing
// point's id alone.
namespace toravel {

// The reference of one outlet of a manifold.
QString supplyReference(const QString &manifoldId, const QString &outletId);
// The record a supply reference names: its text before the first "/", or the whole text.
QString supplyRecordId(const QString &reference);

// One supply an appliance may choose, with the label the choice shows.
struct SupplyOption {
    QString reference;
    QString label;
};

// What an appliance is called and where it stands, to put the likely supplies first.
struct SupplyFor {
    QString appliance;
    QString room;
};

// An equipment record, or a water heater, pump or treatment point.
bool isAppliance(const Entity &entity);
// The home's equipment, then its plumbing points that are appliances.
QList<EntityPtr> appliancesIn(const RecordSource &source, const QString &homeId);
// The appliance's supply references, in order.
QStringList suppliesOf(const Entity &appliance);
// Copies of the manifold's outlet maps, left to right.
QList<Json> outletsOf(const Entity &manifold);
// The home's manifolds: no stated water first, then cold, then hot.
QList<EntityPtr> manifoldsOf(const RecordSource &source, const QString &homeId);
// The supplies offered to an appliance, best matches first: outlets serving its room or one of
// its fixtures, the other outlets, then the points that can feed an appliance. Each reference
// appears once.
QList<SupplyOption> supplyOptions(
    const RecordSource &source, const QString &homeId, const SupplyFor &wanted = {});
// "Manifold · outlet" or the point's title; none for a missing or deleted record or outlet.
std::optional<QString> supplyLabel(const RecordSource &source, const QString &reference);
// The equipment that lists this exact reference among its supplies.
QList<EntityPtr> fedBy(const RecordSource &source, const QString &reference);
// The names proposed as the destination of a manifold's outlet; "Chauffe-eau" only with
// `heater` (a manifold of cold water).
QStringList outletDestinations(const RecordSource &source, const QString &homeId, bool heater);
// The room of the fixtures table the room's name begins with ("WC du bas" is "WC").
std::optional<QString> fixtureRoom(const QString &room);
// The fixtures usual in the room, or the general ones for a room the table does not know.
QStringList fixturesFor(const QString &room);
// The rooms the home's modules and equipment name, the most named first.
QStringList roomsNamedIn(const RecordSource &source, const QString &homeId);
// The rooms the room fields suggest: the home's own, then the usual ones, each once.
QStringList roomsIn(const RecordSource &source, const std::optional<QString> &homeId = {});

} // namespace toravel
