/*
 * Holds search results as one flat list of rows and paints them. setRecords() groups the records
 * by domain and writes a heading row before each group, with the texts already computed. The view
 * reads the rows through data(), and the delegate sees them only through the roles: the heading
 * flag chooses between the two looks, and the kind gives the domain's colours and icon.
 */
#include "ui/records/search_results.h"

#include "core/data_values.h"
#include "ui/components/icons.h"

#include <QPainter>

namespace toravel::records {

using namespace Qt::StringLiterals;

SearchResults::SearchResults(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SearchResults::setRecords(const QList<EntityPtr> &records, const Describe &describe)
{
    // Groups in the order of their first record; a domain is known by its label.
    QStringList order;
    // The hash has no useful order, so `order` keeps the sequence. With records a, b, c, where a
    // and c belong to domain X and b to Y, the rows become X, a, c, Y, b.
    QHash<QString, QList<EntityPtr>> groups;
    QHash<QString, QString> firstKind;
    for (const EntityPtr &record : records) {
        const QString label = domainOf(record->kind()).label;
        if (!groups.contains(label)) {
            order.append(label);
            firstKind.insert(label, record->kind());
        }
        groups[label].append(record);
    }
    beginResetModel();
    _rows.clear();
    for (const QString &label : std::as_const(order)) {
        // A heading carries no record, which is how recordAt() returns null for it, and its kind
        // lets the delegate find the domain again.
        _rows.append({ true, firstKind.value(label), label, {}, {} });
        // `describe` runs here and is not kept, so titles and subtitles stay as they are until the
        // next setRecords().
        for (const EntityPtr &record : std::as_const(groups[label]))
            _rows.append({ false, record->kind(), titleText(*record), describe(*record), record });
    }
    endResetModel();
}

EntityPtr SearchResults::recordAt(int row) const
{
    return row >= 0 && row < _rows.size() ? _rows.at(row).record : nullptr;
}

QStringList SearchResults::headings() const
{
    QStringList labels;
    for (const Row &row : _rows) {
        if (row.heading)
            labels.append(row.title);
    }
    return labels;
}

int SearchResults::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent counts zero rows.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant SearchResults::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row &row = _rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case HeadingRole:
        return row.heading;
    case SubtitleRole:
        return row.subtitle;
    case KindRole:
        return row.kind;
    default:
        return {};
    }
}

Qt::ItemFlags SearchResults::flags(const QModelIndex &index) const
{
    // Outside the rows there is no item, so no flag: only the root may take drops.
    if (!index.isValid() || index.row() >= _rows.size())
        return Qt::NoItemFlags;
    // Enabled but not selectable: a heading can still be clicked, and callers must expect a null
    // record from it.
    if (_rows.at(index.row()).heading)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void SearchResultDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Palette &palette = currentPalette();
    const Domain &domain = domainOf(index.data(SearchResults::KindRole).toString());
    const QRect box = option.rect;
    // Each way out of this method must restore the painter, including the early return for
    // headings, or the pen, brush and font would leak into what is painted next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(SearchResults::HeadingRole).toBool()) {
        QFont font = textFont(TextStyle::titleMedium);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(domain.colorIn(palette));
        painter->drawText(
            box.adjusted(4, 0, 0, -6), Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
        painter->restore();
        return;
    }
    // The card runs behind the rows of a group; the row under the pointer is highlighted.
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool pressed = option.state & QStyle::State_Sunken;
    painter->setPen(Qt::NoPen);
    // Pressed wins over hovered, since the pointer is usually over the row being pressed.
    painter->setBrush(palette.color(pressed ? palette.selected
            : hovered                       ? palette.highlight
                                            : palette.surface));
    // One pixel is left free above and below, so neighbouring cards stand two pixels apart.
    painter->drawRoundedRect(QRectF(box).adjusted(0, 1, 0, -1), cornerRadius, cornerRadius);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(palette.color(palette.primary), 1.5));
        painter->setBrush(Qt::NoBrush);
        // The ring is inset one pixel more than the card so that its 1.5 pixel pen stays inside
        // the card's edge.
        painter->drawRoundedRect(QRectF(box).adjusted(1, 2, -1, -2), cornerRadius, cornerRadius);
    }

    const int side = 40;
    // The added 1 makes up for the integer centre: in a 64 high row at top 0 the centre is 31, so
    // the badge starts at 31 - 20 + 1 = 12 and leaves 12 pixels above and below.
    const QRectF badge(box.left() + 16, box.center().y() - side / 2.0 + 1, side, side);
    painter->setPen(Qt::NoPen);
    painter->setBrush(domain.tintIn(palette));
    painter->drawRoundedRect(badge, 0.3 * side, 0.3 * side);
    const qreal glyph = 0.52 * side;
    paintIcon(*painter,
        QRectF(badge.center().x() - glyph / 2, badge.center().y() - glyph / 2, glyph, glyph),
        domain.icon, domain.colorIn(palette));

    const int textLeft = int(badge.right()) + 16;
    const int chevron = 24;
    // Leaves room for the chevron. In a row 400 wide starting at 0, the text begins at 72 and is
    // 399 - 72 - 24 - 16 = 287 wide, ending before the chevron at 363.
    const QRect text(
        textLeft, box.top() + 10, box.right() - textLeft - chevron - 16, box.height() - 20);
    const QFont titleFont = textFont(TextStyle::titleMedium);
    const QFont subtitleFont = textFont(TextStyle::bodySmall);
    const QString subtitle = index.data(SearchResults::SubtitleRole).toString();
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    QRect titleBox = text;
    // With a subtitle the title shrinks to one line, and the subtitle is placed from its bottom;
    // alone, it keeps the full height and is centred.
    if (!subtitle.isEmpty())
        titleBox.setHeight(titleMetrics.height());
    painter->setFont(titleFont);
    painter->setPen(palette.color(palette.ink));
    painter->drawText(titleBox,
        Qt::AlignLeft | (subtitle.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop),
        titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, titleBox.width()));
    if (!subtitle.isEmpty()) {
        painter->setFont(subtitleFont);
        painter->setPen(palette.color(palette.muted));
        const QRect subtitleBox(
            text.left(), titleBox.bottom() + 3, text.width(), subtitleMetrics.height());
        painter->drawText(subtitleBox, Qt::AlignLeft | Qt::AlignTop,
            subtitleMetrics.elidedText(subtitle, Qt::ElideRight, subtitleBox.width()));
    }
    paintIcon(*painter,
        QRectF(box.right() - chevron - 12, box.center().y() - chevron / 2.0, chevron, chevron),
        u"chevron_right", palette.color(palette.muted));
    painter->restore();
}

QSize SearchResultDelegate::sizeHint(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool heading = index.data(SearchResults::HeadingRole).toBool();
    // paint() lays out its content for these fixed heights, so change both together.
    return { option.rect.width(), heading ? headingHeight : rowHeight };
}

} // namespace toravel::records
