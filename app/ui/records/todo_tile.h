#pragma once

#include "core/deadlines.h"
#include "ui/components/page.h"
#include "ui/components/tiles.h"

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QWidget;
QT_END_NAMESPACE

namespace toravel::records {

// What "Marquer comme fait" does on a row, by the kind of to-do; none for a row without it.
enum class TodoDone { none, task, care, upkeep, deadline };

// What a to-do row shows and offers, worked out once from the to-do: by the tile below and by
// the lists that paint their rows.
struct TodoLook {
    QString title;
    QString subtitle;
    Domain domain = domainOf(u"");
    QString icon; // the domain's when empty
    bool late = false; // the subtitle in red
    bool postpone = false; // "Reporter"
    TodoDone done = TodoDone::none;
    bool doneEnabled = false; // a reader sees the button greyed

    bool operator==(const TodoLook &other) const
    {
        return title == other.title && subtitle == other.subtitle
            && domain.label == other.domain.label && icon == other.icon && late == other.late
            && postpone == other.postpone && done == other.done && doneEnabled == other.doneEnabled;
    }
};

// `showPlace` adds where the record is to the subtitle; `today`, the first moment of the day
// shown, is the page's own when not given: a list of rows works it out once for them all.
TodoLook todoLook(const PageContext &page, const Todo &todo, bool showPlace);
TodoLook todoLook(
    const PageContext &page, const Todo &todo, bool showPlace, const QDateTime &today);

// What the row's buttons start, in the background of the row `from` stands on, which may go
// meanwhile.
void postponeTodo(PagePart from, const Todo &todo);
void markTodoDone(PagePart from, const Todo &todo, TodoDone done);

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
    TodoTile(const PageContext &page, const Todo &todo, TodoLook look, QWidget *parent);

    bool _late = false;
    QAbstractButton *_postpone = nullptr;
    QAbstractButton *_done = nullptr;
};

// What "Marquer comme fait" does on a roadworthiness test or a mandatory service: the
// intervention form, prefilled.
QCoro::Task<> recordDeadline(PagePart from, Deadline deadline);

} // namespace toravel::records
