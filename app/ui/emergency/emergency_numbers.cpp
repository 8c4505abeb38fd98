/*
 * Draws the emergency numbers as a card of tiles whose columns follow the width. The grid uses no
 * layout: it announces its height for a width and places the tiles itself when resized, both from
 * the same tilesPerRow, so the room asked for matches the room filled. A tile paints its number,
 * label and hint, stepping through the same line heights that its size hint adds up. A tap goes to
 * the dial action handed in by the page.
 */
#include "ui/emergency/emergency_numbers.h"

#include "ui/components/layouts.h"
#include "ui/components/text_lines.h"
#include "ui/components/tiles.h"

#include <QBoxLayout>
#include <QPainter>

#include <algorithm>

namespace toravel::emergency {

using namespace Qt::StringLiterals;

namespace {

constexpr int tileGap = 8;

// The number tiles, as many a row as the card's width allows.
class NumbersGrid : public QWidget {
public:
    NumbersGrid(const QList<EmergencyNumber> &numbers, const CardActions &actions)
    {
        setObjectName(u"numbersGrid"_s);
        for (const EmergencyNumber &number : numbers) {
            auto *tile = new NumberTile(number, this);
            // The action and the number are copied into the connection because the arguments are
            // gone when a tile is tapped. With an empty action the tap does nothing.
            connect(tile, &QAbstractButton::clicked, this, [dial = actions.dial, number] {
                if (dial)
                    dial(number.number);
            });
            _tiles.append(tile);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Without this the formula below would give minus one gap for an empty grid.
        if (_tiles.isEmpty())
            return 0;
        const int perRow = tilesPerRow(width);
        // Rounds up, so a last row partly filled counts: 5 tiles by 2 make (5 + 1) / 2 = 3 rows,
        // with two gaps between them.
        const int rows = int((_tiles.size() + perRow - 1) / perRow);
        return rows * tileHeight() + (rows - 1) * tileGap;
    }
    QSize sizeHint() const override { return { 600, heightForWidth(600) }; }
    // One row at least: the height for the width given comes from heightForWidth, and a
    // minimum made for the narrowest width would lengthen the page under the last card.
    QSize minimumSizeHint() const override { return { 120, tileHeight() }; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int perRow = tilesPerRow(width());
        const qreal tileWidth = (width() - (perRow - 1) * tileGap) / qreal(perRow);
        const int height = tileHeight();
        for (qsizetype index = 0; index < _tiles.size(); ++index) {
            const int column = int(index % perRow);
            const int row = int(index / perRow);
            // Both edges are rounded from exact positions, so errors do not add up and the last
            // tile ends at the grid's edge. For a width of 609 and two columns, tiles are 300.5
            // wide: the first spans 0 to 301, the second 309 to 609.
            const int left = qRound(column * (tileWidth + tileGap));
            const int right = qRound((column + 1) * (tileWidth + tileGap) - tileGap);
            _tiles.at(index)->setGeometry(left, row * (height + tileGap), right - left, height);
        }
    }

private:
    // The first tile speaks for the others, as a tile's height depends on the fonts and not on its
    // texts.
    int tileHeight() const { return _tiles.isEmpty() ? 0 : _tiles.first()->sizeHint().height(); }

    QList<NumberTile *> _tiles;
};

QFont numberFont()
{
    return interfaceFont(22, QFont::Bold);
}
QFont numberLabelFont()
{
    return interfaceFont(14, QFont::DemiBold);
}
QFont hintFont()
{
    return interfaceFont(12.5);
}
constexpr int tilePadding = 12;

} // namespace

// Goes from two straight to four, never three. At 700 a tile is 169 wide, at 300 it is 146, and at
// 299 a single tile takes the whole row.
int tilesPerRow(int width)
{
    if (width >= 700)
        return 4;
    return width >= 300 ? 2 : 1;
}

// NumberTile

NumberTile::NumberTile(EmergencyNumber number, QWidget *parent)
    : QAbstractButton(parent)
    , _number(std::move(number))
{
    setObjectName(u"numberTile"_s);
    // The texts are painted, not set as the button's text, so a screen reader needs them here. The
    // tooltip gives the full label, which painting may shorten.
    setAccessibleName(_number.number + u", "_s + _number.label);
    setToolTip(_number.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Repaints the tile as the pointer enters and leaves; the highlight fill depends on it.
    setAttribute(Qt::WA_Hover);
}

// Counts characters, spaces included: "112" has three and takes the danger colour, "116 117" has
// seven and takes the ink colour.
QColor NumberTile::numberColor() const
{
    const Palette &palette = currentPalette();
    return palette.color(_number.number.size() <= 3 ? palette.danger : palette.ink);
}

// Reserves two hint lines even for a shorter hint, which keeps the tiles equal. Any change to the
// steps in paintEvent must be made here too.
QSize NumberTile::sizeHint() const
{
    const int height = tilePadding * 2 + QFontMetrics(numberFont()).height() + 2
        + QFontMetrics(numberLabelFont()).height() + 2 + 2 * QFontMetrics(hintFont()).height();
    return { 160, height };
}

void NumberTile::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette.color(palette.background);
    if (underMouse() || isDown())
        fill = palette.color(palette.highlight);
    painter.setPen(hasFocus() ? QPen(palette.color(palette.primary), 2) : Qt::NoPen);
    painter.setBrush(fill);
    // The focus outline is 2 wide and centred on the edge, so an inset of 1 keeps it inside the
    // tile.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);

    const qreal inner = width() - 2 * tilePadding;
    // The number shrinks to fit the tile rather than being cut.
    QFont font = numberFont();
    // A number 200 wide in a room of 150 gets three quarters of its size. A tile with no inner
    // width is left alone, as the scale would be zero or negative.
    const qreal natural = QFontMetricsF(font).horizontalAdvance(_number.number);
    if (natural > inner && inner > 0)
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * inner / natural));
    qreal y = tilePadding;
    // Measured with the full-size font even when the number has shrunk, so labels line up across a
    // row.
    const int numberHeight = QFontMetrics(numberFont()).height();
    painter.setFont(font);
    painter.setPen(numberColor());
    painter.drawText(QRectF(tilePadding, y, inner, numberHeight), Qt::AlignLeft | Qt::AlignVCenter,
        _number.number);
    y += numberHeight + 2;
    painter.setFont(numberLabelFont());
    painter.setPen(palette.color(palette.ink));
    const QFontMetricsF labelMetrics(numberLabelFont());
    painter.drawText(QRectF(tilePadding, y, inner, labelMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        labelMetrics.elidedText(_number.label, Qt::ElideRight, inner));
    y += labelMetrics.height() + 2;
    painter.setFont(hintFont());
    painter.setPen(palette.color(palette.muted));
    const qreal hintHeight = QFontMetricsF(hintFont()).height();
    for (const QString &line : wrappedLines(_number.hint, hintFont(), inner, 2)) {
        painter.drawText(
            QRectF(tilePadding, y, inner, hintHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += hintHeight;
    }
}

// The side margins come off the card's width before the grid counts its columns. Adding the grid
// to the layout makes `inside` its parent.
QWidget *numbersCard(const QList<EmergencyNumber> &numbers, const CardActions &actions)
{
    auto *inside = new QWidget;
    makeColumn(inside)->setContentsMargins(gap::small, 0, gap::small, 0);
    inside->layout()->addWidget(new NumbersGrid(numbers, actions));
    auto *card
        = new SectionCard({ identity(u"Urgence"), u"Numéros d’urgence"_s, {}, {}, {}, inside, {} });
    card->setObjectName(u"numbersCard"_s);
    return card;
}

} // namespace toravel::emergency
