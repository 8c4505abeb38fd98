/*
 * Turns documents into the rows of a list: works out each row's expiry mark and subtitle, picks
 * the documents that answer a query, and paints the rows. DocumentList gives its
 * HeadedRecordsModel three functions that derive subtitle, mark and icon from a document, and the
 * delegate reads the results back through the model's roles, so painting never handles a document
 * itself. setRows() fills the model and fixes the list's height from the same two row heights the
 * delegate reports.
 */
#include "ui/documents/document_list.h"

#include "core/data_values.h"
#include "core/deadlines.h"
#include "core/format.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/icons.h"
#include "ui/records/record_actions.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStyledItemDelegate>

namespace toravel {

using namespace Qt::StringLiterals;

namespace documents_page {

// For an end on 30 June and a renewal date of 30 March: none on 29 March, renew from 30 March
// through 30 June, expired from 1 July. An end that is missing or no ISO date gives none, and so
// does a document without a renewal date.
Expiry expiryOf(const Entity &document, QDate today)
{
    const QDate ends = QDate::fromString(document.text("expires"), Qt::ISODate);
    const std::optional<QDate> renew = renewFrom(document);
    if (!ends.isValid() || !renew || today < *renew)
        return Expiry::none;
    return today > ends ? Expiry::expired : Expiry::renew;
}

QString subtitleOf(
    const OrvoController &controller, const Entity &document, bool showRubric, QDate today)
{
    QStringList parts;
    // Empty parts are dropped so that no separator stands beside nothing, and so is a part equal
    // to an earlier one. The comparison is exact: parts that differ only in case are both kept.
    const auto add = [&parts](const QString &part) {
        if (!part.isEmpty() && !parts.contains(part))
            parts.append(part);
    };
    if (showRubric)
        add(rubricOf(controller, document));
    add(document.text("category"));
    if (showRubric)
        add(document.text("holder"));
    const QDate ends = QDate::fromString(document.text("expires"), Qt::ISODate);
    if (ends.isValid())
        add(u"Valable jusqu’au "_s
            + format::dayMonth(QDateTime(ends, QTime(0, 0)), QDateTime(today, QTime(0, 0))));
    add(document.text("year"));
    add(placeOf(controller, document));
    add(records::documentState(controller, document));
    return parts.join(u" · "_s);
}

QList<EntityPtr> matching(const RecordSource &, const QList<EntityPtr> &documents,
    const QString &query, const std::function<QString(const EntityPtr &)> &searchText)
{
    // Only the query is folded here, so `searchText` must return text folded the same way, or
    // words would fail to match.
    const QStringList words = fold(query).split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    QList<EntityPtr> found;
    // A query of nothing but blanks finds no document, rather than all of them.
    if (words.isEmpty())
        return found;
    for (const EntityPtr &document : documents) {
        const QString text = searchText(document);
        bool all = true;
        for (const QString &word : words) {
            // A word may stand anywhere in the text, even inside a longer one, and the order is
            // free: "2025 port" finds a text holding "passeport" and "2025".
            if (!text.contains(word)) {
                all = false;
                break;
            }
        }
        if (all)
            found.append(document);
    }
    return found;
}

} // namespace documents_page

// --- Delegate --------------------------------------------------------------------------------

namespace {

class DocumentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A row is a heading here when its heading text is not empty, but in DocumentList::setRows()
    // when it has no record. The two must agree, or the list's height would no longer be the sum
    // of its rows.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const bool heading = !index.data(HeadedRecordsModel::HeadingRole).toString().isEmpty();
        return { 200, heading ? DocumentList::headingHeight : DocumentList::rowHeight };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const Palette &palette = currentPalette();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect area = option.rect;
        const QString heading = index.data(HeadedRecordsModel::HeadingRole).toString();
        // A heading is text alone, set at the bottom of its row, close to the documents it
        // announces. This early way out needs its own restore() to match the save() above.
        if (!heading.isEmpty()) {
            painter->setFont(textFont(TextStyle::labelLarge));
            painter->setPen(QColor::fromRgba(palette.muted));
            painter->drawText(area.adjusted(gap::large, 0, -gap::large, 0),
                Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, heading);
            painter->restore();
            return;
        }
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
            painter->fillRect(area, QColor::fromRgba(palette.highlight));
        const Domain domain = domainOf(u"document");
        const QRect badge(area.left() + gap::large, area.center().y() - 20, 40, 40);
        QPainterPath round;
        round.addRoundedRect(badge, 10, 10);
        painter->fillPath(round, domain.tintIn(palette));
        // Taking 8 pixels off each side of the 40 pixel badge leaves the 24 the icon is asked for;
        // the device's pixel ratio goes along so that the pixmap fits the screen it is drawn on.
        painter->drawPixmap(badge.adjusted(8, 8, -8, -8),
            iconPixmap(index.data(HeadedRecordsModel::IconRole).toString(), domain.colorIn(palette),
                24, painter->device()->devicePixelRatioF()));

