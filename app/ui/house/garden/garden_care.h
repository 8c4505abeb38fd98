#pragma once

#include "core/entity.h"
#include "design.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace toravel::garden {

// The colour of a care action as stored ("prune", "water"…); none for an action outside the
// care table (records written elsewhere).
std::optional<QRgb> careColor(const QString &action);
// The same, made readable on the palette (unchanged in light, lightened in dark).
std::optional<QColor> careColorIn(const QString &action, const Palette &palette);
// The action's label, or its key when the table does not know it.
QString careName(const QString &action);
// "Taille : mars – avril · Arrosage : juin – août": each care of the plant with its months,
// in the order of its calendar.
QStringList careLines(const Entity &plant);
// The care actions of the plant done in that month (1 to 12), in the order of its calendar.
QStringList actionsIn(const Entity &plant, int month);

} // namespace toravel::garden
