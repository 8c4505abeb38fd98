/*
 * Shows a home's electrical panel, with its search, summary, board or lists, and documents, or a
 * hint when the home has none. Choices made on the page mostly just change what is remembered (the
 * panel, the view, the filter) and ask for a refresh, which picks the panel again and rebuilds
 * only the sections whose key changed. Forms, sheets and writes wait in coroutines started through
 * run(), which hold the page by QPointer because it may close meanwhile. While the board is built
 * it records its tiles by module id; scrolling to a module or to the first match reads them after
 * the refresh.
 */
#include "ui/house/panel/panel_page.h"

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
#include "ui/components/fab.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/menu_button.h"
#include "ui/components/messenger.h"
#include "ui/components/page_body.h"
#include "ui/components/search_field.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/house/panel/create_panel.h"
#include "ui/house/panel/panel_board_view.h"
#include "ui/house/panel/panel_colors.h"
#include "ui/house/panel/panel_csv.h"
#include "ui/house/panel/panel_documents.h"
#include "ui/house/panel/panel_rows.h"
#include "ui/house/panel/panel_summary.h"
#include "ui/house/panel/panel_views.h"
#include "ui/records/record_actions.h"
#include "ui/scope.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

const QString pageTitle = u"Tableau électrique"_s;

// The sections of a panel's content, top to bottom.
enum class PanelSlot { choice, summary, views, modules, documents };

// Scrolls the area, on both axes, so that `target` sits at `alignment` of what it shows
// (0.5: in the middle). Works for any scrolling area: the page's and the rails'.
void centre(QAbstractScrollArea *area, QWidget *target, double alignment, int milliseconds)
{
    // Measured from the viewport, so the present scroll is already counted and what follows is a
    // distance to move by. In a viewport 800 wide, a tile of 96 at x = 1000 centred with 0.5
    // should have 352 on its left: the bar moves by 1000 - 352 = 648.
    const QPoint at = target->mapTo(area->viewport(), QPoint(0, 0));
    const QSize seen = area->viewport()->size();
    QScrollBar *across = area->horizontalScrollBar();
    QScrollBar *down = area->verticalScrollBar();
    components::scrollSmoothly(across,
        across->value() + int(std::lround(at.x() - alignment * (seen.width() - target->width()))),
        milliseconds);
    components::scrollSmoothly(down,
        down->value() + int(std::lround(at.y() - alignment * (seen.height() - target->height()))),
        milliseconds);
}

// The scrolling areas around `target`, the innermost first.
QList<QAbstractScrollArea *> areasAround(QWidget *target)
{
    QList<QAbstractScrollArea *> areas;
    for (QWidget *outer = target->parentWidget(); outer; outer = outer->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(outer);
        // An area counts only if the target lies inside its viewport: a widget placed elsewhere in
        // the area does not move when it scrolls.
        if (area && area->viewport()->isAncestorOf(target))
            areas.append(area);
    }
    return areas;
}

} // namespace

// Makes only what outlives a refresh: the bar, the menu, the search field and the add button. The
// content comes with refresh(). The module the page is opened on is also the highlighted one.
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
    _pinned = new PinnedPage(1200, this);
    column->addWidget(_pinned, 1);

    // The field stays across refreshes, so that typing keeps its focus and cursor.
    _search = new SearchField(u"Chercher : four, chambre, 20 A, Q6…"_s, this);
    _search->setObjectName(u"panelSearch"_s);
    // Set before the signal is connected, so the opening search does not ask for a refresh while
    // the page is being made.
    _search->setText(_opening.query.value_or(QString()));
    _pinned->addHeader(_search);
    _cardHolder = new QWidget(this);
    auto *holder = new QVBoxLayout(_cardHolder);
    holder->setContentsMargins(0, gap::small, 0, 0);
    _pinned->addHeader(_cardHolder);
    _cardHolder->hide();
    // Typing both filters the page and brings the first match into view; reveal() waits for the
    // refresh asked for here.
    connect(_search, &SearchField::textChanged, this, [this] {
        requestRefresh();
        reveal();
    });

    _fab = new ExtendedFab(u"add"_s, u"Ajouter un module"_s, this);
    _fab->hide();
    connect(_fab, &QAbstractButton::clicked, this, [this] {
        if (!_panel)
            return;
        // Takes a copy of the panel, since a refresh may replace `_panel` while the user is still
        // choosing a row.
        run([self = QPointer<PanelPage>(this), panel = *_panel]() -> QCoro::Task<> {
            if (!self)
                co_return;
            auto adding = self->chooseRowAndAdd(panel);
            co_await adding;
        });
    });
}

