/*
 * Derives from the records what the panel page lists, counts and selects. modulesOf flattens rows
 * and unplaced modules into one list of Listed entries, and summary and toCheck count over such a
 * list, so their totals cover exactly the entries handed in. The other functions choose the panel
 * and zoom, and build the row maps that are stored.
 */
#include "ui/house/panel/panel_summary.h"

#include "core/data_values.h"
#include "core/panel.h"

#include <QStringList>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace toravel::panel_summary {

QList<Listed> modulesOf(const RecordSource &source, const QString &homeId, const Entity &panel)
{
    QList<Listed> listed;
    for (const PanelRow &row : rowsOf(source, panel)) {
        for (const EntityPtr &module : row.modules)
            listed.append({ module, row.label });
    }
    for (const EntityPtr &module : unplaced(source, homeId))
        listed.append({ module, unplacedLabel.toString() });
    return listed;
}

QString summary(const QList<Listed> &modules)
{
    qsizetype protectors = 0;
    qsizetype spare = 0;
    for (const Listed &each : modules) {
        // The two counts are independent: a spare module whose device is "rcd" adds to both.
        if (each.module->text("device") == u"rcd")
            ++protectors;
        if (isSpare(*each.module))
            ++spare;
    }
    QString text = u"%1 modules · %2 différentiels"_s.arg(modules.size()).arg(protectors);
    if (spare == 1)
        text += u" · 1 libre"_s;
    else if (spare > 1)
        text += u" · %1 libres"_s.arg(spare);
    return text;
}

qsizetype toCheck(const QList<Listed> &modules)
{
    return std::count_if(modules.begin(), modules.end(),
        [](const Listed &each) { return each.module->text("status") == u"check"; });
}

QString meterLabel(const Entity &meter)
{
    QStringList parts { titleText(meter), meter.text("location"), meter.text("reference") };
    parts.removeAll(QString());
    return parts.join(u" · ");
}

// A chosen id that is no longer among the home's panels falls back to the first one. The result is
// null when the home has no panel, so callers must test it.
EntityPtr shownPanel(
    const RecordSource &source, const QString &homeId, const std::optional<QString> &chosen)
{
    const QList<EntityPtr> panels = panelsOf(source, homeId);
    if (chosen) {
        for (const EntityPtr &panel : panels) {
            if (panel->id() == *chosen)
                return panel;
        }
    }
    return panels.isEmpty() ? nullptr : panels.first();
}

int stepOf(std::optional<int> step)
{
    // None gives 0, -4 gives 0 and 7 gives 2, so the result is always a valid index for zoomOf.
    return std::clamp(step.value_or(0), 0, zoomSteps - 1);
}

qreal zoomOf(std::optional<int> step)
{
    // The table must grow with zoomSteps: a missing entry would be filled with 0.0 without a
    // compile error.
    static constexpr std::array<qreal, zoomSteps> zooms { 0.8, 1.0, 1.25 };
    return zooms.at(std::size_t(stepOf(step)));
}

Json newRow(qsizetype rowsBefore)
{
    // The label follows the number of rows and not their names, so it is the id that tells rows
    // apart.
    return Json { { "id", newUuid().left(8).toStdString() },
        { "label", u"Rangée %1"_s.arg(rowsBefore + 1).toStdString() } };
}

QList<Json> rowsJson(const RecordSource &source, const Entity &panel)
{
    QList<Json> rows;
    // Only id and label are written; a row's modules are left out, since a module record names its
    // row in its own "rowId".
    for (const PanelRow &row : rowsOf(source, panel))
        rows.append(Json { { "id", row.id.toStdString() }, { "label", row.label.toStdString() } });
    return rows;
}

} // namespace toravel::panel_summary
