/*
 * Turns a panel into semicolon-separated text. fileOf walks the rows, line builds the cells of one
 * module with the small helpers above it, and cell quotes each value before the join, so a
 * separator or line break inside a value stays in its cell.
 */
#include "ui/house/panel/panel_csv.h"

#include "core/data_values.h"
#include "core/panel.h"
#include "core/vocabulary.h"
#include "ui/components/components.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace toravel::panel_csv {

namespace {

// The order must match the cells in line: a column is tied to its heading by place alone.
const QString header = u"Rangée;Position;Repère;Nom;Type;Calibre;Sensibilité;Protégé par;"
                       u"Alimente;Pièces;Équipements reliés;Libre;État;Vérifié le"_s;

// "20 A", or nothing when the value is empty.
QString withUnit(const QString &value, const QString &unit)
{
    return value.isEmpty() ? QString() : value + u' ' + unit;
}

// Each load as "label (room)", then the free text of what else the module feeds.
QString feeds(const Entity &module)
{
    // A load "Four" in the room "Cuisine" with the uses "VMC" gives "Four (Cuisine), VMC"; a load
    // without a room gets no brackets.
    QStringList parts;
    for (const Json &load : loadsOf(module)) {
        const QString room = dataText(load, "room");
        parts.append(
            dataText(load, "label") + (room.isEmpty() ? QString() : u" ("_s + room + u')'));
    }
    if (const QString uses = module.text("uses"); !uses.isEmpty())
        parts.append(uses);
    return parts.join(u", ");
}

QString protectorNumber(const RecordSource &source, const Entity &module)
{
    const QString id = module.text("protectedBy");
    // An empty id is not looked up, and a protector the source does not find gives an empty cell.
    const EntityPtr protector = id.isEmpty() ? nullptr : source.find(id);
    return protector ? protector->text("number") : QString();
}

QString linkedTitles(const RecordSource &source, const Entity &module)
{
    QStringList titles;
    for (const EntityPtr &appliance : poweredBy(source, module))
        titles.append(titleText(*appliance));
    return titles.join(u", ");
}

// The index counts from 0 within the row and must be in range; the position written starts at 1.
QString line(const RecordSource &source, const PanelRow &row, qsizetype index)
{
    const Entity &module = *row.modules.at(index);
    const QStringList cells {
        row.label,
        QString::number(index + 1),
        module.text("number"),
        titleText(module),
        deviceLabels().label(module.text("device")),
        withUnit(module.text("rating"), u"A"_s),
        withUnit(module.text("sensitivity"), u"mA"_s),
        protectorNumber(source, module),
        feeds(module),
        roomsOf(module).join(u", "),
        linkedTitles(source, module),
        isSpare(module) ? u"Oui"_s : QString(),
        statusLabels().label(module.text("status")),
        module.text("verified"),
    };
    QStringList quoted;
    quoted.reserve(cells.size());
    for (const QString &value : cells)
        quoted.append(cell(value));
    return quoted.join(u';');
}

} // namespace

QString cell(const QString &value)
{
    static const QString formulaStarts = u"=+-@\t\r"_s;
    QString escaped = value;
    escaped.replace(u'"', u"\"\""_s);
    // The test reads the value as it came, before the quotes are doubled: -5 is written "'-5",
    // while a"b has no such start and is written "a""b".
    if (!value.isEmpty() && formulaStarts.contains(value.front()))
        escaped.prepend(u'\'');
    return u'"' + escaped + u'"';
}

QByteArray fileOf(const RecordSource &source, const Entity &panel)
{
    QStringList lines { header };
    for (const PanelRow &row : rowsOf(source, panel)) {
        for (qsizetype index = 0; index < row.modules.size(); ++index)
            lines.append(line(source, row, index));
    }
    // The byte order mark lets a spreadsheet recognise UTF-8 and read the accents right.
    return QByteArrayLiteral("\xEF\xBB\xBF") + lines.join(u"\r\n").toUtf8();
}

QString fileName(const Entity &panel)
{
    return components::proposedFileName(titleText(panel)) + u".csv"_s;
}

} // namespace toravel::panel_csv