BoardView *PanelPage::boardView() const
{
    return _board;
}

panel_search::Query PanelPage::searchQuery() const
{
    // Read anew at each call from the field, the check chip and the highlight, so the card, the
    // list and the board of one refresh all use the same search.
    return { panel_search::wordsOf(_search->text()), _onlyCheck, _highlightedId };
}

// No value clears the highlight. The page is redrawn but does not scroll; openModule() is what
// brings a module into view.
void PanelPage::setHighlighted(std::optional<QString> moduleId)
{
    _highlightedId = std::move(moduleId);
    requestRefresh();
}

void PanelPage::changeEvent(QEvent *event)
{
    // The drawing reads its colours from the palette in force: a new theme redraws it.
    if (event->type() == QEvent::PaletteChange)
        requestRefresh();
    Page::changeEvent(event);
}

void PanelPage::replaceContent(QWidget *content)
{
    // The page keeps where it was scrolled to across refreshes.
    _pinned->body()->replace(_content, content);
}

void PanelPage::refresh()
{
    // Picked again each time from the records, so a panel renamed, removed or newly chosen shows
    // without the page keeping track of it.
    _panel = panel_summary::shownPanel(controller(), _opening.homeId, _panelId);
    if (_panel)
        showPanel(*_panel);
    else
        showEmpty();
    // Only the first refresh opens the module's sheet; later ones must not bring it back.
    if (!_opened) {
        _opened = true;
        // Opened on a module: once the page is drawn, scroll to it and open its sheet.
        if (_opening.moduleId) {
            QTimer::singleShot(0, this, [self = QPointer<PanelPage>(this)] {
                if (!self)
                    return;
                // Looked up when the timer fires, not before: if the module is gone by then,
                // nothing opens.
                if (const EntityPtr module = self->controller().find(self->_opening.moduleId))
                    self->openModule(module);
            });
        }
    }
}

