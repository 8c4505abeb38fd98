/*
 * Turns a to-do into what a tile shows of it, and carries out its two buttons, postponing it and
 * marking it done. The look is worked out first, as plain values: texts, icon, lateness, and which
 * buttons to offer with which kind of completion. The tile builds its widgets from that look and
 * hands the chosen kind back when its button is clicked, so the kind decided with the look settles
 * which recording runs. The actions are coroutines that may outlast the row they started from, so
 * they hold their own copies and check the widget again after waiting.
 */
#include "ui/records/todo_tile.h"

#include "core/assignees.h"
#include "core/data_values.h"
#include "core/day_layout.h"
#include "core/format.h"
#include "core/queries.h"
#include "core/record_reading.h"
#include "core/todos.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/components.h"
#include "ui/components/round_icon_button.h"
#include "ui/records/record_routing.h"
#include "ui/records/task_actions.h"
#include "ui/records/upkeep_due.h"

#include <QAbstractButton>
#include <QPointer>

#include <memory>

namespace toravel::records {

using namespace Qt::StringLiterals;

namespace {

QString deadlineIcon(DeadlineType type)
{
    switch (type) {
    case DeadlineType::warranty:
        return u"verified_user"_s;
    case DeadlineType::inspection:
        return u"task_alt"_s;
    case DeadlineType::service:
        return u"construction"_s;
    case DeadlineType::expiry:
        return u"badge"_s;
    }
    // Reached only by a value outside the cases above, which then gets an empty icon name.
    return {};
}

// The months of the plant's calendar for that care.
QString careMonths(const Entity &plant, const QString &care)
{
    // The first entry for that care wins; a care absent from the calendar gives an empty text.
    for (const auto &[action, months] : reading::careOf(plant)) {
        if (action == care)
            return format::capitalize(monthRange(months));
    }
    return {};
}

} // namespace

TodoLook todoLook(const PageContext &page, const Todo &todo, bool showPlace)
{
    return todoLook(page, todo, showPlace, page.today());
}

// The kinds are tried in order: care, upkeep, deadline, then plain task for whatever is left. The
// to-do must have an entity, as it is dereferenced unchecked. `today` serves both the wording and
// the lateness, so the two agree on the day.
TodoLook todoLook(const PageContext &page, const Todo &todo, bool showPlace, const QDateTime &today)
{
    const OrvoController &controller = page.controller();
    const Entity &record = *todo.entity();
    const QString place = showPlace ? placeOf(controller, record) : QString();
    const bool editable = controller.editable(record);
    TodoLook look;
    look.title = todo.title();
    // A record that can't be edited still shows its done button, but disabled; the postpone button
    // is left out altogether.
    look.doneEnabled = editable;
    QStringList parts;
    if (todo.care()) {
        look.domain = domainOf(u"plant");
        look.icon = u"content_cut"_s;
        parts = { careMonths(record, *todo.care()), record.text("location"), place };
        look.done = TodoDone::care;
    } else if (todo.upkeep()) {
        const bool living = record.kind() == u"pet" || record.kind() == u"person";
        look.domain = domainOf(record.kind());
        look.icon = living ? u"healing"_s : u"build"_s;
        const UpkeepTiming timing = upkeepTiming(controller, todo, today);
        parts = { format::capitalize(timing.when), place,
            inChargeOf(controller, *todo.upkeep(), record).value_or(QString()) };
        look.late = timing.late;
        look.done = TodoDone::upkeep;
    } else if (todo.deadline()) {
        const Deadline &deadline = *todo.deadline();
        look.domain = domainOf(record.kind());
        look.icon = deadlineIcon(deadline.type);
        parts = { deadlineWhen(deadline, today.date()), place };
        // A warranty that has run out is not shown as late. For the others the day itself still
        // counts as on time: a deadline of 10 March turns late on 11 March.
        look.late = deadline.type != DeadlineType::warranty && deadline.date < today.date();
        const bool recordable
            = deadline.type == DeadlineType::inspection || deadline.type == DeadlineType::service;
        // With `none` the tile gets no done button, so a warranty or an expiry can only be opened.
        look.done = recordable ? TodoDone::deadline : TodoDone::none;
    } else {
        look.domain = domainOf(u"task");
        // Read once by the to-do; a date with a time of day is read here.
        std::optional<QDate> date = todo.due();
        // Tried only when the to-do has no due date of its own. If this fails too, the task has no
        // day in its subtitle and is never late.
        if (const std::optional<QDateTime> moment
            = date ? std::nullopt : isoMoment(record.text("date")))
            date = moment->date();
        QString when = date ? format::relativeDay(*date, today.date()) : QString();
        // The time is added only after a day, so that the subtitle can't begin with a bare " à ".
        if (!when.isEmpty() && timed(record))
            when += u" à "_s + record.text("time");
        parts = { when, place, inCharge(controller, record).value_or(QString()) };
        look.late = date && *date < today.date();
        look.postpone = editable;
        look.done = TodoDone::task;
    }
    look.subtitle = format::joined(parts);
    return look;
}

void postponeTodo(PagePart from, const Todo &todo)
{
    from.run([from, record = todo.entity()]() -> QCoro::Task<> {
        auto postponing = postponeTask(from, *record);
        co_await postponing;
    });
}

void markTodoDone(PagePart from, const Todo &todo, TodoDone done)
{
    QWidget *row = from.widget();
    // Found while the row still exists, since the row may be gone by the time the undo is offered.
    // The QPointer turns null if the messenger is destroyed meanwhile.
    QPointer<Messenger> messenger = row ? Messenger::of(row) : nullptr;
    from.run([from, messenger, todo, done]() -> QCoro::Task<> {
        const EntityPtr record = todo.entity();
        switch (done) {
        case TodoDone::task: {
            auto completing = completeTask(from, *record);
            co_await completing;
            break;
        }
        case TodoDone::care: {
            // Read before the wait, so the care is recorded on the day of the click even if
            // midnight passes meanwhile. The plant and the care are copied into the attempt for
            // the same reason: it doesn't depend on the to-do.
            const QDate today = from.context().today().date();
            auto caring = from.attemptingInline(
                [plant = *record, care = *todo.care(), today](OrvoController &controller) {
                    return completeCare(controller, plant, care, today);
                });
            UndoAction undo = co_await caring;
            // The undo writes to the account it was made in, only while it is open.
            offerUndo(messenger, from.context(),
                u"Noté dans l’historique de "_s + titleText(*record) + u"."_s,
                [undo](OrvoController &) { return undo(); });
            break;
        }
        case TodoDone::upkeep: {
            auto recording = recordUpkeep(from, record, { *todo.upkeep() });
            co_await recording;
            break;
        }
        case TodoDone::deadline: {
            auto recording = recordDeadline(from, *todo.deadline());
            co_await recording;
            break;
        }
        case TodoDone::none:
            break;
        }
    });
}

TodoTile::TodoTile(const PageContext &page, Todo todo, bool showPlace, QWidget *parent)
    : TodoTile(page, todo, todoLook(page, todo, showPlace), parent)
{
}

TodoTile::TodoTile(const PageContext &page, const Todo &todo, TodoLook look, QWidget *parent)
    : ItemTile(
        [&] {
            ItemTile::Fields fields { .title = look.title,
                .subtitle = look.subtitle,
                .domain = look.domain,
                .icon = look.icon };
            // Set only when late; otherwise the tile keeps its own subtitle colour.
            if (look.late)
                fields.subtitleColor = currentPalette().color(currentPalette().danger);
            // Called only once the row exists, to open its record over it.
            fields.onTap = [this, page, record = todo.entity()] { openEntity(this, page, record); };
            return fields;
        }(),
        parent)
    , _late(look.late)
{
    // Added before the done button, which fixes their order among the trailing widgets.
    if (look.postpone) {
        auto *postpone = new RoundIconButton(
            u"snooze"_s, &Palette::muted, u"Reporter"_s, u"todoPostpone"_s, 24, this);
        postpone->setSubject(todo.title());
        _postpone = postpone;
        addTrailing(_postpone);
        // The page and the to-do are copied into the slot, as the constructor's references end
        // with it. With the tile as context, the connection goes when the tile does.
        connect(_postpone, &QAbstractButton::clicked, this,
            [this, page, todo] { postponeTodo(PagePart(*this, page), todo); });
    }
    if (look.done == TodoDone::none)
        return;
    auto *doneButton = new RoundIconButton(u"radio_button_unchecked"_s, &Palette::primary,
        u"Marquer comme fait"_s, u"todoDone"_s, 26, this);
    doneButton->setSubject(todo.title());
    _done = doneButton;
    _done->setEnabled(look.doneEnabled);
    addTrailing(_done);
    connect(_done, &QAbstractButton::clicked, this,
        [this, page, todo, done = look.done] { markTodoDone(PagePart(*this, page), todo, done); });
}

QCoro::Task<> recordDeadline(PagePart from, Deadline deadline)
{
    const EntityPtr record = deadline.entity;
    if (!record || !from.widget())
        co_return;
    if (deadline.type == DeadlineType::inspection) {
        // An inspection needs no form: it is recorded as an upkeep, with a line made here instead
        // of one read from the record.
        const Json line { { "id", "controle-technique" }, { "label", "Contrôle technique" } };
        auto recording = recordUpkeep(from, record, { line });
        co_await recording;
        co_return;
    }
    Navigation *navigation = from.context().navigation;
    if (!navigation)
        co_return;
    const QDate today = from.context().today().date();
    const std::optional<int> period = servicePeriod(*record);
    // An empty period compares unequal to 1, so only a period of exactly 1 gives "Entretien
    // annuel"; 2, or none, gives "Entretien".
    Json values { { "parentId", record->id().toStdString() },
        { "date", isoDate(today).toStdString() },
        { "title", period == 1 ? "Entretien annuel" : "Entretien" } };
    auto opening = navigation->openForm(
        from.widget(), FormRequest { .kind = u"intervention"_s, .values = std::move(values) });
    const std::optional<Entity> saved = co_await opening;
    // Nothing is announced if the form ended without a saved record. The widget is checked again
    // because it may have gone while the form was open.
    if (saved && from.widget())
        toast(from.widget(), u"Noté dans l’historique de "_s + titleText(*record) + u"."_s);
}

} // namespace toravel::records
