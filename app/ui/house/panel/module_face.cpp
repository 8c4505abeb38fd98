/*
 * Turns the record of a panel module into what its tiles show: texts, a one-line name and colours,
 * for the large tile and for the small one of the overview. The functions read the record and the
 * palette and return plain values, so the same input gives the same face. Both sizes share the
 * helpers below, which tell protectors, spares and modules to check apart. The caller passes what
 * the record does not hold: the strip colour and whether a search has found the module.
 */
#include "ui/house/panel/module_face.h"

#include "core/data_values.h"
#include "core/panel.h"
#include "core/vocabulary.h"
#include "ui/forms/fields.h"
#include "ui/house/panel/panel_colors.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace toravel::module_face {

namespace {

bool isProtector(const Entity &module)
{
    const QString device = module.text("device");
    return device == u"rcd" || device == u"rcbo";
}

bool toCheck(const Entity &module)
{
    return module.text("status") == u"check";
}

QString shortLabel(const Entity &module)
{
    return deviceShortLabels().label(module.text("device"));
}

// A rating of 16 and a sensitivity of 30 give "16 A · 30 mA"; when one is missing the other stands
// alone, without a separator.
QString ratingLine(const Entity &module)
{
    QStringList parts;
    if (const QString rating = module.text("rating"); !rating.isEmpty())
        parts.append(rating + u" A"_s);
    if (const QString sensitivity = module.text("sensitivity"); !sensitivity.isEmpty())
        parts.append(sensitivity + u" mA"_s);
    return parts.join(u" · ");
}

// The labels of the loads that the title does not already name, in their own spelling.
QStringList unsaidLoads(const Entity &module)
{
    // Title and labels are folded alike before the comparison, and a label counts as said when the
    // title contains it. With the title "Four et hotte", a load "Four" is dropped and "Plaque" is
    // kept. An empty label is dropped too, since any text contains it.
    const QString title = fold(titleText(module));
    QStringList labels;
    for (const Json &load : loadsOf(module)) {
        const QString label = dataText(load, "label");
        if (!title.contains(fold(label)))
            labels.append(label);
    }
    return labels;
}

// A title the form made up from the device says nothing the header does not, so the device's
// short name stands in for it; and when the header already shows that name, nothing does.
QString nameOf(const Entity &module)
{
    const QString title = titleText(module);
    QString name = title;
    // A made-up title is recognised by building it again from the data and comparing. Spares and
    // modules with loads keep their title as it is, and so does a device that has no short label.
    if (!isSpare(module) && loadsOf(module).isEmpty()
        && title == fields::circuitTitle(module.data())) {
        const QString label = shortLabel(module);
        name = label.isEmpty() ? title : label;
    }
    // Without a number, tileOf() puts the short label in the header, so repeating it as the name
    // would show it twice. With number 12 the header is "12" and the short label stays as the
    // name.
    if (module.text("number").isEmpty() && name == shortLabel(module))
        return {};
    return name;
}

QString joinParts(QStringList parts)
{
    parts.removeAll(QString());
    return parts.join(u", ");
}

} // namespace

Tile tileOf(const Entity &module)
{
    Tile tile;
    tile.protector = isProtector(module);
    tile.spare = isSpare(module);
    tile.check = toCheck(module);
    tile.header = module.text("number");
    // nameOf() relies on this fallback to know what the header shows; the two must change
    // together.
    if (tile.header.isEmpty())
        tile.header = shortLabel(module);
    tile.rating = ratingLine(module);
    tile.name = nameOf(module);
    // Being spare comes first, so loads are not listed on a spare module. Otherwise the line stays
    // empty unless some load is missing from the title.
    if (tile.spare)
        tile.under = u"Relié à rien"_s;
    else if (const QStringList loads = unsaidLoads(module); !loads.isEmpty())
        tile.under = u"+ "_s + loads.join(u", ");
    tile.rooms = roomsOf(module).join(u", ");
    return tile;
}

// Uses the full title where the tile shows the shortened name. Number 12, title "Cuisson", rating
// 32, load "Four" and room "Cuisine" give "12, Cuisson, 32 A, alimente Four, Cuisine"; empty parts
// leave no comma.
QString tileName(const Entity &module, bool found)
{
    const bool spare = isSpare(module);
    const QStringList loads = spare ? QStringList() : unsaidLoads(module);
    return joinParts({
        module.text("number"),
        titleText(module),
        ratingLine(module),
        spare ? u"libre, relié à rien"_s : QString(),
        loads.isEmpty() ? QString() : u"alimente "_s + loads.join(u", "),
        roomsOf(module).join(u", "),
        toCheck(module) ? u"à vérifier"_s : QString(),
        found ? u"trouvé"_s : QString(),
    });
}