void PanelPage::showEmpty()
{
    _menu->hide();
    _search->hide();
    _fab->hide();
    _cardHolder->hide();
    if (_card)
        delete _card;
    // Everything known about the old content is forgotten, since its widgets are about to be
    // replaced. A panel described later then starts from a new column, with no tile left over from
    // this one.
    _cardKey = {};
    _sections.reset();
    _shown = {};
    _moduleKeys.clear();
    _rowKeys.clear();
    auto *content = new QWidget(_pinned->body()->contentParent());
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

// Called at each refresh while the home has a panel. A new column is filled with its sections
// before it takes the old one's place at the very end; a column that stays is updated where it is,
// each section by its own key.
void PanelPage::showPanel(const Entity &panel)
{
    _menu->show();
    _search->show();
    fillMenu(panel);
    const OrvoController &records = controller();
    const bool editable = records.editable(panel);
    _fab->setVisible(editable);
    // The button floats over the content, so it is put back on top of its sibling widgets.
    _fab->raise();
    const Palette &palette = currentPalette();
    showSearchCard(panel);

    // Another panel or another view: the content is built anew. Otherwise each section is
    // built again only when what it shows changed.
    const SectionKey shown = SectionKey().add(panel.id()).add(qint64(_view));
    // Stays null when the present column is kept, which is how the end of the method knows there
    // is nothing to swap.
    QWidget *fresh = nullptr;
    if (!_sections || !_sections->content() || shown != _shown) {
        fresh = new QWidget(_pinned->body()->contentParent());
        fresh->setObjectName(u"panelContent"_s);
        auto *column = new QVBoxLayout(fresh);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(gap::medium);
        // In the room and list views this stretch takes the spare height, so that a short list is
        // not pulled apart.
        if (_view != PanelView::panel)
            column->addStretch(1);
        _sections = std::make_unique<SectionColumn>(fresh);
        _shown = shown;
        // The tiles noted so far belong to the column being dropped; the board notes its new ones
        // as it is built.
        _moduleKeys.clear();
        _rowKeys.clear();
    }
    const QList<EntityPtr> panels = panelsOf(records, _opening.homeId);
    // A single panel leaves nothing to choose, so this section is then empty. The palette is part
    // of each section's key, since the widgets take their colours when they are made.
    _sections->place(int(PanelSlot::choice), SectionKey().add(&palette).add(panels).add(panel.id()),
        [&]() -> QWidget * { return panels.size() > 1 ? choiceOfPanels(panels, panel) : nullptr; });

    // The line says what the modules count, not what each says: a module saved with a new
    // title leaves it as it stands.
    const QList<panel_summary::Listed> modules
        = panel_summary::modulesOf(records, _opening.homeId, panel);
    SectionKey summed = SectionKey().add(&palette).add(_panel);
    summed.add(panel_summary::summary(modules)).add(qint64(panel_summary::toCheck(modules)));
    // Read once: the key and the line show the same modules and meters.
    const QList<EntityPtr> meters = metersOf(records, _opening.homeId);
    summed.add(meters);
    _sections->place(
        int(PanelSlot::summary), summed, [&] { return summaryLine(panel, modules, meters); });
    _sections->place(
        int(PanelSlot::views), SectionKey().add(&palette).add(qint64(_view)),
        [&] { return viewSwitch(); }, Qt::AlignLeft);

    if (_view == PanelView::panel) {
        placeBoard(panel);
    } else {
        // The list reads the appliances linked to each module and the protectors' marks.
        const panel_search::Query query = searchQuery();
        // All that the search depends on goes into the key: a part left out could change and leave
        // the old results on the page.
        SectionKey listed = SectionKey().add(&palette).add(query.words.join(u' '));
        listed.add(qint64(query.onlyCheck)).add(query.highlighted.value_or(QString()));
        for (const panel_summary::Listed &each :
            panel_summary::modulesOf(records, _opening.homeId, panel))
            listed.add(each.module).add(each.rowLabel);
        listed.add(records.list(u"equipment"_s)).add(records.list(u"plumbing"_s));
        _sections->place(int(PanelSlot::modules), listed, [&] { return otherView(panel); });
    }

    // A document's state is worked out from the records as a whole, not from the document alone,
    // so it is part of the key beside the document itself.
    SectionKey filed = SectionKey().add(&palette);
    for (const EntityPtr &document : panelDocumentsOf(records, _opening.homeId))
        filed.add(document).add(records::documentState(records, *document));
    _sections->place(int(PanelSlot::documents), filed, [&] { return documentsCard(); });
    if (fresh)
        replaceContent(fresh);
}

// Builds the board anew when its arrangement changed, and otherwise hands the present one the new
// records, colours and tests. Both ways start from the same fields, gathered first.
void PanelPage::placeBoard(const Entity &panel)
{
    const OrvoController &records = controller();
    const Palette &palette = currentPalette();
    QPointer<PanelPage> self(this);
    BoardView::Fields board;
    board.rows = rowsOf(records, panel);
    board.unplaced = unplaced(records, _opening.homeId);
    board.colors = protectorColors(palette, records, panel);
    board.editable = records.editable(panel);
    // On the board a module is searched with its own row's label; on the card of modules in
    // no row, with none.
    auto placed = std::make_shared<QHash<QString, panel_summary::Listed>>();
    // Gives the tests below a module's row label from its id. It is shared, so that the many
    // copies the board makes of the tests all read one table.
    for (const PanelRow &row : std::as_const(board.rows)) {
        for (const EntityPtr &module : row.modules)
            placed->insert(module->id(), { module, row.label });
    }
    for (const EntityPtr &module : std::as_const(board.unplaced))
        placed->insert(module->id(), { module, QString() });
    const panel_search::Query query = searchQuery();
    // The board keeps the tests after this call, so they must notice if the controller has gone.
    const QPointer<const OrvoController> reader(&records);
    // One test serves both questions, whether a module is found and whether it is dimmed. It holds
    // the search as it stands now; the next refresh makes new tests for the next search.
    const auto test = [placed, reader, query](const Entity &module, bool found) {
        const auto listed = placed->constFind(module.id());
        // For a module that is in no list, or without a controller, only the highlight can still
        // be told: the module may be found, but it is never dimmed.
        if (!reader || listed == placed->constEnd())
            return found && query.highlighted == module.id();
        if (found)
            return panel_search::isFound(*reader, query, listed->module, listed->rowLabel);
        // Nothing is dimmed while no search is under way; otherwise all that does not match is.
        return query.filtering()
            && !panel_search::hit(*reader, query, listed->module, listed->rowLabel);
    };
    board.found = [test](const Entity &module) { return test(module, true); };
    board.dimmed = [test](const Entity &module) { return test(module, false); };

    // What the drawing is laid out from; a module saved without changing its place or width
    // is painted anew on the board as it stands.
    const BoardSettings &settings = BoardSettings::shared();
    SectionKey arranged = SectionKey().add(&palette).add(_panel).add(qint64(board.editable));
    // The zoom and the fold of the overview change the layout without any record changing. -1
    // stands for a zoom not set.
    arranged.add(qint64(settings.zoomStep.value_or(-1))).add(qint64(settings.overviewOpen));
    for (const PanelRow &row : std::as_const(board.rows)) {
        arranged.add(row.id).add(row.label).add(qint64(row.modules.size()));
        // Only the id and the width: a module going from 2 slots to 3 rebuilds the board, while
        // one with a new title does not.
        for (const EntityPtr &module : row.modules)
            arranged.add(module->id()).add(panel_geometry::slotsOf(*module));
    }
    arranged.add(qint64(board.unplaced.size()));
    for (const EntityPtr &module : std::as_const(board.unplaced))
        arranged.add(module->id()).add(panel_geometry::slotsOf(*module));
    // Sorted so that the key depends on the colours alone, not on the order the container happens
    // to give them in.
    QStringList protectors = board.colors.keys();
    protectors.sort();
    for (const QString &id : std::as_const(protectors))
        arranged.add(id).add(board.colors.value(id).name(QColor::HexArgb));

    // The function runs only when the key changed, and the result tells whether it did. Its
    // callbacks outlive this call, so they capture the page by QPointer and the rest by value.
    const bool built = _sections->place(int(PanelSlot::modules), arranged, [&]() -> QWidget * {
        // Emptied before the new board is made, as `keyOf` and `rowKey` fill them again with its
        // tiles and rows.
        _moduleKeys.clear();
        _rowKeys.clear();
        BoardView::Fields fields = board;
        fields.onTap = [self](const Entity &module) {
            if (!self)
                return;
            self->run([self, module]() -> QCoro::Task<> {
                if (!self)
                    co_return;
                auto showing = self->showModule(module);
                co_await showing;
            });
        };
        const QList<PanelRow> rows = board.rows;
        // The record is shared by the callbacks, never copied into them: each row's add button
        // holds a copy of them, and the panel's record holds every row.
        const EntityPtr held = _panel.get() == &panel ? _panel : Entity::share(panel);
        fields.rowMenu = [self, held, rows](int index) -> QWidget * {
            return self ? self->rowMenu(*held, rows, index) : nullptr;
        };
        fields.onAddModule = [self, held, rows](int index) {
            if (!self)
                return;
            // The index counts in the rows as they were when the board was built. The copy held
            // here is that same list, and a change in the rows' order or number builds a new board
            // with a new copy.
            const PanelRow row = rows.at(index);
            self->run([self, held, row]() -> QCoro::Task<> {
                if (!self)
                    co_return;
                auto adding = self->addModule(*held, row);
                co_await adding;
            });
        };
        fields.onAddRow = [self, held] {
            if (self)
                self->addRow(*held);
        };
        // The refresh reads the board settings again; a changed zoom or fold gives another key,
        // and so another board.
        fields.onChange = [self] {
            if (self)
                self->requestRefresh();
        };
        // What scrollTo() later uses to find a module's tile.
        fields.keyOf = [self](const Entity &module, QWidget *tile) {
            if (self)
                self->_moduleKeys.insert(module.id(), tile);
        };
        fields.rowKey = [self](const QString &rowId, QWidget *row) {
            if (self)
                self->_rowKeys.insert(rowId, row);
        };
        // Where the window ends below the drawing's top, as the sections above it are laid
        // out at the column's width: a board wholly below it is built after the first paint.
        PageBody *body = _pinned->body();
        fields.width = body->columnWidth();
        int top = 0;
        for (const PanelSlot above : { PanelSlot::choice, PanelSlot::summary, PanelSlot::views }) {
            // A section that is absent, such as the choice of a single panel, takes neither height
            // nor gap.
            if (const QWidget *shown = _sections->at(int(above)))
                top += heightAt(*shown, fields.width) + gap::medium;
        }
        // With the page at its top, a window 900 high and 200 pixels of sections above, the fold
        // is 700 below the drawing's top; scrolled down by 300, it is 1000. The window's height is
        // used, not the viewport's, so the estimate is on the generous side.
        fields.fold = body->verticalScrollBar()->value() + window()->height() - top;
        _board = new BoardView(std::move(fields));
        return _board;
    });
    // Kept as laid out: only what the tiles show is brought up to date.
    if (!built && _board)
        _board->restate(board);
}

QWidget *PanelPage::documentsCard()
{
    QPointer<PanelPage> self(this);
    PanelDocumentsFields documents;
    documents.homeId = _opening.homeId;
    documents.onOpen = [self](const Entity &document) {
        if (self)
            self->navigation().openRecord(document.id());
    };
    documents.onAdd = [self] {
        if (!self)
            return;
        // The form is opened from a coroutine because it stays open for as long as the user needs;
        // the page may be gone when it starts, hence the second check.
        self->run([self]() -> QCoro::Task<> {
            if (!self)
                co_return;
            FormRequest request;
            request.kind = u"document"_s;
            request.values = Json { { "homeId", self->_opening.homeId.toStdString() },
                { "category", "Tableau électrique" } };
            auto adding = self->navigation().openForm(self, std::move(request));
            co_await adding;
        });
    };
    return panelDocuments(controller(), std::move(documents));
}

QWidget *PanelPage::choiceOfPanels(const QList<EntityPtr> &panels, const Entity &shown)
{
    QStringList titles;
    // Falls back on the first chip if the panel shown is not in the list.
    int current = 0;
    for (qsizetype index = 0; index < panels.size(); ++index) {
        titles.append(titleText(*panels.at(index)));
        if (panels.at(index)->id() == shown.id())
            current = int(index);
    }
    auto *chips = new ChoiceChips(titles, current, u"Tableaux de la maison"_s);
    chips->setObjectName(u"panelChoice"_s);
    // Same order as the titles, so the index of a chip leads straight to its panel's id.
    QStringList ids;
    for (const EntityPtr &panel : panels)
        ids.append(panel->id());
    connect(chips, &ChoiceChips::chosen, this, [this, ids](std::optional<int> index) {
        // Ignores a choice that was cleared, or an index that has no panel.
        if (!index || *index < 0 || *index >= ids.size())
            return;
        // The panel's id is part of the content's key, so the refresh builds the whole column
        // again for the panel chosen.
        _panelId = ids.at(*index);
        requestRefresh();
    });
    return chips;
}

QWidget *PanelPage::summaryLine(const Entity &panel, const QList<panel_summary::Listed> &modules,
    const QList<EntityPtr> &meters)
{
    const Palette &palette = currentPalette();
    // Made without a parent: the column it is returned to takes it in.
    auto *line = new QWidget;
    line->setObjectName(u"summaryLine"_s);
    auto *flow = new FlowLayout(line, gap::small, gap::small);
    flow->setContentsMargins(0, 0, 0, 0);

    QStringList naming { titleText(panel), panel.text("location") };
    // Without this, a panel that has a title but no location would read "Tableau · ", with the
    // separator left hanging.
    naming.removeAll(QString());
    // A long name and place wrap on a narrow window, cut with an ellipsis past three lines,
    // rather than widen the page.
    ElidedLabel *title = ElidedLabel::styled(naming.join(u" · "), TextStyle::titleLarge, 3, line);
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
        // Set before the signal is connected: showing the filter's present state must not count as
        // the user changing it and ask for another refresh.
        chip->setChecked(_onlyCheck);
        connect(chip, &Chip::toggled, this, [this](bool checked) {
            _onlyCheck = checked;
            requestRefresh();
        });
        flow->addWidget(chip);
    }
    for (const EntityPtr &meter : meters) {
        // Meters of other energies get no chip here.
        if (meter->text("energy") != u"electricity")
            continue;
        auto *chip = new Chip(panel_summary::meterLabel(*meter), false, line);
        chip->setObjectName(u"meterChip"_s);
        chip->setIcon(icon(u"speed", domainOf(u"circuit").colorIn(palette)));
        connect(
            chip, &Chip::clicked, this, [this, id = meter->id()] { navigation().openRecord(id); });
        flow->addWidget(chip);
    }
    return line;
}

