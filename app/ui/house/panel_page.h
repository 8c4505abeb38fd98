#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "ui/components/page.h"

#include <QHash>
#include <QPointer>

#include <optional>

namespace toravel {

class AppBar;
class BoardView;
class MenuButton;
class PageBody;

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
    // The page that shows a record: a home's first panel, a panel, or the panel holding a
    // module (with the module found). None for a record of another kind or none at all.
    static std::optional<Opening> openingFor(const RecordSource &source, const QString &id);

    PanelPage(PageContext context, Opening opening, QWidget *parent = nullptr);

    const QString &homeId() const { return _opening.homeId; }
    // The search the page was opened with, as typed.
    const std::optional<QString> &query() const { return _opening.query; }
    // The panel shown at the last refresh; null when the home has none.
    EntityPtr panel() const { return _panel; }
    AppBar *bar() const { return _bar; }
    MenuButton *menu() const { return _menu; }
    BoardView *boardView() const { return _board; }
    // The tile of a module on the board or in the card, while it is drawn.
    QWidget *tileOf(const QString &moduleId) const { return _moduleKeys.value(moduleId); }

protected:
    void refresh() override;
    void changeEvent(QEvent *event) override;

private:
    void showPanel(const Entity &panel);
    void showEmpty();
    QWidget *choiceOfPanels(const QList<EntityPtr> &panels, const Entity &shown);
    QWidget *summaryLine(const Entity &panel);
    void fillMenu(const Entity &panel);
    void addRow(const Entity &panel);
    void addPanel();
    void exportCsv(const Entity &panel);
    QCoro::Task<> toggleNumbers(Entity panel);
    QCoro::Task<> removePanel(Entity panel);
    void replaceContent(QWidget *content);

    Opening _opening;
    std::optional<QString> _panelId;
    std::optional<QString> _highlightedId;
    bool _onlyCheck = false;
    EntityPtr _panel;
    QHash<QString, QPointer<QWidget>> _moduleKeys;
    QHash<QString, QPointer<QWidget>> _rowKeys;
    AppBar *_bar;
    MenuButton *_menu;
    PageBody *_body;
    QPointer<QWidget> _content;
    BoardView *_board = nullptr;
};

} // namespace toravel
