#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"
#include "ui/house/water/manifold_inlet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The changes the manifold dialogs make to a manifold record, worked out without widgets: the
// water proposed for a new one, its data, the outlet an outlet dialog gives back, and that
// outlet put into the manifold as it is stored when the dialog closes.
namespace toravel::manifold_edit {

// "cold" unless the home has a cold manifold and no hot one.
QString defaultWater(const QStringList &watersInHome);

// The data of a new manifold: title from the water, location when given, "inlet" only for the
// right side, status "ok" and the outlets, one per non-blank line of `outletLines`.
Json newManifoldData(const QString &homeId, const QString &water, const QString &location,
    bool inletRight, const QString &outletLines);

// What the outlet dialog closed with: "save", "delete", "left" or "right".
struct OutletAnswer {
    QString action;
    Json outlet;
};

// The outlet the dialog gives back: a copy of `outlet` with its id (a new one when it has
// none), the three trimmed texts and the valve's state, empty texts and false removed.
Json outletResult(const Json &outlet, const QString &label, const QString &rooms,
    const QString &notes, bool closed);

// The outlets of the manifold as stored now once the answer is applied. `editedId` is the id
// of the outlet the dialog was opened on (none for a new one). Outlets are found by id, so an
// edit made elsewhere while the dialog was open stays: a move shifts the outlet as it is
// stored by one place, a deletion removes that outlet only, a save replaces it (or adds it at
// the right end when it is new, or gone meanwhile).
QList<Json> outletsAfter(
    QList<Json> current, const std::optional<QString> &editedId, const OutletAnswer &answer);

// What one answer saves, in one saveAll: the manifold as stored now (`now`) with the answer
// applied, then, for a deleted outlet, the appliances it fed that the user may edit, without
// its reference. Appliances the user may not edit keep theirs.
QList<Entity> outletWrites(const RecordSource &source, const Entity &now,
    const std::optional<QString> &editedId, const OutletAnswer &answer);

// The appliance's data without that supply reference; "supplies" removed when none is left.
Json withoutSupply(const Json &appliance, const QString &reference);

// The manifold's data with the outlets in place of its own, every other key kept.
Json withOutlets(Json data, const QList<Json> &outlets);
// The manifold's data with the inlet's keys put in, then every null key removed.
Json withInlet(Json data, const ManifoldInlet &inlet);

// The "what it feeds" text with the fixture added or removed (compared folded).
QString toggledFixture(const QString &rooms, const QString &fixture, bool on);
// Whether the fixture is among those of the text.
bool hasFixture(const QString &rooms, const QString &fixture);

} // namespace toravel::manifold_edit
