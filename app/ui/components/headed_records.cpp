/*
 * Serves a flat list of headings and records to Qt views, working out subtitles and marks on
 * demand and caching them by row. New rows are compared with the old ones from both ends: the
 * differing middle is removed and inserted, and the kept rows are checked for changed content.
 * Views thus keep their selection and scroll position where rows stay. The cache must stay as long
 * as the row list and in the same order, so both change together between the begin and end calls.
 */
#include "ui/components/headed_records.h"

#include "core/data_values.h"
#include "design.h"

#include <algorithm>
#include <utility>

namespace toravel {

HeadedRecordsModel::HeadedRecordsModel(Reading reading, QObject *parent)
    : QAbstractListModel(parent)
    , _reading(std::move(reading))
{
}

namespace {

// The same place in the list: the same heading, record and place in its card.
bool samePlace(const HeadedRow &a, const HeadedRow &b)
{
    if (a.heading != b.heading || a.first != b.first || a.last != b.last
        || bool(a.record) != bool(b.record))
        return false;
    // Two headings match by their text, compared above. Two records match by id even as different
    // objects, so a record replaced by a newer copy keeps its row and is renewed later.
    return !a.record || a.record == b.record || a.record->id() == b.record->id();
}

} // namespace

void HeadedRecordsModel::setRows(QList<HeadedRow> rows, QDate today)
{
    if (today != _today || _rows.isEmpty() || rows.isEmpty()) {
        // Every row reads differently on another day.
        beginResetModel();
        _rows = std::move(rows);
        _described = QList<Described>(_rows.size());
        _today = today;
        endResetModel();
        return;
    }
    const qsizetype shorter = std::min(_rows.size(), rows.size());
    qsizetype head = 0;
    while (head < shorter && samePlace(_rows.at(head), rows.at(head)))
        ++head;
    // The limit of `shorter - head` keeps a row from being counted at both ends. From A B C to A B
    // X C, the head is 2 and the tail 1, so only X is inserted, at row 2.
    qsizetype tail = 0;
    while (tail < shorter - head
        && samePlace(_rows.at(_rows.size() - 1 - tail), rows.at(rows.size() - 1 - tail)))
        ++tail;
    // This comes before the renewal, because afterwards `_rows` and `rows` have the same length
    // and a row number means the same in both.
    replaceMiddle(rows, head, tail);
    // The rows kept: those whose record was saved, or whose subtitle or mark reads differently
    // (a record they name changed), are announced in runs.
    const auto renewRun = [this, &rows](int from, int to) {
        int changedFrom = -1;
        // The loop goes one step past the range, where `changed` is false, to announce a run that
        // reaches the last row. If rows 1 and 2 of 0 to 3 changed, one signal covers 1 to 2.
        for (int row = from; row <= to; ++row) {
            const bool changed = row < to && renew(row, rows.at(row));
            if (changed && changedFrom < 0) {
                changedFrom = row;
            } else if (!changed && changedFrom >= 0) {
                Q_EMIT dataChanged(index(changedFrom), index(row - 1));
                changedFrom = -1;
            }
        }
    };
    renewRun(0, int(head));
    renewRun(int(rows.size() - tail), int(rows.size()));
}

// Removes first and inserts at the same place. With 5 old rows, 6 new ones and 2 kept at each end,
// row 2 is removed and rows 2 to 3 are inserted.
void HeadedRecordsModel::replaceMiddle(const QList<HeadedRow> &rows, qsizetype head, qsizetype tail)
{
    const qsizetype removed = _rows.size() - head - tail;
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed - 1));
        _rows.remove(head, removed);
        _described.remove(head, removed);
        endRemoveRows();
    }
    const qsizetype inserted = rows.size() - head - tail;
    if (inserted > 0) {
        beginInsertRows({}, int(head), int(head + inserted - 1));
        // Empty rows make the room in one step and are then overwritten, before endInsertRows lets
        // the views read them.
        _rows.insert(head, inserted, HeadedRow {});
        std::copy(rows.begin() + head, rows.begin() + head + inserted, _rows.begin() + head);
        _described.insert(head, inserted, Described {});
        endInsertRows();
    }
}

bool HeadedRecordsModel::renew(int row, const HeadedRow &next)
{
    HeadedRow &kept = _rows[row];
    Described &described = _described[row];
    // Another object for the same record counts as changed without comparing texts, since its
    // title or icon may differ too. Its cached texts are dropped and worked out when next asked
    // for.
    if (kept.record != next.record) {
        kept = next;
        described = {};
        return true;
    }
    if (!kept.record)
        return false;
    // Only what was shown is read again: rows never shown have nothing to take back.
    const Described was = std::exchange(described, {});
    bool changed = false;
    if (was.subtitle)
        changed = subtitleAt(row) != *was.subtitle;
    // markAt stands before `|| changed` so that it runs even when the subtitle has changed. The
    // mark is then cached again and can be compared at the next update.
    if (was.mark)
        changed = markAt(row) != *was.mark || changed;
    return changed;
}

int HeadedRecordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QString HeadedRecordsModel::subtitleAt(int row) const
{
    // The row must hold a record, which both callers check first. The optional tells "not worked
    // out yet" from an empty subtitle, so an empty result is cached as well.
    std::optional<QString> &subtitle = _described[row].subtitle;
    if (!subtitle)
        subtitle = _reading.subtitle ? _reading.subtitle(*_rows.at(row).record, _today) : QString();
    return *subtitle;
}

QVariant HeadedRecordsModel::markAt(int row) const
{
    std::optional<QVariant> &mark = _described[row].mark;
    if (!mark)
        mark = _reading.mark ? _reading.mark(*_rows.at(row).record, _today) : QVariant();
    return *mark;
}

QVariant HeadedRecordsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const HeadedRow &row = _rows.at(index.row());
    // Headings are answered here, and everything below may rely on a record being present.
    if (!row.record) {
        if (role == Qt::DisplayRole || role == HeadingRole || role == Qt::AccessibleTextRole)
            return row.heading;
        return {};
    }
    const Entity &record = *row.record;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return titleText(record);
    case Qt::ToolTipRole:
        // The tooltip goes through the same cache as the subtitle, so asking for both works the
        // text out once.
        return _reading.subtitleTip ? QVariant(subtitleAt(index.row())) : QVariant();
    case SubtitleRole:
        return subtitleAt(index.row());
    case MarkRole:
        return markAt(index.row());
    case IconRole:
        return _reading.icon ? _reading.icon(record) : domainOf(record.kind()).icon;
    case IdRole:
        return record.id();
    case KindRole:
        return record.kind();
    case FirstRole:
        return row.first;
    case LastRole:
        return row.last;
    default:
        return {};
    }
}

} // namespace toravel