QWidget *PanelPage::viewSwitch()
{
    // The labels must stay in the order of PanelView's values, because the view is turned into an
    // index here and back from one below.
    auto *views = new SegmentedSelector(
        { u"Tableau"_s, u"Par pièce"_s, u"Liste"_s }, int(_view), u"Affichage des modules"_s);
    views->setObjectName(u"viewSwitch"_s);
    connect(views, &SegmentedSelector::chosen, this, [this](int index) {
        // Clamped before the cast, so the view is always one of the three.
        _view = PanelView(std::clamp(index, 0, 2));
        requestRefresh();
    });
    return views;
}

QWidget *PanelPage::otherView(const Entity &panel)
{
    // Both views receive only the modules that match; without a search, what matches() lets
    // through is up to the search itself.
    const QList<panel_summary::Listed> found = panel_search::matches(controller(), searchQuery(),
        panel_summary::modulesOf(controller(), _opening.homeId, panel));
    // Takes the shared record rather than a copy, which keeps the module alive until its sheet has
    // been shown, even if a refresh replaces it meanwhile.
    const auto open = [self = QPointer<PanelPage>(this)](const EntityPtr &module) {
        if (!self)
            return;
        self->run([self, module]() -> QCoro::Task<> {
            if (!self)
                co_return;
            auto showing = self->showModule(*module);
            co_await showing;
        });
    };
    if (_view == PanelView::rooms)
        return panel_views::roomsView(found, open);
    // The list view says that nothing was found with a hint of its own; the room view above is
    // given the empty list as it is.
    if (found.isEmpty()) {
        auto *hint = new EmptyHint(panel_views::nothingFound.toString());
        hint->setObjectName(u"nothingFound"_s);
        return hint;
    }
    return panel_views::listView(controller(), found, open);
}

