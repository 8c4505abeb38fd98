#pragma once

#include "core/entity.h"

#include "ui/components/record_list.h"
#include <QAbstractListModel>
#include <QDate>
#include <QHash>

namespace toravel {

class RecordSource;

namespace equipment {
struct Group;
}

// One row of the equipment list: the heading of a room, or an appliance of it.
struct EquipmentRow {
    QString room; // the heading's text; the room of an appliance
    EntityPtr appliance; // null for a heading
    bool first = false; // the first and last appliances of their room close its card
    bool last = false;
};

// The rows of the equipment list. Subtitles are worked out when a row is first shown, so a
// home with hundreds of appliances costs only the rows on screen.
class EquipmentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SubtitleRole = Qt::UserRole + 1,
        HeadingRole,
        WarrantyRole, // true when the warranty ends soon
        IdRole,
        KindRole,
        FirstRole,
        LastRole,
    };

    explicit EquipmentListModel(const RecordSource &source, QObject *parent = nullptr);

    void setGroups(const QList<equipment::Group> &groups, QDate today);
    const QList<EquipmentRow> &rows() const { return _rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const RecordSource &_source;
    QList<EquipmentRow> _rows;
    QDate _today;
    mutable QHash<int, QString> _subtitles;
};

// The appliances of a home by room, drawn by one delegate: each room's heading, then its
// appliances in one card. As tall as its rows, so that the page scrolls it; a click on an
// appliance reports it.
class EquipmentList : public RecordList {
    Q_OBJECT
public:
    // The height of an appliance row with a subtitle of one line at most.
    static constexpr int rowHeight = 68;
    static constexpr int headingHeight = 44;

    explicit EquipmentList(const RecordSource &source, QWidget *parent = nullptr);

    EquipmentListModel *rowsModel() const { return _model; }
    void setGroups(const QList<equipment::Group> &groups, QDate today);
    // A heading's height, or an appliance's at the current width.
    int rowHeightOf(const QModelIndex &index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateHeight();

    EquipmentListModel *_model;
    int _laidOutWidth = -1;
};

} // namespace toravel
