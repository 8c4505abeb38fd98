/*
 * Lets the user rebuild a home's electrical panel row by row inside the wizard, or shows a card
 * with previews when the home already has a panel. The draft is the one source for what is drawn:
 * the menus, the tiles and the module sheet change it, then refresh() renews the header and
 * replaces the whole board. Adding, editing and removing a row are coroutines that may wait on an
 * open panel, so they carry ids across the wait, check that the view still exists and look the row
 * or module up again. The sheet's "next" answer leads back into add(), which opens the next sheet.
 */
#include "ui/house/setup/panel_step.h"

#include "core/format.h"
#include "core/panel.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/menu_button.h"
#include "ui/components/panel.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/panel/panel_drawing.h"
#include "ui/house/panel/panel_preview.h"
#include "ui/house/panel/panel_rows.h"
#include "ui/house/setup/panel_step_sheet.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace toravel::setup {

namespace {

QLabel *mutedText(const QString &text, qreal size, QWidget *parent)
{
    QLabel *label = plainLabel(text, TextStyle::bodySmall, parent);
    label->setFont(interfaceFont(size));
    label->setWordWrap(true);
    return label;
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("card", true);
    return frame;
}

// Indexes count from 0 and labels from 1, so the top row, index 0, reads "Rangée 1".
QString rowLabel(qsizetype index)
{
    return u"Rangée %1"_s.arg(index + 1);
}

} // namespace

// Walks the rows for the module and protector counts, then the draft's numbers for the range. A
// part whose count is zero is left out, and a draft without modules gets a sentence of its own
// instead.
QString panelSummary(const PanelDraft &draft)
{
    qsizetype modules = 0;
    qsizetype protectors = 0;
    for (const auto &row : draft.rows()) {
        for (const auto &module : row->modules.items()) {
            ++modules;
            // Only the "rcd" device counts as a protector here, the same test as in groups(); a
            // combined "rcbo" module counts as a plain module.
            if (module->line(u"device"_s) == u"rcd")
                ++protectors;
        }
    }
    if (modules == 0)
        return u"Aucun module pour l’instant"_s;
    QStringList parts { format::counted(modules, u"module"_s, u"modules"_s) };
    if (protectors > 0)
        parts.append(format::counted(protectors, u"différentiel"_s, u"différentiels"_s));
    // The range is built from a count, not from the highest number: two modules numbered Q1 and Q2
    // give "Q1 à Q2". It relies on the Q numbers starting at 1 and having no gaps; numbers with
    // another prefix are not counted.
    qsizetype numbered = 0;
    for (const auto &[id, number] : draft.numbers()) {
        if (number.startsWith(u'Q'))
            ++numbered;
    }
    if (numbered > 0)
        parts.append(u"Q1 à Q%1"_s.arg(numbered));
    return parts.join(u" · "_s);
}

// Searches row by row, left to right, and stops at the first match. The pointers in the result
// point into objects the draft owns, so they must not be kept across a change of the draft or a
// co_await; callers keep the module id and ask again. Both indexes count from 0.
std::optional<ModulePlace> placeOf(const PanelDraft &draft, const QString &moduleId)
{
    const auto &rows = draft.rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto &items = rows[r]->modules.items();
        for (std::size_t m = 0; m < items.size(); ++m) {
            if (items[m]->id() == moduleId)
                return ModulePlace { rows[r].get(), items[m].get(), qsizetype(r), qsizetype(m) };
        }
    }
    return std::nullopt;
}

// Reads the recorded home, not the draft. The number in the sentence is the count of the home's
// "circuit" records, and a home with several panels gets one preview under the other.
QWidget *describedPanelCard(const RecordSource &source, const QString &homeId, QWidget *parent)
{
    QFrame *frame = card(parent);
    frame->setObjectName(u"describedPanel"_s);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(gap::large, gap::large, gap::large, gap::large);
    column->setSpacing(gap::medium);
    const qsizetype circuits = inHome(source, u"circuit"_s, homeId).size();
    QLabel *text = plainLabel(u"Votre tableau est déjà décrit (%1 modules). Vous le compléterez "
                              u"depuis la page de la maison."_s.arg(circuits),
        TextStyle::bodyLarge, frame);
    text->setObjectName(u"describedText"_s);
    text->setWordWrap(true);
    column->addWidget(text);
    // The callback is empty because this card has nothing to do when a preview calls back.
    for (const EntityPtr &panel : panelsOf(source, homeId))
        column->addWidget(new PanelPreview(
            source, *panel, [] {}, frame));
    return frame;
}