void PanelPage::fillMenu(const Entity &panel)
{
    QMenu *items = _menu->itemMenu();
    // Filled again at each refresh, because the entries hold a copy of the panel: entries kept
    // from before would act on an old record, and the check mark would show an old setting.
    items->clear();
    _menu->addItem(u"Renommer ou déplacer le tableau"_s, [this, panel] {
        run([self = QPointer<PanelPage>(this), panel]() -> QCoro::Task<> {
            if (!self)
                co_return;
            FormRequest request;
            request.kind = u"panel"_s;
            request.entity = Entity::share(panel);
            auto editing = self->navigation().openForm(self, std::move(request));
            co_await editing;
        });
    });
    _menu->addItem(u"Ajouter une rangée"_s, [this, panel] { addRow(panel); });
    _menu->addItem(u"Ajouter un autre tableau"_s, [this] { addPanel(); });
    // The entry's new state is ignored: toggleNumbers() reads the panel's setting and writes the
    // opposite.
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

void PanelPage::addPanel()
{
    run([self = QPointer<PanelPage>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto creating = guarded(self.data(), createPanel(self->part(), self->homeId()));
        const std::optional<Entity> made = co_await creating;
        // Nothing was made, so the page stays on the panel it shows.
        if (!made)
            co_return;
        // The new panel is selected before the refresh, which would otherwise show the one chosen
        // earlier.
        self->_panelId = made->id();
        self->requestRefresh();
    });
}

void PanelPage::exportCsv(const Entity &panel)
{
    Scope *scope = context().scope;
    // Each step may be missing: the scope, its plugins or the file picker. Without a picker there
    // is no way to ask where to save, and the export does nothing.
    std::shared_ptr<FilePicker> picker
        = scope && scope->plugins() ? scope->plugins()->filePicker() : nullptr;
    if (!picker)
        return;
    // Written out before the user is asked for a place, so the file holds the panel as it was when
    // the export was chosen.
    QByteArray bytes = panel_csv::fileOf(controller(), panel);
    QString name = panel_csv::fileName(panel);
    const QPointer<PanelPage> page = this;
    run([page, picker, name, bytes]() -> QCoro::Task<> {
        auto saving = components::saveAs(picker, name, bytes);
        const bool saved = co_await saving;
        // A cancelled choice says nothing; a failed write is the window's message, never this.
        if (saved && page)
            toast(page, u"Tableau exporté."_s);
    });
}

// The panel is taken by value, as in removePanel(): the coroutine goes on after its caller has
// returned, when a reference could point to a record already gone.
QCoro::Task<> PanelPage::toggleNumbers(Entity panel)
{
    const bool on = !autoNumbered(controller(), panel);
    // The sentence that tells the new rule follows only a write that went through: a refused
    // one has already shown why.
    auto written = std::make_shared<bool>(false);
    // Only prepared here; it runs below, at once or after the confirmation. The flag is shared
    // because the function is moved away, while this coroutine still has to read the flag at the
    // end.
    Write numbering = [panel, on, written](OrvoController &writable) -> QCoro::Task<> {
        auto setting = setAutoNumber(writable, panel, on);
        co_await setting;
        *written = true;
    };
    // Turning the numbering on replaces the marks the modules have, so it is confirmed first.
    // Turning it off leaves them as they are and is written straight away.
    if (on) {
        auto asking = guarded(this,
            confirmedAttempt({ u"Numéroter"_s,
                                 u"Les repères sont recalculés de gauche à droite, rangée par "
                                 u"rangée : Q pour les disjoncteurs, ID pour les différentiels, KM "
                                 u"pour les contacteurs. Ils suivront ensuite chaque déplacement. "
                                 u"Les autres modules gardent leur repère."_s,
                                 u"Numéroter selon la place ?"_s },
                std::move(numbering)));
        co_await asking;
    } else {
        auto writing = guarded(this, attempting(std::move(numbering)));
        co_await writing;
    }
    // Still false when the user declined, so nothing is announced.
    if (*written) {
        toast(this,
            on ? u"Les repères suivent maintenant la place des modules."_s
               : u"Les repères ne changeront plus : modifiez-les depuis chaque module."_s);
    }
}

QCoro::Task<> PanelPage::removePanel(Entity panel)
{
    auto asking = records::confirmRemoval(part(), panel);
    auto confirmed = guarded(this, std::move(asking));
    const bool removed = co_await confirmed;
    if (removed) {
        // Even after a failed removal: the home's first panel shows, which may be this one.
        _panelId.reset();
        requestRefresh();
    }
}

void PanelPage::showSearchCard(const Entity &panel)
{
    const panel_search::Query query = searchQuery();
    // The search ended: the card goes, and its key with it, so that the same results build a card
    // again next time.
    if (!query.filtering()) {
        if (_card)
            delete _card;
        _cardHolder->hide();
        _cardKey = {};
        return;
    }
    const QList<panel_summary::Listed> found = panel_search::matches(
        controller(), query, panel_summary::modulesOf(controller(), _opening.homeId, panel));
    // The key holds the results, not the words: typing one more letter that finds the same modules
    // leaves the card alone.
    SectionKey key = SectionKey().add(&currentPalette());
    for (const panel_summary::Listed &listed : found)
        key.add(listed.module).add(listed.rowLabel);
    if (_card && key == _cardKey)
        return;
    if (_card)
        delete _card;
    _cardKey = key;
    _card = panel_search::searchCard(
        found, [self = QPointer<PanelPage>(this)](const EntityPtr &module) {
            if (self)
                self->openModule(module);
        });
    _cardHolder->layout()->addWidget(_card);
    _cardHolder->show();
}

void PanelPage::openModule(const EntityPtr &module)
{
    // Scrolling only starts on a later turn of the event loop, so the sheet does not wait for it
    // and the tile comes into view behind.
    reveal(module->id());
    run([self = QPointer<PanelPage>(this), module]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto showing = self->showModule(*module);
        co_await showing;
    });
}

