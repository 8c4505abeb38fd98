#pragma once

#include "core/entity.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace toravel {

// Where the timed tasks and events of a day stand on the agenda's time grid. Times of day are
// minutes since midnight, 1440 being the end of the day.

// One timed item laid out on a day: a block from `start` to `end` (at least 30 minutes, never
// past midnight), drawn in column `lane` of the `lanes` columns its group of overlapping
// blocks shares.
struct Placed {
    EntityPtr entity;
    int start = 0;
    int end = 0;
    int lane = 0;
    int lanes = 1;
};

// Minutes since midnight of a time of day written "HH:MM" on 24 hours; nothing otherwise.
std::optional<int> minutesOf(QStringView text);

// A task or an event with a readable "time".
bool timed(const Entity &entity);

// The blocks of the timed records among `records`, by start, a later end first on equal
// starts, the caller's order on full ties.
QList<Placed> placeOnDay(const QList<EntityPtr> &records);

// The first and last hour the grid shows: at least 7:00 to 22:00, widened to every block.
std::pair<int, int> hoursShown(const QList<Placed> &placed);

// The minute the grid scrolls to: the present one when today is shown, else the earliest
// start; nothing when today is not shown and there is no block.
std::optional<int> focusMinute(
    const QList<QDate> &days, const QList<Placed> &placed, const QDateTime &now);

// The line of a record in the agenda; a document stands there for its expiry.
QString agendaTitle(const Entity &entity);

} // namespace toravel
