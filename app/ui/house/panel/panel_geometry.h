#pragma once

#include "core/entity.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// Where the electrical-panel drawing puts things, in logical pixels, worked out without
// painting: rails of module tiles, the compact overview of the whole board, and the board's
// width. One slot of a rail is 96 pixels wide at zoom 1 and a tile 188 high.
namespace toravel::panel_geometry {

inline constexpr qreal slotWidth = 96;
inline constexpr qreal tileHeight = 188;
// Around every tile, so that one slot takes exactly its width.
inline constexpr qreal tileMargin = 3;
inline constexpr qreal stripHeight = 8; // times the zoom
inline constexpr qreal emptyRowHeight = 64;
inline constexpr qreal railHeight = 18;
// A found tile grows and glows; a dimmed one fades.
inline constexpr qreal foundScale = 1.08;
inline constexpr qreal dimmedOpacity = 0.22;
inline constexpr int foundMilliseconds = 220;
inline constexpr int dimmedMilliseconds = 200;

inline constexpr qreal overviewNumberColumn = 22;
inline constexpr qreal overviewPadding = 8;
inline constexpr qreal overviewLineHeight = 42;
inline constexpr qreal overviewStripHeight = 5;
inline constexpr qreal overviewMinSlot = 6;
inline constexpr qreal overviewMaxSlot = 44;
inline constexpr qreal overviewDimmedOpacity = 0.25;

// The module's width in slots as drawn: its "modules", 1 when unreadable, kept to 1 to 4.
qint64 slotsOf(const Entity &module);
// The sum of the slots of a row's modules.
qint64 slotsOf(const QList<EntityPtr> &modules);

// The painted tile of a module of that many slots, margin excluded.
QSizeF tileSize(qint64 slots, qreal zoom);
// The rail line's height: a tile's height, or a fixed low line for a row without module.
qreal rowHeight(bool empty, qreal zoom);

// One rail line laid out from the left: tiles in order, then the add button.
struct RowLayout {
    qreal height = 0;
    QRectF rail; // across the whole width, centred on the line
    QList<QRectF> tiles; // the painted tile of each module, margins excluded
    std::optional<QRectF> addButton;
    qreal contentWidth = 0; // where the tiles and the add button end (a hint follows)
    qreal width = 0; // the line's width: the content, and at least the width available
};
// `firstModuleWidth` is the width of the "Premier module" button's text, used only when the
// row has no module and can be added to (`canAdd`).
RowLayout rowLayout(const QList<qint64> &slots, qreal zoom, qreal available, bool canAdd,
    qreal firstModuleWidth = 0);
// The index of the tile under the point; none between tiles or on the rail.
std::optional<qsizetype> tileAt(const RowLayout &layout, QPointF point);

// The board's width for its widest row: its slots, one more for the add button of a user who
// can edit, and the frame around the rails.
qreal boardWidth(qint64 widestSlots, bool editable, qreal zoom);

// `rect` moved onto the device's pixel grid at that ratio, then drawn inside by half the pen:
// a frame of that pen width lands whole on device pixels and stays sharp at any ratio.
QRectF crisp(const QRectF &rect, qreal penWidth, qreal devicePixelRatio);

// The compact overview of every row of the board.
struct OverviewLayout {
    qreal slotWidth = 0;
    qint64 widest = 1;
    // Per row: each module's box, from the line's left (the number column comes first).
    QList<QList<QRectF>> boxes;
};
// The widest row sets the slot width so that it fits `available`, within 6 to 44 pixels.
OverviewLayout overviewLayout(const QList<QList<qint64>> &rows, qreal available);

} // namespace toravel::panel_geometry
