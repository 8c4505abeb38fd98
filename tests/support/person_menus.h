#pragma once

#include <QString>

class QComboBox;
class QDialog;
class QPushButton;
class QWidget;

namespace toravel::test::person {

// Opens the menu of `opener` (a button that shows a menu) with a click, then clicks `entry`
// where the menu shows it. A menu shown by a button runs its own event loop until it closes,
// so the entry is clicked from within it. Throws Unreachable when no menu opens, or when it has
// no such entry or a person could not click it.
void choose(QWidget *opener, const QString &entry);
// Opens the drop-down `list` with a click and goes to `entry` with the arrow keys, then Enter,
// as a person does: a click right after the list opens is taken for the end of the one that
// opened it. Throws Unreachable when the list does not open or has no such entry.
void choose(QComboBox *list, const QString &entry);

// The dialog open on top now (the last shown of the visible ones), once it shows; null when
// none shows.
QDialog *shownDialog();

// Closes `dialog` as a person who keeps nothing of it does: a click on the cross of its own
// header, else on its « Annuler » or « Fermer », then waits until it is gone. Throws
// Unreachable when it has none of them or a person could not click it.
void dismiss(QDialog *dialog);

// The button of `inside` that reads `text`, shown or not; null when there is none.
QPushButton *buttonReading(QWidget *inside, const QString &text);

} // namespace toravel::test::person
