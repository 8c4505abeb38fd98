#pragma once

#include "support/person.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>

class QCalendarWidget;
class QDate;
class QDialog;

namespace toravel::test::person {

// What a person does in a dialog once it shows: clicks its buttons, types in its fields,
// presses Escape or Return.
using DialogTurn = std::function<void(QDialog &dialog)>;

// Says, before the action that opens it, what a person will do in the next dialog that opens
// (a dialog opens from a task that awaits it, so the test cannot step in between). `turn` runs
// once the dialog shows and its window has the keyboard, on the event loop the test waits in;
// turns are taken in the order given, one per dialog, a dialog opened from a turn included.
// A person who cannot do what the turn asks fails the test, and the dialog is closed unanswered
// so that nothing waits for it forever. A turn left over when the test ends fails it.
void whenDialogOpens(DialogTurn turn);

// Waits until every turn given has been taken; fails, naming how many are left (and forgets
// them), when a dialog they were meant for did not open.
::testing::AssertionResult dialogsAnswered();

// Clicks the button of `dialog` that reads `text` (a person reads the label, not the object's
// name); throws Unreachable when it has none or a person could not click it.
void clickButton(QDialog &dialog, const QString &text);

// Picks `date` in `calendar` as a person does: the month arrows until its month shows, then a
// click on its day in the grid. Throws Unreachable when an arrow or the day cannot be clicked.
void pickDay(QCalendarWidget *calendar, const QDate &date);

} // namespace toravel::test::person
