#pragma once

#include <QList>
#include <QPointer>
#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel::input {

// How keys, the wheel and the focus behave in every window of a process that shows our
// screens (the program and the test programs alike): installed on the application as it is
// made, before anything shows.
// - a drop-down, spin box, slider or date or time box takes the wheel only while it has the
//   keyboard focus, and the wheel never gives it the focus: otherwise the wheel scrolls what
//   holds it, so scrolling a page never changes a value;
// - a plain scroll area is no stop of its own: Tab goes to what it holds, which it scrolls
//   into view;
// - no push button becomes a dialog's default by being first or by having the focus: a dialog
//   names its default, and only an action that loses nothing is one;
// - outside them, Return presses the focused button, as Space does;
// - inside a dialog or a form (a scope), Tab and Shift+Tab follow what the eye reads, and a
//   Return that the focused control leaves unused presses the focused button, or else submits:
//   it presses the scope's default button, or moves on to the next stop when there is none.
//   It never presses a chip, a choice or a tile that is not focused. Ctrl+S presses the
//   scope's "Enregistrer", wherever the focus is in it.

// Makes `scope` a dialog or a form for the rules above.
void makeScope(QWidget *scope);
bool isScope(const QWidget *widget);
// The scope holding `widget` (itself included), or null.
QWidget *scopeOf(const QWidget *widget);

// Marks a button that closes its scope without doing anything (a dialog's cross): never where
// the focus starts.
void markCloses(QWidget *button);
// A control whose action loses something ("Supprimer", "Retirer", "Abandonner"), by its style.
bool isDestructive(const QWidget *widget);

// Where the keyboard stops in `scope`, in the order the eye reads it: the items of each
// layout in turn, depth first, then the children outside the layouts. Hidden and disabled
// controls, plain scroll areas and what nested windows hold are left out.
QList<QWidget *> readingOrder(const QWidget *scope);

// Scrolls the areas that hold `widget` until it shows, clear of a floating button over the
// foot of the page.
void bringIntoView(QWidget *widget);

// Moves the focus from `from` to the next (or previous) stop of `from`'s scope, bringing it
// into view in the scroll areas that hold it. False when `from` is in no scope.
bool moveFocus(QWidget *from, bool forward = true);

// Puts the focus where a person starts in `scope`: on `chosen` when given and still able to
// take it (the scope itself when it chose to start on no field), else on the first text field,
// else on the scope's default button, else on the first stop that neither closes the scope nor
// destroys anything, else on the scope itself (typing then goes nowhere, and no key presses a
// button nobody chose).
void focusStart(QWidget *scope, QWidget *chosen = nullptr);

// Puts the children of `root` and of what it holds in the order of their layouts, which is
// the order a screen reader follows: a part built after those below it is read where it shows.
void orderForReaders(QWidget *root);

// Gives the focus back to `opener` once what it opened is gone: its window is made active
// again (without a window manager nobody else does), and when `opener` itself is gone or
// hidden, where its window's scope or page starts. Does nothing when the focus is elsewhere
// in a window that shows.
void focusBack(QWidget *opener);
// Puts the focus on the first stop of `container` (a page just shown, a screen that took the
// window's place), once it shows; on `container` itself when it holds none.
void focusFirstIn(QWidget *container);

// Keeps the focus across a rebuild of what `container` holds. Made before the old controls
// go, restore() gives the focus back to the control of the same name and text, else to the
// stop that now stands where the focused one stood, never to one that closes or destroys
// (the move buttons of a sheet, a chip tapped away), else to where the scope starts. Does
// nothing when the focus was not inside `container`.
class FocusKeeper {
public:
    explicit FocusKeeper(QWidget *container);
    void restore();

private:
    QPointer<QWidget> _container;
    bool _held = false;
    QString _name;
    QString _text;
    qsizetype _index = -1;
};

} // namespace toravel::input
