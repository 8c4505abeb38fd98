/*
 * Shows records as a column of cards, each with a badge, a title, an optional subtitle and, at its
 * end, a pill or a chevron when the row has one. TileList::setRows hands the records to
 * TileListModel, which pairs each with the laid-out lines of its title and subtitle. The list asks
 * the measuring functions at the top for a card's height, and TileListDelegate calls the same
 * functions when it paints, so the two must keep agreeing. Widths run one way: viewport, card,
 * tile, then what the badge and the row's end leave for the texts.
 */
#include "ui/components/tile_list.h"

#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/tiles.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;
using namespace item_tile;

namespace {

// Between the card's edge and its tile: the card's line, then its margin.
constexpr int tileListCardInset = 1 + gap::tiny;
// The radius at the middle of the card's line. That line is 1 px wide and drawn half a pixel
// inside the card, so its outer edge has a radius of 15.5 + 0.5 = 16.
constexpr qreal tileListCardRadius = 15.5;

// Measuring and painting both build the pill here, so the room kept for it is the room it takes.
Pill::Fields tileListPill(const TileRow &row)
{
    const Palette &palette = currentPalette();
    return { row.mark, row.domain.colorIn(palette), row.domain.tintIn(palette), {}, false };
}

// Where the texts of a tile stand, from its left and right edges.
int tileListTextsLeft()
{
    return tileMargins.left() + badgeSize + tileSpacing;
}

int tileListTextsRight(const TileRow &row)
{
    // The mark comes before the chevron: a row with both a mark and an id keeps room for the pill
    // alone, as paintRow draws it. A row with neither leaves that room to its texts.
    if (!row.mark.isEmpty())
        return tileMargins.right() + Pill::sizeOf(tileListPill(row)).width() + tileSpacing;
    if (!row.id.isEmpty())
        return tileMargins.right() + chevronSize + tileSpacing;
    return tileMargins.right();
}

int tileListTextsWidth(const TileRow &row, int listWidth)
{
    const int tile = listWidth - 2 * tileListCardInset;
    // At least 1: a list narrower than the badge, the margins and the row's end would otherwise
    // give zero or a negative width, at which TextLines has no lines.
    return std::max(1, tile - tileListTextsLeft() - tileListTextsRight(row));
}

int tileListTextHeight(const TileListModel &model, int index, int width)
{
    return textsHeight(model.titleLines(index), model.subtitleLines(index), width);
}

// The tile's height at a width of the list, the card excluded.
int tileListTileHeight(const TileListModel &model, int index, int listWidth)
{
    const TileRow &row = model.row(index);
    // Texts shorter than the badge do not shrink the tile below it, and a tall pill can raise it
    // further.
    int inner
        = std::max(badgeSize, tileListTextHeight(model, index, tileListTextsWidth(row, listWidth)));
    if (!row.mark.isEmpty())
        inner = std::max(inner, Pill::sizeOf(tileListPill(row)).height());
    return inner + tileMargins.top() + tileMargins.bottom();
}

int tileListCardHeight(const TileListModel &model, int index, int listWidth)
{
    return tileListTileHeight(model, index, listWidth) + 2 * tileListCardInset;
}

// Each tile on its card, as a tile in a card frame is drawn.
class TileListDelegate : public MeasuredRowDelegate<TileList> {
public:
    using MeasuredRowDelegate::MeasuredRowDelegate;

protected:
    void paintRow(QPainter &painter, const QStyleOptionViewItem &option, int index) const override
    {
        const auto &model = *list().rowsModel();
        const TileRow &row = model.row(index);
        const Palette &palette = currentPalette();
        const int listWidth = option.rect.width();
        const int tileHeight = tileListTileHeight(model, index, listWidth);
        // The height is measured again rather than read from option.rect, since rowHeightOf counts
        // the gap below a card in the height of its row.
        const QRect card(
            option.rect.left(), option.rect.top(), listWidth, tileHeight + 2 * tileListCardInset);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette.color(palette.line), 1));
        painter.setBrush(palette.color(palette.surface));
        // A 1 px pen is centred on its path: moved in by 0.5, the line covers whole pixels and
        // stays within the card.
        painter.drawRoundedRect(
            QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), tileListCardRadius, tileListCardRadius);

        const QRect tile = card.adjusted(
            tileListCardInset, tileListCardInset, -tileListCardInset, -tileListCardInset);
        const bool opens = !row.id.isEmpty();
        const bool focused = option.state & QStyle::State_HasFocus;
        if (opens && (focused || option.state & QStyle::State_MouseOver)) {
            painter.setPen(focused ? QPen(palette.color(palette.primary), 1.5) : Qt::NoPen);
            painter.setBrush(palette.color(palette.highlight));
            // The focus line is 1.5 wide, so 0.75 on each side of its path; moving the path in by
            // 1 keeps it inside the tile.
            painter.drawRoundedRect(QRectF(tile).adjusted(1, 1, -1, -1), rowRadius, rowRadius);
        }
        IconBadge::paint(painter,
            QPointF(tile.left() + tileMargins.left(), tile.top() + tileMargins.top()),
            { row.icon, {}, {}, row.domain, badgeSize });

        const QRect inner = tile.marginsRemoved(tileMargins);
        // The width must be the one tileListTileHeight measured with: at a narrower one the texts
        // could wrap into more lines than the card has room for.
        paintTexts(painter,
            QRect(tile.left() + tileListTextsLeft(), inner.top(),
                tileListTextsWidth(row, listWidth), inner.height()),
            model.titleLines(index), model.subtitleLines(index), palette.color(palette.muted));
        if (!row.mark.isEmpty()) {
            const Pill::Fields pill = tileListPill(row);
            const QSize size = Pill::sizeOf(pill);
            // QRect::right() is the last column inside, hence the + 1: with inner covering 0 to
            // 99, a pill 30 wide starts at 70 and ends at 99.
            Pill::paint(painter,
                QRect(QPoint(inner.right() + 1 - size.width(),
                          inner.top() + (inner.height() - size.height()) / 2),
                    size),
                pill);
        } else if (opens) {
            paintIcon(painter,
                QRectF(inner.right() + 1 - chevronSize,
                    tile.top() + (tile.height() - chevronSize) / 2.0, chevronSize, chevronSize),
                u"chevron_right", palette.color(palette.muted));
        }
    }
};

} // namespace

