#include "ui/components/headed_records.h"

#include "core/data_values.h"
#include "design.h"

namespace toravel {

HeadedRecordsModel::HeadedRecordsModel(Reading reading, QObject *parent)
    : QAbstractListModel(parent)
    , _reading(std::move(reading))
{
}

void HeadedRecordsModel::setRows(QList<HeadedRow> rows, QDate today)
{
    beginResetModel();
    _rows = std::move(rows);
    _today = today;
    _subtitles.clear();
    endResetModel();
}

int HeadedRecordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QString HeadedRecordsModel::subtitleAt(int row) const
{
    auto cached = _subtitles.constFind(row);
    if (cached == _subtitles.constEnd()) {
        const QString made
            = _reading.subtitle ? _reading.subtitle(*_rows.at(row).record, _today) : QString();
        cached = _subtitles.insert(row, made);
    }
    return *cached;
}

QVariant HeadedRecordsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const HeadedRow &row = _rows.at(index.row());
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
        return _reading.subtitleTip ? QVariant(subtitleAt(index.row())) : QVariant();
    case SubtitleRole:
        return subtitleAt(index.row());
    case MarkRole:
        return _reading.mark ? _reading.mark(record, _today) : QVariant();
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
