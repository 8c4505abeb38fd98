// What a screen reader finds on each main page, form and dialog, read through Qt's
// accessibility interface as a reader reads it: every control the keyboard reaches has a
// name, a drop-down is named by its label and not by its value, and the controls come in the
// order the eye reads them.

#include "support/fake_platform.h"
#include "support/left_open.h"
#include "support/reading_place.h"
#include "support/workspace_fixture.h"

#include "ui/components/components.h"
#include "ui/forms/entity_form.h"
#include "ui/house/panel/create_panel.h"
#include "ui/house/water/meter_dialogs.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace_tabs.h"
#include "ui/spaces/space.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::readingPlaceIn;
using test::waitUntil;

bool layoutHolds(const QLayout *layout, const QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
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
    return parent && parent->layout() && !layoutHolds(parent->layout(), widget);
}

struct HeardControl {
    QWidget *widget;
    QString name;
    QString value;
    QAccessible::Role role;
};

QString describedForReader(const HeardControl &control)
{
    return QString::fromLatin1(control.widget->metaObject()->className()) + u' '
        + control.widget->objectName() + u" « "_s + control.name + u" »"_s;
}

// The controls of the tree under `node` that Tab reaches, in the reader's order.
void walkReaderTree(QAccessibleInterface *node, QList<HeardControl> &heard)
{
    if (!node || !node->isValid() || node->state().invisible)
        return;
    auto *widget = qobject_cast<QWidget *>(node->object());
    if (widget && !widget->isWindow() && widget->isVisible() && widget->isEnabled()
        && !widget->focusProxy() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
        heard.append({ widget, node->text(QAccessible::Name).trimmed(),
            node->text(QAccessible::Value).trimmed(), node->role() });
    for (int i = 0; i < node->childCount(); ++i)
        walkReaderTree(node->child(i), heard);
}

class AccessibleTree : public test::WorkspaceTest {
protected:
    AccessibleTree()
        : WorkspaceTest(QDateTime(QDate(2026, 3, 12), QTime(9, 30)))
    {
    }

    void SetUp() override
    {
        plugins.registerFilePicker(std::make_shared<test::FakeFilePicker>());
        WorkspaceTest::SetUp();
    }

    // Reads `scope` as a reader would and checks what it hears.
    void hear(QWidget *scope, const QString &where)
    {
        settle();
        QList<HeardControl> heard;
        walkReaderTree(QAccessible::queryAccessibleInterface(scope), heard);
        EXPECT_FALSE(heard.isEmpty()) << where.toStdString() << ": nothing to reach";
        for (const HeardControl &control : std::as_const(heard)) {
            EXPECT_FALSE(control.name.isEmpty()) << where.toStdString() << ": no name on "
                                                 << describedForReader(control).toStdString();
            if (auto *box = qobject_cast<QComboBox *>(control.widget)) {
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
        for (qsizetype i = 1; i < heard.size(); ++i) {
            const QRect from = readingPlaceIn(heard.at(i - 1).widget, scope);
            const QRect to = readingPlaceIn(heard.at(i).widget, scope);
            const bool sameColumn = to.left() <= from.right() && from.left() <= to.right();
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
        components::launch(workspace, opening);
        QWidget *shown = nullptr;
        ASSERT_TRUE(waitUntil([&] {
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
        DialogService::clearAnswers();
        toravel::test::rejectDialogsLeftOpen(window.get());
        for (EntityForm *form : openForms())
            form->requestLeave();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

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
        workspace->select(0);
        workspace->push(nullptr, route);
        hear(window.get(),
            QString::fromLatin1(workspace->currentNavigator()->top()->metaObject()->className()));
    }
}

TEST_F(AccessibleTree, TheAccueilIsReadColumnByColumnWhenItsRowsComeLater)
{
    // More than a screen of things due: the list of them is read before the column beside it.
    for (int day = 0; day < 40; ++day) {
        const QDate due = now.date().addDays(1 + day % 7);
        saved(u"task"_s,
            { { "title", u"Tâche %1"_s.arg(day + 1).toStdString() },
                { "date", due.toString(Qt::ISODate).toStdString() } });
    }
    workspace->select(1);
    workspace->select(0);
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
    const auto titled = [](const QString &mark) {
        return [mark](QWidget *widget) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            return dialog && dialog->findChild<QWidget *>(mark) != nullptr;
        };
    };
    const QString home = firstId(u"home"_s);
    hearOpened(
        u"new meter"_s,
        [this, home]() -> QCoro::Task<> {
            auto opening = meter_dialogs::createMeter(workspace, workspace->pageContext(), home);
            co_await opening;
        },
        titled(u"newMeterTitle"_s));
    hearOpened(
        u"new panel"_s,
        [this, home]() -> QCoro::Task<> {
            auto opening = createPanel(workspace, workspace->pageContext(), home);
            co_await opening;
        },
        titled(u"newPanelTitle"_s));
    hearOpened(
        u"confirmation"_s,
        [this]() -> QCoro::Task<> {
            auto asking = components::confirm(workspace, u"Supprimer"_s,
                u"Cette suppression sera appliquée sur tous vos appareils."_s,
                u"Supprimer « Q6 » ?"_s, true);
            co_await asking;
        },
        titled(u"confirmTitle"_s));
}

} // namespace
} // namespace toravel
