#pragma once

#include <QPoint>
#include <QString>

#include <stdexcept>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace toravel::test::person {

// What a person cannot do: thrown by the actions below, so the test stops where a person
// would have been stuck, with the reason as its message.
class Unreachable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why a click at `at` (when null, the centre of what shows of `target`, or of its box for a
// check box or a radio button, the only part of them that takes a click) would not reach
// `target`: hidden, disabled, transparent to the mouse, zero-sized, scrolled out of view or
// covered by another widget there. Empty when it would.
QString whyNotClickable(const QWidget *target, QPoint at = {});

// Clicks `target` where it is on screen: the press and release go to its window at that
// point, as the mouse's do, and reach whatever widget is there.
void click(QWidget *target, QPoint at = {}, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = {});
void doubleClick(QWidget *target, QPoint at = {});
// Clicks the row of a list or table view where it is drawn.
void clickItem(QAbstractItemView *view, const QModelIndex &index);

// Turns the mouse wheel by `notches` (positive: away from the user, up the page) over `at`
// in `over` (its centre when null); the widget there, or the first of its parents that
// takes the wheel, gets it.
void wheel(QWidget *over, int notches, QPoint at = {});
// Turns the wheel over the scroll areas holding `target` (up and down, and sideways for a
// line that scrolls sideways) until its centre is in view.
void scrollTo(QWidget *target);
// Clicks `target` as a person who looks first: once the screen has drawn what it was doing,
// with the wheel over the page when the target is out of view or under something floating.
void tap(QWidget *target);
// Brings `target` into view with the wheel when it sits out of view or covered in a scrolling
// area; leaves it as it is otherwise.
void bringIntoView(QWidget *target);

// Presses a key (with its modifiers) on the widget that has the keyboard focus, or on the
// open menu or popup, then lets what it started happen, as a person waits to see the screen
// before the next key; throws when nothing has it.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
// Types the text into the widget that has the keyboard focus.
void type(const QString &text);
// Clicks into the text field `field` as a person who looks first, selects all it holds and
// types `text` over it; erases it when `text` is empty.
void retype(QWidget *field, const QString &text);
// The widget that has the keyboard focus (the open popup's first), or null.
QWidget *focused();

} // namespace toravel::test::person
