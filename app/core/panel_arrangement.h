#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <map>
#include <optional>

// The marks and protections of a panel's modules, computed from their order on the board
// (breakers Q1, Q2 …, residual-current switches ID1 …, contactors KM1 …, counted from the top
// row down and left to right; a residual-current switch protects what follows it in its row),
// and the rewriting of a panel's placement after a move.
namespace toravel {

// A module as the computations see it: its id and device code.
struct BoardModule {
    QString id;
    QString device;
};
// The rows of a board, top row first, each from left to right.
using BoardOrder = QList<QList<BoardModule>>;

// The rows a panel is to hold: each row's id with its modules from left to right.
struct RowPlacement {
    QString rowId;
    QList<EntityPtr> modules;
};

// The computed mark of every module whose device is numbered (an empty device counts as a
// breaker).
std::map<QString, QString> numbersByPosition(const BoardOrder &board);
// For every module a residual-current switch can protect: the id of the nearest one to its
// left in its row, or an empty value when the row has none before it. Other modules have no
// entry.
std::map<QString, std::optional<QString>> protectorsByPosition(const BoardOrder &board);

// The nearest residual-current switch left of `index` in that row of the panel; null when
// there is none or no such row.
EntityPtr protectorBefore(
    const RecordSource &source, const Entity &panel, const QString &rowId, qint64 index);
// The panel's placed residual-current switches, rows in order and each row left to right.
QList<EntityPtr> protectorsOf(const RecordSource &source, const Entity &panel);

// The module copies the placement changes (panel, row, position and, when numbered
// automatically, number and automatic protector), in placement order; nothing is saved.
QList<Entity> arrange(const RecordSource &source, const Entity &panel,
    const QList<RowPlacement> &placement, bool automatic);
// Moves the module to `index` (clamped to the row) of the row `rowId` and saves, in one
// write, exactly the modules that change, and the panel when its numbering mode was undecided.
// A row id that names no row of the panel changes nothing.
QCoro::Task<void> moveModule(RecordSource &source, const Entity &panel, const Entity &module,
    const QString &rowId, qint64 index, std::optional<bool> automatic = std::nullopt);
// Whether the panel's modules are numbered automatically: its "autoNumber", or when it has
// none, whether every stored number is empty or the computed one.
bool autoNumbered(const RecordSource &source, const Entity &panel);
// With `on`: numbers the whole panel automatically, positions rewritten 0, 1, 2 … in their
// current order, takes the marks and the protectors standing in no row off the modules in no
// row, and stores the automatic mode. Without it: nothing.
QCoro::Task<void> renumber(RecordSource &source, const Entity &panel, bool on);
// Switches between computed numbers (renumbering at once) and typed ones (numbers kept).
QCoro::Task<void> setAutoNumber(RecordSource &source, const Entity &panel, bool on);

} // namespace toravel
