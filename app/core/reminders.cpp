#include "core/reminders.h"

#include "core/assignees.h"
#include "core/controller/record_source.h"
#include "core/data_values.h"
#include "core/day_layout.h"
#include "core/deadlines.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/recurrence.h"
#include "core/tasks.h"
#include "core/todos.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 minutesPerDay = 1440;
constexpr int planDays = 60;
constexpr qsizetype maxAlerts = 100;
// Reminders reach at most four weeks before the start: events are read that far past the plan.
constexpr int eventMargin = 29;

// Local midnight at the start of the day 60 days after the local day of `now`.
QDateTime horizonOf(const QDateTime &now)
{
    return addDays(now.toLocalTime(), planDays);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The minute of the day the item starts at: its "time", else midnight.
qint64 startMinute(const Entity &entity)
{
    return timed(entity) ? minutesOf(entity.text("time")).value_or(0) : 0;
}

// The local moments of one plan. Each costs a look into the system's time zone, and the same
// few clock times come back on every day (09:00, half an hour before 18:00…), so each moment of
// each day is worked out once; across a daylight-saving change every day keeps its own.
class LocalMoments {
public:
    QDateTime at(QDate date, qint64 minutes)
    {
        if (!date.isValid())
            return localAt(date, minutes);
        const qint64 days = floorDiv(minutes, minutesPerDay);
        const qint64 key
            = (date.toJulianDay() + days) * minutesPerDay + (minutes - days * minutesPerDay);
        auto known = _known.constFind(key);
        if (known == _known.cend())
            known = _known.insert(key, localAt(date, minutes));
        return *known;
    }

private:
    QHash<qint64, QDateTime> _known;
};

QString dayWord(const QDateTime &when, QDate start)
{
    const qint64 days = daysBetween(when.date(), start);
    if (days == 0)
        return u"Aujourd’hui"_s;
    if (days == 1)
        return u"Demain"_s;
    return u"Le "_s + dayAndMonth(start);
}

// Keeps the alerts strictly inside the plan, the earliest first, at most `limit`.
QList<Alert> planned(QList<Alert> all, const QDateTime &now, const QDateTime &horizon)
{
    all.removeIf(
        [&](const Alert &alert) { return !(now < alert.when() && alert.when() < horizon); });
    std::stable_sort(
        all.begin(), all.end(), [](const Alert &a, const Alert &b) { return a.when() < b.when(); });
    if (all.size() > maxAlerts)
        all.erase(all.begin() + maxAlerts, all.end());
    return all;
}

QList<Alert> taskAlerts(const RecordSource &source, LocalMoments &moments)
{
    QList<Alert> result;
    for (const EntityPtr &task : source.list(u"task"_s)) {
        const QString date = task->text("date");
        if (dataFlag(task->data(), "done") || !isIsoDate(date)
            || !isMine(source, task->data(), *task))
            continue;
        const QDate day = plainDate(date);
        const bool isTimed = timed(*task);
        const QString title = titleText(*task);
        for (const qint64 offset : remindersOf(*task)) {
            const QDateTime when = moments.at(day, startMinute(*task) - offset);
            QStringList body { dayWord(when, day) };
            if (isTimed)
                body.append(u"à "_s + task->text("time"));
            body.append(u"· Rappel"_s);
            result.append(Alert(u"task:"_s + task->id() + u':' + QString::number(offset), when,
                title, body.join(u' ')));
        }
    }
    return result;
}

QList<Alert> eventAlerts(const RecordSource &source, LocalMoments &moments, QDate today,
    const QDateTime &now, const QDateTime &horizon)
{
    QList<Alert> result;
    const QDate last = today.addDays(planDays + eventMargin);
    for (const EntityPtr &event : source.list(u"event"_s)) {
        const QList<qint64> offsets = remindersOf(*event);
        if (offsets.isEmpty())
            continue;
        const bool isTimed = timed(*event);
        const bool repeated = repeats(event->data());
        const QString title = titleText(*event);
        const QString location = event->text("location");
        for (const QDate day : occurrences(event->data(), today, last)) {
            for (const qint64 offset : offsets) {
                const QDateTime when = moments.at(day, startMinute(*event) - offset);
                if (!(now < when && when < horizon))
                    continue;
                QString key = u"event:"_s + event->id() + u':' + QString::number(offset);
                if (repeated)
                    key += u':' + isoDate(day);
                QString body = dayWord(when, day);
                if (isTimed)
                    body += u" à "_s + event->text("time");
                if (!location.isEmpty())
                    body += u" · "_s + location;
                result.append(Alert(key, when, title, body));
            }
        }
    }
    return result;
}

// What one household's plan reads, once per plan: the lines, deadlines and tasks are asked
// about on every day of the plan, so what does not change from day to day is read once.
class Plan {
public:
    Plan(const RecordSource &source, const QDateTime &now, LocalMoments &moments)
        : _source(source)
        , _moments(moments)
        , _todos(source)
        , _now(now)
        , _today(now.toLocalTime().date())
        , _horizon(horizonOf(now))
    {
        for (const HouseholdTodos::Line &line : _todos.lines()) {
            if (mine(line.line, *line.owner))
                _lines.append({ &line, itemKey(line),
                    dataText(line.line, "label") + u" · "_s + titleText(*line.owner) });
        }
    }

    // Every alert of the household after `now`, unsorted and without a limit.
    QList<Alert> all() const
    {
        QList<Alert> result = taskAlerts(_source, _moments);
        result.append(eventAlerts(_source, _moments, _today, _now, _horizon));
        result.append(appearing());
        result.append(weeks());
        return result;
    }

    // The upkeep lines of the user and the deadlines on the first day of the plan they are
    // listed, when they were not the day before.
    QList<Alert> appearing() const
    {
        QList<Alert> result;
        QSet<QString> seen;
        const auto listed = [&](QDate day, QList<Alert> *alerts) {
            for (const MyLine &mine : _lines) {
                if (!mine.line->dueOn(day) || seen.contains(mine.key))
                    continue;
                seen.insert(mine.key);
                if (!alerts)
                    continue;
                const QDate date = mine.line->date.isValid() ? mine.line->date : day;
                alerts->append(Alert(mine.key + u':' + isoDate(date), _moments.at(day, 9 * 60),
                    mine.title, u"Prévu le "_s + dayAndMonth(date)));
            }
            for (const Deadline &deadline : _todos.deadlines(day.startOfDay())) {
                const QString key = u"deadline:"_s + deadline.entity->id() + u':'
                    + deadlineTypeName(deadline.type);
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                if (alerts)
                    alerts->append(Alert(key + u':' + isoDate(deadline.date),
                        _moments.at(day, 9 * 60), Todo::ofDeadline(deadline).title(),
                        u"Échéance : "_s + dayAndMonth(deadline.date)));
            }
        };
        listed(_today.addDays(-1), nullptr);
        for (QDate day = _today; day <= _today.addDays(planDays); day = day.addDays(1))
            listed(day, &result);
        return result;
    }

    QList<Alert> weeks() const
    {
        QList<Alert> result;
        const QString household = _source.householdId().value_or(QString());
        // The Sundays of the plan; the appointments of the week after each are counted at once,
        // each event's days listed once for all those weeks.
        const QDate firstSunday = _today.addDays((Qt::Sunday - _today.dayOfWeek()) % 7);
        const qsizetype weekCount = firstSunday.daysTo(_today.addDays(planDays)) / 7 + 1;
        const QDate firstMonday = firstSunday.addDays(1);
        QList<qsizetype> appointments(weekCount, 0);
        for (const EntityPtr &event : _source.list(u"event"_s)) {
            for (const QDate day :
                occurrences(event->data(), firstMonday, firstMonday.addDays(7 * weekCount - 1)))
                ++appointments[firstMonday.daysTo(day) / 7];
        }
        for (qsizetype week = 0; week < weekCount; ++week) {
            const QDate day = firstSunday.addDays(7 * week);
            const QDate monday = day.addDays(1);
            if (const std::optional<QString> summary = weekSummary(monday, appointments[week]))
                result.append(Alert(u"week:"_s + household + u':' + isoDate(monday),
                    _moments.at(day, 18 * 60), u"Votre semaine"_s, *summary));
        }
        return result;
    }

    // What falls on the user in the week: the to-do list of its Monday up to its Sunday, cares
    // left out, and the appointments.
    std::optional<QString> weekSummary(
        QDate monday, std::optional<qsizetype> appointments = std::nullopt) const
    {
        const QDate sunday = monday.addDays(6);
        int tasks = 0, upkeep = 0, care = 0, papers = 0, warranties = 0;
        for (const EntityPtr &task : _todos.tasks()) {
            if (!(plainDate(task->text("date")) > sunday) && mine(task->data(), *task))
                ++tasks;
        }
        for (const HouseholdTodos::Line &line : _todos.lines()) {
            if (!line.dueOn(monday) || (line.date.isValid() ? line.date : monday) > sunday
                || !mine(line.line, *line.owner))
                continue;
            const QString kind = line.owner->kind();
            ++(kind == u"pet" || kind == u"person" ? care : upkeep);
        }
        for (const Deadline &deadline : _todos.deadlines(monday.startOfDay())) {
            if (deadline.date > sunday)
                continue;
            switch (deadline.type) {
            case DeadlineType::expiry:
                ++papers;
                break;
            case DeadlineType::warranty:
                ++warranties;
                break;
            case DeadlineType::inspection:
            case DeadlineType::service:
                ++upkeep;
                break;
            }
        }
        if (!appointments) {
            appointments = 0;
            for (const EntityPtr &event : _source.list(u"event"_s))
                *appointments += occurrences(event->data(), monday, sunday).size();
        }

        QStringList pieces;
        const auto count = [&pieces](qsizetype n, const QString &one, const QString &many) {
            if (n > 0)
                pieces.append(format::counted(n, one, many));
        };
        count(*appointments, u"rendez-vous"_s, u"rendez-vous"_s);
        count(tasks, u"tâche pour vous"_s, u"tâches pour vous"_s);
        count(upkeep, u"entretien"_s, u"entretiens"_s);
        count(care, u"soin"_s, u"soins"_s);
        count(papers, u"papier à renouveler"_s, u"papiers à renouveler"_s);
        count(warranties, u"fin de garantie"_s, u"fins de garantie"_s);
        if (pieces.isEmpty())
            return std::nullopt;
        return pieces.join(u", "_s);
    }

private:
    // An upkeep line of the user, with what its alert shows.
    struct MyLine {
        const HouseholdTodos::Line *line;
        QString key;
        QString title;
    };

    static QString itemKey(const HouseholdTodos::Line &line)
    {
        const Json *name = dataValue(line.line, "id");
        if (name == nullptr)
            name = dataValue(line.line, "label");
        return u"upkeep:"_s + line.owner->id() + u':'
            + (name != nullptr ? plainText(*name) : u"null"_s);
    }

    // Whether the item is the user's; the same items are asked about on every week of the plan.
    bool mine(const Json &data, const Entity &entity) const
    {
        const QString assignee = dataText(data, "assignee");
        if (assignee.isEmpty())
            return true;
        const QString key
            = entity.id() + u'\x1f' + assignee + u'\x1f' + dataText(data, "assigneeId");
        const auto known = _mine.constFind(key);
        if (known != _mine.cend())
            return *known;
        const bool result = isMine(_source, data, entity);
        _mine.insert(key, result);
        return result;
    }

    const RecordSource &_source;
    LocalMoments &_moments;
    HouseholdTodos _todos;
    QDateTime _now;
    QDate _today;
    QDateTime _horizon;
    mutable QHash<QString, bool> _mine;
    QList<MyLine> _lines;
};

// Makes households current one after the other without telling anyone, and always puts the
// first one back.
class SilentHousehold {
public:
    explicit SilentHousehold(RecordSource &source)
        : _source(source)
        , _previous(source.householdId())
    {
    }
    ~SilentHousehold() { _source.setHouseholdSilently(_previous); }
    SilentHousehold(const SilentHousehold &) = delete;
    SilentHousehold &operator=(const SilentHousehold &) = delete;

    void select(const QString &id) { _source.setHouseholdSilently(id); }

private:
    RecordSource &_source;
    std::optional<QString> _previous;
};

QCoro::Task<QList<EntityPtr>> doAnswer(RecordSource *source, QList<AlertAnswer> given)
{
    QList<AlertAnswer> answers;
    for (AlertAnswer &one : given) {
        if (!answers.contains(one))
            answers.append(std::move(one));
    }
    std::stable_sort(answers.begin(), answers.end(),
        [](const AlertAnswer &a, const AlertAnswer &b) { return a.at < b.at; });

    QList<EntityPtr> opened;
    for (const AlertAnswer &one : std::as_const(answers)) {
        // Found again for each answer: an earlier one may have just completed it.
        const EntityPtr record = source->find(one.key.section(u':', 1, 1));
        if (!record || record->deleted())
            continue;
        if (one.action == AlertAction::open) {
            opened.removeIf([&](const EntityPtr &e) { return e->id() == record->id(); });
            opened.append(record);
            continue;
        }
        if (record->kind() != u"task" || dataFlag(record->data(), "done")
            || !source->editable(*record))
            continue;
        QCoro::Task<Undo> answering = one.action == AlertAction::done
            ? complete(*source, *record, one.at)
            : postpone(*source, *record, one.at.date().addDays(1).startOfDay());
        co_await std::move(answering);
    }
    co_return opened;
}

} // namespace

