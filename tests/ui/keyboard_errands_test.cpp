// Whole errands done with the keyboard alone, as a person who does not use the mouse does
// them: from the welcome screen into the demonstration, then Tab to what the errand needs
// (found by the name a screen reader gives it), Return or Space to press it, typing into the
// fields, Return or Ctrl+S to save. Nothing is clicked, called or set in the person's place.

#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "support/async.h"
#include "support/person.h"
#include "support/shown_form.h"
#include "support/temp_dir.h"
#include "ui/forms/entity_form.h"
#include "ui/scope.h"
#include "ui/shell/toravel_app.h"
#include "ui/shell/welcome.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMainWindow>

#include <functional>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
namespace person = test::person;
using test::waitUntil;

// What a reader hears of the focused `widget`: in a list that draws its rows, the row or
// button within it that has the focus.
QString heardNameOf(QWidget *widget)
{
    QAccessibleInterface *described
        = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    for (QAccessibleInterface *inner = described ? described->focusChild() : nullptr;
         inner && inner != described && !inner->object(); inner = inner->focusChild())
        described = inner;
    return described ? described->text(QAccessible::Name) : QString();
}

// Whether `node` or an item drawn within it (a row, a button of a row) is heard so.
bool heardWithin(QAccessibleInterface *node, const QString &text)
{
    if (!node)
        return false;
    if (node->text(QAccessible::Name).contains(text))
        return true;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (child && !child->object() && heardWithin(child, text))
            return true;
    }
    return false;
}

class KeyboardErrands;

// One step of an errand: Tab until the control named so has the focus, press a key, type,
// or wait until what the step did shows.
struct ErrandStep {
    enum class Kind { reach, press, type, until } kind;
    QString text; // reach: the start of the name; type: what is typed; until: what is awaited
    Qt::Key key = Qt::Key_unknown;
    std::function<bool(KeyboardErrands &)> shows = {};
    Qt::KeyboardModifiers modifiers = {};
};

ErrandStep reach(const QString &name)
{
    return { ErrandStep::Kind::reach, name };
}
ErrandStep press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    return { ErrandStep::Kind::press, {}, key, {}, modifiers };
}
ErrandStep typed(const QString &text)
{
    return { ErrandStep::Kind::type, text };
}
ErrandStep until(const QString &what, std::function<bool(KeyboardErrands &)> shows)
{
    return { ErrandStep::Kind::until, what, Qt::Key_unknown, std::move(shows) };
}

struct Errand {
    const char *name;
    QList<ErrandStep> steps;
    int width = 1280; // narrower than a form dialog needs, a form takes the whole window
};

void PrintTo(const Errand &errand, std::ostream *out)
{
    *out << errand.name;
}

class KeyboardErrands : public test::TempDirTest, public ::testing::WithParamInterface<Errand> {
public:
    OrvoController *controller() const { return app ? app->controller() : nullptr; }

    // A task of the open household, by its title.
    EntityPtr taskTitled(const QString &title) const
    {
        if (!controller())
            return {};
        for (const EntityPtr &task : controller()->list(u"task"_s)) {
            if (task->text("title") == title)
                return task;
        }
        return {};
    }

    // Whether a control of the window is heard with a name that holds `text`.
    bool heard(const QString &text) const
    {
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            if (widget->isVisible()
                && heardWithin(QAccessible::queryAccessibleInterface(widget), text))
                return true;
        }
        return false;
    }

    QString firstDueTitle;
    qsizetype modulesBefore = 0;

protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        window.resize(GetParam().width, 800);
        new Scope(&window);
        WelcomeServices services;
        services.accounts = [] { return QList<DeviceAccount> {}; };
        services.demonstration = [] { return openDemonstration(QDateTime::currentDateTime()); };
        app = new ToravelApp(std::move(services), &window);
        window.setCentralWidget(app);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(waitUntil([] { return person::focused() != nullptr; }))
            << "the welcome screen gives the keyboard nothing";
    }

    // Presses Tab until the focused control's name starts with `name`; false after a whole
    // round of the window.
    bool tabTo(const QString &name)
    {
        QStringList met;
        for (int presses = 0; presses < 400; ++presses) {
            QWidget *focus = person::focused();
            const QString heardName = heardNameOf(focus);
            if (heardName.startsWith(name))
                return true;
            met.append(heardName);
            person::press(Qt::Key_Tab);
        }
        ADD_FAILURE() << "Tab never reaches « " << name.toStdString() << " »; it meets "
                      << met.mid(0, 60).join(u" | "_s).toStdString();
        return false;
    }

    QMainWindow window;
    ToravelApp *app = nullptr;
};

TEST_P(KeyboardErrands, DoneWithTheKeyboardAlone)
{
    for (const ErrandStep &step : GetParam().steps) {
        switch (step.kind) {
        case ErrandStep::Kind::reach:
            ASSERT_TRUE(tabTo(step.text));
            break;
        case ErrandStep::Kind::press:
            person::press(step.key, step.modifiers);
            break;
        case ErrandStep::Kind::type:
            person::type(step.text);
            break;
        case ErrandStep::Kind::until:
            ASSERT_TRUE(waitUntil([&] { return step.shows(*this); }))
                << "never: " << step.text.toStdString();
            ASSERT_TRUE(waitUntil([] { return person::focused() != nullptr; }))
                << "the keyboard is lost after: " << step.text.toStdString();
            break;
        }
    }
}