// --- Model -----------------------------------------------------------------------------------

TileListModel::Row::Row(TileRow row)
    : fields(std::move(row))
    , title(fields.title, interfaceFont(15, QFont::DemiBold), titleLineCount)
    , subtitle(fields.subtitle, interfaceFont(13), subtitleLineCount)
{
}

void TileListModel::setRows(QList<TileRow> rows)
{
    // Ids are compared in order, so a row added, removed or moved leads to a reset, which makes a
    // view drop its current row. With the same ids the rows stay and dataChanged is enough.
    const bool sameIds = rows.size() == _rows.size()
        && std::equal(rows.cbegin(), rows.cend(), _rows.cbegin(),
            [](const TileRow &next, const Row &now) { return next.id == now.fields.id; });
    if (!sameIds) {
        beginResetModel();
        _rows.clear();
        _rows.reserve(rows.size());
        for (TileRow &row : rows)
            _rows.append(Row(std::move(row)));
        endResetModel();
        return;
    }
    for (int index = 0; index < rows.size(); ++index) {
        // Equality covers the domain's label, not its colours. When rows a and b come back with a
        // new title for b, row 0 is skipped and row 1 alone is replaced and told.
        if (rows.at(index) == _rows.at(index).fields)
            continue;
        // The whole Row is built again because its TextLines hold their own copy of the texts:
        // changing `fields` alone would leave the old title on screen.
        _rows[index] = Row(std::move(rows[index]));
        Q_EMIT dataChanged(this->index(index), this->index(index));
    }
}

int TileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant TileListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TileRow &row = _rows.at(index.row()).fields;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case Qt::AccessibleDescriptionRole: {
        QStringList parts { row.subtitle, row.mark };
        // Without this a row that has a subtitle but no mark would be read out with a trailing
        // comma.
        parts.removeAll(QString());
        return parts.join(u", "_s);
    }
    case SubtitleRole:
        return row.subtitle;
    case MarkRole:
        return row.mark;
    case IdRole:
        return row.id;
    default:
        return {};
    }
}

Qt::ItemFlags TileListModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    // Rows are enabled but not selectable: what paintRow lights up comes from focus and the mouse.
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// --- List ------------------------------------------------------------------------------------

TileList::TileList(QWidget *parent)
    : MeasuredRecordList(
        new TileListModel, new TileListDelegate(this), TileListModel::IdRole, parent)
    , _model(static_cast<TileListModel *>(model()))
{
}

void TileList::setRows(QList<TileRow> rows)
{
    _model->setRows(std::move(rows));
}

int TileList::rowHeightOf(int row) const
{
    const int card = tileListCardHeight(*_model, row, viewport()->width());
    // The gap belongs to the height of the row above it, and the last row has none: three cards
    // make two gaps.
    return row + 1 < _model->rowCount() ? card + gap::medium : card;
}

QModelIndex TileList::indexAt(const QPoint &point) const
{
    const QModelIndex index = MeasuredRecordList::indexAt(point);
    if (!index.isValid())
        return index;
    const int card = tileListCardHeight(*_model, index.row(), viewport()->width());
    // With the row's top at 100 and a card 60 high, y from 100 to 159 hits the card and 160 is
    // already in the gap.
    return point.y() < visualRect(index).top() + card ? index : QModelIndex();
}

void TileList::mouseMoveEvent(QMouseEvent *event)
{
    MeasuredRecordList::mouseMoveEvent(event);
    // The hand over a row that opens, as over any button.
    const bool opens
        = !indexAt(event->position().toPoint()).data(TileListModel::IdRole).toString().isEmpty();
    // Over a gap the index is invalid, its data turns into an empty string, and the arrow comes
    // back.
    viewport()->setCursor(opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TileList::keyPressEvent(QKeyEvent *event)
{
    if (openOnSpace(*this, event))
        return;
    MeasuredRecordList::keyPressEvent(event);
}

} // namespace toravel
