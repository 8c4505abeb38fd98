/*
 * Shows listed modules as a flat, read-only table that reports the clicked module. The table hands
 * its list to the model, which turns it into ready cell texts plus a flag for modules to check.
 * The delegate reads that flag through CheckRole and paints the flagged cell as a pill. After each
 * new list the table sizes its columns and fixes its own height, so the order model, columns,
 * height matters.
 */
#include "ui/house/panel/module_table.h"

#include "design.h"
#include "ui/components/controls.h"
#include "ui/house/panel/panel_views.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// Measuring and painting both build the pill here, so the size reserved for a cell matches what is
// drawn in it.
Pill::Fields checkPillOf(const QString &text)
{
    return { .text = text, .icon = u"error"_s, .warn = true };
}

// Paints the state of a module to check as a pill; every other cell as the style does.
class ModuleCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!index.data(ModuleTableModel::CheckRole).toBool())
            return QStyledItemDelegate::sizeHint(option, index);
        const QSize pill = Pill::sizeOf(checkPillOf(index.data().toString()));
        // The width includes one small gap on each side, the same two that paint takes off the
        // cell.
        return { pill.width() + 2 * gap::small, pill.height() };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        if (!index.data(ModuleTableModel::CheckRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const Pill::Fields pill = checkPillOf(index.data().toString());
        const QSize size = Pill::sizeOf(pill);
        const QRect area = option.rect.adjusted(gap::small, 0, -gap::small, 0);
        // The pill is centred vertically and cut to the cell's width: in a cell 40 high, a pill of
        // 24 starts 8 below the top.
        Pill::paint(*painter,
            QRect(area.left(), area.top() + (area.height() - size.height()) / 2,
                std::min(size.width(), area.width()), size.height()),
            pill);
    }
};

} // namespace

// --- Model -----------------------------------------------------------------------------------

void ModuleTableModel::setModules(
    const RecordSource &source, const QList<panel_summary::Listed> &listed)
{
    // Texts and flags are computed once, inside a reset, so the view drops its old indexes. The
    // model is a snapshot: later changes to a record show after the next call.
    beginResetModel();
    _headings = panel_views::listHeadings();
    _lines.clear();
    _lines.reserve(listed.size());
    for (const panel_summary::Listed &each : listed) {
        _lines.append({ each.module, panel_views::listCells(source, each),
            each.module->text("status") == u"check" });
    }
    endResetModel();
}

EntityPtr ModuleTableModel::moduleAt(int row) const
{
    // A row outside the list gives null, which the click handler relies on.
    return row >= 0 && row < _lines.size() ? _lines.at(row).module : nullptr;
}

int ModuleTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(_lines.size());
}

int ModuleTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_headings.size());
}

QVariant ModuleTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Line &line = _lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // value() gives an empty text if a line has fewer cells than there are headings.
        return line.cells.value(index.column());
    case CheckRole:
        // The flag holds for the last column alone: with five headings, column 4 of a module to
        // check becomes a pill and its other cells stay plain.
        return line.check && index.column() == _headings.size() - 1;
    default:
        return {};
    }
}

QVariant ModuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < _headings.size())
        return _headings.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ModuleTableModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    // Cells are enabled but neither selectable nor editable.
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// --- Table -----------------------------------------------------------------------------------

ModuleTable::ModuleTable(QWidget *parent)
    : QTableView(parent)
    , _model(new ModuleTableModel(this))
{
    setObjectName(u"moduleTable"_s);
    setModel(_model);
    // The view does not take ownership of a delegate, so the table is made its parent.
    setItemDelegate(new ModuleCellDelegate(this));
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Bold headings and room around each cell; the colours stay the theme's.
    setStyleSheet(u"QHeaderView::section { font-weight: bold; padding: 6px 12px; }"
                  u" QTableView::item { padding: 0px 12px; }"_s);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setDefaultSectionSize(lineHeight);
    // The fixed height below counts lineHeight for each row, so rows must not become lower than
    // that.
    verticalHeader()->setMinimumSectionSize(lineHeight);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (const EntityPtr module = _model->moduleAt(index.row()))
            Q_EMIT opened(module);
    });
}

void ModuleTable::setModules(const RecordSource &source, const QList<panel_summary::Listed> &listed)
{
    _model->setModules(source, listed);
    // Columns are first fitted to their contents, then each is widened by two medium gaps.
    resizeColumnsToContents();
    for (int col = 0; col < _model->columnCount(); ++col)
        setColumnWidth(col, columnWidth(col) + 2 * gap::medium);
    // As high as its lines: the page scrolls, not the table.
    const int height = horizontalHeader()->height() + 2 * frameWidth()
        + _model->rowCount() * lineHeight + horizontalScrollBar()->sizeHint().height();
    // The horizontal scroll bar's height is counted even while it is hidden, so the last line
    // keeps its room when the bar appears. Five modules take five line heights plus the heading,
    // both frame edges and the bar.
    setFixedHeight(height);
}

} // namespace toravel
