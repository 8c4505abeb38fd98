#pragma once

#include "core/deadlines.h"
#include "ui/components/page.h"
#include "ui/components/tiles.h"

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QWidget;
QT_END_NAMESPACE

namespace toravel::records {

// The one row of a thing to do, wherever to-dos are listed: a task, the care of a plant, an
// upkeep line or a deadline. It says what and when, turns red when late, offers "done" and,
// for a task, "postpone"; a tap opens the record. It keeps no state: a page builds it again
// from the to-do at each refresh.
class TodoTile : public ItemTile {
    Q_OBJECT
public:
    // `showPlace` adds where the record is to the row.
    TodoTile(const PageContext &page, Todo todo, bool showPlace = false, QWidget *parent = nullptr);

    bool late() const { return _late; }
    // Null when the row has no such button.
    QAbstractButton *postponeButton() const { return _postpone; }
    QAbstractButton *doneButton() const { return _done; }

private:
    struct Parts;
    TodoTile(const PageContext &page, const Todo &todo, Parts parts, QWidget *parent);

    bool _late = false;
    QAbstractButton *_postpone = nullptr;
    QAbstractButton *_done = nullptr;
};

// What "Marquer comme fait" does on a roadworthiness test or a mandatory service: the
// intervention form, prefilled.
QCoro::Task<> recordDeadline(QWidget *context, const PageContext &page, Deadline deadline);

} // namespace toravel::records
