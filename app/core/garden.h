#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace toravel {

// The first day of the care period of `action` that holds `day`, given the months (1 to 12)
// the action is done in; nothing when the action is not done in that month. Watering and
// feeding come back every month; any other action lasts over its run of consecutive months,
// across the new year.
std::optional<QDate> periodStart(
    const QString &action, const std::vector<qint64> &months, QDate day);

// The name of one care period of one action, "prune:2024-11". Devices derive the id of a
// completed care from it, so its form must never change.
QString periodKey(const QString &action, QDate start);

} // namespace toravel