QList<qint64> remindersOf(const Entity &entity)
{
    const Json *given = dataValue(entity.data(), "reminders");
    const bool isTimed = timed(entity);
    if (given == nullptr || !given->is_array()) {
        if (entity.text("source") == u"google")
            return {};
        return { isTimed ? 30 : -540 };
    }
    QList<qint64> offsets;
    for (const Json &entry : *given) {
        if (!entry.is_number())
            continue;
        const double value = entry.get<double>();
        if ((value < 0 && isTimed) || !(std::abs(value) < 1e15))
            continue;
        offsets.append(entry.is_number_integer() && !entry.is_number_unsigned()
                ? entry.get<qint64>()
                : qint64(std::trunc(value)));
    }
    return offsets;
}

QString reminderLabel(qint64 offset, bool timed)
{
    if (timed) {
        if (offset == 0)
            return u"À l’heure prévue"_s;
        if (offset % minutesPerDay != 0) {
            if (offset % 60 != 0)
                return QString::number(offset) + u" minutes avant"_s;
            if (offset == 60)
                return u"1 heure avant"_s;
            return QString::number(offset / 60) + u" heures avant"_s;
        }
        const qint64 days = offset / minutesPerDay;
        if (days == 1)
            return u"La veille à la même heure"_s;
        if (days % 7 != 0)
            return QString::number(days) + u" jours avant"_s;
        if (days == 7)
            return u"1 semaine avant"_s;
        return QString::number(days / 7) + u" semaines avant"_s;
    }
    const qint64 day = floorDiv(-offset, minutesPerDay);
    const qint64 before = -day;
    QString words;
    if (before == 0)
        words = u"Le jour même"_s;
    else if (before == 1)
        words = u"La veille"_s;
    else if (before == 7)
        words = u"Une semaine avant"_s;
    else if (before % 7 != 0)
        words = QString::number(before) + u" jours avant"_s;
    else
        words = QString::number(before / 7) + u" semaines avant"_s;
    const qint64 minute = -offset - day * minutesPerDay;
    words += u" à "_s + QString::number(minute / 60) + u" h"_s;
    if (minute % 60 != 0)
        words += u' ' + QStringLiteral("%1").arg(minute % 60, 2, 10, QChar(u'0'));
    return words;
}

