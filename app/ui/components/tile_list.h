#pragma once

#include "design.h"
#include "ui/components/record_list.h"
#include "ui/components/text_lines.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace toravel {

// One row of a tile list: an item tile on a card of its own.
struct TileRow {
    QString id; // what a click reports; a row without one does not open
    QString title;
    QString subtitle;
    Domain domain = domainOf(u"");
    QString icon; // the domain's when empty
    QString mark; // a pill at the end, in the domain's colours; else a chevron when it opens

    bool operator==(const TileRow &other) const
    {
        return id == other.id && title == other.title && subtitle == other.subtitle
            && domain.label == other.domain.label && icon == other.icon && mark == other.mark;
    }
};

// The rows of a tile list. Their texts are laid out when a row is measured or shown, and kept
// for the width they were laid out at.
class TileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SubtitleRole, MarkRole };

    using QAbstractListModel::QAbstractListModel;

    // Rows that keep their ids in the same order change in place, and only those whose texts
    // changed are told; any other change starts the rows afresh.
    void setRows(QList<TileRow> rows);
    const TileRow &row(int index) const { return _rows.at(index).fields; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The lines of a row's texts, laid out at the last width asked.
    const TextLines &titleLines(int index) const { return _rows.at(index).title; }
    const TextLines &subtitleLines(int index) const { return _rows.at(index).subtitle; }

private:
    struct Row {
        explicit Row(TileRow fields);
        TileRow fields;
        TextLines title;
        TextLines subtitle;
    };
    QList<Row> _rows;
};

// Records as item tiles, one card each, one under the other, drawn by one delegate: only the
// rows on screen are painted. As tall as its rows, so that the page scrolls it; a click, Return
// or Space on a row that opens reports its id.
class TileList : public MeasuredRecordList {
    Q_OBJECT
public:
    explicit TileList(QWidget *parent = nullptr);

    TileListModel *rowsModel() const { return _model; }
    void setRows(QList<TileRow> rows);
    int rowHeightOf(int row) const override;
    // The gap between two cards belongs to no row: nothing opens or lights up there.
    QModelIndex indexAt(const QPoint &point) const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    TileListModel *_model;
};

} // namespace toravel