QWidget *panelStepContent(const PageContext &page, PanelDraft &draft, const QString &homeId,
    std::function<void()> redraw, QWidget *parent)
{
    // The view draws itself again after each change; the wizard's redraw is not needed.
    Q_UNUSED(redraw);
    // The choice is made again on each call, so once a panel is recorded for the home the draft is
    // no longer offered for editing here.
    if (!panelsOf(page.controller(), homeId).isEmpty())
        return describedPanelCard(page.controller(), homeId, parent);
    return new PanelStep(page, draft, parent);
}

// --- PanelStep ----------------------------------------------------------------------------

PanelStep::PanelStep(const PageContext &page, PanelDraft &draft, QWidget *parent)
    : QWidget(parent)
    , PageSection(*this, page)
    , _draft(draft)
{
    setObjectName(u"panelStep"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap::large);
    QLabel *intro = mutedText(
        u"Reproduisez votre tableau tel qu’il est au mur : rangée par rangée, de gauche à droite, "
        u"en touchant + au bout de chaque rail. Les repères Q1, Q2… et le différentiel qui "
        u"protège chaque disjoncteur suivent sa place : déplacez un module, tout se met à jour."_s,
        15, this);
    intro->setObjectName(u"panelIntro"_s);
    column->addWidget(intro);

    QFrame *frame = card(this);
    frame->setObjectName(u"panelCard"_s);
    // Kept because redrawBoard() needs the card as the parent of each new board.
    _card = frame;
    auto *inside = new QVBoxLayout(frame);
    inside->setContentsMargins(gap::large, gap::large, gap::large, gap::large);
    inside->setSpacing(gap::large);

    auto *header = new QHBoxLayout;
    header->setSpacing(gap::medium);
    header->addWidget(new IconBadge({ .domain = domainOf(u"circuit"), .size = 40 }, frame));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    _name = plainLabel({}, TextStyle::titleMedium, frame);
    _name->setObjectName(u"panelName"_s);
    _summary = plainLabel({}, TextStyle::bodySmall, frame);
    _summary->setObjectName(u"panelSummary"_s);
    titles->addWidget(_name);
    titles->addWidget(_summary);
    header->addLayout(titles, 1);
    inside->addLayout(header);

    // A QBoxLayout rather than a QHBoxLayout, so that fitToWidth() can turn its direction without
    // rebuilding the fields and losing the focus or the cursor.
    _fields = new QBoxLayout(QBoxLayout::LeftToRight);
    _fields->setSpacing(gap::medium);
    _titleField = new CaptionedField({ .caption = u"Nom du tableau"_s }, frame);
    _titleField->setObjectName(u"panelTitleField"_s);
    // The field edits the draft's own text editor, so nothing has to be copied back when the step
    // is left.
    _titleField->bind(&_draft.title());
    _locationField = new CaptionedField(
        { .caption = u"Où se trouve-t-il ?"_s, .hint = u"Entrée, garage…"_s }, frame);
    _locationField->setObjectName(u"panelLocationField"_s);
    _locationField->bind(&_draft.location());
    _fields->addWidget(_titleField, 1);
    _fields->addWidget(_locationField, 1);
    inside->addLayout(_fields);
    // Typing a title redraws only the header. Going through refresh() would rebuild the board on
    // each keystroke, though no tile depends on the title. The location is not shown in the
    // header, so it needs no such connection.
    connect(&_draft.title(), &TextEditor::changed, this, &PanelStep::redrawHeader);

    // Holds the place of the board between the fields and the footer, so that a new board lands
    // there and not at the end of the card.
    _boardSlot = new QVBoxLayout;
    _boardSlot->setContentsMargins(0, 0, 0, 0);
    inside->addLayout(_boardSlot);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(gap::medium);
    QPushButton *addRow
        = makeButton(u"Ajouter une rangée"_s, ButtonStyle::text, u"addRow"_s, frame);
    addRow->setIcon(icon(u"add"));
    connect(addRow, &QPushButton::clicked, this, [this] {
        _draft.addRow();
        refresh();
    });
    footer->addWidget(addRow, 0, Qt::AlignTop);
    QLabel *note = mutedText(
        u"La couleur en haut d’un module est celle de son différentiel."_s, 12.5, frame);
    note->setObjectName(u"colorNote"_s);
    footer->addWidget(note, 1, Qt::AlignVCenter);
    inside->addLayout(footer);
    column->addWidget(frame);
    column->addStretch(1);

    // Must come last: it writes to the two header labels and puts the board into the slot made
    // above. The width is not settled yet, so this board uses the initial zoom and showEvent()
    // corrects it if needed.
    refresh();
}

