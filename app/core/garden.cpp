/*
 * Finds the first day of the care period a day falls in and names the period after it.
 */
#include "core/garden.h"

#include <algorithm>

namespace toravel {

namespace {

bool holds(const std::vector<qint64> &months, int month)
{
    return std::find(months.begin(), months.end(), qint64(month)) != months.end();
}

} // namespace

std::optional<QDate> periodStart(
    const QString &action, const std::vector<qint64> &months, QDate day)
{
    if (!day.isValid() || !holds(months, day.month()))
        return std::nullopt;
    const QDate first(day.year(), day.month(), 1);
    if (action == u"water" || action == u"feed")
        return first;
    int steps = 0;
    // With months 11, 12 and 1, a day in January 2025 steps back twice, to 1 November 2024. The
    // limit of 11 ends the walk when all twelve months are listed.
    while (steps < 11 && holds(months, first.addMonths(-(steps + 1)).month()))
        ++steps;
    return first.addMonths(-steps);
}

QString periodKey(const QString &action, QDate start)
{
    return action + u':' + QString::number(start.year()) + u'-'
        + QStringLiteral("%1").arg(start.month(), 2, 10, QChar(u'0'));
}

} // namespace toravel
