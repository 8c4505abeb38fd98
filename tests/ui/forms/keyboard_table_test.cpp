// The keyboard of every dialog and form kind, used as a person uses it: where the focus starts,
// the order Tab follows, what Return and Escape do, and that the wheel over a value control
// that has not the focus changes nothing. Each dialog is opened by the function its page calls;
// everything after that goes through the person's keys and wheel.

#include "form_fixture.h"

#include "core/data_values.h"
#include "core/emergency.h"
#include "core/panel.h"
#include "support/person.h"
#include "support/reading_place.h"
#include "ui/components/components.h"
#include "ui/emergency/emergency_editing.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/panel/create_panel.h"
#include "ui/house/panel/panel_page.h"
#include "ui/house/water/manifold_dialogs.h"
#include "ui/house/water/meter_dialogs.h"
#include "ui/notes/note_share_dialog.h"
#include "ui/records/record_routing.h"
#include "ui/records/record_sheet.h"
#include "ui/spaces/measures_section.h"
#include "ui/spaces/upkeep_dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimeEdit>

#include <memory>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
namespace person = test::person;
using test::await;
using test::readingPlaceIn;
using test::readsBefore;
using test::waitUntil;

// What Return does where the focus starts.
enum class ReturnOutcome {
    closes, // the dialog closes with its answer
    movesOn, // the focus goes on to the next stop
    refuses, // the dialog says why, just above its buttons, and stays open
    nothing, // its confirming button is disabled: the dialog stays as it is
    presses, // the button that has the focus is pressed
    submits, // the form saves: it closes, or says above its button what to correct there
};

class KeyboardTable;

struct DialogKind {
    const char *name;
    // Opens the dialog the way its page does; the task ends when it closes.
    std::function<QCoro::Task<>(KeyboardTable &)> open;
    // A part that only this dialog shows: its heading, or the form.
    QString mark;
    // Where the focus starts; null: on the dialog itself, on no field.
    std::function<QWidget *(QWidget *scope)> start;
    ReturnOutcome onReturn;
};

// A row is named by its kind in the test's output.
void PrintTo(const DialogKind &kind, std::ostream *out)
{
    *out << kind.name;
}

QString describedControl(const QWidget *widget)
{
    if (!widget)
        return u"nothing"_s;
    QString name = widget->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        name += u" « "_s + button->text() + u" »"_s;
    else if (!widget->accessibleName().isEmpty())
        name += u" « "_s + widget->accessibleName() + u" »"_s;
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + name;
}

// The dialog or form that holds `part`.
QWidget *dialogScopeAround(QWidget *part)
{
    for (QWidget *widget = part; widget; widget = widget->parentWidget()) {
        if (qobject_cast<EntityForm *>(widget) || qobject_cast<QDialog *>(widget))
            return widget;
    }
    return nullptr;
}

// The controls of the scope a person can reach with the keyboard: what shows and takes the
// focus by Tab, holders of other controls (a scroll area, a panel) aside.
QList<QWidget *> reachableControlsOf(QWidget *scope)
{
    QList<QWidget *> controls;
    for (QWidget *widget : scope->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->window() != scope->window()
            || widget->focusProxy() || (widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        // A group of exclusive choices is one stop, its chosen one: the arrows move within it.
        if (const auto *choice = qobject_cast<const QAbstractButton *>(widget)) {
            const bool exclusive
                = choice->autoExclusive() || (choice->group() && choice->group()->exclusive());
            if (exclusive && !choice->isChecked())
                continue;
        }
        const bool control = qobject_cast<QAbstractButton *>(widget)
            || qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget)
            || qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
            || qobject_cast<QAbstractItemView *>(widget);
        if (control)
            controls.append(widget);
    }
    return controls;
}

// The text field the eye meets first in the scope.
QWidget *firstTextFieldOf(QWidget *scope)
{
    QWidget *first = nullptr;
    for (QWidget *widget : reachableControlsOf(scope)) {
        if (!qobject_cast<QLineEdit *>(widget) && !qobject_cast<QPlainTextEdit *>(widget))
            continue;
        if (!first || readsBefore(readingPlaceIn(widget, scope), readingPlaceIn(first, scope)))
            first = widget;
    }
    return first;
}

