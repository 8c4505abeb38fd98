/*
 * Works out where the agenda's days, items and hours fall on the grid, as plain arithmetic without
 * widgets. figures() gathers what does not depend on the width; the other functions turn minutes
 * of the day into offsets from the scale's top, or an offset back into an hour. The same first
 * hour and hour height must go into each call, or blocks, present-time line and presses stop
 * agreeing.
 */
#include "ui/agenda/time_grid_geometry.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace toravel::time_grid {

int hourHeight(qsizetype dayCount)
{
    return dayCount > 1 ? 44 : 52;
}

std::optional<std::pair<double, double>> Figures::marker() const
{
    if (!focus)
        return std::nullopt;
    // With first 7, hours 52 high and focus 570 (9:30), the top is 2.5 * 52 = 130.
    const double top = (*focus - first * 60) / 60.0 * hourHeight;
    // Cut at the scale's end: with last 22, a focus at 1290 leaves 30 minutes, and one at 1320
    // leaves none.
    const int minutes = std::min(focusBand, std::max(0, last * 60 - *focus));
    return std::pair { top, minutes / 60.0 * hourHeight };
}

Figures figures(const QList<QDate> &days, const ItemsOn &itemsOn, const QDateTime &now)
{
    Figures shown;
    shown.several = days.size() > 1;
    shown.hourHeight = hourHeight(days.size());
    QList<Placed> all;
    for (const QDate day : days) {
        DayFigures figures { day, {}, {} };
        const QList<EntityPtr> items = itemsOn ? itemsOn(day) : QList<EntityPtr>();
        figures.placed = placeOnDay(items);
        for (const EntityPtr &item : items) {
            if (!timed(*item))
                figures.untimed.append(item);
        }
        shown.allDayRow = shown.allDayRow || !figures.untimed.isEmpty();
        all.append(figures.placed);
        shown.days.append(std::move(figures));
    }
    // Taken over all the days together, since the columns share one scale.
    std::tie(shown.first, shown.last) = hoursShown(all);
    if (const std::optional<int> focus = focusMinute(days, all, now))
        shown.focus = std::clamp(*focus, shown.first * 60, shown.last * 60);
    return shown;
}

QRectF blockRect(const Placed &placed, int first, double hourHeight, double width)
{
    const double lanes = std::max(1, placed.lanes);
    const double laneWidth = width / lanes;
    const double top = (placed.start - first * 60) / 60.0 * hourHeight + 1;
    // At 52 an hour, ten minutes would give under 7, so the block is raised to 14 and reaches past
    // its end time.
    const double height
        = std::max<double>(minimumBlock, (placed.end - placed.start) / 60.0 * hourHeight - 2);
    return { placed.lane * laneWidth + 1, top, laneWidth - 2, height };
}

std::optional<double> nowLineTop(
    QDate day, const QDateTime &now, int first, int last, double hourHeight)
{
    const QDateTime local = now.toLocalTime();
    if (local.date() != day)
        return std::nullopt;
    const int minute = local.time().hour() * 60 + local.time().minute();
    if (minute < first * 60 || minute >= last * 60)
        return std::nullopt;
    return (minute - first * 60) / 60.0 * hourHeight - 1;
}

int hourAt(double y, int first, int last, double hourHeight)
{
    const int hour = first + int(std::floor(y / hourHeight));
    // A press on the bottom edge would give `last`, which has no slot.
    return std::clamp(hour, first, last - 1);
}

double labelTop(int hour, int first, double hourHeight)
{
    return hour == first ? 0 : (hour - first) * hourHeight - 6;
}

std::pair<double, double> column(int index, qsizetype count, double width)
{
    const double each = (width - labelWidth) / double(std::max<qsizetype>(1, count));
    return { labelWidth + index * each, each };
}

} // namespace toravel::time_grid
