// Every kind of dialog and panel, opened once under a window manager: on the main window's
// screen, unframed, over the main window, where the program knows it is, and its buttons
// within reach of the pointer; the one that closes it takes a real click.

#include "support/left_open.h"
#include "support/person.h"
#include "support/window_manager/managed_workspace.h"
#include "ui/dialog_openers.h"

#include <QAbstractButton>
#include <QDialog>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::waitUntil;

class EveryDialogWindow : public test::ManagedWorkspaceTest {
protected:
    EveryDialogWindow()
        : ManagedWorkspaceTest(QDateTime(QDate(2026, 3, 12), QTime(9, 30)))
    {
    }

    // The button that closes the dialog and loses nothing: its close, else "Annuler", else
    // its only way out.
    static QAbstractButton *wayOut(QDialog &dialog)
    {
        const QList<QAbstractButton *> buttons = dialog.findChildren<QAbstractButton *>();
        for (const QString &name : { u"Fermer"_s, u"Annuler"_s }) {
            for (QAbstractButton *button : buttons) {
                if (button->isVisible()
                    && (button->accessibleName() == name || button->text() == name))
                    return button;
            }
        }
        return nullptr;
    }

    void check(const char *where)
    {
        SCOPED_TRACE(where);
        QDialog *dialog = shownDialog();
        ASSERT_TRUE(dialog) << "it did not open";
        expectOwnWindowOverTheMain(*dialog);
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || !button->isEnabled())
                continue;
            const QString why = test::person::whyNotClickable(button);
            EXPECT_TRUE(why.isEmpty() || why.startsWith(u"it is scrolled out of view"_s))
                << button->metaObject()->className() << " « " << button->text().toStdString()
                << button->accessibleName().toStdString() << " »: " << why.toStdString();
        }
        QAbstractButton *out = wayOut(*dialog);
        ASSERT_TRUE(out) << "no button closes it";
        const QPointer<QDialog> held(dialog);
        hand.clickOn(out);
        EXPECT_TRUE(waitUntil([&] { return !held || !held->isVisible(); }))
            << "« " << (out->text() + out->accessibleName()).toStdString() << " » did not close it";
        toravel::test::rejectDialogsLeftOpen(window.get());
        for (EntityForm *form : openForms())
            form->requestLeave();
        settle();
    }
};

TEST_F(EveryDialogWindow, OpensOnScreenOverTheWindowAndClosesFromItsButton)
{
    for (const test::DialogOpener &opener : test::dialogOpeners) {
        components::launch(workspace, [this, &opener]() -> QCoro::Task<> {
            auto opening = opener.opening(workspace, workspace->pageContext(), *controller);
            co_await opening;
        });
        check(opener.where);
    }
}

TEST_F(EveryDialogWindow, OpenedFromItsPageOpensOnScreenOverTheWindowAndClosesFromItsButton)
{
    const QString home = controller->list(u"home"_s).first()->id();
    for (const test::PageDialogOpener &opener : test::pageDialogOpeners) {
        QWidget *button = opener.shownOpener(*workspace, home);
        ASSERT_TRUE(button) << opener.where;
        test::person::bringIntoView(button);
        hand.clickOn(button);
        check(opener.where);
        workspace->currentNavigator()->popToRoot();
    }
}

} // namespace
} // namespace toravel