// The first control that neither closes the dialog nor destroys anything.
QWidget *firstHarmlessOf(QWidget *scope)
{
    QWidget *first = nullptr;
    for (QWidget *widget : reachableControlsOf(scope)) {
        const QString tone = widget->property("textStyle").toString()
            + widget->property("tone").toString() + widget->property("variant").toString();
        if (widget->accessibleName() == u"Fermer" || tone.contains(u"danger"))
            continue;
        if (!first || readsBefore(readingPlaceIn(widget, scope), readingPlaceIn(first, scope)))
            first = widget;
    }
    return first;
}

std::function<QWidget *(QWidget *)> childNamed(const QString &name)
{
    return [name](QWidget *scope) { return scope->findChild<QWidget *>(name); };
}

// What the checkable controls show, to see that a key changed none.
QList<bool> checkedChoicesOf(QWidget *scope)
{
    QList<bool> checked;
    for (QAbstractButton *button : scope->findChildren<QAbstractButton *>()) {
        if (button->isCheckable())
            checked.append(button->isChecked());
    }
    return checked;
}

QCoro::Task<> openSharingFor(QWidget *context, QList<notes_ui::Member> members)
{
    QPointer<QDialog> dialog = new notes_ui::NoteShareDialog({}, std::move(members), context);
    auto closing = awaitDialog(dialog);
    co_await closing;
    if (dialog)
        dialog->deleteLater();
}

class KeyboardTable : public test::FormFixture, public ::testing::WithParamInterface<DialogKind> {
public:
    QWidget *host() const { return workspace; }
    OrvoController *writable() const { return controller.get(); }
    PageContext context() const { return workspace->pageContext(); }
    PagePart part() const { return PagePart(*workspace, context()); }
    EntityPtr first(const QString &kind) const { return controller->list(kind).first(); }
    QString homeId() const { return first(u"home"_s)->id(); }

    // The vehicle of the sample household, whose upkeep dialog asks for a counter.
    EntityPtr vehicle() const { return first(u"vehicle"_s); }

    QCoro::Task<> openModuleSheet()
    {
        const EntityPtr panel = first(u"panel"_s);
        workspace->push(nullptr, Route::panel(*records::panelOf(*panel)));
        auto *page = qobject_cast<PanelPage *>(workspace->currentNavigator()->top());
        QApplication::processEvents();
        for (const EntityPtr &module : controller->list(u"circuit"_s)) {
            auto *tile = qobject_cast<QAbstractButton *>(page->tileOf(module->id()));
            if (module->text("panelId") == panel->id() && tile && tile->isVisible()) {
                person::click(tile);
                break;
            }
        }
        co_return;
    }

protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        openWindow({ 1280, 860 });
    }

    // Opens the kind's dialog and gives it once the focus has settled in it.
    QWidget *open(const DialogKind &kind)
    {
        running.emplace(kind.open(*this));
        QWidget *scope = nullptr;
        waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                for (QWidget *mark : top->findChildren<QWidget *>(kind.mark)) {
                    if (mark->isVisible())
                        scope = dialogScopeAround(mark);
                }
            }
            return scope != nullptr;
        });
        return scope;
    }

    // Closes whatever the row left open with Escape, then lets its task end.
    void closeAll(QPointer<QWidget> scope)
    {
        for (int tries = 0; scope && scope->isVisible() && tries < 4; ++tries) {
            // A dialog the row opened on top takes the keys once it is active.
            waitUntil([] { return person::focused() != nullptr; });
            person::press(Qt::Key_Escape);
            waitUntil([&] { return !scope || !scope->isVisible(); }, std::chrono::seconds(1));
        }
        ASSERT_TRUE(!scope || !scope->isVisible()) << "Escape leaves the dialog open";
        if (running) {
            await(std::move(*running));
            running.reset();
        }
    }

    std::optional<QCoro::Task<>> running;
};

