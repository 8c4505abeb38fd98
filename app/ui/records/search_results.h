#pragma once

#include "core/entity.h"
#include "design.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

#include <functional>

namespace toravel::records {

// The results of a search grouped by domain: a heading row for each domain, in the order of
// its first record, then its records in the order found.
class SearchResults : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        HeadingRole = Qt::UserRole + 1, // true on a domain's heading
        SubtitleRole,
        KindRole,
    };
    using Describe = std::function<QString(const Entity &)>;

    explicit SearchResults(QObject *parent = nullptr);

    // Replaces the rows with these records, each described by `describe`.
    void setRecords(const QList<EntityPtr> &records, const Describe &describe);
    // The record of a row; null on a heading.
    EntityPtr recordAt(int row) const;
    // The domains' labels, in the order shown.
    QStringList headings() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row {
        bool heading = false;
        QString kind; // a heading's: the kind of its first record
        QString title;
        QString subtitle;
        EntityPtr record;
    };
    QList<Row> _rows;
};

// Paints a heading in the domain's colour, and a result as the list rows are: badge, title,
// subtitle and chevron on the card.
class SearchResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int headingHeight = 40;
    static constexpr int rowHeight = 64;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace toravel::records
