/*
 * Shows one panel of a home and rebuilds the whole content widget at each refresh. refresh
 * resolves the panel, then showPanel or showEmpty builds a new widget tree and hands it to
 * replaceContent, which drops the previous one. Choosing a panel or toggling the filter changes a
 * small member and asks for a refresh instead of touching the widgets in place. Actions that wait
 * (adding, numbering, removing, exporting) run as coroutines; those that need the page start from
 * a QPointer to it, while the export carries its own copies.
 */
#include "ui/house/panel_page.h"

#include "core/data_values.h"
#include "core/meters.h"
#include "core/panel.h"
#include "core/panel_arrangement.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "platform/plugin_registry.h"
#include "ui/components/app_bar.h"
#include "ui/components/choices.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/menu_button.h"
#include "ui/components/messenger.h"
#include "ui/components/page_body.h"
#include "ui/components/tiles.h"
#include "ui/house/create_panel.h"
#include "ui/house/panel_board_view.h"
#include "ui/house/panel_colors.h"
#include "ui/house/panel_csv.h"
#include "ui/house/panel_documents.h"
#include "ui/house/panel_summary.h"
#include "ui/records/record_actions.h"
#include "ui/scope.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

const QString pageTitle = u"Tableau électrique"_s;

} // namespace

// A deleted record counts as missing. The openings built here leave the search empty, since it is
// not given in the braces.
std::optional<PanelPage::Opening> PanelPage::openingFor(
    const RecordSource &source, const QString &id)
{
    const EntityPtr record = source.find(id);
    if (!record || record->deleted())
        return std::nullopt;
    // An empty id becomes no id: a module whose panelId is blank still opens its home, on the
    // default panel, with the module marked as found.
    const auto some = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    if (record->kind() == u"home")
        return Opening { record->id(), std::nullopt, std::nullopt };
    if (record->kind() == u"panel")
        return Opening { record->text("homeId"), record->id(), std::nullopt };
    if (record->kind() == u"circuit")
        return Opening { record->text("homeId"), some(record->text("panelId")), record->id() };
    return std::nullopt;
}

