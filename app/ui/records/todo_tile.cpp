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
    return {};
}

// The months of the plant's calendar for that care.
QString careMonths(const Entity &plant, const QString &care)
{
    for (const auto &[action, months] : reading::careOf(plant)) {
        if (action == care)
            return format::capitalize(monthRange(months));
    }
    return {};
}

enum class Done { none, task, care, upkeep, deadline };

} // namespace

struct TodoTile::Parts {
    ItemTile::Fields fields;
    bool late = false;
    bool postpone = false;
    Done done = Done::none;
};

namespace {

TodoTile::Fields partsOf(const PageContext &page, const Todo &todo, bool showPlace, bool &late,
    bool &postpone, int &done)
{
    const OrvoController &controller = page.controller();
    const QDateTime today = page.today();
    const Entity &record = *todo.entity();
    const QString place = showPlace ? placeOf(controller, record) : QString();
    const bool editable = controller.editable(record);
    ItemTile::Fields fields;
    fields.title = todo.title();
    QStringList parts;
    if (todo.care()) {
        fields.domain = domainOf(u"plant");
        fields.icon = u"content_cut"_s;
        parts = { careMonths(record, *todo.care()), record.text("location"), place };
        done = int(Done::care);
    } else if (todo.upkeep()) {
        const bool living = record.kind() == u"pet" || record.kind() == u"person";
        fields.domain = domainOf(record.kind());
        fields.icon = living ? u"healing"_s : u"build"_s;
        parts = { format::capitalize(upkeepWhen(controller, record, *todo.upkeep(), today)), place,
            inChargeOf(controller, *todo.upkeep(), record).value_or(QString()) };
        late = upkeepLate(controller, record, *todo.upkeep(), today.date());
        done = int(Done::upkeep);
    } else if (todo.deadline()) {
        const Deadline &deadline = *todo.deadline();
        fields.domain = domainOf(record.kind());
        fields.icon = deadlineIcon(deadline.type);
        parts = { deadlineWhen(deadline, today.date()), place };
        late = deadline.type != DeadlineType::warranty && deadline.date < today.date();
        const bool recordable
            = deadline.type == DeadlineType::inspection || deadline.type == DeadlineType::service;
        done = recordable ? int(Done::deadline) : int(Done::none);
    } else {
        fields.domain = domainOf(u"task");
        // Read once by the to-do; a date with a time of day is read here.
        std::optional<QDate> date = todo.due();
        if (const std::optional<QDateTime> moment
            = date ? std::nullopt : isoMoment(record.text("date")))
            date = moment->date();
        QString when = date ? format::relativeDay(*date, today.date()) : QString();
        if (!when.isEmpty() && timed(record))
            when += u" à "_s + record.text("time");
        parts = { when, place, inCharge(controller, record).value_or(QString()) };
        late = date && *date < today.date();
        postpone = editable;
        done = int(Done::task);
    }
    fields.subtitle = format::joined(parts);
    if (late)
        fields.subtitleColor = currentPalette().color(currentPalette().danger);
    return fields;
}

} // namespace

TodoTile::TodoTile(const PageContext &page, Todo todo, bool showPlace, QWidget *parent)
    : TodoTile(
        page, todo,
        [&] {
            Parts parts;
            int done = 0;
            parts.fields = partsOf(page, todo, showPlace, parts.late, parts.postpone, done);
            parts.done = Done(done);
            return parts;
        }(),
        parent)
{
}

TodoTile::TodoTile(const PageContext &page, const Todo &todo, Parts parts, QWidget *parent)
    : ItemTile(
        [&] {
            ItemTile::Fields fields = std::move(parts.fields);
            // Called only once the row exists, to open its record over it.
            fields.onTap = [this, page, record = todo.entity()] { openEntity(this, page, record); };
            return fields;
        }(),
        parent)
    , _late(parts.late)
{
    const EntityPtr record = todo.entity();
    if (parts.postpone) {
        auto *postpone = new RoundIconButton(
            u"snooze"_s, &Palette::muted, u"Reporter"_s, u"todoPostpone"_s, 24, this);
        postpone->setSubject(todo.title());
        _postpone = postpone;
        addTrailing(_postpone);
        connect(_postpone, &QAbstractButton::clicked, this, [this, page, record] {
            QPointer<QWidget> row = this;
            components::launch(this, [row, page, record]() -> QCoro::Task<> {
                if (!row)
                    co_return;
                auto postponing = postponeTask(row, page, *record);
                co_await postponing;
            });
        });
    }
    if (parts.done == Done::none)
        return;
    auto *doneButton = new RoundIconButton(u"radio_button_unchecked"_s, &Palette::primary,
        u"Marquer comme fait"_s, u"todoDone"_s, 26, this);
    doneButton->setSubject(todo.title());
    _done = doneButton;
    _done->setEnabled(page.controller().editable(*record));
    addTrailing(_done);
    const Done done = parts.done;
    connect(_done, &QAbstractButton::clicked, this, [this, page, todo, done] {
        QPointer<QWidget> row = this;
        QPointer<Messenger> messenger = Messenger::of(this);
        components::launch(this, [row, messenger, page, todo, done]() -> QCoro::Task<> {
            if (!row)
                co_return;
            const EntityPtr record = todo.entity();
            switch (done) {
            case Done::task: {
                auto completing = completeTask(row, page, *record);
                co_await completing;
                break;
            }
            case Done::care: {
                const QDate today = page.today().date();
                auto caring = page.writing(
                    [plant = *record, care = *todo.care(), today](OrvoController &controller) {
                        return completeCare(controller, plant, care, today);
                    });
                UndoAction undo = co_await caring;
                // The undo writes to the account it was made in, only while it is open.
                components::toastUndo(messenger,
                    u"Noté dans l’historique de "_s + titleText(*record) + u"."_s, [page, undo] {
                        return page.writing([undo](OrvoController &) { return undo(); });
                    });
                break;
            }
            case Done::upkeep: {
                auto recording = recordUpkeep(row, page, record, { *todo.upkeep() });
                co_await recording;
                break;
            }
            case Done::deadline: {
                auto recording = recordDeadline(row, page, *todo.deadline());
                co_await recording;
                break;
            }
            case Done::none:
                break;
            }
        });
    });
}

QCoro::Task<> recordDeadline(QWidget *context, const PageContext &page, Deadline deadline)
{
    const EntityPtr record = deadline.entity;
    if (!record)
        co_return;
    if (deadline.type == DeadlineType::inspection) {
        const Json line { { "id", "controle-technique" }, { "label", "Contrôle technique" } };
        auto recording = recordUpkeep(context, page, record, { line });
        co_await recording;
        co_return;
    }
    if (!page.navigation)
        co_return;
    QPointer<QWidget> guard = context;
    const QDate today = page.today().date();
    const std::optional<int> period = servicePeriod(*record);
    Json values { { "parentId", record->id().toStdString() },
        { "date", isoDate(today).toStdString() },
        { "title", period == 1 ? "Entretien annuel" : "Entretien" } };
    auto opening = page.navigation->openForm(
        context, FormRequest { .kind = u"intervention"_s, .values = std::move(values) });
    const std::optional<Entity> saved = co_await opening;
    if (saved && guard)
        toast(guard, u"Noté dans l’historique de "_s + titleText(*record) + u"."_s);
}

} // namespace toravel::records
