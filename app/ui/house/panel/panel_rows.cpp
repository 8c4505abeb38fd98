/*
 * Works out values and changed row lists without saving anything; the caller stores what comes
 * back. The row functions take their list by value and return the altered copy, finding the row by
 * its "id" rather than by a remembered index. Values for a new module combine the next free mark
 * with the protector found for the chosen place.
 */
#include "ui/house/panel/panel_rows.h"

#include "core/data_values.h"
#include "core/panel_arrangement.h"
#include "core/queries.h"

#include <QRegularExpression>

#include <limits>

using namespace Qt::StringLiterals;

namespace toravel::panel_rows {

// Gaps are not filled: "Q2", "Q07" and "Q10b" give 7 as the largest, since the last does not
// match, and so "Q8".
QString nextNumber(const RecordSource &source, const QString &homeId)
{
    static const QRegularExpression mark(u"^Q([0-9]+)$"_s);
    qint64 largest = 0;
    for (const EntityPtr &module : inHome(source, u"circuit"_s, homeId)) {
        const QRegularExpressionMatch match = mark.match(module->text("number"));
        if (!match.hasMatch())
            continue;
        bool fits = false;
        // On overflow toLongLong returns 0 and clears `fits`, which is why the flag is tested and
        // not the value.
        const qint64 value = match.captured(1).toLongLong(&fits);
        // The largest 64-bit value has no successor: proposing it would overflow.
        if (!fits || value == std::numeric_limits<qint64>::max())
            continue;
        largest = std::max(largest, value);
    }
    return u"Q%1"_s.arg(largest + 1);
}

std::optional<Location> locate(
    const RecordSource &source, const Entity &panel, const Entity &module)
{
    for (const PanelRow &row : rowsOf(source, panel)) {
        for (qsizetype index = 0; index < row.modules.size(); ++index) {
            // The result holds its own copy of the row, so it outlives the list that rowsOf
            // returned.
            if (row.modules.at(index)->id() == module.id())
                return Location { row, index };
        }
    }
    return std::nullopt;
}

Json newModuleValues(const RecordSource &source, const QString &homeId, const Entity &panel,
    const QString &rowId, qsizetype at)
{
    Json values = Json::object();
    values["homeId"] = homeId.toStdString();
    values["panelId"] = panel.id().toStdString();
    values["rowId"] = rowId.toStdString();
    values["position"] = QString::number(at).toStdString();
    values["device"] = "breaker";
    values["modules"] = "1";
    values["status"] = "ok";
    values["number"] = nextNumber(source, homeId).toStdString();
    // Without a protector the key is absent altogether, not present and empty.
    if (const EntityPtr protector = protectorBefore(source, panel, rowId, at))
        values["protectedBy"] = protector->id().toStdString();
    return values;
}

std::optional<qsizetype> indexOf(const QList<Json> &rows, const QString &rowId)
{
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (dataString(rows.at(index), "id") == rowId)
            return index;
    }
    return std::nullopt;
}

// Only the returned copy changes. An unknown id gives the same rows back, so a caller that must
// know whether the row still exists has to ask indexOf.
QList<Json> renamed(QList<Json> rows, const QString &rowId, const QString &label)
{
    if (const std::optional<qsizetype> index = indexOf(rows, rowId))
        rows[*index]["label"] = label.trimmed().toStdString();
    return rows;
}

std::optional<QList<Json>> moved(QList<Json> rows, const QString &rowId, int by)
{
    const std::optional<qsizetype> index = indexOf(rows, rowId);
    if (!index)
        return std::nullopt;
    const qsizetype target = *index + by;
    // QList::move needs both indexes inside the list. With three rows, index 0 moved by -1 gives
    // target -1 and no result, while index 1 moved by 1 gives target 2 and the last row shifts up
    // to 1.
    if (target < 0 || target >= rows.size())
        return std::nullopt;
    rows.move(*index, target);
    return rows;
}

QList<Json> without(QList<Json> rows, const QString &rowId)
{
    // Every row with the id goes, whereas renamed and moved act on the first one only.
    rows.removeIf([&](const Json &row) { return dataString(row, "id") == rowId; });
    return rows;
}

QString removalTitle(const QString &label)
{
    return u"Retirer « %1 » ?"_s.arg(label);
}

QString menuName(const QString &label, int index)
{
    // `index` counts from zero and a label of spaces counts as none, so a blank row at index 2 is
    // called "rangée 3".
    return label.trimmed().isEmpty() ? u"Actions de la rangée %1"_s.arg(index + 1)
                                     : u"Actions de la rangée « %1 »"_s.arg(label.trimmed());
}

QString removalMessage(qsizetype modules)
{
    if (modules == 0)
        return u"Cette rangée est vide."_s;
    return u"Ses %1 modules ne sont pas supprimés : ils passent dans « À placer »."_s.arg(modules);
}

} // namespace toravel::panel_rows
