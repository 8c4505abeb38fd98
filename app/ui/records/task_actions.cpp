/*
 * Puts dates and deadlines into words and carries out two changes to a task, done and postponed.
 * Both coroutines take the Messenger from the starting widget, run the change as an attempt of the
 * PagePart, wait for its Undo and hand that to offerUndo. postponeTask first shows a panel whose
 * rows close it with the chosen date, and goes on only if one was chosen and the starting widget
 * is still there.
 */
#include "ui/records/task_actions.h"

#include "core/assignees.h"
#include "core/data_values.h"
#include "core/format.h"
#include "core/tasks.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/components.h"
#include "ui/components/page.h"
#include "ui/components/panel.h"
#include "ui/components/tiles.h"
#include "ui/records/record_actions.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace toravel::records {

using namespace Qt::StringLiterals;

namespace {

// The first date strictly after `day` that falls on `weekday`.
QDate nextWeekday(QDate day, int weekday)
{
    // Adding 7 before the modulo keeps the difference from being negative: from Saturday (6) to
    // Monday (1), (1 - 6 + 7) % 7 gives 2 days. The same weekday gives 0, which becomes a full
    // week.
    int ahead = (weekday - day.dayOfWeek() + 7) % 7;
    return day.addDays(ahead == 0 ? 7 : ahead);
}

QString days(qint64 n)
{
    // French takes the plural from two on, so 0 and 1 both read "jour".
    return u"%1 jour%2"_s.arg(n).arg(n >= 2 ? u"s"_s : QString());
}

Messenger *messengerOf(QWidget *context)
{
    return context ? Messenger::of(context) : nullptr;
}

} // namespace

