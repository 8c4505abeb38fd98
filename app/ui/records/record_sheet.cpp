/*
 * Shows a record in a live panel whose content is worked out again from the stored record each
 * time the panel asks. showDetails() makes the buttons once and gives the panel callbacks for the
 * title and the body; the body callback also resets which buttons are visible. The callbacks and
 * the button coroutines share one Sheet, whose now() gives the current record. The coroutines can
 * lose their panel or page at any wait, so they test their pointers again before using them.
 */
#include "ui/records/record_sheet.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/plumbing.h"
#include "core/recurrence.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/panel.h"
#include "ui/components/tiles.h"
#include "ui/records/record_actions.h"
#include "ui/records/record_facts.h"
#include "ui/records/sheet_sections.h"
#include "ui/records/task_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace toravel::records {

using namespace Qt::StringLiterals;

namespace {

// The sheet's actions, made once and shown as the record now allows.
struct Actions {
    // Guarded pointers, because the body callback keeps copies that can outlast the buttons.
    QPointer<QPushButton> remove;
    QPointer<QPushButton> copy;
    QPointer<QPushButton> edit;
    QPointer<QPushButton> postpone;
    QPointer<QPushButton> done;
};

bool repeatedEvent(const Entity &record)
{
    return record.kind() == u"event" && repeats(record.data());
}

// Makes new widgets without a parent at each call and hands them to the caller. The tests for
// sections are independent, so a record can get several of them, in the order they are written.
QList<QWidget *> bodyOf(const SheetContext &sheet, const Entity &r)
{
    const OrvoController &controller = sheet.context.controller();
    const Domain &domain = domainOf(r.kind());
    const Palette &palette = currentPalette();
    auto *pill = new Pill({ .text = kindLabels().label(r.kind()),
        .color = domain.colorIn(palette),
        .background = domain.tintIn(palette),
        .icon = domain.icon });
    pill->setObjectName(u"kindPill"_s);
    auto *pillRow = new QWidget;
    auto *pillLayout = new QHBoxLayout(pillRow);
    pillLayout->setContentsMargins(0, 0, 0, 0);
    pillLayout->addWidget(pill);
    pillLayout->addStretch(1);

    // A project's stage is kept out of the facts because its own details follow below.
    QSet<QString> skip;
    if (r.kind() == u"project")
        skip.insert(u"stage"_s);
    auto *facts = new InfoGrid(factsOf(controller, r, sheet.today, skip));
    facts->setObjectName(u"facts"_s);
    // Which record the sheet shows, for whoever looks at it from outside.
    facts->setProperty("recordId", r.id());
    QList<QWidget *> body { pillRow, facts };
    if (r.kind() == u"project")
        body += projectDetails(sheet, r);
    body += connectionsOf(sheet, r);
    // The list of operations appears only when there is at least one item.
    if (!dataMaps(r.data(), "items").isEmpty())
        body.append(operationList(r));
    if (const QString notes = r.text("notes"); !notes.isEmpty()) {
        body.append(plainLabel(u"Notes"_s, TextStyle::bodySmall));
        QLabel *text = plainLabel(notes, TextStyle::bodyMedium);
        text->setObjectName(u"notes"_s);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body.append(text);
    }
    if (isAppliance(r))
        body += documentsSection(
            sheet, r, u"Garanties et notices"_s, u"Notice, facture et garantie"_s);
    if (r.kind() == u"document") {
        QWidget *state = mutedText(documentState(controller, r));
        state->setObjectName(u"documentState"_s);
        body.append(state);
    }
    if (r.kind() == u"equipment" || r.kind() == u"plumbing")
        body += historySection(sheet, r);
    return body;
}

// Runs with each rebuild of the body, so the buttons follow a change of rights or a task that gets
// done while the sheet is open.
void showActions(const Actions &actions, const OrvoController &controller, const Entity &r)
{
    const bool editable = controller.editable(r);
    // Reporting and finishing need a task that is both editable and not yet done.
    const bool openTask = r.kind() == u"task" && r.text("done") != u"true" && editable;
    const auto show = [](QPushButton *button, bool shown) {
        if (button)
            button->setVisible(shown);
    };
    show(actions.remove, editable);
    // Saving a copy changes nothing in the record, so it does not depend on the right to edit.
    show(actions.copy, r.kind() == u"document");
    show(actions.edit, editable);
    show(actions.postpone, openTask);
    show(actions.done, openTask);
}

// What the sheet's actions share: the page side, and the record now.
struct Sheet {
    SheetContext context;
    // The record as it was opened. It has to stay the occurrence for a repeated event, since now()
    // takes the date from it.
    EntityPtr given;

