/*
 * Draws the appliances of a home as one tall list, each room being a heading over a card that its
 * rows paint slice by slice. setGroups flattens the rooms into rows for the model, marking where a
 * card begins and ends; rowHeightOf measures a row and the delegate paints it. Both sides share
 * the functions at the top for the fonts, the room left to the texts and the line breaking, so a
 * change of geometry has to go through them, or subtitles no longer fit their rows. Subtitles and
 * warranty marks come from the two functions given to the model in the constructor.
 */
#include "ui/house/equipment/equipment_list.h"

#include "core/data_values.h"
#include "design.h"
#include "ui/components/icons.h"
#include "ui/house/equipment/appliances.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace toravel {

using namespace Qt::StringLiterals;

// --- Delegate --------------------------------------------------------------------------------

namespace {

constexpr int cardRadius = 16;
constexpr int padding = 12; // above the title and below the subtitle
constexpr int titleHeight = 20;
constexpr int subtitleLine = 17;
constexpr int badgeLeft = gap::tiny + 16;
// paintRow draws the badge 40 wide at badgeLeft; the other 14 are the space before the texts.
constexpr int textsLeft = badgeLeft + 40 + 14;
constexpr int endMargin = gap::tiny + 12;

QFont titleFont()
{
    return interfaceFont(15, QFont::DemiBold);
}

QFont subtitleFont()
{
    return interfaceFont(13);
}

QFont pillFont()
{
    return interfaceFont(12.5, QFont::DemiBold);
}

// One string for measuring and painting, so that pillWidth and paintWarranty agree. It is a static
// of the function, so the reference stays valid after the return.
const QString &warrantyText()
{
    static const QString text = u"Fin de garantie proche"_s;
    return text;
}

// Left margin 8, icon 14, space 6 and right margin 10 around the text, 38 in all. paintWarranty
// starts its text at 28, which is 8 + 14 + 6, and has to change along with this sum.
int pillWidth()
{
    return QFontMetrics(pillFont()).horizontalAdvance(warrantyText()) + 8 + 14 + 6 + 10;
}

// The room the texts of an appliance row have, at a row width.
int textsWidth(int rowWidth, bool warranty)
{
    // What the end of the row takes: the pill, or the 24 of the chevron. A marked row therefore
    // leaves its texts less room and may wrap a subtitle that would fit on one line without the
    // mark.
    const int trailing = (warranty ? pillWidth() : 24) + gap::small;
    // A row narrower than its fixed parts gives 0, which subtitleLines answers with no lines.
    return std::max(0, rowWidth - textsLeft - endMargin - trailing);
}

// The subtitle on at most two lines, the second cut with an ellipsis.
QStringList subtitleLines(const QString &text, int width)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    const QFont font = subtitleFont();
    QTextLayout layout(text, font);
    layout.beginLayout();
    // The layout hands out the text piece by piece, each broken at the width set on it; an invalid
    // line means that the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The second line takes all the text that is left, not just the piece the layout would
            // put there, so that elidedText sees what overflows and ends it with an ellipsis.
            lines.append(QFontMetrics(font).elidedText(
                text.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

int rowHeightFor(qsizetype subtitleLines)
{
    return std::max<int>(EquipmentList::rowHeight,
        2 * padding + titleHeight + (subtitleLines > 0 ? 2 : 0)
            + int(subtitleLines) * subtitleLine);
}

class EquipmentDelegate : public MeasuredRowDelegate<EquipmentList> {
public:
    using MeasuredRowDelegate::MeasuredRowDelegate;

protected:
    void paintRow(QPainter &painter, const QStyleOptionViewItem &option, int row) const override
    {
        const Palette &palette = currentPalette();
        const QModelIndex index = list().rowsModel()->index(row);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect area = option.rect;
        const QString heading = index.data(HeadedRecordsModel::HeadingRole).toString();
        // A heading row has no card, badge or mark, so its painting ends here. The text sits at
        // the bottom, close to the card that follows.
        if (!heading.isEmpty()) {
            painter.setFont(textFont(TextStyle::titleMedium));
            painter.setPen(textColor(TextStyle::titleMedium, palette));
            painter.drawText(area.adjusted(gap::tiny, 0, -gap::tiny, -gap::small),
                Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                QFontMetrics(painter.font())
                    .elidedText(heading, Qt::ElideRight, area.width() - 2 * gap::tiny));
            return;
        }
        paintCard(&painter, palette, area, index);
        // The row itself, inside the card, as a list row is.
        const QRectF inner = QRectF(area).adjusted(gap::tiny + 1, 2, -gap::tiny - 1, -2);
        // Filled after the card, which would cover it, and before the badge and the texts, which
        // it would cover.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QPainterPath hover;
            hover.addRoundedRect(inner, cornerRadius, cornerRadius);
            painter.fillPath(hover, palette.color(palette.highlight));
        }
        const Domain &domain = domainOf(index.data(HeadedRecordsModel::KindRole).toString());
        const QRect badge(area.left() + badgeLeft, area.center().y() - 20, 40, 40);
        QPainterPath round;
        round.addRoundedRect(badge, 12, 12);
        painter.fillPath(round, domain.tintIn(palette));
        // An inset of 8 on each side leaves 24 of the badge's 40, the size the icon is asked for;
        // the device pixel ratio keeps it sharp on dense screens.
        painter.drawPixmap(badge.adjusted(8, 8, -8, -8),
            iconPixmap(index.data(HeadedRecordsModel::IconRole).toString(), domain.colorIn(palette),
                24, painter.device()->devicePixelRatioF()));

        // The mark at the end, then the texts in what is left.
        const int right = area.right() - endMargin;
        if (index.data(HeadedRecordsModel::MarkRole).toBool()) {
            paintWarranty(&painter, palette, area, right);
        } else {
            const QRect chevron(right - 24, area.center().y() - 12, 24, 24);
            painter.drawPixmap(chevron,
                iconPixmap(u"chevron_right", palette.color(palette.muted), 24,
                    painter.device()->devicePixelRatioF()));
        }
        const bool warranty = index.data(HeadedRecordsModel::MarkRole).toBool();
        const int width = textsWidth(area.width(), warranty);
        const QStringList lines
            = subtitleLines(index.data(HeadedRecordsModel::SubtitleRole).toString(), width);
        // The texts centred in the row, the title above its subtitle.
        const int height
            = titleHeight + (lines.isEmpty() ? 0 : 2) + int(lines.size()) * subtitleLine;
        // With two subtitle lines the block is 20 + 2 + 34 = 56 high, so in a row of 80 it starts
        // at 12, the padding that rowHeightFor counted.
        int top = area.top() + (area.height() - height) / 2;
        painter.setFont(titleFont());
        painter.setPen(palette.color(palette.ink));
        painter.drawText(QRect(area.left() + textsLeft, top, width, titleHeight),
            Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            QFontMetrics(titleFont())
                .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
        top += titleHeight + 2;
        painter.setFont(subtitleFont());
        painter.setPen(palette.color(palette.muted));
        for (const QString &line : lines) {
            painter.drawText(QRect(area.left() + textsLeft, top, width, subtitleLine),
                Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, line);
            top += subtitleLine;
        }
    }

private:
    // The room's card: this row's slice of one rounded box around all its appliances.
    static void paintCard(
        QPainter *painter, const Palette &palette, const QRect &area, const QModelIndex &index)
    {
        // Half a pixel inwards, so that the border, 1 wide, covers whole pixels instead of
        // blurring over two.
        QRectF box = QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5);
        // Where the card goes on past this row, the box is stretched by 32 beyond it: the rounded
        // corners and the closing edge fall outside the clip and only the straight sides show. The
        // only appliance of a room is both first and last and keeps its four corners.
        if (!index.data(HeadedRecordsModel::FirstRole).toBool())
            box.setTop(area.top() - 2 * cardRadius);
        if (!index.data(HeadedRecordsModel::LastRole).toBool())
            box.setBottom(area.bottom() + 2 * cardRadius);
        QPainterPath shape;
        shape.addRoundedRect(box, cardRadius, cardRadius);
        painter->save();
        painter->setClipRect(area);
        painter->fillPath(shape, palette.color(palette.surface));
        painter->setPen(QPen(palette.color(palette.line), 1));
        painter->drawPath(shape);
        painter->restore();
    }

    // "Fin de garantie proche" in the warning colours, ending at `right`.
    static void paintWarranty(
        QPainter *painter, const Palette &palette, const QRect &area, int right)
    {
        const QString &text = warrantyText();
        const QFont font = pillFont();
        const int width = pillWidth();
        const QRect pill(right - width, area.center().y() - 12, width, 24);
        QPainterPath shape;
        shape.addRoundedRect(pill, 8, 8);
        painter->fillPath(shape, palette.color(palette.warningTint));
        const QColor ink = palette.color(palette.warning);
        painter->drawPixmap(QRect(pill.left() + 8, pill.top() + 5, 14, 14),
            iconPixmap(u"warning", ink, 14, painter->device()->devicePixelRatioF()));
        painter->setFont(font);
        painter->setPen(ink);
        painter->drawText(pill.adjusted(28, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
};

} // namespace

// The subtitle function holds a reference to the source, which must therefore outlive the list.
// The cast relies on model() being the model made here and handed to the base.
EquipmentList::EquipmentList(const RecordSource &source, QWidget *parent)
    : MeasuredRecordList(
        new HeadedRecordsModel({
            .subtitle = [&source](const Entity &appliance,
                            QDate) { return equipment::subtitleOf(source, appliance); },
            .mark
            = [](const Entity &appliance,
                  QDate today) { return QVariant(equipment::warrantyEndsSoon(appliance, today)); },
            .subtitleTip = true,
        }),
        new EquipmentDelegate(this), HeadedRecordsModel::IdRole, parent)
    , _model(static_cast<HeadedRecordsModel *>(model()))
{
    setObjectName(u"equipmentList"_s);
    setAccessibleName(u"Équipements"_s);
}

// Takes the same decisions as paintRow: a heading first, then the subtitle in the room that
// textsWidth leaves beside the mark. Only a subtitle as wide as that room or wider is laid out; a
// narrower one is settled by its cached width.
int EquipmentList::rowHeightOf(int row) const
{
    const QModelIndex index = _model->index(row);
    if (!index.data(HeadedRecordsModel::HeadingRole).toString().isEmpty())
        return headingHeight;
    const QString subtitle = index.data(HeadedRecordsModel::SubtitleRole).toString();
    if (subtitle.isEmpty())
        return rowHeightFor(0);
    const int width
        = textsWidth(viewport()->width(), index.data(HeadedRecordsModel::MarkRole).toBool());
    auto natural = _naturalWidths.constFind(subtitle);
    if (natural == _naturalWidths.constEnd()) {
        // Edited subtitles leave theirs behind: the table never holds much more than the rows.
        if (_naturalWidths.size() > 2 * _model->rowCount() + 64)
            _naturalWidths.clear();
        // The iterator is taken anew from insert, since clear ends the earlier one.
        natural = _naturalWidths.insert(
            subtitle, QFontMetrics(subtitleFont()).horizontalAdvance(subtitle));
    }
    // Strictly narrower: the advance is rounded, the layout is not.
    if (*natural < width)
        return rowHeightFor(1);
    return rowHeightFor(subtitleLines(subtitle, width).size());
}

// Each room becomes a heading row without a record, then one row per appliance, with the first and
// last marks that paintCard needs. A room of three appliances gives four rows: heading, first,
// middle and last.
void EquipmentList::setGroups(const QList<equipment::Group> &groups, QDate today)
{
    QList<HeadedRow> rows;
    for (const equipment::Group &group : groups) {
        rows.append(HeadedRow { group.room, nullptr });
        for (qsizetype i = 0; i < group.appliances.size(); ++i) {
            rows.append(HeadedRow {
                group.room, group.appliances.at(i), i == 0, i == group.appliances.size() - 1 });
        }
    }
    _model->setRows(std::move(rows), today);
}

} // namespace toravel
