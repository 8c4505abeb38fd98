#pragma once

#include "ui/components/page.h"

#include <QList>

QT_BEGIN_NAMESPACE
class QGridLayout;
QT_END_NAMESPACE

namespace toravel {

class AppBar;
class PageBody;
class SpaceCard;

namespace spaces_tab {

// How many columns of cards fit `width`: 3 from 840, 2 from 520, else 1.
int columnsFor(int width);

} // namespace spaces_tab

// The cards of the spaces in a grid that keeps the cards of a line the same width, as many
// columns as its width allows.
class SpaceGrid : public QWidget {
    Q_OBJECT
public:
    explicit SpaceGrid(QWidget *parent = nullptr);

    // Replaces the cards.
    void setCards(const QList<SpaceCard *> &cards);
    QList<SpaceCard *> cards() const { return _cards; }
    int columns() const { return _columns; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int columns);

    QGridLayout *_grid;
    QList<SpaceCard *> _cards;
    int _columns = 0;
};

// The Espaces tab: the card of each space with its figures, each opening its space.
class SpacesTab : public Page {
    Q_OBJECT
public:
    explicit SpacesTab(PageContext context, QWidget *parent = nullptr);

    SpaceGrid *grid() const { return _grid; }

protected:
    void refresh() override;
    void changeEvent(QEvent *event) override;

private:
    SpaceGrid *_grid;
};

} // namespace toravel