    EntityPtr now() const { return nowOf(context.context.controller(), given); }
};

QCoro::Task<> removeFrom(std::shared_ptr<Sheet> sheet, QPointer<QWidget> inside)
{
    const EntityPtr r = sheet->now();
    // False stands for the whole record, so anything but a repeated event goes on without the
    // question.
    std::optional<bool> once = false;
    if (repeatedEvent(*r)) {
        auto asking = askOnce(inside, u"Supprimer"_s);
        once = co_await asking;
    }
    // An empty answer is a cancelled question; a null pointer means the panel went while it was
    // open.
    if (!once || !inside)
        co_return;
    if (*once) {
        // Removing one date is a save: the series stays and gains a skipped date.
        auto skippingOne
            = PagePart(*inside, sheet->context.context).attempting([r](OrvoController &controller) {
                  return controller.save(records::skipping(controller, *r));
              });
        co_await skippingOne;
        if (inside)
            closePanel(inside, {});
        co_return;
    }
    // Choosing the whole series still leads to this confirmation. The occurrence has the series'
    // id, so the series is what gets removed.
    auto removing = confirmRemoval(PagePart(*inside, sheet->context.context), *r);
    const bool removed = co_await removing;
    // When the removal is not confirmed the sheet stays open.
    if (removed && inside)
        closePanel(inside, {});
}

QCoro::Task<> editFrom(std::shared_ptr<Sheet> sheet, QPointer<QWidget> inside)
{
    const EntityPtr r = sheet->now();
    std::optional<bool> once = false;
    if (repeatedEvent(*r)) {
        auto asking = askOnce(inside, u"Modifier"_s);
        once = co_await asking;
    }
    // The form opens from the page and not from the button, because the sheet may be closed by
    // then.
    const QPointer<QWidget> page = sheet->context.page;
    Navigation *navigation = sheet->context.context.navigation;
    if (!once || !page || !navigation)
        co_return;
    FormRequest request;
    request.kind = r->kind();
    if (*once) {
        if (inside)
            closePanel(inside, {});
        // One date opens as values without the series keys, so what is saved is an event of its
        // own.
        request.values = alone(*r);
        // The outer function receives the edited event and the inner one the controller, so the
        // series is read when the save runs and not when the form opens. The occurrence is copied
        // for that later moment.
        request.onSave = [occurrence = *r](Entity single) {
            return [occurrence, single](OrvoController &controller) {
                // The date leaves the series in the same write that keeps it on its own.
                return controller.saveAll({ single, skipping(controller, occurrence) });
            };
        };
    } else {
        // The form for the whole series needs the stored series, not the occurrence that now()
        // returns. For a series starting on 3 March and opened on 17 March, the occurrence says 17
        // March, and saving it would move the start of the series.
        const EntityPtr stored = sheet->context.context.controller().find(r->id());
        request.entity = stored ? stored : r;
    }
    auto opening = navigation->openForm(page, std::move(request));
    co_await opening;
}

QCoro::Task<> postponeFrom(std::shared_ptr<Sheet> sheet, QPointer<QWidget> inside)
{
    const EntityPtr r = sheet->now();
    // Closed before postponing, so the rest runs from the page and does not depend on a button
    // that may be gone.
    if (inside)
        closePanel(inside, {});
    const QPointer<QWidget> page = sheet->context.page;
    if (!page)
        co_return;
    auto postponing = postponeTask(PagePart(*page, sheet->context.context), *r);
    co_await postponing;
}

QCoro::Task<> completeFrom(std::shared_ptr<Sheet> sheet, QPointer<QWidget> inside)
{
    const EntityPtr r = sheet->now();
    if (!inside)
        co_return;
    // Unlike postponing, this runs from the button, and the sheet closes only after the task has
    // been handled.
    auto completing = completeTask(PagePart(*inside, sheet->context.context), *r);
    co_await completing;
    if (inside)
        closePanel(inside, {});
}

// The colour is passed as a pointer to a Palette member, so the caller names a role and the value
// is read from the current palette when the button is made.
QPushButton *actionButton(const QString &text, ButtonStyle style, const QString &name,
    const QString &iconName, QRgb Palette::*color)
{
    QPushButton *button = makeButton(text, style, name);
    if (!iconName.isEmpty())
        button->setIcon(icon(iconName, currentPalette().color(currentPalette().*color)));
    return button;
}

} // namespace

