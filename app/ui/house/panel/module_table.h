#pragma once

#include "core/controller/record_source.h"
#include "ui/house/panel/panel_summary.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <functional>

namespace toravel {

// The modules of a panel as the lines of a table, under the headings of the list view.
class ModuleTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { CheckRole = Qt::UserRole + 1 }; // true on the state of a module to check

    using QAbstractTableModel::QAbstractTableModel;

    void setModules(const RecordSource &source, const QList<panel_summary::Listed> &listed);
    EntityPtr moduleAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Line {
        EntityPtr module;
        QStringList cells;
        bool check = false;
    };
    QList<Line> _lines;
    QStringList _headings;
};

// The table of the list view: one painted line per module, the state to check as a pill; as
// high as its lines, so that the page scrolls it; a click on a line reports its module.
class ModuleTable : public QTableView {
    Q_OBJECT
public:
    static constexpr int lineHeight = 36;

    explicit ModuleTable(QWidget *parent = nullptr);

    ModuleTableModel *modules() const { return _model; }
    void setModules(const RecordSource &source, const QList<panel_summary::Listed> &listed);

Q_SIGNALS:
    void opened(const EntityPtr &module);

private:
    ModuleTableModel *_model;
};

} // namespace toravel
