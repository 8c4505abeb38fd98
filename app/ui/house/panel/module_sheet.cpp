/*
 * Builds the sheet of one module and runs it as a coroutine that ends when the sheet closes. The
 * helpers turn records into texts and small widgets. showModule makes the three action buttons
 * once, then hands the panel closures for the title and the body, which read the module anew
 * through a shared lookup each time they are called. The same body closure shows or hides the
 * buttons to match the module's present state. Clicks go back to the page through guarded
 * pointers, and the writes for verifying and moving load the stored records again by id before
 * they save.
 */
#include "ui/house/panel/module_sheet.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/panel.h"
#include "core/panel_arrangement.h"
#include "core/plumbing.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/menu_button.h"
#include "ui/components/panel.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/house/panel/panel_page.h"
#include "ui/house/panel/panel_rows.h"
#include "ui/records/record_actions.h"
#include "ui/records/record_facts.h"
#include "ui/records/record_sheet.h"
#include "ui/records/sheet_sections.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace toravel {

namespace module_sheet {

// A module with a number but no title, or the reverse, gives the one part alone.
QString titleOf(const Entity &module)
{
    QStringList parts { module.text("number"), titleText(module) };
    // Dropping empty parts before the join keeps a stray separator from the start or end of the
    // title.
    parts.removeAll(QString());
    return parts.join(u" · ");
}

// The sheet shows its feeding section, with loads, appliances and the link button, on this answer
// alone. An "rcd" is not in the set, so such a module goes straight to its facts, and an empty
// device text fails the lookup in the same way.
bool feeds(const Entity &module)
{
    static const QSet<QString> feeding { u"breaker"_s, u"rcbo"_s, u"contactor"_s, u"relay"_s,
        u"socket"_s, u"other"_s };
    return feeding.contains(module.text("device"));
}

// The index counts from zero while the text counts from one: index 2 in a row of 7 reads "position
// 3 sur 7".
QString placeText(const QString &rowLabel, qsizetype index, qsizetype count)
{
    return u"%1, position %2 sur %3"_s.arg(rowLabel).arg(index + 1).arg(count);
}

// The link is stored on the protected module, not on the protector, so finding the protected ones
// takes a pass over every circuit in the source. The list is empty when no circuit names this id.
QList<EntityPtr> protectedBy(const RecordSource &source, const Entity &module)
{
    QList<EntityPtr> protectedOnes;
    for (const EntityPtr &each : source.list(u"circuit"_s)) {
        if (each->text("protectedBy") == module.id())
            protectedOnes.append(each);
    }
    return protectedOnes;
}

} // namespace module_sheet

namespace {

// The sheet's actions, made once and shown as the module now allows.
struct SheetActions {
    // The pointers turn null once a button is destroyed, which is why the body closure tests each
    // one before it touches it.
    QPointer<QPushButton> remove;
    QPointer<QPushButton> edit;
    QPointer<QPushButton> verify;
};

// The object name is optional and stays empty by default. Wrapping lets a long heading take
// several lines.
QWidget *heading(const QString &text, const QString &name = {})
{
    QLabel *label = plainLabel(text, TextStyle::titleMedium);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QWidget *muted(const QString &text, const QString &name)
{
    QWidget *label = records::mutedText(text);
    label->setObjectName(name);
    return label;
}

// One load line: what it feeds, and the room when there is one.
QWidget *loadLine(const Json &load)
{
    const Palette &palette = currentPalette();
    auto *line = new QWidget;
    line->setObjectName(u"loadLine"_s);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::small);
    auto *power = new QLabel(line);
    power->setPixmap(icon(u"power", domainOf(u"circuit").colorIn(palette)).pixmap(20, 20));
    row->addWidget(power);
    QLabel *label = plainLabel(dataText(load, "label"), TextStyle::bodyLarge, line);
    label->setFont(interfaceFont(15, QFont::DemiBold));
    row->addWidget(label);
    // The room icon and text come as a pair, so a load without a room leaves no lone icon behind.
    if (const QString room = dataText(load, "room"); !room.isEmpty()) {
        auto *place = new QLabel(line);
        place->setPixmap(icon(u"meeting_room", palette.color(palette.muted)).pixmap(16, 16));
        row->addWidget(place);
        row->addWidget(muted(room, u"loadRoom"_s));
    }
    // The stretch takes the spare width and keeps the icon and texts packed to the left.
    row->addStretch(1);
    return line;
}

// The subtitle of an appliance the module feeds: its kind of point, place and water supplies.
QString applianceSubtitle(const RecordSource &source, const Entity &appliance)
{
    // Parts are gathered in display order with empty ones allowed, then filtered once at the end.
    // A plumbing appliance whose location is empty thus still reads cleanly, as its kind of point
    // followed by its supplies.
    QStringList parts;
    if (appliance.kind() == u"plumbing")
        parts.append(plumbingPoints().label(appliance.text("point")));
    parts.append(appliance.text("location"));
    // A supply reference that yields no label becomes an empty string here and is dropped below
    // with the other empty parts.
    for (const QString &reference : suppliesOf(appliance))
        parts.append(supplyLabel(source, reference).value_or(QString()));
    parts.removeAll(QString());
    return parts.join(u" · ");
}

} // namespace