        // The mark at the end, then the texts in what is left.
        int right = area.right() - gap::large;
        // The mark crosses the model as an int. A role without a value reads as 0, which is
        // Expiry::none, so such a row gets no pill.
        const auto expiry = Expiry(index.data(HeadedRecordsModel::MarkRole).toInt());
        if (expiry != Expiry::none) {
            const QString text = expiry == Expiry::expired ? u"Expiré"_s : u"À renouveler"_s;
            const QColor ink
                = QColor::fromRgba(expiry == Expiry::expired ? palette.danger : palette.warning);
            const QColor tint = QColor::fromRgba(
                expiry == Expiry::expired ? palette.dangerTint : palette.warningTint);
            QFont font = textFont(TextStyle::bodySmall);
            font.setWeight(QFont::DemiBold);
            const QFontMetrics metrics(font);
            // The text begins 26 pixels in (8 before the icon, 14 for it, 4 after) and keeps 8
            // free at its end. That makes 34, so the 38 added here leave 4 to spare.
            const int width = metrics.horizontalAdvance(text) + 18 + 20;
            const QRect pill(right - width, area.center().y() - 12, width, 24);
            QPainterPath shape;
            shape.addRoundedRect(pill, 12, 12);
            painter->fillPath(shape, tint);
            painter->drawPixmap(QRect(pill.left() + 8, pill.top() + 5, 14, 14),
                iconPixmap(u"error", ink, 14, painter->device()->devicePixelRatioF()));
            painter->setFont(font);
            painter->setPen(ink);
            painter->drawText(pill.adjusted(26, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            // The texts now end before the pill, so a long title is elided instead of running
            // under it.
            right = pill.left() - gap::small;
        }
        const int left = badge.right() + gap::medium;
        // In a narrow row the pill can reach the badge; the width then stops at 0 instead of going
        // negative.
        const QRect texts(left, area.top() + 10, std::max(0, right - left), area.height() - 20);
        const QFont titleFont = textFont(TextStyle::bodyLarge);
        const QFont smallFont = textFont(TextStyle::bodySmall);
        const QString subtitle = index.data(HeadedRecordsModel::SubtitleRole).toString();
        painter->setFont(titleFont);
        painter->setPen(QColor::fromRgba(palette.ink));
        const QString title = QFontMetrics(titleFont).elidedText(
            index.data(Qt::DisplayRole).toString(), Qt::ElideRight, texts.width());
        // A title alone is centred in the row; with a subtitle it goes to the top of the box and
        // the subtitle to the bottom.
        painter->drawText(texts,
            (subtitle.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop) | Qt::AlignLeft
                | Qt::TextSingleLine,
            title);
        if (!subtitle.isEmpty()) {
            painter->setFont(smallFont);
            painter->setPen(QColor::fromRgba(palette.muted));
            painter->drawText(texts, Qt::AlignBottom | Qt::AlignLeft | Qt::TextSingleLine,
                QFontMetrics(smallFont).elidedText(subtitle, Qt::ElideRight, texts.width()));
        }
        painter->restore();
    }
};

} // namespace

// The subtitle function keeps a reference to the controller, which must therefore outlive the
// list. The cast of model() holds only while the model passed to the base is a HeadedRecordsModel.
DocumentList::DocumentList(const OrvoController &controller, bool showRubric, QWidget *parent)
    : RecordList(
        new HeadedRecordsModel({
            .subtitle =
                [&controller, showRubric](const Entity &document, QDate today) {
                    return documents_page::subtitleOf(controller, document, showRubric, today);
                },
            .mark
            = [](const Entity &document,
                  QDate today) { return QVariant(int(documents_page::expiryOf(document, today))); },
            .icon =
                [](const Entity &document) {
                    return document.text("mime") == u"application/pdf"_s ? u"picture_as_pdf"_s
                                                                         : u"image"_s;
                },
        }),
        new DocumentDelegate, HeadedRecordsModel::IdRole, parent)
    , _model(static_cast<HeadedRecordsModel *>(model()))
{
    setObjectName(u"documentList"_s);
}

void DocumentList::setRows(QList<HeadedRow> rows, QDate today)
{
    // Summed before the rows are moved into the model below. One heading and three documents make
    // 36 + 3 × 64 = 228 pixels.
    int height = 0;
    for (const HeadedRow &row : std::as_const(rows))
        height += row.record ? rowHeight : headingHeight;
    _model->setRows(std::move(rows), today);
    setContentHeight(height);
}

} // namespace toravel