QString remindersSummary(const Entity &entity)
{
    const QList<qint64> offsets = remindersOf(entity);
    if (offsets.isEmpty())
        return u"Aucune notification"_s;
    const bool isTimed = timed(entity);
    QStringList labels;
    for (const qint64 offset : offsets)
        labels.append(reminderLabel(offset, isTimed));
    return labels.join(u", "_s);
}

QDateTime startOf(const Entity &entity)
{
    const QString date = entity.text("date");
    if (!isIsoDate(date))
        throw FormatError(u"La date est incorrecte."_s);
    return localAt(plainDate(date), startMinute(entity));
}

QDateTime localAt(QDate date, qint64 minutes)
{
    const qint64 days = floorDiv(minutes, minutesPerDay);
    const qint64 minute = minutes - days * minutesPerDay;
    const QDate day = date.addDays(days);
    const QTime time(int(minute / 60), int(minute % 60));
    const QDateTime moment(day, time, Qt::LocalTime);
    if (moment.isValid()) {
        // The hour the clocks repeat in autumn reads twice, and which pass the system gives
        // depends on what it was asked before: the first is taken, so that a plan is the same
        // whatever was worked out before it and a reminder never comes an hour late.
        const int first = day.startOfDay(Qt::LocalTime).offsetFromUtc();
        if (first > moment.offsetFromUtc()) {
            const QDateTime earlier = QDateTime(day, time, Qt::OffsetFromUTC, first).toLocalTime();
            if (earlier.date() == day && earlier.time() == time)
                return earlier;
        }
        return moment;
    }
    // A time the clocks skip: read it with the offset in force before the change, which lands
    // as far past the change as it was into the gap.
    const int before = day.startOfDay(Qt::LocalTime).addSecs(-1).offsetFromUtc();
    return QDateTime(day, time, Qt::OffsetFromUTC, before).toLocalTime();
}

