#pragma once

#include "ui/components/page.h"
#include "ui/components/record_list.h"
#include "ui/components/spoken.h"
#include "ui/components/text_lines.h"
#include "ui/records/todo_tile.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace toravel::records {

// One row of a list of things to do and of the day: a heading over the rows after it, or a
// tile that opens its record and, for a to-do, offers its buttons.
struct TodoRow {
    // The same thing keeps its key from one refresh to the next: its row is then changed in
    // place rather than made again.
    QString key;
    QString heading; // a heading when not empty
    bool lateHeading = false; // in red rather than muted
    int headingGap = 0; // above the heading
    TodoLook look; // of a tile
    std::optional<Todo> todo; // what its buttons act on
    EntityPtr record; // what a tap opens

    bool isHeading() const { return !heading.isEmpty(); }
    bool operator==(const TodoRow &other) const
    {
        return key == other.key && heading == other.heading && lateHeading == other.lateHeading
            && headingGap == other.headingGap && look == other.look && record == other.record;
    }

    // A heading, a to-do, or a record shown as a plain tile.
    static TodoRow headingRow(QString key, QString text, int gap, bool late = false);
    static TodoRow todoRow(const PageContext &page, const Todo &todo, bool showPlace = true);
    // The same on the day whose first moment is `today`, worked out once for many rows.
    static TodoRow todoRow(
        const PageContext &page, const Todo &todo, const QDateTime &today, bool showPlace = true);
    static TodoRow recordRow(EntityPtr record, TodoLook look);
};

// What a person reaches in a row: the row itself, "Reporter", "Marquer comme fait".
enum class TodoPart { none, row, postpone, done };

// The rows of a to-do list, their texts laid out when a row is measured or shown and kept for
// the width they were laid out at.
class TodoRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, HeadingRole };

    using QAbstractListModel::QAbstractListModel;

    // Rows that keep their keys change in place, only those that differ being told; rows gone
    // are removed and new ones inserted where that keeps the order; otherwise the rows start
    // afresh.
    void setRows(QList<TodoRow> rows);
    const TodoRow &row(int index) const { return _rows.at(index).fields; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const TextLines &titleLines(int index) const { return _rows.at(index).title; }
    const TextLines &subtitleLines(int index) const { return _rows.at(index).subtitle; }
    // Counts up at each change of the rows.
    quint64 version() const { return _version; }

private:
    struct Kept {
        explicit Kept(TodoRow row);
        TodoRow fields;
        TextLines title;
        TextLines subtitle;
    };
    bool changeInPlace(QList<TodoRow> &rows);
    bool removeAndInsert(QList<TodoRow> &rows);

    QList<Kept> _rows;
    quint64 _version = 0;
};

// A list of to-dos, events and headings drawn by one delegate, as tall as its rows so that the
// page scrolls it: only the rows on screen are painted, and a refresh changes only the rows it
// touches. A row opens its record on a click, Return or Space; its buttons act on a click where
// they are drawn. Tab goes through the rows and their buttons in reading order, as it would
// through widgets, then on out of the list.
class TodoList : public MeasuredRecordList, public SpokenRows {
    Q_OBJECT
public:
    // `name`: what a reader hears of the list.
    TodoList(PageContext page, QString name, QWidget *parent = nullptr);

    TodoRowsModel *rows() const { return _model; }
    // What a tap on a row that is not a to-do does with its record; the record's page or sheet
    // when none is given. A to-do always opens its record's.
    void setOpener(std::function<void(EntityPtr)> opener) { _opener = std::move(opener); }
    void setRows(QList<TodoRow> rows);

    // The parts a row offers, in reading order; none for a heading.
    QList<TodoPart> partsOf(int row) const;
    // Where a part of a row is drawn, in the viewport's coordinates.
    QRect partRect(int row, TodoPart part) const;
    // What a click at `point` of the viewport reaches.
    std::pair<int, TodoPart> partAt(const QPoint &point) const;
    // The part that has the keyboard when the list has it.
    TodoPart focusedPart() const { return _focusPart; }
    TodoPart hoveredPart(int row) const;
    TodoPart pressedPart(int row) const;
    // Acts as a click on that part.
    void press(int row, TodoPart part);

    int rowHeightOf(int row) const override;
    // The least height the row takes at any width, the gap under it excluded: what a page
    // reckons with before the row is laid out.
    static int leastHeightOf(const TodoRow &row);
    // The gap under each row but the last.
    static int rowSpacing();

    QString spokenName() const override { return _name; }
    int spokenRowCount() const override;
    QString spokenRowName(int row) const override;
    QString spokenRowDescription(int row) const override;
    bool spokenRowOpens(int row) const override;
    int spokenButtonCount(int row) const override;
    QString spokenButtonName(int row, int button) const override;
    bool spokenButtonEnabled(int row, int button) const override;
    QRect spokenRect(int row, int button) const override;
    bool spokenFocus(int row, int button) const override;
    void pressSpoken(int row, int button) override;
    quint64 spokenRowsVersion() const override { return _model->version(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Gives the keyboard to that part and brings it into view.
    void focusPart(int row, TodoPart part);
    // The part after (or before) the focused one, none past the ends.
    std::pair<int, TodoPart> nextPart(bool next) const;
    void setHover(int row, TodoPart part);
    void updateRow(int row);
    QList<TodoPart> buttonsOf(int row) const;

    PageContext _page;
    QString _name;
    std::function<void(EntityPtr)> _opener;
    TodoRowsModel *_model;
    TodoPart _focusPart = TodoPart::none;
    int _hoverRow = -1;
    TodoPart _hoverPart = TodoPart::none;
    int _pressRow = -1;
    TodoPart _pressPart = TodoPart::none;
};

} // namespace toravel::records
