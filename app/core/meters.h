#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A home's meters ("meter" records) and the indexes read on them: the figures the meter pages
// and the usage chart show, and the one-time upgrade of water meters once kept as plumbing
// points.
namespace toravel {

// The home's meters: water, electricity, gas, other (an energy of another name first).
QList<EntityPtr> metersOf(const RecordSource &source, const QString &homeId);
// The home's water meters, in that order.
QList<EntityPtr> waterMetersOf(const RecordSource &source, const QString &homeId);
// Saves the meter with the reading map appended to its readings.
QCoro::Task<void> addReading(RecordSource &source, const Entity &meter, const Json &reading);
// Saves the meter without the readings of that id.
QCoro::Task<void> removeReading(
    RecordSource &source, const Entity &meter, const QString &readingId);
// Turns the current household's plumbing points of type "meter" into meter records (the
// home's first water meter, or a new one whose id every device derives alike), one point and
// its dependants per save. Running it again saves nothing. The source must outlive the task.
QCoro::Task<void> mergeWaterMeterPoints(RecordSource &source);

// The id of the meter made from that plumbing point.
QString waterMeterIdOf(const QString &pointId);

namespace meters {

// One reading as read back: its day (local midnight), id, note and index.
struct Reading {
    QDateTime date;
    QString id;
    QString note;
    double value = 0;
};

// The meter's readable readings, earliest first (same-day readings in stored order).
QList<Reading> readingsOf(const Entity &meter);
// The meter's "unit", else its energy's.
QString meterUnit(const Entity &meter);
// "1 235 m³", "12,3": the value rounded for display, French style, with its unit.
QString quantity(const QString &unit, double value);
// The latest reading's quantity, its day relative to `now`, and the meter's location;
// "Aucun relevé" without readings.
QString lastReadingLine(const Entity &meter, const QDateTime &now);
// The average use per day over about the last year; none without a usable span.
std::optional<double> dailyUsage(const QList<Reading> &readings);
// The use in each given month (each date stands for its year and month), each rise between
// two readings spread evenly over its days.
QList<double> usageByMonth(const QList<Reading> &readings, const QList<QDate> &months);
// The use in each given year.
QList<double> usageByYear(const QList<Reading> &readings, const QList<QDate> &years);
// 1 January of every year from the first reading's to `now`'s.
QList<QDate> yearsUntil(const QList<Reading> &readings, const QDateTime &now);
// The change in percent, rounded; none when `previous` is not positive or the figure is out
// of range.
std::optional<qint64> change(double current, double previous);
// "stable", "+10 %", "−10 %".
QString changeLabel(qint64 percent);
// Whether the readings span the whole period.
bool covered(const QList<Reading> &readings, const QDateTime &from, const QDateTime &to);

} // namespace meters
} // namespace toravel
