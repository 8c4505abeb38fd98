#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/panel.h"
#include "ui/components/page.h"
#include "ui/components/section_column.h"
#include "ui/house/panel/panel_search.h"
#include "ui/house/panel/panel_summary.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

namespace toravel {

class AppBar;
class BoardView;
class ExtendedFab;
class MenuButton;
class PinnedPage;
class SearchField;

// What the panel page shows of its modules: the board, the cards by room, or a table.
enum class PanelView { panel, rooms, list };

// The electrical panel of one home: the choice among its panels, the summary of the one
// shown, its menu and its board. It keeps only what the user is looking at (the panel chosen,
// the module highlighted, the filter); the records are read again at every refresh.
class PanelPage : public Page {
    Q_OBJECT
public:
    struct Opening {
        QString homeId;
        std::optional<QString> panelId; // the home's first panel when none or unknown
        std::optional<QString> moduleId; // drawn as found
        // The search typed where the page was asked for (the house page's panel search).
        std::optional<QString> query;
    };
    PanelPage(PageContext context, Opening opening, QWidget *parent = nullptr);

    // How long scrolling to a module takes; tests make it instant.
    static inline int revealMilliseconds = 350;

    const QString &homeId() const { return _opening.homeId; }
    // The search the page was opened with, as typed.
    const std::optional<QString> &query() const { return _opening.query; }
    // The panel shown at the last refresh; null when the home has none.
    EntityPtr panel() const { return _panel; }
    AppBar *bar() const { return _bar; }
    MenuButton *menu() const { return _menu; }
    BoardView *boardView() const;
    SearchField *searchField() const { return _search; }
    // The card of the matches, while the page filters.
    QWidget *searchCard() const { return _card; }
    ExtendedFab *addButton() const { return _fab; }
    PanelView view() const { return _view; }
    // The tile of a module on the board or in the card, while it is drawn.
    QWidget *tileOf(const QString &moduleId) const { return _moduleKeys.value(moduleId); }
    // The row of the board with that id, while it is drawn.
    QWidget *rowOf(const QString &rowId) const { return _rowKeys.value(rowId); }

    // What the page searches for now: the words typed, the filter, the module whose sheet is
    // open.
    panel_search::Query searchQuery() const;
    // The module drawn as found whatever the search (the one whose sheet is open).
    const std::optional<QString> &highlighted() const { return _highlightedId; }
    void setHighlighted(std::optional<QString> moduleId);

    // After the next refresh, scrolls to the module's tile, or to the first match of the
    // search on the board when none is given. Nothing outside the board view.
    void reveal(std::optional<QString> moduleId = std::nullopt);

    // The sheet of one module over the page; ends when it closes.
    QCoro::Task<> showModule(Entity module);
    // Scrolls to the module and opens its sheet.
    void openModule(const EntityPtr &module);
    // Offers the home's appliances to link to the module, or a new one; ends when done.
    QCoro::Task<> connectAppliance(Entity module);
    // Opens the form of a new module in the row at `at` (its end when none), then places it.
    QCoro::Task<> addModule(Entity panel, PanelRow row, std::optional<qsizetype> at = std::nullopt);

protected:
    void refresh() override;
    void changeEvent(QEvent *event) override;

private:
    void showPanel(const Entity &panel);
    void placeBoard(const Entity &panel);
    void showEmpty();
    QWidget *choiceOfPanels(const QList<EntityPtr> &panels, const Entity &shown);
    QWidget *summaryLine(const Entity &panel, const QList<panel_summary::Listed> &modules,
        const QList<EntityPtr> &meters);
    QWidget *viewSwitch();
    QWidget *otherView(const Entity &panel);
    // The card of the panel's photos and diagrams, which adds one too.
    QWidget *documentsCard();
    void showSearchCard(const Entity &panel);
    void fillMenu(const Entity &panel);
    void addRow(const Entity &panel);
    QWidget *rowMenu(const Entity &panel, const QList<PanelRow> &rows, int index);
    QCoro::Task<> rowAction(QString panelId, QString rowId, QString action);
    QCoro::Task<> renameRow(Entity panel, PanelRow row);
    QCoro::Task<> removeRow(Entity panel, PanelRow row);
    void moveRow(const Entity &panel, const PanelRow &row, int by);
    QCoro::Task<> chooseRowAndAdd(Entity panel);
    void scrollTo(const std::optional<QString> &moduleId);
    // Scrolls the page until the element is wholly visible, or from its start when it is
    // taller than the page.
    void showWhole(QWidget *element);
    void addPanel();
    void exportCsv(const Entity &panel);
    QCoro::Task<> toggleNumbers(Entity panel);
    QCoro::Task<> removePanel(Entity panel);
    void replaceContent(QWidget *content);

    Opening _opening;
    std::optional<QString> _panelId;
    std::optional<QString> _highlightedId;
    bool _onlyCheck = false;
    PanelView _view = PanelView::panel;
    EntityPtr _panel;
    QHash<QString, QPointer<QWidget>> _moduleKeys;
    QHash<QString, QPointer<QWidget>> _rowKeys;
    AppBar *_bar;
    MenuButton *_menu;
    PinnedPage *_pinned;
    SearchField *_search;
    QWidget *_cardHolder;
    QPointer<QWidget> _card;
    ExtendedFab *_fab;
    QPointer<QWidget> _content;
    // The sections of the content shown, and what the content was built for: the panel and
    // the view.
    std::unique_ptr<SectionColumn> _sections;
    SectionKey _shown;
    SectionKey _cardKey;
    QPointer<BoardView> _board;
    bool _opened = false;
};

} // namespace toravel
