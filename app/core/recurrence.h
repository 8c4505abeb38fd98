#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace toravel {

// When a task or an event comes back. A repeated task is one record per occurrence (its
// "date" is this occurrence); a repeated event is one record for the whole series (its "date"
// is the first one). Every function reads only the data map and the dates it is given, never
// the clock, and is total over whatever shape the data has: a value of the wrong type reads
// as absent.

// The largest count of units between two occurrences that is honoured. Saved records hold at
// most 99; a larger value from elsewhere is brought down so that date arithmetic stays finite.
inline constexpr int maxRepeatEvery = 9999;

// True exactly when "repeat" is "weekly", "monthly" or "yearly"; "repeatUnit" alone does not
// make a record repeat.
bool repeats(const Json &data);

// "day", "week", "month", "year", or the empty text when the record has no rule.
QString unitOf(const Json &data);

// The number of units between two occurrences: at least 1, at most maxRepeatEvery.
int everyOf(const Json &data);

// The chosen days of the week (1 = Monday … 7 = Sunday), ascending and distinct; the weekday
// of `date` alone when none is chosen. `date` must be valid.
QList<int> weekdaysOf(const Json &data, QDate date);

// `date` moved by `count` units ("day", "week", or otherwise months or years). A month or
// year step lands on `day` (else the day of `date`), brought into the target month. Invalid
// when the result leaves the calendar's range.
QDate stepped(QDate date, QStringView unit, qint64 count, std::optional<int> day = std::nullopt);

// ISO date of a task's next occurrence, completed at `now`. Throws FormatError when neither
// "planned" nor "date" holds an ISO date.
QString nextDate(const Json &data, const QDateTime &now);

// The keys a monthly or yearly task series carries into its next occurrence so that it holds
// its day of the month across short months (an empty object when none). Throws FormatError
// when the day must be read from a date that is not an ISO date.
Json seriesOf(const Json &data);

// The copy of a series record that stands for its occurrence on `date`: only "date" differs.
Entity occurrence(const Entity &entity, QDate date);

// The dates of an event from `from` to `to`, both included, ascending, each once.
QList<QDate> occurrences(const Json &data, QDate from, QDate to);
// The same over moments: a day counts when its local midnight lies within the range.
QList<QDate> occurrences(const Json &data, const QDateTime &from, const QDateTime &to);

// The rule in one French phrase, or nothing when the record does not repeat.
std::optional<QString> repeatSummary(const Json &data);

} // namespace toravel