Look tileLook(const Palette &palette, const Entity &module, const QColor &strip, bool found)
{
    Look look;
    look.text = palette.color(palette.ink);
    // A found module looks the same whatever its kind, so this returns before the strip colour or
    // the spare state can matter.
    if (found) {
        look.background = palette.color(palette.cautionTint);
        look.border = palette.color(palette.caution);
        look.borderWidth = 4;
        return look;
    }
    const bool protector = isProtector(module);
    // Spare is tested before protector: a spare protector gets the raised background but still the
    // strip's colour on its border, which looks at the protector alone.
    look.background = isSpare(module) ? palette.color(palette.raised)
        : protector                   ? palette.tintOf(strip)
                                      : palette.color(palette.surface);
    look.border = protector ? strip : palette.color(palette.outline);
    return look;
}

// Differs from tileLook() in how a spare shows: by muted italic text, not by its background, so a
// spare protector keeps its tint here. A found module is filled with the caution colour, and its
// text changes to stay readable on it.
Look overviewLook(const Palette &palette, const Entity &module, const QColor &strip, bool found)
{
    Look look;
    if (found) {
        look.background = palette.color(palette.caution);
        look.border = look.background;
        look.text = palette.color(palette.onPrimary);
        return look;
    }
    const bool protector = isProtector(module);
    look.background = protector ? palette.tintOf(strip) : palette.color(palette.surface);
    look.border = protector ? strip : palette.color(palette.outline);
    look.italic = isSpare(module);
    look.text = palette.color(look.italic ? palette.muted : palette.ink);
    return look;
}

QString overviewMark(const Entity &module)
{
    static const LabelTable marks {
        { u"main"_s, u"AG"_s },
        { u"rcd"_s, u"ID"_s },
        { u"contactor"_s, u"KM"_s },
        { u"relay"_s, u"TL"_s },
        { u"surge"_s, u"PF"_s },
        { u"socket"_s, u"PC"_s },
    };
    const QString number = module.text("number");
    // The table serves only modules without a number: a socket numbered 7 shows "7", one without
    // shows "PC".
    return number.isEmpty() ? marks.label(module.text("device")) : number;
}

// Shorter than tileName(): ratings, loads, rooms and the check status are left out. A found socket
// without a number, titled "Garage", gives "PC, Garage, trouvé".
QString overviewName(const Entity &module, bool found)
{
    return joinParts({
        overviewMark(module),
        titleText(module),
        isSpare(module) ? u"libre"_s : QString(),
        found ? u"trouvé"_s : QString(),
    });
}

QString overviewRowName(const QString &rowLabel)
{
    return rowLabel + u" : la voir en grand"_s;
}

QString rowCount(qsizetype modules)
{
    // Zero is caught here because cardCount() would say "0 modules"; 1 gives "1 module" and 4
    // gives "4 modules".
    return modules == 0 ? u"vide"_s : cardCount(modules);
}

QString cardCount(qsizetype modules)
{
    return modules == 1 ? u"1 module"_s : QString::number(modules) + u" modules"_s;
}

QString addTooltip(const QString &rowLabel)
{
    return u"Ajouter un module dans "_s + rowLabel;
}

QString overviewToggleTip(bool open)
{
    return open ? u"Masquer la vue d’ensemble"_s : u"Afficher la vue d’ensemble"_s;
}

QList<LegendItem> legend(const Palette &palette)
{
    return {
        { LegendItem::Mark::swatch, palette.accent(QColor::fromRgba(protectorPalette.front())),
            u"Couleur du haut : différentiel qui protège le module"_s },
        { LegendItem::Mark::swatch, palette.color(palette.idle),
            u"Gris : non protégé ou non renseigné"_s },
        { LegendItem::Mark::room, palette.color(palette.muted), u"Pièces desservies"_s },
        { LegendItem::Mark::none, palette.color(palette.muted),
            u"Libre : disjoncteur relié à rien"_s, true },
        { LegendItem::Mark::warning, palette.color(palette.warning), u"À vérifier"_s },
    };
}

} // namespace toravel::module_face
