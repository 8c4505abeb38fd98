#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace toravel::records {
class TodoList;
struct TodoRow;
} // namespace toravel::records

namespace toravel::agenda {

// What opens a record from a row or a grid: its detail panel.
using OpenItem = std::function<void(EntityPtr)>;

// A card: a surface with rounded corners holding `children` in a column.
QFrame *card(QWidget *parent, const QString &objectName, int padding = 8);

// One row of a day: the to-do row of a task, the expiry of a document, or an event with its
// time, place and origin.
records::TodoRow itemRow(const PageContext &page, const EntityPtr &item);
// A list of such rows, opening what is not a to-do with `open`; `name` is what a reader hears.
records::TodoList *itemList(
    const PageContext &page, const QString &name, const OpenItem &open, QWidget *parent);

// The focus's title and a card of its items, or "Rien de prévu."; shown again in place, the
// rows that stay keep their place.
class DayList : public QWidget {
    Q_OBJECT
public:
    DayList(PageContext page, OpenItem open, QWidget *parent);

    void showDay(QDate day, const QList<EntityPtr> &items);

private:
    PageContext _page;
    OpenItem _open;
    QLabel *_title;
    QFrame *_rows;
    QPointer<QLabel> _nothing;
    QPointer<records::TodoList> _list;
};

// The days after the focus that have items, each under its relative day, in one card under
// "Les 30 jours suivants"; shown again in place.
class ComingDays : public QWidget {
    Q_OBJECT
public:
    ComingDays(PageContext page, const OpenItem &open, QWidget *parent);

    // False when none of the days has any item: the section then has nothing to show.
    bool showDays(QDate focus, QDate today, const std::function<QList<EntityPtr>(QDate)> &itemsOn);

private:
    // The lowest a row of the list may be: a day's heading.
    static constexpr int shortestRow = 24;

    QList<records::TodoRow> rowsOf(
        const QList<std::pair<QDate, QList<EntityPtr>>> &days, QDate today) const;

    PageContext _page;
    records::TodoList *_list;
    // The days shown, filled whole on the next turn when only the first are laid out.
    QList<std::pair<QDate, QList<EntityPtr>>> _days;
    QDate _today;
    QTimer _rest;
};

} // namespace toravel::agenda