bool dialogClosed(const QPointer<QWidget> &scope)
{
    if (!scope || !scope->isVisible())
        return true;
    const auto *form = qobject_cast<const EntityForm *>(scope.data());
    return form && form->isClosed();
}

TEST_P(KeyboardTable, FocusTabReturnEscapeAndTheWheel)
{
    const DialogKind &kind = GetParam();

    // Where the focus starts, and every control reached by Tab in the order the eye reads.
    QPointer<QWidget> scope = open(kind);
    ASSERT_TRUE(scope) << "the dialog did not open";
    QWidget *start = kind.start ? kind.start(scope) : scope.data();
    ASSERT_TRUE(start) << "no control to start on";
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == start; }))
        << "the focus starts on " << describedControl(QApplication::focusWidget()).toStdString()
        << ", not on " << describedControl(start).toStdString();
    const QList<QWidget *> controls = reachableControlsOf(scope);
    QList<QWidget *> cycle;
    for (int press = 0; press <= controls.size() + 1; ++press) {
        person::press(Qt::Key_Tab);
        QWidget *reached = QApplication::focusWidget();
        if (reached == cycle.value(0))
            break;
        ASSERT_TRUE(scope->isAncestorOf(reached)) << "Tab left the dialog";
        // A suggestion field opens its list as it takes the focus; the field shows all the same.
        const QString hidden = person::whyNotClickable(reached);
        EXPECT_TRUE(hidden.isEmpty() || hidden.startsWith(u"a popup is open"_s))
            << "Tab stopped on " << describedControl(reached).toStdString() << ": "
            << hidden.toStdString();
        cycle.append(reached);
    }
    EXPECT_EQ(cycle.size(), controls.size()) << "Tab reaches every control once";
    int backwards = 0;
    for (qsizetype i = 0; i < cycle.size(); ++i) {
        QWidget *from = cycle.at(i);
        QWidget *to = cycle.at((i + 1) % cycle.size());
        if (readsBefore(readingPlaceIn(to, scope), readingPlaceIn(from, scope)))
            ++backwards;
    }
    EXPECT_LE(backwards, 1) << "Tab goes back up more than once round the dialog";
    // The first stop after the start, to find it again in the next opening.
    const QString next = describedControl(cycle.value(0));
    const QRect nextPlace = cycle.isEmpty() ? QRect() : readingPlaceIn(cycle.first(), scope);

    // The wheel over a value control that has not the focus leaves it as it is (a list of
    // suggestions open is closed first, as a person would).
    if (QApplication::activePopupWidget())
        person::press(Qt::Key_Escape);
    for (QWidget *control : reachableControlsOf(scope)) {
        auto *box = qobject_cast<QComboBox *>(control);
        auto *spin = qobject_cast<QAbstractSpinBox *>(control);
        if ((!box && !spin) || control->hasFocus())
            continue;
        if (!person::whyNotClickable(control).isEmpty())
            person::scrollTo(control);
        const QString value = box ? box->currentText() : spin->text();
        person::wheel(control, -1);
        person::wheel(control, -2);
        EXPECT_EQ(box ? box->currentText() : spin->text(), value)
            << describedControl(control).toStdString() << " changed under the wheel";
        EXPECT_NE(QApplication::focusWidget(), control)
            << "the wheel gave " << describedControl(control).toStdString() << " the focus";
    }

    // Escape closes it, nothing saved.
    closeAll(scope);

    // Return where the focus starts: never a chip or a choice pressed on the way.
    scope = open(kind);
    ASSERT_TRUE(scope);
    start = kind.start ? kind.start(scope) : scope.data();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == start; }));
    const QList<bool> choices = checkedChoicesOf(scope);
    std::optional<QSignalSpy> pressed;
    if (auto *button = qobject_cast<QAbstractButton *>(start))
        pressed.emplace(button, &QAbstractButton::clicked);
    person::press(Qt::Key_Return);
    switch (kind.onReturn) {
    case ReturnOutcome::closes:
        EXPECT_TRUE(waitUntil([&] { return dialogClosed(scope); })) << "Return does not close it";
        break;
    case ReturnOutcome::movesOn:
        EXPECT_TRUE(waitUntil([&] {
            QWidget *now = QApplication::focusWidget();
            return now && describedControl(now) == next && readingPlaceIn(now, scope) == nextPlace;
        })) << "Return went to "
            << describedControl(QApplication::focusWidget()).toStdString() << ", not to "
            << next.toStdString();
        break;
    case ReturnOutcome::refuses: {
        auto *refusal = scope->findChild<QLabel *>(u"dialogRefusal"_s);
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(waitUntil([&] { return refusal->isVisible(); }));
        EXPECT_FALSE(refusal->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), start) << "the field to correct has the focus";
        break;
    }
    case ReturnOutcome::nothing:
        QApplication::processEvents();
        EXPECT_FALSE(dialogClosed(scope));
        EXPECT_EQ(QApplication::focusWidget(), start);
        break;
    case ReturnOutcome::submits: {
        auto *message = scope->findChild<QLabel *>(u"formMessage"_s);
        ASSERT_TRUE(message);
        EXPECT_TRUE(waitUntil([&] { return dialogClosed(scope) || message->isVisible(); }))
            << "Return neither saves the form nor says why not";
        if (!dialogClosed(scope)) {
            EXPECT_FALSE(message->text().isEmpty());
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(focus && scope->isAncestorOf(focus) && focus->objectName() != u"formSave"_s
                && focus->accessibleName() != u"Fermer"_s)
                << "the focus stays in the form's fields, not on "
                << describedControl(focus).toStdString();
        }
        break;
    }
    case ReturnOutcome::presses:
        ASSERT_TRUE(pressed);
        EXPECT_EQ(pressed->size(), 1) << "Return does not press the focused button";
        break;
    }
    if (!dialogClosed(scope)) {
        EXPECT_EQ(checkedChoicesOf(scope), choices) << "Return changed a choice";
    }
    closeAll(scope);
}

