/*
 * Shows one card per space in a grid whose number of columns follows its width. SpacesTab::refresh
 * builds a new set of cards and hands them to SpaceGrid::setCards, which deletes the old ones and
 * places the new. Later resizes only move the existing cards, and only when the number of columns
 * changes. A palette change asks for a refresh.
 */
#include "ui/spaces/spaces_tab.h"

#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/spaces/space.h"
#include "ui/spaces/space_card.h"

#include <QEvent>
#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

namespace spaces_tab {

// The limits belong to the wider side: 840 gives three columns and 839 two, 520 gives two and 519
// one.
int columnsFor(int width)
{
    if (width >= 840)
        return 3;
    return width >= 520 ? 2 : 1;
}

} // namespace spaces_tab

SpaceGrid::SpaceGrid(QWidget *parent)
    : QWidget(parent)
    , _grid(new QGridLayout(this))
{
    setObjectName(u"spaceGrid"_s);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(gap::medium);
}

QSize SpaceGrid::minimumSizeHint() const
{
    // The columns follow the width, never the reverse: cards side by side must not keep a
    // narrowed window from giving them the width of one column.
    int width = 0;
    // The widest single card sets the minimum, not the sum of a line; the height is still the one
    // the layout asks for.
    for (const SpaceCard *card : _cards)
        width = std::max(width, card->minimumSizeHint().width());
    return { width, QWidget::minimumSizeHint().height() };
}

void SpaceGrid::setCards(const QList<SpaceCard *> &cards)
{
    // The old cards are deleted at once, so the new list must not hold a card that is already in
    // the grid.
    for (SpaceCard *card : std::as_const(_cards)) {
        _grid->removeWidget(card);
        delete card;
    }
    _cards = cards;
    for (SpaceCard *card : cards)
        card->setParent(this);
    // Placed even when the number of columns is unchanged, since the new cards are not in the
    // layout yet.
    place(spaces_tab::columnsFor(width()));
}

void SpaceGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = spaces_tab::columnsFor(event->size().width());
    if (columns != _columns)
        place(columns);
}

void SpaceGrid::place(int columns)
{
    for (SpaceCard *card : std::as_const(_cards))
        _grid->removeWidget(card);
    // Columns no longer used go back to a stretch of 0; otherwise, after going from three columns
    // to one, the two empty ones would still take their share of the width. The 3 here must match
    // the largest result of columnsFor.
    for (int column = 0; column < 3; ++column)
        _grid->setColumnStretch(column, column < columns ? 1 : 0);
    for (qsizetype i = 0; i < _cards.size(); ++i) {
        // Filled line by line: with three columns, card 4 goes to row 1, column 1.
        _grid->addWidget(_cards.at(i), int(i / columns), int(i % columns));
        // Qt hides a widget when its parent changes, so a card added to a visible grid has to be
        // shown explicitly.
        _cards.at(i)->show();
    }
    _columns = columns;
}

SpacesTab::SpacesTab(PageContext context, QWidget *parent)
    : Page(std::move(context), parent)
{
    setObjectName(u"spacesTab"_s);
    auto *outer = makeColumn(this);
    auto *bar = new AppBar(u"Espaces"_s, this);
    for (QWidget *action : navigation().rootActions())
        bar->addAction(action);
    outer->addWidget(bar);
    auto *body = new PageBody(980, this);
    outer->addWidget(body, 1);
    _grid = new SpaceGrid(body);
    body->addWidget(_grid);
    body->column()->addStretch(1);
}

void SpacesTab::changeEvent(QEvent *event)
{
    Page::changeEvent(event);
    // The cards take the colours of the theme they are built in.
    if (event->type() == QEvent::PaletteChange)
        requestRefresh();
}

void SpacesTab::refresh()
{
    const QDate day = today().date();
    QList<SpaceCard *> cards;
    // The cards are made without a parent and setCards adopts them. Each click handler copies the
    // name but only points to the navigation, which must outlive the cards.
    for (const Space &space : Space::all()) {
        cards.append(new SpaceCard(space, space.figuresOn(controller(), day),
            [navigation = &navigation(), name = space.name] { navigation->openSpace(name); }));
    }
    _grid->setCards(cards);
}

} // namespace toravel