void PanelPage::reveal(std::optional<QString> moduleId)
{
    // After the refresh the change asked for, then once the new content is shown and laid
    // out (its widgets show, and lay out, on the next turn of the event loop).
    QTimer::singleShot(0, this, [self = QPointer<PanelPage>(this), moduleId] {
        // The page may have been closed or left since the call, and scrolling it would then serve
        // no one.
        if (!self || !self->isVisible())
            return;
        // Carries out a refresh still waiting, so that the tiles looked up next are those of the
        // new content.
        self->ensureRefreshed();
        QTimer::singleShot(0, self, [self, moduleId] {
            if (self && self->isVisible())
                self->scrollTo(moduleId);
        });
    });
}

// Scrolls as little as it takes to bring the element into view, and not at all if it is already
// whole on screen.
void PanelPage::showWhole(QWidget *element)
{
    // Its end first, then its start: an element taller than the page shows from its start.
    PageBody *body = _pinned->body();
    QScrollBar *bar = body->verticalScrollBar();
    const int top = element->mapTo(body->widget(), QPoint(0, 0)).y();
    const int bottom = top + element->height();
    const int seen = body->viewport()->height();
    int target = bar->value();
    // In a viewport 600 high scrolled to 0, an element from 500 to 700 sets the target to 100. One
    // from 500 to 1300 sets it to 700, which lies past its start, so the next step brings it back
    // to 500.
    if (bottom > target + seen)
        target = bottom - seen;
    if (top < target)
        target = top;
    components::scrollSmoothly(bar, target, revealMilliseconds);
}