// The module is taken by value because the coroutine's frame outlives the call: its id is needed
// again after the sheet has closed, to clear the highlight.
QCoro::Task<> PanelPage::showModule(Entity module)
{
    // The page and the controller may be destroyed while the sheet is open or a task is suspended,
    // so the closures hold guarded pointers and test them before use.
    const QPointer<PanelPage> self(this);
    const QPointer<const OrvoController> records(&controller());
    auto given = std::make_shared<Entity>(module);
    // Gives the module as stored at the moment of the call. When the controller is gone or the id
    // is no longer found, it falls back to the module the sheet was opened with, so callers get an
    // entity in either case.
    const auto now = [given, records]() -> Entity {
        const EntityPtr stored = records ? records->find(given->id()) : nullptr;
        return stored ? *stored : *given;
    };
    // Marks the module on the drawing while its sheet is open; the end of this coroutine takes the
    // mark away.
    setHighlighted(module.id());

    SheetActions actions;
    actions.remove = makeButton(u"Supprimer"_s, ButtonStyle::text, u"sheetRemove"_s);
    actions.remove->setProperty("textStyle", u"danger"_s);
    actions.remove->setProperty("tone", u"danger"_s);
    actions.edit = makeButton(u"Modifier"_s, ButtonStyle::text, u"sheetEdit"_s);
    actions.edit->setIcon(icon(u"edit", currentPalette().color(currentPalette().primary)));
    actions.verify = makeButton(u"Vérifié aujourd’hui"_s, ButtonStyle::filled, u"sheetVerify"_s);

    // The button is also the context of the connection, so the handler goes away with it.
    QObject::connect(actions.verify, &QPushButton::clicked, actions.verify, [self, now] {
        if (!self)
            return;
        // The day is fixed at the click, outside the task, so a save that runs later still records
        // the day on which the user confirmed.
        const QString day = isoDate(self->today());
        self->attempt([id = now().id(), day](OrvoController &writable) -> QCoro::Task<> {
            // The module as stored now: what another device changed meanwhile stays.
            const Entity stored = records::storedForChange(writable, id);
            // Changes are made on a copy of the whole data, so keys other than the two set here
            // are saved as they were.
            Json data = stored.data();
            // Leaving "check" also changes this button's wording the next time the body is built.
            data["status"] = "ok";
            data["verified"] = day.toStdString();
            auto saving = writable.save(stored.copy({ .data = std::move(data) }));
            co_await saving;
        });
    });
    QObject::connect(actions.edit, &QPushButton::clicked, actions.edit, [self, now] {
        if (!self)
            return;
        // The module is read at the click, so the form opens on its present values rather than
        // those from when the sheet was opened.
        self->run([self, module = now()]() -> QCoro::Task<> {
            if (!self)
                co_return;
            FormRequest request;
            request.kind = u"circuit"_s;
            request.entity = Entity::share(module);
            auto editing = self->navigation().openForm(self, std::move(request));
            co_await editing;
        });
    });
    QObject::connect(actions.remove, &QPushButton::clicked, actions.remove,
        [self, now, inside = QPointer<QWidget>(actions.remove)] {
            // The button itself serves as the handle to the sheet: the confirmation is attached to
            // it, and closing the panel starts from it.
            if (!self)
                return;
            self->run([self, inside, module = now()]() -> QCoro::Task<> {
                if (!self || !inside)
                    co_return;
                // The module's own panel, and its numbering, as they were before the removal.
                const EntityPtr panel = self->controller().find(module.text("panelId"));
                // Whether the panel numbers itself is read before the removal, since the marks it
                // is judged by may change once the module is gone. The answer is then handed to
                // the renumbering.
                const bool automatic
                    = panel && !panel->deleted() && autoNumbered(self->controller(), *panel);
                auto removing = records::confirmRemoval(PagePart(*inside, self->context()), module);
                // A refused confirmation ends the task with nothing renumbered and the sheet still
                // open. The page is tested again because it may have gone while the question was
                // shown.
                const bool removed = co_await removing;
                if (!removed || !self)
                    co_return;
                // A module whose panel is missing or deleted has no neighbours to renumber, so
                // this step is skipped and the sheet simply closes.
                if (panel && !panel->deleted()) {
                    auto numbering = self->attempting(
                        [panel, automatic](OrvoController &writable) -> QCoro::Task<> {
                            auto renumbering = renumber(writable, *panel, automatic);
                            co_await renumbering;
                        });
                    // The renumbering is awaited before the sheet closes, and the button is tested
                    // once more since the sheet may have been closed meanwhile.
                    co_await numbering;
                }
                if (inside)
                    closePanel(inside, {});
            });
        });

    LivePanelContent content;
    content.objectName = u"moduleSheet"_s;
    content.title = [now] { return module_sheet::titleOf(now()); };
    // Each call makes a fresh list of widgets, while the action buttons are the same ones
    // throughout and have their visibility and text adjusted here.
    content.body = [self, records, now, actions]() -> QList<QWidget *> {
        if (!self || !records)
            return {};
        const OrvoController &controller = *records;
        const Entity r = now();
        // One answer governs the whole sheet: without the right to edit, the actions, the link
        // button and the placement section are all left out, and the rest stays readable.
        const bool editable = controller.editable(r);
        if (actions.remove)
            actions.remove->setVisible(editable);
        if (actions.edit)
            actions.edit->setVisible(editable);
        if (actions.verify) {
            actions.verify->setVisible(editable);
            // Both wordings lead to the same click handler; a module to check just gets the more
            // pressing one.
            actions.verify->setText(
                r.text("status") == u"check" ? u"Marquer vérifié"_s : u"Vérifié aujourd’hui"_s);
        }
        QList<QWidget *> body;

        // A module whose own panel is missing or deleted is treated as belonging to the panel of
        // the page, so it can still be placed from here.
        EntityPtr panel = controller.find(r.text("panelId"));
        if (!panel || panel->deleted())
            panel = self->panel();
        // Empty when there is no panel or the module has no place on it; the text and the buttons
        // of the placement section depend on this.
        const std::optional<panel_rows::Location> location
            = panel ? panel_rows::locate(controller, *panel, r) : std::nullopt;

        // Read before the feeding section because the facts further down also depend on whether
        // there are loads.
        const QList<Json> loads = loadsOf(r);
        if (module_sheet::feeds(r)) {
            body.append(heading(u"Ce qu’il alimente"_s, u"feedsHeading"_s));
            const QList<EntityPtr> appliances = poweredBy(controller, r);
            // The spare text comes first, so a spare module is told apart from one whose loads
            // were not filled in. The second text needs both lists empty: a single linked
            // appliance is enough to suppress it.
            if (isSpare(r))
                body.append(muted(u"Libre : ce disjoncteur n’alimente rien pour l’instant."_s,
                    u"feedsNothing"_s));
            else if (loads.isEmpty() && appliances.isEmpty())
                body.append(muted(u"Non renseigné."_s, u"feedsNothing"_s));
            for (const Json &load : loads)
                body.append(loadLine(load));
            for (const EntityPtr &appliance : appliances) {
                // The tap handler keeps its own pointer to the appliance, so it does not depend on
                // the list, which is gone once the body is built.
                auto *tile = new ItemTile({ .title = titleText(*appliance),
                    .subtitle = applianceSubtitle(controller, *appliance),
                    .domain = domainOf(appliance->kind()),
                    .onTap = [self, appliance] {
                        if (!self)
                            return;
                        records::openSheet(self->part(), appliance);
                    } });
                tile->setObjectName(u"fedAppliance"_s);
                body.append(tile);
            }
            if (editable) {
                QPushButton *link
                    = makeButton(u"Relier un équipement"_s, ButtonStyle::text, u"linkAppliance"_s);
                link->setIcon(icon(u"link", currentPalette().color(currentPalette().primary)));
                QObject::connect(link, &QPushButton::clicked, link, [self, now] {
                    if (!self)
                        return;
                    self->run([self, module = now()]() -> QCoro::Task<> {
                        if (!self)
                            co_return;
                        auto linking = self->connectAppliance(module);
                        co_await linking;
                    });
                });
                // The holder and its stretch keep the button at its natural width instead of
                // letting it fill the sheet.
                auto *holder = new QWidget;
                auto *line = new QHBoxLayout(holder);
                line->setContentsMargins(0, 0, 0, 0);
                line->addWidget(link);
                line->addStretch(1);
                body.append(holder);
            }
        }

        // Each load states its own room, so a single load is enough to drop the rooms from the
        // facts and avoid saying them twice.
        QSet<QString> skip;
        if (!loads.isEmpty())
            skip.insert(u"rooms"_s);
        auto *facts = new InfoGrid(records::factsOf(controller, r, self->today(), skip));
        facts->setObjectName(u"facts"_s);
        body.append(facts);

        if (const QString notes = r.text("notes"); !notes.isEmpty()) {
            body.append(plainLabel(u"Notes"_s, TextStyle::bodySmall));
            QLabel *text = plainLabel(notes, TextStyle::bodyMedium);
            text->setObjectName(u"notes"_s);
            text->setWordWrap(true);
            // Lets the user select and copy a note with the mouse.
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            body.append(text);
        }

        const QList<EntityPtr> protectedOnes = module_sheet::protectedBy(controller, r);
        if (!protectedOnes.isEmpty()) {
            // The word stays plural whatever the count.
            body.append(
                heading(u"Protège %1 modules"_s.arg(protectedOnes.size()), u"protectsHeading"_s));
            auto *chips = new QWidget;
            auto *flow = new FlowLayout(chips, gap::small, gap::small);
            flow->setContentsMargins(0, 0, 0, 0);
            for (const EntityPtr &each : protectedOnes) {
                auto *chip = new Chip(module_sheet::titleOf(*each), false, chips);
                chip->setObjectName(u"protectedChip"_s);
                // The chips carry no action, so they are kept out of the keyboard's tab order.
                chip->setFocusPolicy(Qt::NoFocus);
                flow->addWidget(chip);
            }
            body.append(chips);
        }

        // Placement needs a panel to work on as well as the right to edit.
        if (panel && editable) {
            body.append(heading(u"Emplacement"_s, u"placeHeading"_s));
            body.append(muted(location ? module_sheet::placeText(location->row.label,
                                  location->index, location->row.modules.size())
                                       : module_sheet::unplacedText.toString(),
                u"placeText"_s));
            // The note about manual marks concerns these devices. It is shown when the panel is
            // not numbered automatically, so a socket gets no note even on a manually numbered
            // panel.
            static const QSet<QString> numbered { u"breaker"_s, u"rcbo"_s, u"rcd"_s,
                u"contactor"_s };
            if (numbered.contains(r.text("device")) && !autoNumbered(controller, *panel)) {
                QLabel *note = plainLabel(
                    u"Les repères de ce tableau sont saisis à la main : ils ne changent pas "
                    u"quand un module est déplacé. Pour qu’ils suivent la place : menu du "
                    u"tableau, « Repères selon la place (Q1, Q2…) »."_s,
                    TextStyle::bodySmall);
                note->setObjectName(u"manualNote"_s);
                note->setFont(interfaceFont(13));
                note->setWordWrap(true);
                body.append(note);
            }
            auto *moves = new QWidget;
            auto *flow = new FlowLayout(moves, gap::small, gap::small);
            flow->setContentsMargins(0, 0, 0, 0);
            // The add button's handler runs long after this function has returned, so it captures
            // a copy of the panel.
            const Entity placedPanel = *panel;
            // Every move reads the panel and the module again when it saves; each row of the
            // menu below holds one, so it keeps their ids only.
            const auto move = [self, panelId = panel->id(), id = r.id()](
                                  const QString &rowId, qint64 at) {
                if (!self)
                    return;
                // The closure owns copies of the ids, the row and the position, as the save may
                // still be running after the menu or button that started it is gone.
                self->attempt([panelId, id, rowId, at](OrvoController &writable) -> QCoro::Task<> {
                    const Entity current = records::storedForChange(writable, panelId);
                    const Entity module = records::storedForChange(writable, id);
                    auto moving = moveModule(writable, current, module, rowId, at);
                    co_await moving;
                });
            };
            const QList<PanelRow> rows = rowsOf(controller, *panel);
            // Moving left or right needs a present place. The two buttons are disabled at the
            // ends: in a row of three, index 0 can only go right to 1, and index 2 can only go
            // left to 1.
            if (location) {
                const QString rowId = location->row.id;
                const qsizetype index = location->index;
                QPushButton *left = makeButton(u"Gauche"_s, ButtonStyle::outlined, u"moveLeft"_s);
                left->setIcon(icon(u"chevron_left"));
                left->setEnabled(index > 0);
                QObject::connect(left, &QPushButton::clicked, left,
                    [move, rowId, index] { move(rowId, index - 1); });
                flow->addWidget(left);
                QPushButton *right = makeButton(u"Droite"_s, ButtonStyle::outlined, u"moveRight"_s);
                right->setIcon(icon(u"chevron_right"));
                right->setEnabled(index < location->row.modules.size() - 1);
                QObject::connect(right, &QPushButton::clicked, right,
                    [move, rowId, index] { move(rowId, index + 1); });
                flow->addWidget(right);
            }
            // A placed module needs a second row to go to, whereas an unplaced one gets the menu
            // even when the panel has a single row, as that is how it is first placed.
            if (rows.size() >= 2 || !location) {
                auto *change = new MenuButton(u"swap_horiz"_s, u"Changer de rangée"_s, moves);
                change->setObjectName(u"changeRow"_s);
                change->setText(u"Changer de rangée"_s);
                change->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                for (const PanelRow &row : rows) {
                    // The row the module already sits in is not offered.
                    if (location && row.id == location->row.id)
                        continue;
                    change->addItem(row.label, [move, rowId = row.id] { move(rowId, 999); });
                }
                flow->addWidget(change);
            }
            if (location) {
                QPushButton *add
                    = makeButton(u"Ajouter un module à droite"_s, ButtonStyle::text, u"addRight"_s);
                add->setIcon(icon(u"add", currentPalette().color(currentPalette().primary)));
                const PanelRow row = location->row;
                // The new module goes right after this one: from index 2 it is added at position
                // 3.
                const qsizetype at = location->index + 1;
                QObject::connect(add, &QPushButton::clicked, add,
                    [self, placedPanel, row, at, inside = QPointer<QWidget>(add)] {
                        // The sheet is closed before the page starts adding, so what follows
                        // captures the page and plain values but not the button.
                        if (inside)
                            closePanel(inside, {});
                        if (!self)
                            return;
                        self->run([self, placedPanel, row, at]() -> QCoro::Task<> {
                            if (!self)
                                co_return;
                            auto adding = self->addModule(placedPanel, row, at);
                            co_await adding;
                        });
                    });
                flow->addWidget(add);
            }
            body.append(moves);
        }
        return body;
    };
    // The list follows the order of the buttons' roles: removing, editing, then the filled main
    // action.
    content.actions = { actions.remove, actions.edit, actions.verify };
    auto showing = toravel::showPanel(this, controller(), std::move(content));
    // Suspends until the sheet is closed. Afterwards the highlight is cleared if it is still this
    // module's, so a highlight set meanwhile for another module stays.
    co_await showing;
    // Whatever closed the sheet, the module is no longer drawn as found.
    if (self && self->_highlightedId == module.id())
        self->setHighlighted(std::nullopt);
}

} // namespace toravel
