#include "ui/today/moment.h"

#include "core/entity.h"
#include "ui/records/upkeep_due.h"

namespace toravel::today_tab {

using namespace Qt::StringLiterals;

QString momentLabel(Moment moment)
{
    switch (moment) {
    case Moment::late:
        return u"En retard"_s;
    case Moment::today:
        return u"Aujourd’hui"_s;
    case Moment::week:
        return u"Cette semaine"_s;
    case Moment::month:
        return u"Ce mois-ci"_s;
    case Moment::later:
        return u"Plus tard"_s;
    }
    return {};
}

std::optional<Moment> momentOf(const RecordSource &source, const Todo &todo, QDate today)
{
    if (todo.care())
        return Moment::month;
    return momentOf(source, todo, today, todo.date());
}

std::optional<Moment> momentOf(
    const RecordSource &source, const Todo &todo, QDate today, QDate date)
{
    if (todo.care())
        return Moment::month;
    // A date the calendar cannot hold (the year 0 a peer may store) has no place in time.
    if (!date.isValid())
        return std::nullopt;
    if (todo.upkeep() && records::upkeepLate(source, todo, today))
        return Moment::late;
    const qint64 days = daysBetween(today, date);
    if (days < 0)
        return Moment::late;
    if (days == 0)
        return Moment::today;
    if (days <= 7)
        return Moment::week;
    if (todo.isTask())
        return std::nullopt;
    // Built from the first of the month, so December rolls over into the next year.
    const QDate endOfMonth = QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
    return date > endOfMonth ? Moment::later : Moment::month;
}

} // namespace toravel::today_tab