void PanelPage::scrollTo(const std::optional<QString> &moduleId)
{
    // The room and list views have no tiles to scroll to, and without a panel there is nothing to
    // look in.
    if (!_panel || !_board)
        return;
    // Without an id the call comes from typing, and the target is the first match; with one, it is
    // that module, whatever the search says.
    const bool typed = !moduleId;
    QString target = moduleId.value_or(QString());
    if (typed) {
        const panel_search::Query query = searchQuery();
        // An emptied field leaves the page where it is.
        if (query.words.isEmpty())
            return;
        // The first match of the board, rows in order; modules in no row are never the
        // target.
        for (const PanelRow &row : rowsOf(controller(), *_panel)) {
            for (const EntityPtr &module : row.modules) {
                // The loops run to the end, but once a target is set the first test keeps later
                // matches from replacing it.
                if (target.isEmpty() && panel_search::hit(controller(), query, module, row.label))
                    target = module->id();
            }
        }
    }
    // Null when nothing matched, when the module has no tile, or when its tile is not made yet;
    // the page then stays put.
    QWidget *tile = _moduleKeys.value(target);
    if (!tile)
        return;
    // Puts pending layout changes into effect first: the positions read below would otherwise be
    // those from before the refresh.
    if (QWidget *inner = _pinned->body()->widget())
        inner->layout()->activate();
    const QList<QAbstractScrollArea *> areas = areasAround(tile);
    // The first area is the innermost, the one the tile moves in most directly; the code below
    // counts on there being one.
    if (areas.isEmpty())
        return;
    panel_drawing::PanelOverview *overview = _board->overview();
    // Applies to typing only. A module opened by its id skips this and is centred in the page as
    // well, since its own tile is what the user asked to see.
    if (_board->wide() && BoardSettings::shared().overviewOpen && typed && overview
        && overview->isVisible()) {
        // The match shows in the overview above the board: only the tile's rail scrolls,
        // then the page shows the whole overview.
        centre(areas.first(), tile, 0.5, revealMilliseconds);
        showWhole(overview);
        return;
    }
    // From the innermost area outwards: the rail brings the tile to its middle, then the areas
    // around it do the same, up to the page.
    for (QAbstractScrollArea *area : areas)
        centre(area, tile, 0.5, revealMilliseconds);
}

} // namespace toravel
