// What a screen reader finds on each main page, form and dialog, read through Qt's
// accessibility interface as a reader reads it: every control the keyboard reaches has a
// name, a drop-down is named by its label and not by its value, and the controls come in the
// order the eye reads them.

#include "support/fake_platform.h"
#include "support/left_open.h"
#include "support/person.h"
#include "support/reading_place.h"
#include "support/workspace_fixture.h"
#include "ui/dialog_openers.h"

#include "ui/components/components.h"
#include "ui/components/fab.h"
#include "ui/components/spoken.h"
#include "ui/emergency/emergency_editing.h"
#include "ui/forms/entity_form.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/panel/create_panel.h"
#include "ui/house/panel/panel_drawing.h"
#include "ui/house/setup/panel_step_sheet.h"
#include "ui/house/water/manifold_dialogs.h"
#include "ui/house/water/meter_dialogs.h"
#include "ui/records/record_actions.h"
#include "ui/records/record_sheet.h"
#include "ui/records/task_actions.h"
#include "ui/settings/household_section.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace_tabs.h"
#include "ui/spaces/space.h"
#include "ui/today/quick_add.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::DialogOpener;
using test::dialogOpeners;
using test::PageDialogOpener;
using test::pageDialogOpeners;
using test::readingPlaceIn;
using test::waitUntil;
namespace person = test::person;

// Looks into nested layouts as well: a button in a row that the page's layout holds counts as
// placed by the page.
bool layoutHolds(const QLayout *layout, const QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // widget() is null for a nested layout or a spacer, and layout() is null for a widget or a
        // spacer, so both are asked.
        if (item->widget() == widget || (item->layout() && layoutHolds(item->layout(), widget)))
            return true;
    }
    return false;
}

// A control that no layout places floats over the page ("Ajouter"): it is read where it
// stands in the reader's order, whatever scrolls beneath it.
bool floatsOverThePage(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    // A parent without a layout gives false, so its children stay in the order check.
    return parent && parent->layout() && !layoutHolds(parent->layout(), widget);
}

// What a reader says of one control, with its texts trimmed. `widget` is borrowed and holds only
// as long as the window that was read.
struct HeardControl {
    QWidget *widget;
    QString name;
    QString value;
    QAccessible::Role role;
};

// Gives the class and object name beside the spoken name, so that a control without a spoken name
// can still be found from the failure.
QString describedForReader(const HeardControl &control)
{
    return QString::fromLatin1(control.widget->metaObject()->className()) + u' '
        + control.widget->objectName() + u" « "_s + control.name + u" »"_s;
}

