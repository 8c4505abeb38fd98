#pragma once

#include "core/panel.h"
#include "ui/house/panel/panel_drawing.h"
#include "ui/house/panel/panel_overview.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QAbstractButton;
QT_END_NAMESPACE

namespace toravel {

// The size of the drawing and the fold of its overview, shared by every panel page for as
// long as the application runs: a size chosen on one panel holds on the next one opened.
struct BoardSettings {
    std::optional<int> zoomStep; // none reads as the smallest size
    bool overviewOpen = true;
    static BoardSettings &shared();
};

// The panel drawn as its rails at the chosen size: above it, when it is wider than the page,
// the overview of the whole panel; the card of the home's modules in no row; the button that
// adds a row; the key.
class BoardView : public QWidget {
    Q_OBJECT
public:
    // How long scrolling to a row takes; tests make it instant.
    static inline int scrollMilliseconds = 350;

    struct Fields {
        QList<PanelRow> rows;
        QList<EntityPtr> unplaced;
        ProtectorColors colors;
        bool editable = false;
        panel_drawing::ModuleTest dimmed = panel_drawing::never;
        panel_drawing::ModuleTest found = panel_drawing::never;
        panel_drawing::ModuleAction onTap;
        std::function<void()> onAddRow; // the button under the board, for an editor
        // For an editor: the menu at the right of a row's header, and the add button that
        // ends the row; both given the row's index.
        std::function<QWidget *(int)> rowMenu;
        std::function<void(int)> onAddModule;
        std::function<void()> onChange; // the size or the fold changed: the page rebuilds
        panel_drawing::TileSeen keyOf;
        std::function<void(const QString &rowId, QWidget *row)> rowKey;
        // How far below the view's top the window reaches, and the width the view is laid out
        // at, when the page knows them: the parts wholly below are built on the turn after the
        // page is painted.
        std::optional<int> fold;
        int width = 0;
    };
    explicit BoardView(Fields fields, QWidget *parent = nullptr);

    // Whether the board, the card, the key and the button that adds a row are built: those
    // below the window are built on the turn after the page is painted.
    bool whole() const { return _board != nullptr; }
    // Whether the board was wider than the view at its last layout.
    bool wide() const;
    qreal boardWidth() const { return _boardWidth; }
    panel_drawing::PanelOverview *overview() const { return _overview; }
    panel_drawing::PanelBoard *board() const { return _board; }
    panel_drawing::RowCard *unplacedCard() const { return _card; }
    QAbstractButton *zoomOut() const { return _zoomOut; }
    QAbstractButton *zoomIn() const { return _zoomIn; }
    // Scrolls every area around the row so that it sits near the top of what shows.
    void showRow(int index);
    // Brings the drawing in line with records laid out as it was built for (the same rows,
    // modules and widths, the same colours of protectors): a module whose record changed is
    // painted anew, alone, and every module is marked found or dimmed again.
    void restate(const Fields &fields);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *magnifier();
    // Builds the parts under the magnifier: `late`, on a turn after the view was built.
    void buildRest(bool late);
    // Where the parts under the magnifier start, as the view will be laid out at `width`.
    int restTop(int width) const;
    void fitWidth();

    Fields _fields;
    qreal _zoom = 1;
    qreal _boardWidth = 0;
    panel_drawing::PanelOverview *_overview = nullptr;
    panel_drawing::PanelBoard *_board = nullptr;
    panel_drawing::RowCard *_card = nullptr;
    QAbstractButton *_zoomOut = nullptr;
    QAbstractButton *_zoomIn = nullptr;
    QWidget *_magnifier = nullptr;
    QTimer _rest;
};

} // namespace toravel