// The pointer to the sheet is a QPointer, so it is null when no sheet was opened or the last one
// is already destroyed. Disabling the sheet first keeps further clicks and keys from reaching its
// inputs while the panel closes.
PanelStep::~PanelStep()
{
    if (_sheet) {
        _sheet->setEnabled(false);
        closePanel(_sheet, {});
    }
}

bool PanelStep::fieldsStacked() const
{
    return _fields->direction() == QBoxLayout::TopToBottom;
}

// Computed afresh from the draft and the current palette on each call. The board and the sheet's
// head both take their colours from here, which keeps a module the same colour in both. The ids
// are passed in board order, so moving a protector can change the order colorsOf() receives.
ProtectorColors PanelStep::groups() const
{
    QStringList ids;
    for (const auto &row : _draft.rows()) {
        for (const auto &module : row->modules.items()) {
            if (module->line(u"device"_s) == u"rcd")
                ids.append(module->id());
        }
    }
    return colorsOf(currentPalette(), ids);
}

void PanelStep::refresh()
{
    redrawHeader();
    redrawBoard();
}

// A title that is empty or only spaces falls back to the generic name. The trimming is for display
// only; the draft keeps the text as typed.
void PanelStep::redrawHeader()
{
    const QString title = _draft.title().trimmed();
    _name->setText(title.isEmpty() ? u"Tableau électrique"_s : title);
    _summary->setText(panelSummary(_draft));
}

// Builds a new board from the draft instead of patching the old one. The callbacks given to it
// hold ids and a guarded pointer to this view, not references to rows or modules, because a tile
// or menu may fire after the draft has changed.
void PanelStep::redrawBoard()
{
    // A row's menu or a tile of the old board may be what asked for this drawing, still on the
    // stack: the old board leaves the step now and goes once the event loop is back.
    if (QWidget *old = _boardArea.data()) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    // This is a raw pointer, so it is cleared here to keep board() from returning the old board
    // while the new one is being built.
    _board = nullptr;

    const ProtectorColors colors = groups();
    QList<panel_drawing::BoardRowFields> rows;
    const bool empty = _draft.empty();
    const auto &drafts = _draft.rows();
    QPointer<PanelStep> self(this);
    for (std::size_t index = 0; index < drafts.size(); ++index) {
        const PanelRowDraft &row = *drafts[index];
        panel_drawing::BoardRowFields fields;
        fields.label = rowLabel(qsizetype(index));
        // The starting hint appears only on the top row, and only while the draft is empty.
        if (index == 0 && empty)
            fields.hint = u"Commencez par le module le plus à gauche de la rangée du haut."_s;
        fields.menu = rowMenu(int(index));
        for (const auto &module : row.modules.items())
            fields.modules.append(Entity::share(_draft.preview(*module)));
        fields.onAdd = [self, rowId = row.id] {
            if (!self)
                return;
            // The view is checked again inside the coroutine because it could be gone by the time
            // the body runs. The ids are passed by value to add(), edit() and rowAction(), so each
            // coroutine frame keeps its own copy while it waits.
            self->run([self, rowId]() -> QCoro::Task<> {
                if (!self)
                    co_return;
                auto adding = self->add(rowId, std::nullopt);
                co_await adding;
            });
        };
        rows.append(std::move(fields));
    }

    panel_drawing::Drawing drawing;
    drawing.colors = colors;
    drawing.zoom = _zoom;
    drawing.onTap = [self](const Entity &module) {
        if (!self)
            return;
        const QString id = module.id();
        self->run([self, id]() -> QCoro::Task<> {
            if (!self)
                co_return;
            auto editing = self->edit(id);
            co_await editing;
        });
    };
    drawing.keyOf = [self](const Entity &module, QWidget *tile) {
        if (!self)
            return;
        // Keys outlive the boards: a module keeps its number through redraws and moves, and
        // entries are not removed with the module, so a number is not given twice. The first
        // module drawn gets 0, the next new one 1.
        auto found = self->_keys.find(module.id());
        if (found == self->_keys.end())
            found = self->_keys.insert(module.id(), self->_nextKey++);
        tile->setProperty("moduleKey", *found);
    };

    _board = new panel_drawing::PanelBoard(std::move(rows), drawing, {}, _card);
    _boardArea = _board;
    _boardSlot->addWidget(_board);
    // Shown now rather than on the next turn, as a step drawn again while shown would be.
    _board->show();
}

