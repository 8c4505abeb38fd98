#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "design.h"

#include <QColor>
#include <QHash>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <array>

// Which residual-current switch a panel module depends on, shown as a colour: each switch of
// the board gets a colour of its own, and every module carries the colour of its protector in
// the strip along its top. The panel page, the house page's preview and the set-up wizard all
// colour modules through these functions.
namespace toravel {

// The colours given to the board's residual-current switches, in board order, round and round.
inline constexpr std::array<QRgb, 8> protectorPalette { 0xFF1F63A8, 0xFF7C3AED, 0xFF0E7490,
    0xFFB45309, 0xFFBE185D, 0xFF4D7C0F, 0xFF9F1239, 0xFF334155 };
inline constexpr QRgb mainSwitchColor = 0xFFC0392B;
// A residual-current switch the board does not hold (not in any row) still reads as one.
inline constexpr QRgb looseProtectorColor = 0xFF9A6200;

// Module id to the colour of the protector it is.
using ProtectorColors = QHash<QString, QColor>;

// The id at index i gets the colour at i mod 8, made readable on the palette; an id given
// twice keeps the colour of its last place.
ProtectorColors colorsOf(const Palette &palette, const QStringList &ids);
// The colours of the panel's placed residual-current switches, rows top to bottom and each
// left to right. A switch in no row gets none.
ProtectorColors protectorColors(
    const Palette &palette, const RecordSource &source, const Entity &panel);
// The colour of the module's top strip: the main switch's own, a residual-current switch's
// own, else that of the switch protecting it; grey when nothing protects it.
QColor moduleColor(const Palette &palette, const Entity &module, const ProtectorColors &colors);

} // namespace toravel
