#pragma once

#include "core/entity.h"

#include <QAbstractButton>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>

namespace toravel {

// What a month grid shows and what it does; it never reads the records itself.
struct MonthGridFields {
    QDate month; // any day of the month shown
    QDate selected;
    std::function<QList<EntityPtr>(QDate)> itemsOn;
    std::function<void(QDate)> onDay;
    bool detailed = true; // labelled tags, else dots
    std::function<QDateTime()> now; // the page's clock; required
};

namespace month_grid {

inline constexpr int detailedHeight = 88;
inline constexpr int compactHeight = 50;
inline constexpr int tagsShown = 2;
inline constexpr int dotsShown = 3;

// The Monday on or before the first of the month.
QDate firstShown(QDate month);
// How many weeks the month spans, 4 to 6.
int weeksShown(QDate month);
// The text of an item's tag: its time and agenda title, or the title alone.
QString tagText(const Entity &item);

// One day of the grid, painted: its number, and its first items as tags or dots.
class MonthDay : public QAbstractButton {
    Q_OBJECT
public:
    MonthDay(QDate day, const MonthGridFields &fields, QList<EntityPtr> items, QWidget *parent);

    // The same day with the selection, today and the items of `fields`; painted again only
    // when it changed.
    void showAgain(const MonthGridFields &fields, QList<EntityPtr> items);

    QDate day() const { return _day; }
    bool selected() const { return _selected; }
    bool today() const { return _today; }
    // What the cell shows of its items: its tags' texts and the "+n" line, or one entry a dot.
    QStringList shownTags() const;
    int dots() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void speak();

    QDate _day;
    QList<EntityPtr> _items;
    bool _inMonth;
    bool _selected;
    bool _today;
    bool _detailed;
};

} // namespace month_grid

// One month as weeks of seven days, Monday first, with the items of each day; tapping a day
// calls onDay, for days of the adjacent months too.
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit MonthGrid(MonthGridFields fields, QWidget *parent = nullptr);

    // The same month with new items, selection or clock, its cells changed in place; false,
    // changing nothing, when `fields` show another month or look.
    bool showAgain(MonthGridFields fields);

    QList<month_grid::MonthDay *> cells() const { return _cells; }
    int weeks() const { return int(_cells.size() / 7); }

private:
    MonthGridFields _fields;
    QList<month_grid::MonthDay *> _cells;
};

} // namespace toravel