// Offers only the actions that make sense for the place of the row. With three rows, the top one
// gets "down" and "remove", the middle one all three; a single row gets none and its button is
// disabled. The menu has no parent here and is handed to the board through the row's fields.
QWidget *PanelStep::rowMenu(int index)
{
    const qsizetype count = qsizetype(_draft.rows().size());
    auto *menu = new MenuButton(u"more_horiz"_s, panel_rows::menuName({}, index));
    menu->setObjectName(u"rowMenu"_s);
    menu->setIcon(icon(u"more_horiz", currentPalette().color(currentPalette().muted)));
    QPointer<PanelStep> self(this);
    const QString rowId = _draft.rows().at(std::size_t(index))->id;
    // This helper captures by reference, which is fine as it is called only within this function;
    // the action it stores copies the guarded pointer, the row id and the action name.
    const auto entry = [&](const QString &text, const QString &action) {
        menu->addItem(text, [self, rowId, action] {
            if (!self)
                return;
            self->run([self, rowId, action]() -> QCoro::Task<> {
                if (!self)
                    co_return;
                auto acting = self->rowAction(rowId, action);
                co_await acting;
            });
        });
    };
    if (index > 0)
        entry(u"Monter la rangée"_s, u"up"_s);
    if (index < count - 1)
        entry(u"Descendre la rangée"_s, u"down"_s);
    if (count > 1)
        entry(u"Retirer la rangée"_s, u"remove"_s);
    menu->setEnabled(!menu->itemMenu()->actions().isEmpty());
    return menu;
}

// The row is searched for after the choice, not before, since it may have been removed while the
// list was open. Closing the list without a choice leaves the draft untouched.
QCoro::Task<> PanelStep::add(QString rowId, std::optional<qsizetype> at)
{
    QPointer<PanelStep> self(this);
    auto choosing = chooseDevice(this);
    const std::optional<QString> device = co_await choosing;
    if (!self || !device)
        co_return;
    PanelRowDraft *row = nullptr;
    for (const auto &each : _draft.rows()) {
        if (each->id == rowId)
            row = each.get();
    }
    if (!row)
        co_return;
    // The id is copied out at once; the redraw and the sheet then work from the id and not from
    // the new module's reference.
    const QString id = _draft.addModule(*row, *device, at).id();
    refresh();
    auto editing = edit(id);
    co_await editing;
}

