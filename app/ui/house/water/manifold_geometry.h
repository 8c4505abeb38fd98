#pragma once

#include "core/entity.h"
#include "core/json.h"
#include "design.h"
#include "ui/house/water/manifold_inlet.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

// The drawing of a water manifold as a person facing it sees it, worked out without painting:
// a collector bar in the colour of its water along the bottom, the inlet end where the water
// enters, one column per outlet (tile, pipe, valve, pipe) from left to right whatever the
// inlet's side, an add tile for those who may edit, and the far end, a plug or a continuation.
namespace toravel::manifold_geometry {

inline constexpr QRgb hotWater = 0xFFC0392B;
inline constexpr QRgb coldWater = 0xFF1F63A8;

// The water's colour made readable on the palette; anything but "hot" is cold water.
QColor waterColor(const Palette &palette, const QString &water);
QColor waterColor(const Palette &palette, const Entity &manifold);
// The plug at the far end: a fifth of black laid over the water colour.
QColor capColor(const QColor &water);

// The sizes of the full drawing and of the compact preview.
struct Sizes {
    qreal columnHeight;
    qreal tileHeight;
    qreal underTile; // pipe, valve, pipe
    qreal barHeight;
    qreal endWidth;
    qreal outletWidth;
    qreal addWidth; // the add tile, without its sides
    qreal inset; // on each side of an outlet or add tile
    QSizeF pipe;
    QSizeF valve;
    qreal padding; // inside an outlet tile
};
const Sizes &sizes(bool compact);

// What a column of the row is.
enum class Column { inlet, outlet, add, farEnd };

struct ColumnBox {
    Column kind;
    qsizetype outlet = -1; // the outlet's position, for an outlet column
    QRectF column;
    QRectF tile;
    // Outlet columns only: under the tile, top to bottom.
    QRectF upperPipe;
    QRectF valve;
    QRectF lowerPipe;
};

struct Layout {
    QList<ColumnBox> columns; // left to right
    QRectF collector; // along the bottom, under every column
    QSizeF size;
};
// Inlet on the left: inlet end, outlets, add tile, far end; on the right: far end, outlets,
// add tile, inlet end. Outlet 1 is always the leftmost.
Layout layout(qsizetype outlets, bool inletRight, bool withAdd, bool compact);
// The width the full drawing asks for.
qreal naturalWidth(qsizetype outlets, bool withAdd);
// The index of the column under the point; none outside every column's tile.
std::optional<qsizetype> columnAt(const Layout &layout, QPointF point);

// Painting the bar, in its own coordinates (w wide, h high): the plug drawn over the far end,
// and the flow chevrons, each pointing away from the inlet.
QRectF collectorCap(qreal width, qreal height, bool fromLeft);
QList<QPolygonF> collectorChevrons(qreal width, qreal height, bool fromLeft);
// A valve as two triangles meeting at the centre; a closed valve is crossed by `valveBar`.
QPainterPath valvePath(qreal width, qreal height);
QLineF valveBar(qreal width, qreal height);

// The picture of the inlet end, from where the water comes from.
enum class SourceIcon { gauge, hotTub, funnel, drop, enter };
SourceIcon sourceIcon(const QString &from);

// The texts of an end tile.
struct EndTexts {
    QString caption;
    QString text;
};
EndTexts inletTexts(const ManifoldInlet &inlet);
EndTexts farEndTexts(const ManifoldInlet &inlet);
// The far end is a plug: nothing continues past the last outlet.
bool capped(const ManifoldInlet &inlet);

// Whether an outlet's valve is closed ("closed" the boolean true).
bool isClosed(const Json &outlet);
// "3", or "3 · fermé".
QString numberLine(qsizetype number, bool closed);
// An outlet column read out: "Départ 6 : Robinet du jardin, vanne fermée".
QString outletName(qsizetype number, const Json &outlet, const QStringList &appliances);
// An overview chip read out: "Voir le départ 2 : Cuisine, fermé, trouvé".
QString chipName(qsizetype number, const Json &outlet, bool found);
// The tooltip of the overview's inlet marker.
QString inletTip(const ManifoldInlet &inlet);

// The line under the card's title: location, outlet count, inlet side.
QString cardSummary(const QString &location, qsizetype outlets, const ManifoldInlet &inlet);
// With two outlets or more, the overview shows when the drawing is wider than the room.
bool showsOverview(qsizetype outlets, bool editable, qreal available);

// The overview strip's row: the inlet marker on the inlet's side, the chips sharing the rest.
struct OverviewLayout {
    QRectF marker;
    QList<QRectF> chips;
};
OverviewLayout overviewLayout(qsizetype outlets, bool inletRight, qreal width);

} // namespace toravel::manifold_geometry
