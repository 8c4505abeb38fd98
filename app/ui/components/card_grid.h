#pragma once

#include "ui/components/record_list.h"

#include <QPersistentModelIndex>
#include <QTimer>

#include <utility>
#include <vector>

namespace toravel {

// How many cards of equal width a width holds, `spacing` apart. The columns come from width
// thresholds: {{900, 3}, {560, 2}} gives 3 columns from 900 pixels, 2 from 560, else 1.
struct CardColumns {
    std::vector<std::pair<int, int>> thresholds;
    int spacing = 0;

    int columnsAt(int width) const;
    // The width of each card at that width.
    int cardWidthAt(int width) const;
};

// Cards drawn by one delegate in as many columns as the width allows, flowing left to right
// and wrapping onto new rows; each card as tall as the delegate asks at the card's width,
// rows top-aligned. As tall as its cards, so that the page around it scrolls; only the cards
// in view are painted, a card is measured again only when its row or the width changes, and
// the cards below the window are measured once the page has appeared.
// A click on a card, or Return or Space on the current one, reports its record id. A list
// view to readers, card by card; none of the list view's own layout runs.
class CardGrid : public RecordList {
    Q_OBJECT
public:
    // `idRole`: the model's role that gives a card's record id.
    CardGrid(CardColumns columns, QAbstractItemModel *model, QAbstractItemDelegate *delegate,
        int idRole, QWidget *parent = nullptr);

    const CardColumns &columns() const { return _columns; }

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void reset() override;
    void doItemsLayout() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &, QItemSelectionModel::SelectionFlags) override { }
    QRegion visualRegionForSelection(const QItemSelection &) const override { return {}; }

    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
        const QList<int> &roles = {}) override;
    void rowsInserted(const QModelIndex &parent, int first, int last) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) override;
    void updateGeometries() override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Measures the rows not measured at this width down to the bottom of the window, places
    // every card and takes their height; the rows further down are measured on the next turn.
    void layOut();
    void measureAll();
    void setHovered(const QModelIndex &index);
    void setPressed(const QModelIndex &index);

    CardColumns _columns;
    int _cardWidth = -1; // of the measured heights
    std::vector<int> _heights; // a row's card height, -1 until measured
    std::vector<QRect> _rects;
    QTimer _rest; // measures the rows left below the bottom of the window
    bool _measureAll = false;
    QPersistentModelIndex _hovered;
    QPersistentModelIndex _pressed;
};

} // namespace toravel