// Shows the sheet and waits for the value of the button that closed it. "done" needs no branch
// below, because the sheet writes each change into the draft as it is made.
QCoro::Task<> PanelStep::edit(QString moduleId)
{
    QPointer<PanelStep> self(this);
    auto *body = new ModuleSheetBody({ .draft = &_draft,
        .moduleId = moduleId,
        .groups = [self] { return self ? self->groups() : ProtectorColors {}; },
        .changed =
            [self] {
                if (self)
                    self->refresh();
            } });
    // Remembered so that the destructor can close the sheet if the step goes first.
    _sheet = body;
    QPushButton *remove = makeButton(u"Retirer"_s, ButtonStyle::text, u"removeModule"_s);
    remove->setProperty("tone", u"danger"_s);
    QPushButton *next = makeButton(u"Module suivant"_s, ButtonStyle::outlined, u"nextModule"_s);
    next->setIcon(icon(u"add"));
    QPushButton *done = makeButton(u"Terminé"_s, ButtonStyle::filled, u"doneModule"_s);
    for (auto [button, value] : { std::pair { remove, u"remove"_s }, std::pair { next, u"next"_s },
             std::pair { done, u"done"_s } }) {
        connect(
            button, &QPushButton::clicked, button, [button, value] { closePanel(button, value); });
    }
    PanelContent content { u"Module du tableau"_s, { body }, { remove, next, done },
        u"moduleSheetPanel"_s };
    auto showing = showPanel(this, std::move(content));
    const std::optional<QVariant> answer = co_await showing;
    if (!self || !answer)
        co_return;
    const QString value = answer->toString();
    // Looked up only now, since the sheet can move the module to another position or row while it
    // is open.
    const std::optional<ModulePlace> place = placeOf(_draft, moduleId);
    if (value == u"remove") {
        if (place) {
            _draft.removeModule(*place->module);
            refresh();
        }
    } else if (value == u"next" && place) {
        // The position just right of the edited module: from index 2 the new one goes to 3. add()
        // then opens the sheet of the new module, so a whole row can be entered without returning
        // to the board.
        auto adding = add(place->row->id, place->index + 1);
        co_await adding;
    }
}

QCoro::Task<> PanelStep::rowAction(QString rowId, QString action)
{
    QPointer<PanelStep> self(this);
    const PanelRowDraft *row = nullptr;
    for (const auto &each : _draft.rows()) {
        if (each->id == rowId)
            row = each.get();
    }
    if (!row)
        co_return;
    if (action == u"up" || action == u"down") {
        _draft.moveRow(*row, action == u"up" ? -1 : 1);
        refresh();
        co_return;
    }
    // The last remaining row is never removed, so the board keeps at least one rail to add to.
    if (action != u"remove" || _draft.rows().size() < 2)
        co_return;
    const qsizetype modules = qsizetype(row->modules.items().size());
    // An empty row goes without a question, as nothing entered by the user is lost with it.
    if (modules > 0) {
        auto asking = components::confirm(this, u"Retirer"_s,
            u"Ses %1 modules sont retirés avec elle."_s.arg(modules), u"Retirer cette rangée ?"_s,
            true);
        const bool yes = co_await asking;
        if (!self || !yes)
            co_return;
        // The row may have gone while the question was open.
        row = nullptr;
        // The earlier pointer may dangle after the wait, hence the new search by id; the number of
        // rows is checked again for the same reason.
        for (const auto &each : _draft.rows()) {
            if (each->id == rowId)
                row = each.get();
        }
        if (!row || _draft.rows().size() < 2)
            co_return;
    }
    _draft.removeRow(*row);
    refresh();
}

// The fields follow the width of this view, the zoom follows the width of the window. At 520 the
// fields stand side by side, at 519 one above the other; a window of 600 draws at 0.9, one of 599
// at 0.78.
void PanelStep::fitToWidth()
{
    const bool side = width() >= fieldsSideBySide;
    _fields->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const qreal zoom = window()->width() < narrowWindow ? 0.78 : 0.9;
    // Rebuilding only when the zoom changes keeps a resize cheap. The new value is stored first
    // because redrawBoard() reads it, and so that a resize caused by the redraw does not start
    // another one.
    if (zoom != _zoom) {
        _zoom = zoom;
        redrawBoard();
    }
}

void PanelStep::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToWidth();
}

void PanelStep::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The protector colours and the menu icons are chosen for the palette in force.
    if (event->type() != QEvent::PaletteChange || _redrawQueued)
        return;
    // Several palette changes in one turn lead to a single redraw. The flag is cleared before
    // drawing, so a change that arrives during the redraw can queue the next one.
    _redrawQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _redrawQueued = false;
            redrawBoard();
        },
        Qt::QueuedConnection);
}

// Until the view is placed in its window, window() is not the final one, so the zoom is worked out
// again when the view is shown.
void PanelStep::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitToWidth();
}

} // namespace toravel::setup
