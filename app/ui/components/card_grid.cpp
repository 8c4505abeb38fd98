#include "ui/components/card_grid.h"

#include <QWidget>

#include <algorithm>

namespace toravel {

CardGrid::CardGrid(Thresholds thresholds, int spacing, QWidget *parent)
    : QLayout(parent)
    , _thresholds(std::move(thresholds))
    , _spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

CardGrid::~CardGrid()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

int CardGrid::columnsAt(int width) const
{
    for (const auto &[from, columns] : _thresholds) {
        if (width >= from)
            return columns;
    }
    return 1;
}

int CardGrid::cardWidthAt(int width) const
{
    const int columns = columnsAt(width);
    return std::max(0, (width - (columns - 1) * _spacing) / columns);
}

void CardGrid::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *CardGrid::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

int CardGrid::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize CardGrid::minimumSize() const
{
    int width = 0;
    for (const QLayoutItem *item : _items)
        width = std::max(width, item->minimumSize().width());
    return { width, 0 };
}

QSize CardGrid::sizeHint() const
{
    const int width = 600;
    return { width, heightForWidth(width) };
}

void CardGrid::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int CardGrid::arrange(const QRect &rect, bool apply) const
{
    const int columns = columnsAt(rect.width());
    const int cardWidth = cardWidthAt(rect.width());
    int y = rect.y();
    int rowHeight = 0;
    int column = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        if (column == columns) {
            y += rowHeight + _spacing;
            rowHeight = 0;
            column = 0;
        }
        const int height = item->hasHeightForWidth() ? item->heightForWidth(cardWidth)
                                                     : item->sizeHint().height();
        if (apply)
            item->setGeometry(
                QRect(rect.x() + column * (cardWidth + _spacing), y, cardWidth, height));
        rowHeight = std::max(rowHeight, height);
        ++column;
    }
    return y + rowHeight - rect.y();
}

} // namespace toravel