QList<QPair<QString, QDate>> postponeChoices(QDate today, QDate current)
{
    // Saturday is 6 and Sunday 7 in Qt, so the test covers both. On either day the next Saturday
    // belongs to the following weekend, hence the other wording.
    const bool weekend = today.dayOfWeek() >= Qt::Saturday;
    const QList<QPair<QString, QDate>> candidates {
        { u"Demain"_s, today.addDays(1) },
        { weekend ? u"Le week-end prochain"_s : u"Ce week-end"_s,
            nextWeekday(today, Qt::Saturday) },
        { u"La semaine prochaine"_s, nextWeekday(today, Qt::Monday) },
    };
    QList<QPair<QString, QDate>> kept;
    for (const auto &candidate : candidates) {
        // On a Friday tomorrow is also the weekend's Saturday, and on a Sunday it is also next
        // Monday. "Demain" comes first among the candidates, so it is the one kept.
        const bool taken = std::any_of(kept.cbegin(), kept.cend(),
            [&](const auto &other) { return other.second == candidate.second; });
        // Strictly after: a task already set to that Saturday is not offered it again, and one
        // dated far ahead may get no quick choice at all.
        if (candidate.second > current && !taken)
            kept.append(candidate);
    }
    // The candidates are not always in date order: on a Saturday the next one is 7 days away, but
    // Monday only 2.
    std::stable_sort(
        kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    return kept;
}

QString weekdayDate(QDate date)
{
    return format::capitalize(format::locale().toString(date, u"dddd d MMMM"_s));
}

QString deadlineWhen(const Deadline &deadline, QDate today)
{
    const QString day = format::dayMonth(deadline.date, today);
    const qint64 n = daysBetween(today, deadline.date);
    // Expiry and warranty return their own wording. Inspection, and a service that breaks out of
    // its case, share the wording after the switch.
    switch (deadline.type) {
    case DeadlineType::expiry:
        if (n < 0)
            return u"Expiré depuis le "_s + day;
        if (n == 0)
            return u"Expire aujourd’hui"_s;
        // Past 60 days the count is given in months of 30.4 days, rounded: 61 days give 2.01 and
        // read "2 mois", 100 days give 3.29 and read "3 mois".
        if (n > 60) {
            const auto months = qint64(std::round(double(n) / 30.4));
            return u"Valable jusqu’au %1 · dans %2 mois"_s.arg(day).arg(months);
        }
        return u"Valable jusqu’au %1 · dans %2"_s.arg(day, days(n));
    case DeadlineType::warranty:
        if (n == 0)
            return u"Se termine aujourd’hui"_s;
        return u"Jusqu’au %1 · dans %2"_s.arg(day, days(n));
    case DeadlineType::service:
        // A service with no last date that is due today or earlier reads as due since the
        // deadline's date if the entity has a purchase date, and otherwise as having none noted.
        // The other cases go on to the shared wording.
        if (!deadline.last && n <= 0) {
            const bool bought = deadline.entity && !deadline.entity->text("purchased").isEmpty();
            return bought ? u"À faire depuis le "_s + day : u"Aucun entretien noté"_s;
        }
        break;
    case DeadlineType::inspection:
        break;
    }
    // Today does not count as late: with n at 0 the text is still "Avant le".
    QString when = (n < 0 ? u"En retard depuis le "_s : u"Avant le "_s) + day;
    if (deadline.last)
        when += u" · dernier le "_s + format::shortDate(isoDate(*deadline.last));
    return when;
}

void offerUndo(Messenger *messenger, const PageContext &page, QString text, PageContext::Write undo)
{
    // Tested before PagePart below takes the Messenger by reference. With no message area there is
    // no offer, and the change already made stands.
    if (!messenger)
        return;
    components::toastUndo(
        messenger, std::move(text), [part = PagePart(*messenger, page), undo = std::move(undo)] {
            return part.attempting(undo);
        });
}

QCoro::Task<> completeTask(PagePart from, Entity task)
{
    QPointer<Messenger> messenger = messengerOf(from.widget());
    // Taken before the attempt starts, so a wait does not shift the time of completion.
    const QDateTime at = from.context().now();
    auto completing = from.attempting(
        [page = from.context(), messenger, task, at](OrvoController &controller) -> QCoro::Task<> {
            // Read before the change: whose turn follows the one now in charge.
            const Entity stored = storedForChange(controller, task.id());
            const std::optional<Assignee> next = nextInTurn(controller, stored);
            auto changing = controller.complete(stored, at);
            const Undo undo = co_await changing;
            QString message = u"Rappel terminé."_s;
            // Only a repeating task has a next occurrence to announce, with the name of whoever is
            // next in turn when there is one.
            if (repeating(stored.data())) {
                message = next ? u"Fait. Au tour "_s + ofName(next->name) + u"."_s
                               : u"Fait. Le prochain rappel est programmé."_s;
            }
            offerUndo(messenger, page, message,
                [undo](OrvoController &controller) { return controller.restore(undo); });
        });
    co_await completing;
}

QCoro::Task<> postponeTask(PagePart from, Entity task)
{
    QWidget *context = from.widget();
    if (!context)
        co_return;
    const QDate today = from.context().today().date();
    const std::optional<QDateTime> dated = isoMoment(task.text("date"));
    // A task without a readable date is treated as dated today, so its quick choices begin
    // tomorrow.
    const QDate current = dated ? dated->date() : today;

    PanelContent content;
    content.objectName = u"postponePanel"_s;
    content.title = u"Reporter « "_s + titleText(task) + u" »"_s;
    const Domain &reminders = domainOf(u"task");
    for (const QPair<QString, QDate> &choice : postponeChoices(today, current)) {
        const QDate date = choice.second;
        // The tap closes the panel from its own row, which does not exist yet when the lambda is
        // made; the pointer is filled just after and reads null once the row is gone.
        auto self = std::make_shared<QPointer<QWidget>>();
        auto *row = new ItemTile({ .title = choice.first,
            .subtitle = weekdayDate(date),
            .domain = reminders,
            .icon = u"today"_s,
            .onTap = [self, date] {
                if (*self)
                    closePanel(*self, date);
            } });
        row->setObjectName(u"postponeChoice"_s);
        *self = row;
        content.body.append(row);
    }
    auto self = std::make_shared<QPointer<QWidget>>();
    auto *pick = new ItemTile({ .title = u"Choisir une date"_s,
        .domain = reminders,
        .icon = u"calendar_today"_s,
        .onTap = [self, today, current] {
            // Watched across the wait for the picker: the panel may go in the meantime, and then
            // there is nothing left to close.
            QPointer<QWidget> row = *self;
            if (!row)
                return;
            components::launch(row, [row, today, current]() -> QCoro::Task<> {
                // The day after the later of the two dates: for a task dated the 10th, the 16th
                // when today is the 15th, and the 11th when today is the 5th.
                const QDate initial = std::max(current, today).addDays(1);
                auto picking
                    = components::pickDate(row, today, initial, QDate(today.year() + 10, 1, 1));
                const std::optional<QDate> picked = co_await picking;
                if (picked && row)
                    closePanel(row, *picked);
            });
        } });
    pick->setObjectName(u"postponePick"_s);
    *self = pick;
    content.body.append(pick);

    auto asking = showPanel(context, std::move(content));
    const std::optional<QVariant> chosen = co_await asking;
    // Closing the panel without a choice leaves the task as it is, and so does a starting widget
    // that went while the panel was open.
    if (!chosen || !from.widget())
        co_return;
    const QDate date = chosen->toDate();
    QPointer<Messenger> messenger = messengerOf(from.widget());
    auto moving = from.attempting([page = from.context(), messenger, task, date, today](
                                      OrvoController &controller) -> QCoro::Task<> {
        const Entity stored = storedForChange(controller, task.id());
        // What is passed is the start of the chosen day, without the time of day the task had.
        auto changing = controller.postpone(stored, date.startOfDay());
        const Undo undo = co_await changing;
        // Compared with the day read before the panel was shown, the one the choices were built
        // from.
        const QString message = date == today.addDays(1)
            ? u"Reporté à demain."_s
            : u"Reporté au "_s + format::locale().toString(date, u"dddd d MMMM"_s) + u"."_s;
        offerUndo(messenger, page, message,
            [undo](OrvoController &controller) { return controller.restore(undo); });
    });
    co_await moving;
}

} // namespace toravel::records
