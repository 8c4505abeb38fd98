#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"
#include "core/panel.h"

#include <QList>
#include <QString>

#include <optional>

// The rules behind the row and module actions of the panel page, worked out from the records
// alone: the mark proposed for a new module, where a module sits, the values a new module
// starts with, and the changes to a panel's rows. Each change of rows is applied, by row id,
// to the rows as they are stored when it is saved, so that a change that arrived from another
// device meanwhile is kept.
namespace toravel::panel_rows {

// "Q" followed by one more than the largest N among the home's marks written exactly "Q<N>"
// (decimal digits only, case-sensitive); "Q1" when there is none. Marks whose number does not
// fit, or cannot be followed, in 64 bits are left out.
QString nextNumber(const RecordSource &source, const QString &homeId);

// The row of the panel holding the module (the first one, compared by id) and the module's
// index in it.
struct Location {
    PanelRow row;
    qsizetype index = 0;
};
std::optional<Location> locate(
    const RecordSource &source, const Entity &panel, const Entity &module);

// The values the form of a new module opens with, in this order: homeId, panelId, rowId,
// position (as text), device, modules, status, number and, when a protector is found left of
// the place, protectedBy.
Json newModuleValues(const RecordSource &source, const QString &homeId, const Entity &panel,
    const QString &rowId, qsizetype at);

// The index of the row with that id; none when the rows no longer hold it.
std::optional<qsizetype> indexOf(const QList<Json> &rows, const QString &rowId);
// The rows with that row relabelled (the label trimmed); unchanged when it is gone.
QList<Json> renamed(QList<Json> rows, const QString &rowId, const QString &label);
// The rows with that row moved `by` places (-1 up, +1 down); none when it is gone or would
// leave the list.
std::optional<QList<Json>> moved(QList<Json> rows, const QString &rowId, int by);
// The rows without that row.
QList<Json> without(QList<Json> rows, const QString &rowId);

// The question asked before a row is removed.
QString removalTitle(const QString &label);
// What a reader hears of a row's menu: which row it acts on, by its label, else its place.
QString menuName(const QString &label, int index);
QString removalMessage(qsizetype modules);

} // namespace toravel::panel_rows
