#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The electrical panels of a home ("panel" records) and the modules clipped on them ("circuit"
// records): rows and their modules, what each module is and feeds, and the link between an
// appliance and its breaker.
namespace toravel {

// One row of a panel as shown: its id and label, and its modules from left to right.
struct PanelRow {
    QString id;
    QString label;
    QList<EntityPtr> modules;
};

// The home's panels, in the source's order.
QList<EntityPtr> panelsOf(const RecordSource &source, const QString &homeId);
// The panel's rows, top row first, each with the modules placed in it sorted by position.
QList<PanelRow> rowsOf(const RecordSource &source, const Entity &panel);
// The label of the row holding the module; empty when its panel or row cannot be found.
QString rowLabelOf(const RecordSource &source, const Entity &module);
// Saves the panel with its "rows" replaced by these row maps ("id", "label").
QCoro::Task<void> saveRows(RecordSource &source, const Entity &panel, const QList<Json> &rows);
// The home's modules that no row of the home's panels holds, in the source's order.
QList<EntityPtr> unplaced(const RecordSource &source, const QString &homeId);

// The module's device code; "breaker" when none is stored.
QString deviceOf(const Entity &module);
// The module's width in DIN places, 1 to 8: 1 when none can be read, the nearest bound for a
// stored width outside them (so that widths can be summed and scaled safely).
qint64 moduleWidth(const Entity &module);
// True only when "spare" is the boolean true.
bool isSpare(const Entity &module);
// Copies of the module's load maps, in order.
QList<Json> loadsOf(const Entity &module);
// The rooms the module serves: its "rooms" first, then each load's room, each named once.
QStringList roomsOf(const Entity &module);

// The equipment, then the plumbing points, fed by the breaker.
QList<EntityPtr> poweredBy(const RecordSource &source, const Entity &breaker);
// The breaker as it becomes when the appliance is linked to it: a spare breaker stops being
// spare and, when titled "Libre", takes the appliance's title. Nothing for a breaker in use.
std::optional<Entity> nowFeeding(const Entity &breaker, const Entity &appliance);
// Links the appliance to the breaker (and revives a spare breaker) in one save.
QCoro::Task<void> connect(RecordSource &source, const Entity &appliance, const Entity &breaker);
// The module of the home that feeds an appliance of that name in that room, when the loads
// and titles on the board say so unambiguously; null otherwise.
EntityPtr breakerNaming(
    const RecordSource &source, const QString &homeId, const QString &name, const QString &room);

} // namespace toravel