// The controls of the tree under `node` that Tab reaches, in the reader's order.
void walkReaderTree(QAccessibleInterface *node, QList<HeardControl> &heard)
{
    // An invisible node ends the descent, so nothing beneath it is heard either.
    if (!node || !node->isValid() || node->state().invisible)
        return;
    // Null for a node that stands for no widget; such a node is not heard, but the walk goes on
    // into its children.
    auto *widget = qobject_cast<QWidget *>(node->object());
    // A widget with a focus proxy is left out because the proxy takes the focus in its place.
    // StrongFocus and WheelFocus contain the TabFocus bit and pass; ClickFocus does not.
    if (widget && !widget->isWindow() && widget->isVisible() && widget->isEnabled()
        && !widget->focusProxy() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
        heard.append({ widget, node->text(QAccessible::Name).trimmed(),
            node->text(QAccessible::Value).trimmed(), node->role() });
    for (int i = 0; i < node->childCount(); ++i)
        walkReaderTree(node->child(i), heard);
}

// Opens pages, forms and dialogs of the sample household at a fixed time and passes them to
// hear(), which does the checking. hearOpened() starts an opening and hands over to hearShown(),
// which waits for the window, has it read and closes it before the next one.
class AccessibleTree : public test::WorkspaceTest {
protected:
    AccessibleTree()
        : WorkspaceTest(QDateTime(QDate(2026, 3, 12), QTime(9, 30)))
    {
    }

    // Reads `scope` as a reader would and checks what it hears.
    void hear(QWidget *scope, const QString &where)
    {
        settle();
        QList<HeardControl> heard;
        // A scope without an accessible interface leaves the list empty, which the next check
        // reports.
        walkReaderTree(QAccessible::queryAccessibleInterface(scope), heard);
        EXPECT_FALSE(heard.isEmpty()) << where.toStdString() << ": nothing to reach";
        for (const HeardControl &control : std::as_const(heard)) {
            EXPECT_FALSE(control.name.isEmpty()) << where.toStdString() << ": no name on "
                                                 << describedForReader(control).toStdString();
            if (auto *box = qobject_cast<QComboBox *>(control.widget)) {
                // The label belonging to a drop-down is the one that has it as buddy. The
                // ampersand that marks a shortcut is not spoken, so a label "&Nom" must be heard
                // as "Nom". Without such a label, the name need only not be empty.
                for (QLabel *label : scope->findChildren<QLabel *>()) {
                    if (label->buddy() == box) {
                        EXPECT_EQ(
                            control.name.simplified(), label->text().remove(u'&').simplified())
                            << where.toStdString() << ": a drop-down is named by its label";
                    }
                }
                EXPECT_EQ(control.value, box->currentText().trimmed()) << where.toStdString();
            }
        }
        // Going on in the reader's order never goes back up the same column.
        heard.removeIf(
            [](const HeardControl &control) { return floatsOverThePage(control.widget); });
        // Each control is compared with the one heard just before it; with fewer than two there is
        // nothing to compare.
        for (qsizetype i = 1; i < heard.size(); ++i) {
            const QRect from = readingPlaceIn(heard.at(i - 1).widget, scope);
            const QRect to = readingPlaceIn(heard.at(i).widget, scope);
            // Two controls share a column when their widths overlap by at least one pixel: 0–99
            // and 50–149 do, 0–99 and 100–199 do not.
            const bool sameColumn = to.left() <= from.right() && from.left() <= to.right();
            // Only a control that ends wholly above the one before it fails. After a control whose
            // top is at 200, one ending at 180 in the same column fails and one ending at 210
            // passes. Going up to the head of another column is allowed.
            EXPECT_FALSE(sameColumn && to.bottom() < from.top())
                << where.toStdString() << ": " << describedForReader(heard.at(i)).toStdString()
                << " is read after " << describedForReader(heard.at(i - 1)).toStdString()
                << ", which stands below it";
        }
    }

    QWidget *currentPage() const { return workspace->currentNavigator()->top(); }

    // Starts what opens a dialog or form, reads it once it shows, then closes it.
    void hearOpened(const QString &where, const std::function<QCoro::Task<>()> &opening,
        const std::function<bool(QWidget *)> &isIt)
    {
        // Launched without being awaited: the opening may end only when its dialog closes, and
        // hearShown() closes it after the reading.
        components::launch(workspace, opening);
        hearShown(where, isIt);
    }

    // Reads the dialog or form once it shows, then closes it.
    void hearShown(const QString &where, const std::function<bool(QWidget *)> &isIt)
    {
        QWidget *shown = nullptr;
        // When nothing shows, only this helper is left; the calling test goes on with its next
        // dialog.
        ASSERT_TRUE(waitUntil([&] {
            // What is looked for may be a window itself or lie inside one, so both the top-level
            // widgets and their children are tried. If several match, the last one found is read.
            for (QWidget *top : QApplication::topLevelWidgets()) {
                for (auto *candidate : top->findChildren<QWidget *>()) {
                    if (candidate->isVisible() && isIt(candidate))
                        shown = candidate;
                }
                if (top->isVisible() && isIt(top))
                    shown = top;
            }
            return shown != nullptr;
        })) << where.toStdString()
            << " did not open";
        hear(shown, where);
        toravel::test::rejectDialogsLeftOpen(window.get());
        for (EntityForm *form : openForms())
            form->requestLeave();
        settle();
        // Destroys now what was set aside with deleteLater(), so that closed widgets do not linger
        // among those the next search goes through.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The household must hold at least one record of `kind`, as first() may not be called on an
    // empty list.
    QString firstId(const QString &kind) const { return controller->list(kind).first()->id(); }
};

TEST_F(AccessibleTree, MainPagesAreNamedAndReadInOrder)
{
    for (int tab = 0; tab < 4; ++tab) {
        workspace->select(tab);
        hear(window.get(), u"tab "_s + workspaceTabs().at(std::size_t(tab)).label);
    }
    for (const Space &space : Space::all()) {
        workspace->openSpace(space.name);
        hear(window.get(), u"space "_s + space.name);
    }
    const QString home = firstId(u"home"_s);
    for (const Route &route : { Route::home(home), Route::panel({ .homeId = home }),
             Route::plumbing(home), Route::emergency(home), Route::settings() }) {
        // Each route is pushed from the first tab, whatever tab the steps before it left selected.
        workspace->select(0);
        workspace->push(nullptr, route);
        // The class of the page on top tells, in a failure, which route was being read.
        hear(window.get(),
            QString::fromLatin1(workspace->currentNavigator()->top()->metaObject()->className()));
    }
}

// Tab from the top of each main page, round the whole window: every stop is named and in
// sight (brought into view as the keyboard reaches it), none silent, none hidden.
TEST_F(AccessibleTree, TabMeetsOnlyNamedStopsInSight)
{
    const QString home = firstId(u"home"_s);
    // A widget holds the keyboard focus only in an active window, and the walk goes by that focus.
    window->activateWindow();
    const auto walk = [&](const QString &where) {
        settle();
        // The walk ends when the focus returns to the first stop it met. With stops A, B and C,
        // the fourth press meets A again, after all three were checked.
        QWidget *first = nullptr;
        // The bound ends a walk caught in a loop among later stops, which would never meet the
        // first again.
        for (int presses = 0; presses < 300; ++presses) {
            person::press(Qt::Key_Tab);
            QWidget *focus = person::focused();
            // This leaves the lambda alone, so the remaining pages are still walked.
            ASSERT_TRUE(focus) << where.toStdString() << ": the keyboard is lost";
            if (focus == first)
                return;
            if (!first)
                first = focus;
            const QString name = spokenName(focus).trimmed();
            EXPECT_FALSE(name.isEmpty())
                << where.toStdString() << ": a silent stop, " << focus->metaObject()->className()
                << ' ' << focus->objectName().toStdString();
            const QString hidden = person::whyNotClickable(focus);

            EXPECT_TRUE(hidden.isEmpty()) << where.toStdString() << ": « " << name.toStdString()
                                          << " » is out of sight: " << hidden.toStdString();
        }
        ADD_FAILURE() << where.toStdString() << ": Tab never comes round";
    };
    for (int tab = 0; tab < 4; ++tab) {
        workspace->select(tab);
        walk(u"tab "_s + workspaceTabs().at(std::size_t(tab)).label);
    }
    const std::pair<QString, Route> places[] = { { u"home"_s, Route::home(home) },
        { u"panel"_s, Route::panel({ .homeId = home }) }, { u"plumbing"_s, Route::plumbing(home) },
        { u"emergency"_s, Route::emergency(home) }, { u"settings"_s, Route::settings() } };
    for (const auto &[place, route] : places) {
        workspace->select(0);
        workspace->push(nullptr, route);
        walk(place);
    }
}

TEST_F(AccessibleTree, TheAccueilIsReadColumnByColumnWhenItsRowsComeLater)
{
    // More than a screen of things due: the list of them is read before the column beside it.
    for (int day = 0; day < 40; ++day) {
        // The days run from tomorrow to a week ahead: task 0 is due in 1 day, task 6 in 7 and task
        // 7 in 1 again, so none falls today or earlier.
        const QDate due = now.date().addDays(1 + day % 7);
        saved(u"task"_s,
            { { "title", u"Tâche %1"_s.arg(day + 1).toStdString() },
                { "date", due.toString(Qt::ISODate).toStdString() } });
    }
    // Leaves the first tab and returns, so that the page is read as a person finds it on coming
    // back.
    workspace->select(1);
    workspace->select(0);
    // The rows may come after the page itself, so the reading waits until the list has at least 40
    // children. While the list does not exist, the interface is null and the wait goes on.
    ASSERT_TRUE(waitUntil([&] {
        QAccessibleInterface *due
            = QAccessible::queryAccessibleInterface(window->findChild<QWidget *>(u"todoList"_s));
        return due && due->childCount() >= 40;
    }));
    settle();
    hear(window.get(), u"Accueil"_s);
}

TEST_F(AccessibleTree, FormsOfEveryKindAreNamedAndReadInOrder)
{
    // A closed form can remain as a widget until it is deleted, and must not be taken for the one
    // just asked for.
    const auto isForm = [](QWidget *widget) {
        auto *form = qobject_cast<EntityForm *>(widget);
        return form && !form->isClosed();
    };
    for (const QString &kind : { u"household"_s, u"home"_s, u"vehicle"_s, u"equipment"_s,
             u"panel"_s, u"circuit"_s, u"plumbing"_s, u"plant"_s, u"task"_s, u"event"_s,
             u"intervention"_s, u"document"_s, u"project"_s, u"pet"_s, u"person"_s }) {
        hearOpened(
            u"form "_s + kind,
            [this, kind]() -> QCoro::Task<> {
                auto opening = workspace->openForm(workspace, FormRequest { .kind = kind });
                co_await opening;
            },
            isForm);
    }
}

TEST_F(AccessibleTree, DialogsAreNamedAndReadInOrder)
{
    // A QDialog placed inside another widget is not a window of its own and does not match.
    const auto isDialog = [](QWidget *widget) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        return dialog && dialog->isWindow();
    };
    for (const DialogOpener &opener : dialogOpeners) {
        hearOpened(
            QString::fromLatin1(opener.where),
            [this, &opener]() -> QCoro::Task<> {
                auto opening = opener.opening(workspace, workspace->pageContext(), *controller);
                co_await opening;
            },
            isDialog);
    }
}

// Here a tap on the page's own button opens the sheet, so there is no opening to launch and
// hearShown() is called directly.
TEST_F(AccessibleTree, SheetsOpenedFromTheirPageAreNamedAndReadInOrder)
{
    const QString home = firstId(u"home"_s);
    for (const PageDialogOpener &opener : pageDialogOpeners) {
        QWidget *button = opener.shownOpener(*workspace, home);
        // Without its button there is nothing to tap, so the whole test ends here and the
        // remaining sheets are not read.
        ASSERT_TRUE(button) << opener.where;
        person::tap(button);
        hearShown(QString::fromLatin1(opener.where), [](QWidget *widget) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            return dialog && dialog->isWindow();
        });
        // Returns to the navigator's first page, so that the pages gone through for one sheet do
        // not pile up beneath the next.
        workspace->currentNavigator()->popToRoot();
    }
}

} // namespace
} // namespace toravel
