#pragma once

#include "ui/components/headed_records.h"
#include "ui/components/record_list.h"

#include <QDate>
#include <QHash>

namespace toravel {

class RecordSource;

namespace equipment {
struct Group;
}

// The appliances of a home by room, drawn by one delegate: each room's heading, then its
// appliances in one card. A row says under its title what identifies the appliance (its
// tooltip too) and is marked when its warranty ends soon. As tall as its rows, so that the
// page scrolls it; a click on an appliance reports it.
class EquipmentList : public MeasuredRecordList {
    Q_OBJECT
public:
    // The height of an appliance row with a subtitle of one line at most.
    static constexpr int rowHeight = 68;
    static constexpr int headingHeight = 44;

    explicit EquipmentList(const RecordSource &source, QWidget *parent = nullptr);

    HeadedRecordsModel *rowsModel() const { return _model; }
    void setGroups(const QList<equipment::Group> &groups, QDate today);
    // A heading's height, or an appliance's at the current width: a narrow window wraps
    // subtitles on two lines.
    int rowHeightOf(int row) const override;

private:
    HeadedRecordsModel *_model;
    // The width of each subtitle on one line, whatever the list's width: a subtitle narrower
    // than its room is one line without being laid out.
    mutable QHash<QString, int> _naturalWidths;
};

} // namespace toravel
