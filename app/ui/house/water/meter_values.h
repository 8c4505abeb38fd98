#pragma once

#include "core/entity.h"
#include "core/json.h"
#include "core/meters.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// What the meter views and dialogs show and write, worked out without widgets: the energies,
// the reading of an index typed by hand, the data of a new meter, a reading and the reading
// task, the rows of a meter's readings and the figures of its usage chart.
namespace toravel::meter_values {

struct Energy {
    QString key;
    QString label;
    QString title; // of a new meter
    QString unit; // when the meter names none
    QString icon;
};
// Water, electricity, gas, other.
const QList<Energy> &energies();
// The energy of that key; none for a key the table does not hold.
std::optional<Energy> energyOf(const QString &key);
// The first energy the home has no meter of; "other" when it has them all.
QString proposedEnergy(const QStringList &present);
// The hint of the meter's number for the energy.
QString numberHint(const QString &energy);

// An index typed by hand: white space of any kind removed, a comma taken as the decimal point,
// then digits with at most one decimal point and an optional sign; finite only. The grammar
// does not follow the locale and takes no exponent, "inf" nor "nan".
std::optional<double> readNumber(const QString &text);
// Why an index typed for a reading cannot be saved; none when it can (a number of zero or
// more).
std::optional<QString> indexProblem(const QString &text);

// The data of a new meter; "readings" only when `index` holds a number of zero or more.
Json newMeterData(const QString &homeId, const QString &energy, const QString &location,
    const QString &reference, const QString &index, QDate today);
// One reading: id, date, value, and the note when it is not blank.
Json readingData(double value, QDate date, const QString &note);
// The values of the monthly reading task handed to the task form.
Json reminderValues(const QString &homeId, QDate today);
// Whether `value` is below the latest reading's: worth a warning, not a refusal.
bool belowPrevious(const QList<meters::Reading> &readings, double value);

// The first open task of the home that is the reading task.
EntityPtr readingTask(const QList<EntityPtr> &homeTasks);

// A row of the readings list.
struct ReadingRow {
    QString id;
    QString title; // the quantity
    QString subtitle; // date, rise since the previous reading, note
    QString date; // as stored
    double value = 0;
};
// Newest first.
QList<ReadingRow> readingRows(const QString &unit, const QList<meters::Reading> &readings);

// The facts of the meter page, in order, each only with a value ("Énergie" always).
QList<QPair<QString, QString>> meterFacts(const Entity &meter, const QDateTime &today);

// The bars of the usage chart, with the remark above each.
struct Usage {
    QList<QDate> periods;
    QList<double> values;
    QList<std::optional<QString>> notes;
};
Usage usage(const QList<meters::Reading> &readings, bool years, const QDateTime &today);

} // namespace toravel::meter_values
