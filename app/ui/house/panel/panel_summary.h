#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

// What the panel page counts and chooses, worked out from the records alone: the modules it
// lists, its summary, the panel shown and the sizes of the drawing.
namespace toravel::panel_summary {

// A module the page lists, with the label of the row it sits in ("À placer" for none).
struct Listed {
    EntityPtr module;
    QString rowLabel;
};

inline constexpr QStringView unplacedLabel = u"À placer";

// The shown panel's modules, rows in order and each left to right, then every module of the
// home that no row of its panels holds: those are listed on every panel of the home.
QList<Listed> modulesOf(const RecordSource &source, const QString &homeId, const Entity &panel);

// "<n> modules · <r> différentiels", then " · 1 libre" or " · <s> libres" when some are spare.
// The words stay as they are whatever the count.
QString summary(const QList<Listed> &modules);
// How many listed modules are marked to check.
qsizetype toCheck(const QList<Listed> &modules);
// The chip of a meter: its title, place and reference, the empty ones left out.
QString meterLabel(const Entity &meter);

// The panel shown: the chosen one among the home's panels, else the first, else none.
EntityPtr shownPanel(
    const RecordSource &source, const QString &homeId, const std::optional<QString> &chosen);

// The drawing's sizes: 0.8, 1.0 and 1.25, the step none reading as the first.
inline constexpr int zoomSteps = 3;
qreal zoomOf(std::optional<int> step);
int stepOf(std::optional<int> step);

// A new row's map: a short fresh id and "Rangée <n + 1>" after n rows.
Json newRow(qsizetype rowsBefore);
// The panel's rows as the page writes them back: "id" and "label", in order.
QList<Json> rowsJson(const RecordSource &source, const Entity &panel);

} // namespace toravel::panel_summary