QCoro::Task<> showDetails(PagePart from, EntityPtr given)
{
    QWidget *context = from.widget();
    // This reference points into `from`, which is taken by value and so lives as long as the
    // coroutine.
    const PageContext &page = from.context();
    if (!context || !page.hasController() || !given)
        co_return;
    const QDateTime now = page.now();
    // Shared because the callbacks and the running actions each hold it, whichever ends last. The
    // day is worked out once at opening and serves every rebuild.
    auto sheet = std::make_shared<Sheet>(
        Sheet { SheetContext { context, page, format::today(now) }, given });

    Actions actions;
    actions.remove = makeButton(u"Supprimer"_s, ButtonStyle::text, u"sheetRemove"_s);
    actions.remove->setProperty("textStyle", u"danger"_s);
    actions.copy = actionButton(u"Enregistrer une copie"_s, ButtonStyle::text, u"sheetCopy"_s,
        u"download"_s, &Palette::primary);
    actions.edit = actionButton(
        u"Modifier"_s, ButtonStyle::text, u"sheetEdit"_s, u"edit"_s, &Palette::primary);
    actions.postpone = actionButton(
        u"Reporter"_s, ButtonStyle::text, u"sheetPostpone"_s, u"snooze"_s, &Palette::primary);
    actions.done = actionButton(
        u"C’est fait"_s, ButtonStyle::filled, u"sheetDone"_s, u"check"_s, &Palette::onPrimary);

    // Each action runs inside attempt, on the record as it is when pressed.
    using Step = QCoro::Task<> (*)(std::shared_ptr<Sheet>, QPointer<QWidget>);
    // The four steps share one signature so that a single helper can connect them. The button is
    // also the context of the connection, which ends with it, and the step gets a guarded pointer
    // because the button can go while it runs.
    const auto wire = [sheet](QPushButton *button, Step step) {
        QObject::connect(button, &QPushButton::clicked, button, [sheet, button, step] {
            QPointer<QWidget> inside = button;
            components::launch(button, [sheet, inside, step]() -> QCoro::Task<> {
                auto running = step(sheet, inside);
                co_await running;
            });
        });
    };
    wire(actions.remove, &removeFrom);
    wire(actions.edit, &editFrom);
    wire(actions.postpone, &postponeFrom);
    wire(actions.done, &completeFrom);
    // Wired apart because saveCopy() takes a page part and a record instead of the shared Sheet.
    QObject::connect(
        actions.copy, &QPushButton::clicked, actions.copy, [sheet, copy = actions.copy] {
            components::launch(copy, [sheet, inside = QPointer<QWidget>(copy)]() -> QCoro::Task<> {
                if (!inside)
                    co_return;
                auto saving = saveCopy(PagePart(*inside, sheet->context.context), *sheet->now());
                co_await saving;
            });
        });

    LivePanelContent content;
    content.objectName = u"recordSheet"_s;
    // Reads the stored record directly, since a title does not depend on the date opened. When
    // nothing is stored under the id, the record as given supplies it.
    content.title = [sheet] {
        const PageContext &page = sheet->context.context;
        if (!page.hasController())
            return QString();
        const EntityPtr stored = page.controller().find(sheet->given->id());
        return titleText(stored ? *stored : *sheet->given);
    };
    content.body = [sheet, actions] {
        const PageContext &page = sheet->context.context;
        // Without a controller there is no record to read, so the body is empty.
        if (!page.hasController())
            return QList<QWidget *>();
        // Read once, so the buttons and the body describe the same state of the record.
        const EntityPtr r = sheet->now();
        showActions(actions, page.controller(), *r);
        return bodyOf(sheet->context, *r);
    };
    // All five are handed over, hidden ones included, since a later rebuild may show them.
    content.actions
        = { actions.remove, actions.copy, actions.edit, actions.postpone, actions.done };
    auto showing = showPanel(context, page.controller(), std::move(content));
    co_await showing;
}

void openSheet(PagePart from, EntityPtr record)
{
    // Both are captured by value because the coroutine can go on after this function has returned.
    from.run([from, record]() -> QCoro::Task<> {
        auto showing = showDetails(from, record);
        co_await showing;
    });
}

} // namespace toravel::records
