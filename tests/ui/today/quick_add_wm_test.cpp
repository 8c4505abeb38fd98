// The chooser of what to add, clicked with the real pointer under a window manager: the new
// record's form opens where the chooser was, under the pointer, and the click that chose it
// does nothing more there.

#include "support/window_manager/managed_workspace.h"

#include "ui/components/fab.h"
#include "ui/shell/workspace.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyleHints>

#include <algorithm>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::waitUntil;

class QuickAddUnderWindowManager : public test::ManagedWorkspaceTest {
protected:
    QuickAddUnderWindowManager()
        : ManagedWorkspaceTest(QDateTime(QDate(2026, 3, 12), QTime(9, 30)))
    {
    }
};

// The line the eye meets first in the form.
QLineEdit *firstLineOf(QWidget *form)
{
    QList<QLineEdit *> lines = form->findChildren<QLineEdit *>();
    lines.removeIf([](const QLineEdit *line) { return !line->isVisible(); });
    const auto top = [form](const QLineEdit *line) { return line->mapTo(form, QPoint()).y(); };
    const auto first = std::min_element(lines.begin(), lines.end(),
        [&top](const QLineEdit *one, const QLineEdit *other) { return top(one) < top(other); });
    return first == lines.end() ? nullptr : *first;
}

// Chosen with a click, or with a double-click as many people open a list's row: the second
// click lands on the form that opened under the pointer, where a date field's opener lies.
TEST_F(QuickAddUnderWindowManager, ChoosingAReminderOpensItsFormAndNothingElse)
{
    // However slowly the form opens on a loaded machine, the second click counts as the
    // double-click's.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(60000);
    const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
    for (const bool twice : { false, true }) {
        SCOPED_TRACE(twice ? "double-click" : "click");
        workspace->select(0);
        settle();
        hand.clickOn(workspace->currentNavigator()->top()->findChild<ExtendedFab *>());
        QDialog *chooser = shownDialog(u"quickAddPanel"_s);
        ASSERT_TRUE(chooser);
        QWidget *reminder = chooser->findChild<QWidget *>(u"quickAdd-task"_s);

        const QPoint chosenAt = hand.onScreen(reminder);
        hand.clickOn(reminder);
        QDialog *form = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            const QList<QDialog *> forms = dialogsShown(u"entityFormDialog"_s);
            form = forms.isEmpty() ? nullptr : forms.first();
            return form && form->isActiveWindow();
        })) << "the reminder's form did not open";
        if (twice)
            hand.clickAt(chosenAt);
        // Whatever the clicks would still set off has happened by then.
        test::x11::Server::syncApplication();
        settle();
        EXPECT_TRUE(dialogsShown(u"datePicker"_s).isEmpty())
            << "the click that chose the reminder opened its date picker";
        EXPECT_TRUE(dialogsShown(u"quickAddPanel"_s).isEmpty());
        QLineEdit *first = firstLineOf(form);
        ASSERT_TRUE(first);
        EXPECT_EQ(QApplication::focusWidget(), first);
        toravel::test::rejectDialogsLeftOpen(window.get());
        for (EntityForm *open : openForms())
            open->requestLeave();
        EXPECT_TRUE(waitUntil([&] { return dialogsShown(u"entityFormDialog"_s).isEmpty(); }));
    }
}

} // namespace
} // namespace toravel
