/*
 * Drives menus, drop-downs and dialogs with the clicks and key presses of person.h; the actions
 * throw Unreachable when a step cannot be done, the lookups return null. A menu may hold its
 * caller inside its own event loop, so the choice there is left to a timer callback that reports
 * back through a shared Choice. Drop-downs and dialogs are followed from the calling function
 * itself, with waitUntil between steps and a QPointer on what a click or key may destroy.
 */
#include "support/person_menus.h"

#include "support/async.h"
#include "support/person.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace toravel::test::person {

namespace {

// Shared by choose and the callbacks that pickWhenShown queues, so that one running after choose
// has returned or thrown still finds it alive.
struct Choice {
    QString entry;
    // Ends the look-out, whether the entry was clicked, could not be, or choose gave up; an empty
    // `failure` tells the first case from the second.
    bool done = false;
    QString failure;
};

// Drops each « & », Qt's mark for a mnemonic: « &Ouvrir » compares equal to « Ouvrir ».
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Looks for the open menu on every turn of the event loop (the menu's own one included) and,
// once it shows, clicks the entry there.
void pickWhenShown(const std::shared_ptr<Choice> &choice)
{
    if (choice->done)
        return;
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *found = nullptr;
    for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
        if (!action->isSeparator() && plain(action->text()) == choice->entry)
            found = action;
    }
    // Until the menu shows at its size, its entries stand nowhere yet.
    const bool laidOut = menu && menu->isVisible()
        && (!found || menu->rect().contains(menu->actionGeometry(found).center()));
    // A visible menu without the entry counts as laid out, so the missing entry is reported at
    // once rather than after the whole wait.
    if (!laidOut) {
        QTimer::singleShot(0, [choice] { pickWhenShown(choice); });
        return;
    }
    choice->done = true;
    if (!found || !found->isVisible()) {
        choice->failure = QStringLiteral("the menu has no entry « %1 »").arg(choice->entry);
    } else if (!found->isEnabled()) {
        choice->failure = QStringLiteral("the entry « %1 » is disabled").arg(choice->entry);
    } else {
        // An exception must not cross Qt's event loop from a timer callback: the reason is kept as
        // text and choose throws it.
        try {
            click(menu, menu->actionGeometry(found).center());
        } catch (const Unreachable &reason) {
            choice->failure = QString::fromUtf8(reason.what());
        }
    }
    // Ends the menu's own loop, in which the click made by choose may still be held.
    if (!choice->failure.isEmpty())
        menu->close();
}

} // namespace

void choose(QWidget *opener, const QString &entry)
{
    auto choice = std::make_shared<Choice>();
    choice->entry = entry;
    // Queued before the click, which may not return until the menu has closed.
    QTimer::singleShot(0, [choice] { pickWhenShown(choice); });
    try {
        click(opener);
    } catch (...) {
        // No menu will come: the look-out stops rather than choose in the next one.
        choice->done = true;
        throw;
    }
    // A menu shown without a loop of its own is chosen from here.
    const bool shown = waitUntil([&] { return choice->done; });
    // When the wait ran out, stops the callback still queued from acting in a later menu.
    choice->done = true;
    if (!shown)
        throw Unreachable(
            QStringLiteral("cannot choose « %1 »: no menu opened").arg(entry).toStdString());
    if (!choice->failure.isEmpty())
        throw Unreachable(
            QStringLiteral("cannot choose « %1 »: %2").arg(entry, choice->failure).toStdString());
    QApplication::processEvents();
}

void choose(QComboBox *list, const QString &entry)
{
    // A null list gives -1 too, and fails like a missing entry.
    const int wanted = list ? list->findText(entry) : -1;
    if (wanted < 0)
        throw Unreachable(QStringLiteral("cannot choose « %1 »: the list has no such entry")
                              .arg(entry)
                              .toStdString());
    click(list);
    // The pick may draw anew what holds the list, and the list with it.
    const QPointer<QAbstractItemView> view = list->view();
    if (!waitUntil([&view] { return view && view->isVisible(); }))
        throw Unreachable(
            QStringLiteral("cannot choose « %1 »: the list did not open").arg(entry).toStdString());
    // From row 1 to row 3 takes two Down, from row 5 two Up. A press that leaves the row unchanged
    // throws, as the loop would otherwise never end.
    while (view->currentIndex().row() != wanted) {
        const int before = view->currentIndex().row();
        press(view->currentIndex().row() < wanted ? Qt::Key_Down : Qt::Key_Up);
        if (!view || view->currentIndex().row() == before)
            throw Unreachable(QStringLiteral("cannot choose « %1 »: the arrows do not reach it")
                                  .arg(entry)
                                  .toStdString());
    }
    press(Qt::Key_Return);
    waitUntil([&view] { return !view || !view->isVisible(); });
}

QDialog *shownDialog()
{
    QDialog *found = nullptr;
    waitUntil([&] {
        found = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Without a visible modal dialog, the top-level widgets are searched and the last visible
        // dialog in Qt's list is kept.
        if (!found || !found->isVisible()) {
            found = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                    found = dialog;
            }
        }
        return found != nullptr;
    });
    return found;
}

void dismiss(QDialog *dialog)
{
    if (!dialog || !dialog->isVisible())
        throw Unreachable("cannot close a dialog that does not show");
    QAbstractButton *closer = nullptr;
    // Its own cross, not one of a dialog it holds; a sheet over the window is no window itself.
    const auto ownerOf = [](const QWidget *part) -> const QDialog * {
        for (const QWidget *up = part->parentWidget(); up; up = up->parentWidget()) {
            if (const auto *found = qobject_cast<const QDialog *>(up))
                return found;
        }
        return nullptr;
    };
    for (auto *cross : dialog->findChildren<QAbstractButton *>(QStringLiteral("panelClose"))) {
        if (cross->isVisibleTo(dialog) && ownerOf(cross) == dialog)
            closer = cross;
    }
    for (const QString &text : { QStringLiteral("Annuler"), QStringLiteral("Fermer") }) {
        // A closer already found is kept: the cross comes before « Annuler », and that before «
        // Fermer ».
        if (QPushButton *button = buttonReading(dialog, text);
            !closer && button && button->isVisibleTo(dialog))
            closer = button;
    }
    if (!closer)
        throw Unreachable(QStringLiteral("cannot close « %1 »: it has no close button")
                              .arg(dialog->windowTitle())
                              .toStdString());
    // The click may delete the dialog: the pointer then turns null, which counts as closed. If the
    // wait fails it is still set, so the title can be read.
    const QPointer<QDialog> shown(dialog);
    click(closer);
    if (!waitUntil([&shown] { return !shown || !shown->isVisible(); }))
        throw Unreachable(QStringLiteral("« %1 » stays open after a click on its close button")
                              .arg(shown->windowTitle())
                              .toStdString());
}

QPushButton *buttonReading(QWidget *inside, const QString &text)
{
    if (!inside)
        return nullptr;
    // Searches at every depth; the first match is returned.
    for (QPushButton *button : inside->findChildren<QPushButton *>()) {
        if (plain(button->text()) == text)
            return button;
    }
    return nullptr;
}

} // namespace toravel::test::person
