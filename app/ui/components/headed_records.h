#pragma once

#include "core/entity.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace toravel {

// One row of a list of records under headings: a heading, or a record.
struct HeadedRow {
    QString heading; // the heading's text; for a record, the heading it stands under, if any
    EntityPtr record; // null for a heading
    bool first = false; // the first and last records under their heading close its card
    bool last = false;
};

// The rows of a list of records under headings, each list reading its records its own way.
// Subtitles and marks are worked out when a row is first shown, so that a list of thousands of
// records costs only the rows on screen; rows given again tell the views only what changed.
class HeadedRecordsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SubtitleRole = Qt::UserRole + 1,
        HeadingRole, // a heading's text, empty on a record
        MarkRole, // the list's mark of a record (a state shown at the row's end)
        IconRole,
        IdRole,
        KindRole,
        FirstRole,
        LastRole,
    };

    // How a list reads its records on a day.
    struct Reading {
        std::function<QString(const Entity &record, QDate today)> subtitle;
        std::function<QVariant(const Entity &record, QDate today)> mark; // none when empty
        std::function<QString(const Entity &record)> icon; // the kind's when empty
        bool subtitleTip = false; // the subtitle is the row's tooltip too
    };

    explicit HeadedRecordsModel(Reading reading, QObject *parent = nullptr);

    // The rows the list now shows: on the same day, the rows kept at either end stay (those whose
    // record, subtitle or mark changed announced as changed) and those between are replaced.
    void setRows(QList<HeadedRow> rows, QDate today);
    const QList<HeadedRow> &rows() const { return _rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    // What a row says, worked out when first asked.
    struct Described {
        std::optional<QString> subtitle;
        std::optional<QVariant> mark;
    };

    QString subtitleAt(int row) const;
    QVariant markAt(int row) const;
    // Replaces the rows between the common ends of the old and new rows.
    void replaceMiddle(const QList<HeadedRow> &rows, qsizetype head, qsizetype tail);
    // Takes the kept row's new record; true when what the row shows changed.
    bool renew(int row, const HeadedRow &next);

    Reading _reading;
    QList<HeadedRow> _rows;
    QDate _today;
    mutable QList<Described> _described; // by row
};

} // namespace toravel