const DialogKind entityFormKind(const char *name, const QString &kind)
{
    return { name,
        [kind](KeyboardTable &table) {
            return test::withoutResult(
                table.context().navigation->openForm(table.host(), FormRequest { .kind = kind }));
        },
        u"formTitle"_s, firstTextFieldOf, ReturnOutcome::submits };
}

INSTANTIATE_TEST_SUITE_P(EntryForms, KeyboardTable,
    ::testing::Values(entityFormKind("household", u"household"_s),
        entityFormKind("home", u"home"_s), entityFormKind("vehicle", u"vehicle"_s),
        entityFormKind("equipment", u"equipment"_s), entityFormKind("panel", u"panel"_s),
        entityFormKind("circuit", u"circuit"_s), entityFormKind("plumbing", u"plumbing"_s),
        entityFormKind("plant", u"plant"_s), entityFormKind("task", u"task"_s),
        entityFormKind("event", u"event"_s), entityFormKind("intervention", u"intervention"_s),
        entityFormKind("document", u"document"_s), entityFormKind("project", u"project"_s),
        entityFormKind("pet", u"pet"_s), entityFormKind("person", u"person"_s)),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Dialogs, KeyboardTable,
    ::testing::Values(
        DialogKind { "newMeter",
            [](KeyboardTable &t) { return meter_dialogs::createMeter(t.part(), t.homeId()); },
            u"newMeterTitle"_s, childNamed(u"field0"_s), ReturnOutcome::closes },
        DialogKind { "reading",
            [](KeyboardTable &t) {
                return meter_dialogs::addReading(t.part(), t.first(u"meter"_s)->id());
            },
            u"readingTitle"_s, childNamed(u"field0"_s), ReturnOutcome::nothing },
        DialogKind { "upkeep",
            [](KeyboardTable &t) { return upkeep::editUpkeep(t.part(), t.vehicle()); },
            u"upkeepDialogTitle"_s, childNamed(u"field0"_s), ReturnOutcome::refuses },
        DialogKind { "measure",
            [](KeyboardTable &t) { return measures::addMeasure(t.part(), t.first(u"person"_s)); },
            u"measureTitle"_s, childNamed(u"field0"_s), ReturnOutcome::nothing },
        DialogKind { "newManifold",
            [](KeyboardTable &t) { return manifold::createManifold(t.part(), t.homeId()); },
            u"newManifoldTitle"_s, childNamed(u"manifoldPlace"_s), ReturnOutcome::closes },
        DialogKind { "outlet",
            [](KeyboardTable &t) {
                return test::withoutResult(manifold::outletDialog(t.host(), 0, Json::object(),
                    { u"Cuisine"_s, u"Salle de bain"_s }, std::nullopt));
            },
            u"outletTitle"_s, childNamed(u"outletLabel"_s), ReturnOutcome::refuses },
        DialogKind { "inlet",
            [](KeyboardTable &t) {
                return test::withoutResult(
                    manifold::chooseInlet(t.host(), ManifoldInlet {}, {}, u"cold"_s));
            },
            u"inletTitle"_s, childNamed(u"inletFrom"_s), ReturnOutcome::closes },
        DialogKind { "newContact",
            [](KeyboardTable &t) {
                return emergency::editContact(t.part(), *t.first(u"home"_s), std::nullopt);
            },
            u"contactDialogTitle"_s, childNamed(u"field0"_s), ReturnOutcome::nothing },
        DialogKind { "contact",
            [](KeyboardTable &t) {
                return emergency::editContact(t.part(), *t.first(u"home"_s),
                    Json { { "id", "c1" }, { "label", "Plombier" }, { "phone", "0102030405" } });
            },
            u"contactDialogTitle"_s, nullptr, ReturnOutcome::closes },
        DialogKind { "emergencySheet",
            [](KeyboardTable &t) {
                return emergency::editEmergency(t.part(), *t.first(u"home"_s));
            },
            u"sheetDialogTitle"_s, childNamed(u"field0"_s), ReturnOutcome::closes },
        DialogKind { "newPanel",
            [](KeyboardTable &t) {
                return test::withoutResult(
                    createPanel(PagePart(*t.host(), PageContext(*t.writable())), t.homeId()));
            },
            u"newPanelTitle"_s, childNamed(u"field0"_s), ReturnOutcome::closes },
        DialogKind { "moduleSheet", [](KeyboardTable &t) { return t.openModuleSheet(); },
            u"panelTitle"_s, firstHarmlessOf, ReturnOutcome::presses },
        DialogKind { "confirmation",
            [](KeyboardTable &t) {
                return test::withoutResult(components::confirm(
                    t.host(), u"Envoyer"_s, u"Le document partira."_s, u"Envoyer ?"_s, false));
            },
            u"confirmTitle"_s, childNamed(u"confirmAction"_s), ReturnOutcome::closes },
        DialogKind { "destructiveConfirmation",
            [](KeyboardTable &t) {
                return test::withoutResult(components::confirm(t.host(), u"Supprimer"_s,
                    u"Cette suppression sera appliquée sur tous vos appareils."_s,
                    u"Supprimer « Q6 » ?"_s, true));
            },
            u"confirmTitle"_s, childNamed(u"confirmCancel"_s), ReturnOutcome::presses },
        DialogKind { "datePicker",
            [](KeyboardTable &t) {
                return test::withoutResult(components::pickDate(
                    t.host(), QDate(1900, 1, 1), QDate(2026, 12, 17), QDate(2200, 1, 1)));
            },
            u"datePickerTitle"_s,
            [](QWidget *scope) {
                return scope->findChild<QCalendarWidget *>()->findChild<QAbstractItemView *>();
            },
            ReturnOutcome::closes },
        DialogKind { "timePicker",
            [](KeyboardTable &t) { return test::withoutResult(pickTime(t.host(), QTime(9, 0))); },
            u"timePickerTitle"_s, childNamed(u"timeEdit"_s), ReturnOutcome::closes },
        DialogKind { "noteSharing",
            [](KeyboardTable &t) {
                return openSharingFor(
                    t.host(), { { u"u1"_s, u"Camille"_s }, { u"u2"_s, u"Louis"_s } });
            },
            u"shareTitle"_s, childNamed(u"shareSave"_s), ReturnOutcome::closes }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace toravel
