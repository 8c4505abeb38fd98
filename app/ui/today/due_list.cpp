/*
 * Files the household's to-dos, then the events of today and tomorrow, into one list per moment,
 * and sorts each list once all of them are in. A to-do gets its group from momentOf, is checked
 * against the signed-in user by othersOwn, and takes a numeric key from orderOf. Events skip the
 * first two steps, so they show whoever the to-dos belong to. The count of others' to-dos gathered
 * on the way later picks the wording of emptyText.
 */
#include "ui/today/due_list.h"

#include "core/assignees.h"
#include "core/data_values.h"
#include "core/day_layout.h"
#include "core/queries.h"
#include "core/todos.h"

#include <algorithm>

namespace toravel::today_tab {

using namespace Qt::StringLiterals;

namespace {

// Whether the to-do falls to another member than the signed-in user. Plant cares and
// deadlines are everyone's.
bool othersOwn(const RecordSource &source, const Todo &todo)
{
    const Entity &record = *todo.entity();
    if (todo.isTask())
        return !isMine(source, record.data(), record);
    if (todo.upkeep()) {
        // An upkeep line assigned to no one counts as everyone's, so it stays in the list when the
        // user asks for their own.
        const std::optional<QString> member = assignedIn(source, *todo.upkeep(), record);
        return member && *member != source.userId();
    }
    return false;
}

qint64 orderOf(QDate date, std::optional<int> minutes)
{
    constexpr int minutesInDay = 24 * 60;
    // Each day spans 1441 keys: the first for a row without a time, the others for minutes 0 to
    // 1439. On day D, 08:30 gives D × 1441 + 511, and 23:59 gives D × 1441 + 1440, still one below
    // the next day's first key.
    return date.toJulianDay() * (minutesInDay + 1) + (minutes ? *minutes + 1 : 0);
}

qint64 orderOf(const Todo &todo, QDate date)
{
    const Entity &record = *todo.entity();
    if (todo.isTask() && (record.kind() == u"task" || record.kind() == u"event"))
        return orderOf(date, minutesOf(record.text("time")));
    return orderOf(date, std::nullopt);
}

} // namespace

bool DueList::empty() const
{
    return std::all_of(
        groups.begin(), groups.end(), [](const QList<DueItem> &group) { return group.isEmpty(); });
}

DueList dueList(const RecordSource &source, QDate today)
{
    return dueList(source, today, todos(source, today.startOfDay()));
}

DueList dueList(const RecordSource &source, QDate today, const QList<Todo> &todos)
{
    DueList list;
    const bool mine = source.mine();
    for (const Todo &todo : todos) {
        const QDate date = todo.date();
        // The moment comes before the count of others: another member's plain task ten days away
        // has no group, so it is not counted either.
        const std::optional<Moment> moment = momentOf(source, todo, today, date);
        if (!moment)
            continue;
        if (othersOwn(source, todo)) {
            ++list.others;
            if (mine)
                continue;
        }
        list.groups.at(size_t(*moment)).append({ .todo = todo, .order = orderOf(todo, date) });
    }
    const QDate tomorrow = today.addDays(1);
    for (const EntityPtr &event : eventsBetween(source, today, tomorrow)) {
        const std::optional<QDateTime> moment = isoMoment(event->text("date"));
        if (!moment)
            continue;
        const QDate date = moment->date();
        // The choice below puts every day but today under the week, so a copy dated on another day
        // must stop here.
        if (date != today && date != tomorrow)
            continue;
        list.groups.at(size_t(date == today ? Moment::today : Moment::week))
            .append({ .event = event, .order = orderOf(date, minutesOf(event->text("time"))) });
    }
    // Stable: at one moment, to-dos stay before events, each in the order they came.
    for (QList<DueItem> &group : list.groups) {
        std::stable_sort(group.begin(), group.end(),
            [](const DueItem &a, const DueItem &b) { return a.order < b.order; });
    }
    return list;
}

QString emptyText(bool mine, int others)
{
    // With the whole household shown, the count plays no part: nothing is hidden that the text
    // would have to explain.
    if (!mine || others <= 0)
        return u"Rien à faire cette semaine."_s;
    if (others == 1)
        return u"Rien pour vous cette semaine. Une tâche revient à un autre membre du foyer."_s;
    return u"Rien pour vous cette semaine. %1 tâches reviennent à d’autres membres du foyer."_s.arg(
        others);
}

} // namespace toravel::today_tab
