#pragma once

#include "core/entity.h"
#include "design.h"

#include <QColor>
#include <QList>
#include <QString>

// What a module says on the panel drawing, and in which colours, as plain values: the tile of
// a rail, the small box of the overview, the counts of rows and cards and the legend. The
// widgets paint these; tests read them without pixels.
namespace toravel::module_face {

// The texts of a module's tile, top to bottom; an empty text is not drawn.
struct Tile {
    QString header; // the mark, else the device's short name
    bool check = false; // a warning icon follows the header
    QString rating; // "16 A · 30 mA"
    QString name; // muted and in italics when spare
    bool spare = false; // the rating and name are muted
    QString under; // "Relié à rien", or "+ " and the loads the name does not say
    QString rooms; // after a room icon
    bool protector = false; // a residual-current device, drawn in its strip colour
};
Tile tileOf(const Entity &module);
// The tile read out as one button: its parts joined by ", ".
QString tileName(const Entity &module, bool found);

// How a tile or an overview box is coloured.
struct Look {
    QColor background;
    QColor border;
    qreal borderWidth = 1;
    QColor text; // the overview's mark
    bool italic = false; // the overview's mark of a spare module
};
// `strip` is the module's colour (moduleColor).
Look tileLook(const Palette &palette, const Entity &module, const QColor &strip, bool found);
Look overviewLook(const Palette &palette, const Entity &module, const QColor &strip, bool found);

// The overview box's text: the mark, else the device's two letters ("AG", "ID"…), else none.
QString overviewMark(const Entity &module);
QString overviewName(const Entity &module, bool found);
// What a line of the overview reads out.
QString overviewRowName(const QString &rowLabel);

// A rail's count: "vide", "1 module", "<n> modules".
QString rowCount(qsizetype modules);
// The unplaced card's count: "1 module", else "<n> modules".
QString cardCount(qsizetype modules);
// The tooltip of a row's add button (the label as given, not in capitals).
QString addTooltip(const QString &rowLabel);
// The overview's fold button.
QString overviewToggleTip(bool open);

// One entry of the key under the board.
struct LegendItem {
    enum class Mark { swatch, room, none, warning };
    Mark mark = Mark::swatch;
    QColor color;
    QString label;
    bool italic = false;
};
QList<LegendItem> legend(const Palette &palette);

} // namespace toravel::module_face
