#include "core/expenses.h"

#include "core/data_values.h"
#include "core/queries.h"

#include <algorithm>

namespace toravel {

namespace {

bool livePlace(const EntityPtr &record)
{
    static const QStringList kinds
        = { QStringLiteral("vehicle"), QStringLiteral("pet"), QStringLiteral("person") };
    return record && !record->deleted() && kinds.contains(record->kind());
}

// Whether an expense at `place` is among those asked for; the others are left before their
// date is read, which costs the most.
bool placed(const EntityPtr &place, const std::optional<QString> &placeId)
{
    return !placeId || (place && place->id() == *placeId);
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

std::optional<double> _number(const Json *value)
{
    if (value == nullptr)
        return std::nullopt;
    QString text = plainText(*value);
    return decimalNumber(text.replace(u',', u'.'));
}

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
    for (const char *key : { "vehicleId", "parentId" }) {
        if (const EntityPtr named = source.find(record.text(key)); livePlace(named))
            return named;
    }
    const EntityPtr home = source.find(homeIdOf(source, record));
    return home && !home->deleted() ? home : nullptr;
}

QList<Expense> expenses(const RecordSource &source, const std::optional<QString> &placeId)
{
    QList<Expense> result;
    for (const EntityPtr &intervention : source.list(QStringLiteral("intervention"))) {
        const std::optional<double> amount = interventionAmount(*intervention);
        if (!amount || !(*amount > 0))
            continue;
        EntityPtr place = placeOfExpense(source, *intervention);
        if (!placed(place, placeId))
            continue;
        const std::optional<QDateTime> date = isoMoment(intervention->text("date"));
        if (!date)
            continue;
        const EntityPtr parent = source.find(intervention->text("parentId"));
        const bool care = parent && (parent->kind() == u"pet" || parent->kind() == u"person");
        result.append({ intervention, *date, *amount,
            care ? ExpenseKind::care : ExpenseKind::upkeep, std::move(place) });
    }
    for (const EntityPtr &project : source.list(QStringLiteral("project"))) {
        if (project->text("stage") != u"done")
            continue;
        std::optional<double> amount = _number(dataValue(project->data(), "cost"));
        if (!amount)
            amount = _number(dataValue(project->data(), "budget"));
        if (!amount || !(*amount > 0))
            continue;
        EntityPtr place = placeOfExpense(source, *project);
        if (!placed(place, placeId))
            continue;
        const std::optional<QDateTime> date = isoMoment(project->text("finished"));
        if (!date)
            continue;
        result.append({ project, *date, *amount, ExpenseKind::works, std::move(place) });
    }
    std::stable_sort(result.begin(), result.end(),
        [](const Expense &a, const Expense &b) { return a.date > b.date; });
    return result;
}

QList<double> totalsByMonth(const QList<Expense> &expenses, const QList<QDateTime> &months)
{
    QList<double> totals;
    totals.reserve(months.size());
    for (const QDateTime &month : months) {
        const QDate start = month.toLocalTime().date();
        double total = 0;
        for (const Expense &expense : expenses) {
            const QDate day = expense.date.toLocalTime().date();
            if (day.year() == start.year() && day.month() == start.month())
                total += expense.amount;
        }
        totals.append(total);
    }
    return totals;
}

QList<QDateTime> monthsUntil(QDate date)
{
    QList<QDateTime> months;
    const QDate first(date.year(), date.month(), 1);
    for (int n = 11; n >= 0; --n)
        months.append(QDateTime(first.addMonths(-n), QTime(0, 0)));
    return months;
}

} // namespace toravel
