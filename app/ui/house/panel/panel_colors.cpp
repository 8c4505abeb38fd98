/*
 * Gives protectors their colours and looks up the strip colour of a module. colorsOf deals the
 * palette out by position, protectorColors feeds it the ids from protectorsOf, and moduleColor
 * reads the resulting map.
 */
#include "ui/house/panel/panel_colors.h"

#include "core/panel_arrangement.h"

using namespace Qt::StringLiterals;

namespace toravel {

ProtectorColors colorsOf(const Palette &palette, const QStringList &ids)
{
    ProtectorColors colors;
    for (qsizetype index = 0; index < ids.size(); ++index) {
        // The ninth id, at index 8, gets 8 % 8 = 0, the first colour again.
        const QRgb rgb = protectorPalette.at(std::size_t(index) % protectorPalette.size());
        colors.insert(ids.at(index), palette.accent(QColor::fromRgba(rgb)));
    }
    return colors;
}

ProtectorColors protectorColors(
    const Palette &palette, const RecordSource &source, const Entity &panel)
{
    QStringList ids;
    for (const EntityPtr &protector : protectorsOf(source, panel))
        ids.append(protector->id());
    return colorsOf(palette, ids);
}

QColor moduleColor(const Palette &palette, const Entity &module, const ProtectorColors &colors)
{
    const QString device = module.text("device");
    if (device == u"main")
        return palette.accent(QColor::fromRgba(mainSwitchColor));
    // A protector is looked up by its own id; one absent from the map takes the loose colour.
    if (device == u"rcd")
        return colors.value(module.id(), palette.accent(QColor::fromRgba(looseProtectorColor)));
    return colors.value(module.text("protectedBy"), palette.color(palette.idle));
}

} // namespace toravel