// The ids are copied from _opening, not from the parameter, which has been moved from by then;
// this relies on _opening being declared before them. The body stays empty until the first
// refresh.
PanelPage::PanelPage(PageContext context, Opening opening, QWidget *parent)
    : Page(std::move(context), parent)
    , _opening(std::move(opening))
    , _panelId(_opening.panelId)
    , _highlightedId(_opening.moduleId)
{
    setObjectName(u"panelPage"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new AppBar(pageTitle, this);
    _menu = new MenuButton(u"more_vert"_s, u"Plus d’actions"_s, this);
    _menu->setObjectName(u"panelMenu"_s);
    _bar->addAction(_menu);
    column->addWidget(_bar);
    _body = new PageBody(1200, this);
    column->addWidget(_body, 1);
}

void PanelPage::changeEvent(QEvent *event)
{
    // The drawing reads its colours from the palette in force: a new theme redraws it.
    if (event->type() == QEvent::PaletteChange)
        requestRefresh();
    Page::changeEvent(event);
}

// The previous content is deleted at once with its child widgets, so no raw pointer into it may be
// used afterwards. That is why refresh resets _board first and the key maps hold QPointers.
void PanelPage::replaceContent(QWidget *content)
{
    // The page keeps where it was scrolled to across refreshes.
    const int scrolled = _body->verticalScrollBar()->value();
    if (_content)
        delete _content;
    _content = content;
    _body->addWidget(content);
    // A scroll bar clamps its value to its current range. The body has to take its new size first,
    // or a position of 800 could be cut down to the range of a body not yet laid out.
    _body->widget()->adjustSize();
    _body->verticalScrollBar()->setValue(scrolled);
}

// _panelId keeps what was chosen and _panel what was found for it, so the two may differ when the
// chosen panel no longer exists.
void PanelPage::refresh()
{
    _panel = panel_summary::shownPanel(controller(), _opening.homeId, _panelId);
    // The old board goes away with the old content; when no panel is found this stays null.
    _board = nullptr;
    _moduleKeys.clear();
    _rowKeys.clear();
    if (_panel)
        showPanel(*_panel);
    else
        showEmpty();
}

void PanelPage::showEmpty()
{
    // The menu's entries act on a panel, so it is hidden until there is one.
    _menu->hide();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(content);
    card->setProperty("card", true);
    auto *inside = new QVBoxLayout(card);
    auto *hint = new EmptyHint(
        u"Aucun tableau décrit pour cette maison."_s, u"Décrire mon tableau"_s,
        [this] { addPanel(); }, card);
    hint->setObjectName(u"noPanel"_s);
    inside->addWidget(hint);
    column->addWidget(card);
    replaceContent(content);
}

// Everything is read from the controller here and handed to the board as values and callbacks. The
// new content is complete before replaceContent swaps it in.
void PanelPage::showPanel(const Entity &panel)
{
    _menu->show();
    // Refilled at each refresh, because the entries hold a copy of the panel as it was read.
    fillMenu(panel);
    const OrvoController &records = controller();
    const bool editable = records.editable(panel);
    const Palette &palette = currentPalette();

    auto *content = new QWidget;
    content->setObjectName(u"panelContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap::medium);
    const QList<EntityPtr> panels = panelsOf(records, _opening.homeId);
    if (panels.size() > 1)
        column->addWidget(choiceOfPanels(panels, panel));
    column->addWidget(summaryLine(panel));

    // The highlight and the filter are copied into the callbacks, so a board keeps the state it
    // was built with; a change shows after the next refresh.
    const std::optional<QString> highlighted = _highlightedId;
    const bool onlyCheck = _onlyCheck;
    // The callbacks hold this guarded pointer, so one called after the page is gone does nothing.
    QPointer<PanelPage> self(this);
    BoardView::Fields board;
    board.rows = rowsOf(records, panel);
    board.unplaced = unplaced(records, _opening.homeId);
    board.colors = protectorColors(palette, records, panel);
    board.editable = editable;
    // Without a highlighted module the optional is empty and equals no id, so no module is marked.
    board.found = [highlighted](const Entity &module) { return highlighted == module.id(); };
    // With the filter on, modules whose status is not "check" are dimmed rather than taken off the
    // board, so places stay readable.
    board.dimmed = [onlyCheck](const Entity &module) {
        return onlyCheck && module.text("status") != u"check";
    };
    board.onTap = [self](const Entity &module) {
        if (self)
            self->navigation().openRecord(module.id());
    };
    board.onAddRow = [self, panel] {
        if (self)
            self->addRow(panel);
    };
    board.onChange = [self] {
        if (self)
            self->requestRefresh();
    };
    // Feeds tileOf. The map stores QPointers, so a tile destroyed since then reads back as null
    // rather than dangling.
    board.keyOf = [self](const Entity &module, QWidget *tile) {
        if (self)
            self->_moduleKeys.insert(module.id(), tile);
    };
    board.rowKey = [self](const QString &rowId, QWidget *row) {
        if (self)
            self->_rowKeys.insert(rowId, row);
    };
    _board = new BoardView(std::move(board), content);
    column->addWidget(_board);

    PanelDocumentsFields documents;
    documents.homeId = _opening.homeId;
    documents.onOpen = [self](const Entity &document) {
        if (self)
            self->navigation().openRecord(document.id());
    };
    column->addWidget(panelDocuments(records, std::move(documents)));
    replaceContent(content);
}

// Chips and ids follow the order of the same list, so a chip's index leads back to its panel: the
// second chip gives ids.at(1). If the shown panel is not in the list, the first chip is marked.
QWidget *PanelPage::choiceOfPanels(const QList<EntityPtr> &panels, const Entity &shown)
{
    QStringList titles;
    int current = 0;
    for (qsizetype index = 0; index < panels.size(); ++index) {
        titles.append(titleText(*panels.at(index)));
        if (panels.at(index)->id() == shown.id())
            current = int(index);
    }
    auto *chips = new ChoiceChips(titles, current, u"Tableaux de la maison"_s);
    chips->setObjectName(u"panelChoice"_s);
    QStringList ids;
    for (const EntityPtr &panel : panels)
        ids.append(panel->id());
    // The ids are captured by value because the list belongs to the caller. An empty or
    // out-of-range index changes nothing.
    connect(chips, &ChoiceChips::chosen, this, [this, ids](std::optional<int> index) {
        if (!index || *index < 0 || *index >= ids.size())
            return;
        _panelId = ids.at(*index);
        requestRefresh();
    });
    return chips;
}

QWidget *PanelPage::summaryLine(const Entity &panel)
{
    const Palette &palette = currentPalette();
    const QList<panel_summary::Listed> modules
        = panel_summary::modulesOf(controller(), _opening.homeId, panel);
    auto *line = new QWidget;
    line->setObjectName(u"summaryLine"_s);
    auto *flow = new FlowLayout(line, gap::small, gap::small);
    flow->setContentsMargins(0, 0, 0, 0);

    QStringList naming { titleText(panel), panel.text("location") };
    // Blank parts are dropped so that no separator is left dangling: "Tableau" and "Garage" give
    // "Tableau · Garage", while a panel without location gives "Tableau" alone.
    naming.removeAll(QString());
    QLabel *title = plainLabel(naming.join(u" · "), TextStyle::titleLarge, line);
    title->setObjectName(u"panelTitle"_s);
    flow->addWidget(title);

    const Domain &domain = domainOf(u"panel");
    auto *pill = new Pill(
        { panel_summary::summary(modules), domain.colorIn(palette), domain.tintIn(palette) }, line);
    pill->setObjectName(u"panelSummary"_s);
    flow->addWidget(pill);

    if (const qsizetype check = panel_summary::toCheck(modules); check > 0) {
        auto *chip = new Chip(u"%1 à vérifier"_s.arg(check), true, line);
        chip->setObjectName(u"checkChip"_s);
        chip->setIcon(icon(u"warning", palette.color(palette.warning)));
        // Set before the connection below, so that restoring the state during a refresh cannot
        // call the handler and ask for yet another refresh.
        chip->setChecked(_onlyCheck);
        connect(chip, &Chip::toggled, this, [this](bool checked) {
            _onlyCheck = checked;
            requestRefresh();
        });
        flow->addWidget(chip);
    }
    for (const EntityPtr &meter : metersOf(controller(), _opening.homeId)) {
        if (meter->text("energy") != u"electricity")
            continue;
        auto *chip = new Chip(panel_summary::meterLabel(*meter), false, line);
        chip->setObjectName(u"meterChip"_s);
        chip->setIcon(icon(u"speed", palette.accent(QColor::fromRgba(0xFF9A6200))));
        // The id is copied into the handler, as the loop's meter is out of scope by the time of
        // the click.
        connect(
            chip, &Chip::clicked, this, [this, id = meter->id()] { navigation().openRecord(id); });
        flow->addWidget(chip);
    }
    return line;
}

void PanelPage::fillMenu(const Entity &panel)
{
    QMenu *items = _menu->itemMenu();
    items->clear();
    _menu->addItem(u"Ajouter une rangée"_s, [this, panel] { addRow(panel); });
    _menu->addItem(u"Ajouter un autre tableau"_s, [this] { addPanel(); });
    // The entry's new state is ignored: toggleNumbers works out the direction from the records,
    // which may have changed since the menu was filled.
    _menu->addCheckable(u"Repères selon la place (Q1, Q2…)"_s, autoNumbered(controller(), panel),
        [this, panel](bool) {
            run([self = QPointer<PanelPage>(this), panel]() -> QCoro::Task<> {
                if (!self)
                    co_return;
                auto toggling = self->toggleNumbers(panel);
                co_await toggling;
            });
        });
    _menu->addItem(u"Exporter la liste (CSV)"_s, [this, panel] { exportCsv(panel); });
    _menu->addDanger(u"Supprimer ce tableau"_s, [this, panel] {
        run([self = QPointer<PanelPage>(this), panel]() -> QCoro::Task<> {
            if (!self)
                co_return;
            auto removing = self->removePanel(panel);
            co_await removing;
        });
    });
}

void PanelPage::addRow(const Entity &panel)
{
    // Computed from the panel as shown now and saved whole: the last save wins.
    QList<Json> rows = panel_summary::rowsJson(controller(), panel);
    // The new row gets the count before it is added and goes last: a panel with two rows calls
    // newRow(2).
    rows.append(panel_summary::newRow(rows.size()));
    attempt([panel, rows](OrvoController &writable) -> QCoro::Task<> {
        auto saving = saveRows(writable, panel, rows);
        co_await saving;
    });
}

// The new panel's id becomes the chosen one before the refresh, so the page moves to it. When none
// was made, the page keeps its current choice.
void PanelPage::addPanel()
{
    run([self = QPointer<PanelPage>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto creating
            = guarded(self.data(), createPanel(self, *self->context().controller, self->homeId()));
        const std::optional<Entity> made = co_await creating;
        if (!made)
            co_return;
        self->_panelId = made->id();
        self->requestRefresh();
    });
}

// Does nothing when the scope offers no file picker. The bytes and the name are computed up front,
// so the coroutine holds its own copies and does not need the page while the user picks a place.
void PanelPage::exportCsv(const Entity &panel)
{
    Scope *scope = context().scope;
    std::shared_ptr<FilePicker> picker
        = scope && scope->plugins() ? scope->plugins()->filePicker() : nullptr;
    if (!picker)
        return;
    QByteArray bytes = panel_csv::fileOf(controller(), panel);
    QString name = panel_csv::fileName(panel);
    run([picker, name, bytes]() -> QCoro::Task<> {
        auto saving = components::saveAs(picker, name, bytes);
        co_await saving;
    });
}

// The panel is taken by value because the coroutine outlasts the menu entry's call. Only switching
// on asks first, since it recomputes the marks; switching off goes straight to the write.
QCoro::Task<> PanelPage::toggleNumbers(Entity panel)
{
    const bool on = !autoNumbered(controller(), panel);
    if (on) {
        auto asking = guarded(this,
            components::confirm(this, u"Numéroter"_s,
                u"Les repères sont recalculés de gauche à droite, rangée par rangée : Q pour "
                u"les disjoncteurs, ID pour les différentiels, KM pour les contacteurs. Ils "
                u"suivront ensuite chaque déplacement. Les autres modules gardent leur repère."_s,
                u"Numéroter selon la place ?"_s));
        const bool confirmed = co_await asking;
        if (!confirmed)
            co_return;
    }
    // The sentence that tells the new rule follows only a write that went through: a refused
    // one has already shown why.
    auto written = std::make_shared<bool>(false);
    // The flag is shared with the write's coroutine and set after the wait on the save. If that
    // wait throws, it stays false and no toast appears.
    auto writing
        = guarded(this, attempting([panel, on, written](OrvoController &writable) -> QCoro::Task<> {
              auto setting = setAutoNumber(writable, panel, on);
              co_await setting;
              *written = true;
          }));
    co_await writing;
    if (*written) {
        toast(this,
            on ? u"Les repères suivent maintenant la place des modules."_s
               : u"Les repères ne changeront plus : modifiez-les depuis chaque module."_s);
    }
}

// Clears the chosen panel when confirmRemoval answers true; otherwise the page stays as it is.
QCoro::Task<> PanelPage::removePanel(Entity panel)
{
    auto asking = records::confirmRemoval(this, context(), panel);
    auto confirmed = guarded(this, std::move(asking));
    const bool removed = co_await confirmed;
    if (removed) {
        // Even after a failed removal: the home's first panel shows, which may be this one.
        _panelId.reset();
        requestRefresh();
    }
}

} // namespace toravel