const QList<ErrandStep> intoTheDemonstration {
    reach(u"Essayer avec des données d’exemple"_s),
    press(Qt::Key_Return),
    until(
        u"the demonstration opens"_s, [](KeyboardErrands &t) { return t.controller() != nullptr; }),
};

// Once a form that filled the window has gone, the keyboard is back on what opened it, on
// the page: not in the form, not nowhere, not on whatever followed in the window.
std::function<bool(KeyboardErrands &)> focusBackOn(const QString &opener)
{
    return [opener](KeyboardErrands &) {
        QWidget *focus = person::focused();
        if (!focus || !focus->isVisible())
            return false;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (const EntityForm *form : top->findChildren<EntityForm *>()) {
                if (form->isVisible() || form->isAncestorOf(focus))
                    return false;
            }
        }
        return heardNameOf(focus) == opener;
    };
}

QList<ErrandStep> after(QList<ErrandStep> first, const QList<ErrandStep> &then)
{
    first.append(then);
    return first;
}

// Into the entry form of a new reminder, from "Ajouter" (on a narrow window it fills it).
const QList<ErrandStep> intoAReminderForm = after(intoTheDemonstration,
    { reach(u"Ajouter"_s), press(Qt::Key_Return), reach(u"Un rappel"_s), press(Qt::Key_Return),
        until(u"the form opens"_s, [](KeyboardErrands &) { return test::shownForm(); }) });

INSTANTIATE_TEST_SUITE_P(Errands, KeyboardErrands,
    ::testing::Values(
        Errand { "addAReminderThenSeeItInTheAgenda",
            after(intoAReminderForm,
                { typed(u"Arroser les tomates"_s), press(Qt::Key_Return),
                    until(u"the reminder is saved"_s,
                        [](KeyboardErrands &t) {
                            return t.taskTitled(u"Arroser les tomates"_s) != nullptr;
                        }),
                    reach(u"Agenda"_s), press(Qt::Key_Return),
                    until(u"the agenda shows it"_s,
                        [](KeyboardErrands &t) { return t.heard(u"Arroser les tomates"_s); }) }) },
        Errand { "completeADueTask",
            after(intoTheDemonstration,
                { reach(u"Marquer comme fait « "_s),
                    until(u"the task is named"_s,
                        [](KeyboardErrands &t) {
                            const QString name = heardNameOf(person::focused());
                            t.firstDueTitle = name.section(u"« "_s, 1).chopped(2);
                            return !t.firstDueTitle.isEmpty();
                        }),
                    press(Qt::Key_Space),
                    until(u"the task is done and leaves the list"_s,
                        [](KeyboardErrands &t) {
                            return !t.heard(u"Marquer comme fait « "_s + t.firstDueTitle + u" »"_s);
                        }) }) },
        Errand { "addAModuleToAPanel",
            after(intoTheDemonstration,
                { reach(u"Maison"_s), press(Qt::Key_Return), reach(u"Maison des Tilleuls"_s),
                    press(Qt::Key_Return), reach(u"Tableau électrique"_s), press(Qt::Key_Return),
                    until(u"the panel shows"_s,
                        [](KeyboardErrands &t) {
                            t.modulesBefore = t.controller()->list(u"circuit"_s).size();
                            return t.heard(u"Ajouter un module"_s);
                        }),
                    reach(u"Ajouter un module"_s), press(Qt::Key_Return),
                    until(u"the panel asks in which row"_s,
                        [](KeyboardErrands &t) { return t.heard(u"Dans quelle rangée"_s); }),
                    press(Qt::Key_Return),
                    until(u"the module form opens"_s,
                        [](KeyboardErrands &) { return test::shownForm(); }),
                    typed(u"Sèche-linge"_s), press(Qt::Key_S, Qt::ControlModifier),
                    until(u"the module is saved"_s,
                        [](KeyboardErrands &t) {
                            return t.controller()->list(u"circuit"_s).size() == t.modulesBefore + 1;
                        }) }) },
        Errand { "addAReminderOnANarrowWindow",
            after(intoAReminderForm,
                { typed(u"Rentrer le bois"_s), press(Qt::Key_S, Qt::ControlModifier),
                    until(u"the reminder is saved"_s,
                        [](KeyboardErrands
                                &t) { return t.taskTitled(u"Rentrer le bois"_s) != nullptr; }),
                    until(
                        u"the focus is back on what opened the form"_s, focusBackOn(u"Ajouter"_s)),
                    reach(u"Agenda"_s), press(Qt::Key_Return),
                    until(u"the agenda shows it"_s,
                        [](KeyboardErrands &t) { return t.heard(u"Rentrer le bois"_s); }) }),
            480 },
        Errand { "leaveAFormOnANarrowWindow",
            after(intoAReminderForm,
                { press(Qt::Key_Escape),
                    until(
                        u"the focus is back on what opened the form"_s, focusBackOn(u"Ajouter"_s)),
                    reach(u"Agenda"_s), press(Qt::Key_Return),
                    until(u"the agenda shows"_s,
                        [](KeyboardErrands &t) { return t.heard(u"Ajouter"_s); }) }),
            480 }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace toravel