QString dayAndMonth(QDate date)
{
    return format::dayMonth(date, date);
}

QList<Alert> alerts(const RecordSource &source, const QDateTime &now)
{
    LocalMoments moments;
    return planned(Plan(source, now, moments).all(), now, horizonOf(now));
}

QList<Alert> alertsEverywhere(RecordSource &source, const QDateTime &now)
{
    return AlertPlan().plan(source, now);
}

QList<Alert> AlertPlan::plan(RecordSource &source, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    // Each household's records in the account's order, to tell the households that changed.
    QHash<QString, QList<EntityPtr>> held;
    for (const EntityPtr &record : source.entities()) {
        if (!record->deleted())
            held[record->kind() == u"household" ? record->id()
                                                : record->householdId().value_or(QString())]
                .append(record);
    }
    // Who is whose is read from the memberships and the user.
    const bool sameAccount = _user == source.user() && _memberships == source.memberships();
    QHash<QString, Kept> kept;
    QList<Alert> all;
    LocalMoments moments;
    _workedOut.clear();
    {
        SilentHousehold households(source);
        for (const EntityPtr &household : source.list(u"household"_s)) {
            const QString id = household->id();
            QList<EntityPtr> records = held.value(id);
            const auto last = _households.constFind(id);
            // Worked out after an earlier moment of the same day, they still hold every alert
            // after this one.
            if (sameAccount && last != _households.cend() && last->day == today && last->now <= now
                && last->records == records) {
                kept.insert(id, *last);
            } else {
                households.select(id);
                kept.insert(
                    id, { std::move(records), today, now, Plan(source, now, moments).all() });
                _workedOut.append(id);
            }
            all.append(kept.value(id).alerts);
        }
    }
    _households = std::move(kept);
    _user = source.user();
    _memberships = source.memberships();
    return planned(std::move(all), now, horizonOf(now));
}

QList<Alert> appearingAlerts(const RecordSource &source, const QDateTime &now)
{
    LocalMoments moments;
    return Plan(source, now, moments).appearing();
}

QList<Alert> weekAlerts(const RecordSource &source, const QDateTime &now)
{
    LocalMoments moments;
    return Plan(source, now, moments).weeks();
}

std::optional<QString> weekSummary(const RecordSource &source, QDate monday)
{
    LocalMoments moments;
    return Plan(source, monday.startOfDay(), moments).weekSummary(monday);
}

QCoro::Task<QList<EntityPtr>> answer(RecordSource &source, QList<AlertAnswer> answers)
{
    return doAnswer(&source, std::move(answers));
}

} // namespace toravel
