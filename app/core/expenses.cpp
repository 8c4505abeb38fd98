/*
 * Turns interventions and finished projects into dated, positive expenses tied to a place, and
 * sums them by calendar month. One walk over the source reads amount, date and place, dropping
 * records without a usable amount or date. The sorted list is shared through `derivedOf`, and a
 * place's list is filtered from it. The month functions work only on the lists they are given.
 */
#include "core/expenses.h"

#include "core/data_values.h"
#include "core/queries.h"

#include <algorithm>
#include <utility>

namespace toravel {

namespace {

bool livePlace(const EntityPtr &record)
{
    static const QStringList kinds
        = { QStringLiteral("vehicle"), QStringLiteral("pet"), QStringLiteral("person") };
    return record && !record->deleted() && kinds.contains(record->kind());
}

} // namespace

QString label(ExpenseKind kind)
{
    switch (kind) {
    case ExpenseKind::upkeep:
        return QStringLiteral("Entretien");
    case ExpenseKind::works:
        return QStringLiteral("Travaux");
    case ExpenseKind::care:
        return QStringLiteral("Soins de la famille");
    }
    return {};
}

// Goes through the plain text form so that stored numbers and typed texts read alike: "12,50"
// becomes "12.50", then 12.5. Since each comma becomes a point, "1,234.5" turns into "1.234.5" and
// is absent, as is a JSON null.
std::optional<double> _number(const Json *value)
{
    if (value == nullptr)
        return std::nullopt;
    QString text = plainText(*value);
    return decimalNumber(text.replace(u',', u'.'));
}

// A readable amount on the record wins over its items, even when it is 0. Otherwise readable items
// are added and the others skipped: "12,50", "?" and "7" give 19.5. The sum stays absent, not 0,
// when no item is readable.
std::optional<double> interventionAmount(const Entity &intervention)
{
    if (const std::optional<double> amount = _number(dataValue(intervention.data(), "amount")))
        return amount;
    std::optional<double> sum;
    for (const Json &item : dataList(intervention.data(), "items")) {
        if (const std::optional<double> amount = _number(dataValue(item, "amount")))
            sum = sum.value_or(0) + *amount;
    }
    return sum;
}

EntityPtr placeOfExpense(const RecordSource &source, const Entity &record)
{
    // The vehicle is tried before the parent; a missing, deleted or other-kind record falls
    // through to the next key, then to the home.
    for (const char *key : { "vehicleId", "parentId" }) {
        if (const EntityPtr named = source.find(record.text(key)); livePlace(named))
            return named;
    }
    const EntityPtr home = source.find(homeIdOf(source, record));
    return home && !home->deleted() ? home : nullptr;
}

namespace {

// Every expense of the current household, newest first.
QList<Expense> householdExpenses(const RecordSource &source)
{
    QList<Expense> result;
    for (const EntityPtr &intervention : source.list(QStringLiteral("intervention"))) {
        const std::optional<double> amount = interventionAmount(*intervention);
        if (!amount || !(*amount > 0))
            continue;
        const std::optional<QDateTime> date = isoMoment(intervention->text("date"));
        if (!date)
            continue;
        EntityPtr place = placeOfExpense(source, *intervention);
        const EntityPtr parent = source.find(intervention->text("parentId"));
        // Looks at the parent's kind, not its deletion: an intervention on a deleted pet stays
        // care while its place falls back to the home.
        const bool care = parent && (parent->kind() == u"pet" || parent->kind() == u"person");
        result.append({ intervention, *date, *amount,
            care ? ExpenseKind::care : ExpenseKind::upkeep, std::move(place) });
    }
    for (const EntityPtr &project : source.list(QStringLiteral("project"))) {
        if (project->text("stage") != u"done")
            continue;
        // The budget counts only when the cost is absent or unreadable; a readable cost of 0 drops
        // the project.
        std::optional<double> amount = _number(dataValue(project->data(), "cost"));
        if (!amount)
            amount = _number(dataValue(project->data(), "budget"));
        if (!amount || !(*amount > 0))
            continue;
        const std::optional<QDateTime> date = isoMoment(project->text("finished"));
        if (!date)
            continue;
        result.append(
            { project, *date, *amount, ExpenseKind::works, placeOfExpense(source, *project) });
    }
    // A local moment works its instant out through the time zone each time it is compared:
    // each is worked out once, and the expenses ordered by it.
    QList<std::pair<qint64, qsizetype>> order;
    order.reserve(result.size());
    for (qsizetype i = 0; i < result.size(); ++i)
        order.append({ result.at(i).date.toMSecsSinceEpoch(), i });
    // Stable, so expenses at the same instant keep their gathering order, interventions before
    // projects.
    std::stable_sort(
        order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Expense> sorted;
    sorted.reserve(result.size());
    for (const auto &[instant, i] : std::as_const(order))
        sorted.append(std::move(result[i]));
    return sorted;
}

} // namespace

QList<Expense> expenses(const RecordSource &source, const std::optional<QString> &placeId)
{
    // Every card and page of spending reads the same sums: they are worked out once per
    // records, and a place's are those of the household placed there, in the same order.
    const std::shared_ptr<const QList<Expense>> all = derivedOf<QList<Expense>>(source,
        QStringLiteral("expenses"),
        [&source] { return std::make_shared<const QList<Expense>>(householdExpenses(source)); });
    if (!placeId)
        return *all;
    QList<Expense> placed;
    for (const Expense &expense : *all) {
        if (expense.place && expense.place->id() == *placeId)
            placed.append(expense);
    }
    return placed;
}

// Matches on local year and month: an expense at 23:30 UTC on 31 January counts in February at
// UTC+1. Totals follow the order of `months`, with 0 for a month without expenses.
QList<double> totalsByMonth(const QList<Expense> &expenses, const QList<QDateTime> &months)
{
    // The local day of each expense is read once, not once per month.
    QList<std::pair<int, int>> days; // year and month
    days.reserve(expenses.size());
    for (const Expense &expense : expenses) {
        const QDate day = expense.date.toLocalTime().date();
        days.append({ day.year(), day.month() });
    }
    QList<double> totals;
    totals.reserve(months.size());
    for (const QDateTime &month : months) {
        const QDate start = month.toLocalTime().date();
        const std::pair<int, int> wanted { start.year(), start.month() };
        double total = 0;
        for (qsizetype i = 0; i < expenses.size(); ++i) {
            if (days.at(i) == wanted)
                total += expenses.at(i).amount;
        }
        totals.append(total);
    }
    return totals;
}

QList<QDateTime> monthsUntil(QDate date)
{
    QList<QDateTime> months;
    // Day 1 exists in each month, so `addMonths` never has to shorten the day. For 2024-03-15 the
    // list runs from 2023-04-01 to 2024-03-01, oldest first.
    const QDate first(date.year(), date.month(), 1);
    for (int n = 11; n >= 0; --n)
        months.append(QDateTime(first.addMonths(-n), QTime(0, 0)));
    return months;
}

} // namespace toravel
