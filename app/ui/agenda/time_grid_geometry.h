#pragma once

#include "core/day_layout.h"
#include "core/entity.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRectF>

#include <functional>
#include <optional>

namespace toravel::time_grid {

// The items of one day, already in the order they show.
using ItemsOn = std::function<QList<EntityPtr>(QDate)>;

inline constexpr int labelWidth = 40;
inline constexpr int minimumBlock = 14;
inline constexpr int nowLineHeight = 2;
// The focus kept in view spans at most this many minutes.
inline constexpr int focusBand = 120;

// The height of one hour: taller when one day has the whole width.
int hourHeight(qsizetype dayCount);

struct DayFigures {
    QDate day;
    QList<Placed> placed; // the timed items, as the day's layout places them
    QList<EntityPtr> untimed; // the items of the "Journée" row, in the given order
};

// Everything the grid shows that does not depend on its width.
struct Figures {
    QList<DayFigures> days;
    int first = 7; // the first hour of the scale
    int last = 22; // the hour the scale ends at
    int hourHeight = 52;
    std::optional<int> focus; // the minute to keep in view
    bool several = false;
    bool allDayRow = false;

    double scaleHeight() const { return (last - first) * double(hourHeight); }
    // Where the focus lies on the scale (top and height); none without a focus.
    std::optional<std::pair<double, double>> marker() const;
};

Figures figures(const QList<QDate> &days, const ItemsOn &itemsOn, const QDateTime &now);

// The block of a placed item in a day column `width` wide, from the scale's top.
QRectF blockRect(const Placed &placed, int first, double hourHeight, double width);
// The top of the present-time line in the column of `day`; none when `now` is another day
// or outside the hours shown.
std::optional<double> nowLineTop(
    QDate day, const QDateTime &now, int first, int last, double hourHeight);
// The hour an empty slot at `y` from the scale's top stands for.
int hourAt(double y, int first, int last, double hourHeight);
// The top of an hour's label.
double labelTop(int hour, int first, double hourHeight);
// The left edge and width of the `index`th of `count` day columns in a scale `width` wide
// (the hour labels included).
std::pair<double, double> column(int index, qsizetype count, double width);

} // namespace toravel::time_grid
