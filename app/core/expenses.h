#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace toravel {

// Of what an expense is: upkeep of things, works projects, care of the family and its pets.
enum class ExpenseKind { upkeep, works, care };

// "Entretien", "Travaux", "Soins de la famille".
QString label(ExpenseKind kind);

// One expense read from an intervention with an amount or a finished project; never stored.
struct Expense {
    EntityPtr source;
    QDateTime date;
    double amount = 0;
    ExpenseKind kind = ExpenseKind::upkeep;
    // The vehicle, pet, person or home it belongs to; null when it belongs nowhere.
    EntityPtr place;
};

// An amount from a stored number or text; a comma is read as the decimal point.
std::optional<double> _number(const Json *value);
// The stored "amount", else the sum of the operations' amounts that read; none when neither.
std::optional<double> interventionAmount(const Entity &intervention);

// Every expense of the current household, or only those placed at `placeId`; newest first.
QList<Expense> expenses(
    const RecordSource &source, const std::optional<QString> &placeId = std::nullopt);
// The live vehicle, pet or person the record names, else its live home.
EntityPtr placeOfExpense(const RecordSource &source, const Entity &record);

// For each month start, the total of the expenses of that year and month.
QList<double> totalsByMonth(const QList<Expense> &expenses, const QList<QDateTime> &months);
// Local midnight of the first days of the twelve months ending with the month of `date`.
QList<QDateTime> monthsUntil(QDate date);

} // namespace toravel
