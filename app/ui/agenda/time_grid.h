#pragma once

#include "core/entity.h"
#include "ui/agenda/time_grid_geometry.h"

#include <QAbstractButton>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace toravel {

// What a time grid shows and what it does; it never reads the records itself.
struct TimeGridFields {
    QList<QDate> days; // at least one, in display order
    time_grid::ItemsOn itemsOn;
    std::function<void(EntityPtr)> onOpen;
    // Creates an item at an hour of a day; without it the empty slots do nothing.
    std::function<void(QDate, int)> createAt;
    // Called when a day's heading is tapped; without it the headings are inert.
    std::function<void(QDate)> onDayHeader;
    std::function<QDateTime()> now; // the page's clock; required
};

namespace time_grid {

// One painted item of the grid, a button for the pointer, the keyboard and assistive
// technologies: a timed block, an all-day chip or a day heading.
class GridButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Shape { block, chip, heading };
    GridButton(Shape shape, QWidget *parent);

    Shape shape() const { return _shape; }
    EntityPtr item() const { return _item; }
    QDate day() const { return _day; }

    void showBlock(const Placed &placed, bool several);
    void showChip(const EntityPtr &item, bool several);
    void showHeading(QDate day, bool today);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBlock(QPainter &painter);
    void paintChip(QPainter &painter);
    void paintHeading(QPainter &painter);

    Shape _shape;
    EntityPtr _item;
    QDate _day;
    bool _several = false;
    bool _today = false;
};

// The hours and day columns: labels, lines, the present time and the timed blocks above them;
// a press on an empty slot creates an item at that hour.
class TimeScale : public QWidget {
    Q_OBJECT
public:
    TimeScale(Figures figures, TimeGridFields fields, QWidget *parent);

    // The same columns with other items, hours or clock: the blocks there are kept and given
    // their new items, so that a refresh makes only the blocks it lacks.
    void showAgain(Figures figures, TimeGridFields fields);

    const QList<GridButton *> &blocks() const { return _blocks; }
    // The hour a press at `point` would create at, with the day of its column.
    std::optional<std::pair<QDate, int>> slotAt(QPointF point) const;
    // The focus kept in view, 1 wide beside the hour labels.
    QWidget *marker() const { return _marker; }
    // The present-time lines, one on today's column when it shows.
    const QList<QWidget *> &nowLines() const { return _nowLines; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void fill();
    void place();

    Figures _figures;
    TimeGridFields _fields;
    QDateTime _now;
    QList<GridButton *> _blocks;
    QList<QWidget *> _nowLines;
    QWidget *_marker = nullptr;
};

} // namespace time_grid

// One day or several side by side on a scale of hours: the timed events and tasks as blocks
// in lanes, a "Journée" row for the items without time, the present time as a red line. It
// scrolls its nearest scroll area to keep the present time, or the first block, in view when
// first shown (when asked), when a tab is brought back to its root, and on reveal().
class TimeGrid : public QWidget {
    Q_OBJECT
public:
    TimeGrid(TimeGridFields fields, bool revealWhenShown = true, QWidget *parent = nullptr);

    // The same days with other items or another clock, shown in place with the buttons already
    // made; false, changing nothing, when `fields` show other days or the "Journée" row would
    // come or go.
    bool showAgain(TimeGridFields fields);

    const time_grid::Figures &figures() const { return _figures; }
    time_grid::TimeScale *scale() const { return _scale; }
    QList<time_grid::GridButton *> headings() const;
    QList<time_grid::GridButton *> chips() const;
    QWidget *allDayRow() const { return _allDayRow; }
    // Scrolls the nearest scroll area so that the focus shows, after the pending layouts.
    void reveal();
    // The same at once.
    void revealNow();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The chips of each day, made or given their items anew.
    void showChips();
    // The Tab order of a grid built at once: headings, chips, then blocks, day by day.
    void chainTabOrder();

    TimeGridFields _fields;
    time_grid::Figures _figures;
    time_grid::TimeScale *_scale = nullptr;
    QWidget *_allDayRow = nullptr;
    QList<QWidget *> _chipColumns; // one per day, in the "Journée" row
    QList<QList<time_grid::GridButton *>> _chips; // the same, their chips in order
    bool _revealWhenShown;
};

} // namespace toravel
