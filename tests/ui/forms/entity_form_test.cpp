/*
 * Runs the forms as a person meets them, in a real window over a sample household. A test opens
 * the window at a chosen size, starts a form, then types, clicks, saves or leaves, and finally
 * reads the outcome: the saved entity, or nothing when the form was closed without saving. What
 * was stored is checked through the controller. Size matters, because it decides whether the form
 * is a dialog or a page, and so does order, because questions appear while the form is closing and
 * their answers must be prepared beforehand.
 */
#include "form_fixture.h"

#include "core/queries.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/person_menus.h"
#include "ui/forms/draft.h"
#include "ui/forms/draft_inputs.h"
#include "ui/forms/form_inputs.h"
#include "ui/shell/navigator.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;
namespace person = test::person;
using test::waitUntil;

class EntityFormTest : public test::FormFixture { };

// The control is used without a null check, so the key must name a field that the form has. The
// result is null when that control holds no line edit.
QLineEdit *editOf(EntityForm *form, const QString &key)
{
    return form->control(key)->findChild<QLineEdit *>(u"fieldEdit"_s);
}

// Needs no window, so it opens a household of its own instead of using the fixture. Kinds without
// wording of their own fall back to the bare word: "Nouveau" for a meter, "Modifier" for a note.
TEST(EntityFormTitles, ByKindNewAndEdited)
{
    struct Case {
        QString kind;
        bool edited;
        QString title;
    };
    auto controller = test::await(openSampleHousehold(QDateTime::currentDateTime(), {}));
    for (const Case &c : { Case { u"task"_s, false, u"Nouveau rappel"_s },
             Case { u"equipment"_s, true, u"Modifier l’équipement"_s },
             Case { u"circuit"_s, false, u"Nouveau module"_s },
             Case { u"meter"_s, false, u"Nouveau"_s }, Case { u"note"_s, true, u"Modifier"_s },
             Case { u"household"_s, false, u"Nouveau foyer"_s } }) {
        SCOPED_TRACE(c.kind.toStdString());
        EXPECT_EQ(EntityForm::titleFor(*controller, c.kind, c.edited, Json::object()), c.title);
    }
    // An intervention on a vehicle is an upkeep; on a person, a care.
    EXPECT_EQ(
        EntityForm::titleFor(*controller, u"intervention"_s, false, Json { { "vehicleId", "v" } }),
        u"Nouvel entretien"_s);
    // Only the person's id is passed, so the title can tell a care from another intervention only
    // by looking the record up in the controller.
    const EntityPtr person = controller->list(u"person"_s).front();
    EXPECT_EQ(EntityForm::titleFor(*controller, u"intervention"_s, true,
                  Json { { "parentId", person->id().toStdString() } }),
        u"Modifier le soin"_s);
    // The test opened this controller itself, so it also waits for its shutdown before the object
    // is destroyed.
    test::await(controller->shutdown().result());
}

// The two widths sit on either side of the limit: 900 still gives a dialog, 899 gives a page. The
// choice is made when a form starts, so the first form is closed before the window is resized.
TEST_F(EntityFormTest, AWideWindowOpensADialogANarrowOneAFullScreenPage)
{
    openWindow({ 900, 800 });
    EntityForm *form = startForm({ .kind = u"task"_s });
    ASSERT_NE(form, nullptr);
    auto *dialog = qobject_cast<QDialog *>(form->parentWidget());
    ASSERT_NE(dialog, nullptr) << "a dialog from 900 wide on";
    EXPECT_LE(dialog->maximumWidth(), 580);
    EXPECT_LE(dialog->maximumHeight(), 820);
    EXPECT_EQ(form->title(), u"Nouveau rappel"_s);
    await(form->leave());
    EXPECT_EQ(outcome(), std::nullopt) << "untouched: closed without a question";

    window->resize(899, 800);
    QApplication::processEvents();
    form = startForm({ .kind = u"task"_s });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(qobject_cast<QDialog *>(form->parentWidget()), nullptr);
    EXPECT_EQ(workspace->currentNavigator()->top(), form) << "pushed over the whole window";
    await(form->leave());
    EXPECT_EQ(outcome(), std::nullopt);
    // The page is removed from the navigator once events have run. The form may be deleted by
    // then, so its pointer is only compared and never followed.
    QApplication::processEvents();
    EXPECT_NE(workspace->currentNavigator()->top(), form);
}

// A form of one field is a small dialog; a long one takes the most it may, and scrolls.
TEST_F(EntityFormTest, TheDialogTakesTheHeightItsFieldsNeed)
{
    // The window is 900 high so that the dialog can reach its limit of 820 without being cut short
    // by the window.
    openWindow({ 1280, 900 });
    EntityForm *form = startForm({ .kind = u"household"_s });
    auto *dialog = qobject_cast<QDialog *>(form->parentWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_LT(dialog->height(), 400);
    auto *scroll = form->findChild<QScrollArea *>(u"formScroll"_s);
    // The scroll range is settled by the layout, so it is read only once the area is visible. A
    // maximum of 0 means that the content fits entirely.
    ASSERT_TRUE(waitUntil([&] { return scroll->isVisible(); }));
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "its one field scrolls";
    person::press(Qt::Key_Escape);
    EXPECT_EQ(outcome(), std::nullopt);

    form = startForm({ .kind = u"task"_s });
    dialog = qobject_cast<QDialog *>(form->parentWidget());
    ASSERT_NE(dialog, nullptr);
    // The long form takes exactly the maximum height, and the rest of its fields is reached by
    // scrolling.
    EXPECT_EQ(dialog->height(), 820);
    person::press(Qt::Key_Escape);
    EXPECT_EQ(outcome(), std::nullopt);
}

// A refused save is told just above "Enregistrer", whatever the scroll, and the field to
// correct comes into view with the focus.
TEST_F(EntityFormTest, ARefusedSaveIsToldAboveTheButtonAndItsFieldTakesTheFocus)
{
    openWindow({ 1280, 800 });
    const std::string home = controller->list(u"home"_s).first()->id().toStdString();
    struct Case {
        QString kind;
        Json values;
        QString field;
        QString typed;
        QString message;
    };
    // One case leaves a required field empty, the other types a wrong value. They differ at the
    // end too: only the second has something typed that can be lost.
    for (const Case &c :
        { Case { u"plant"_s, Json { { "homeId", home } }, u"title"_s, {}, u"Indiquez un nom."_s },
            Case { u"vehicle"_s, Json { { "title", "Clio" }, { "type", "Voiture" } }, u"counter"_s,
                u"abc"_s, u"Le compteur doit être positif."_s } }) {
        SCOPED_TRACE(c.kind.toStdString());
        EntityForm *form = startForm({ .kind = c.kind, .values = c.values });
        QLineEdit *field = editOf(form, c.field);
        ASSERT_TRUE(field);
        if (!c.typed.isEmpty()) {
            // Clicks land at a position on screen, so a field further down must be scrolled into
            // view first.
            person::scrollTo(field);
            person::click(field);
            person::type(c.typed);
        }
        auto *save = form->findChild<QPushButton *>(u"formSave"_s);
        person::click(save);
        auto *message = form->findChild<QLabel *>(u"formMessage"_s);
        ASSERT_TRUE(waitUntil([&] { return message->isVisible(); }));
        EXPECT_EQ(message->text(), c.message);
        // An empty answer means that nothing stands in the way of a click, which shows that the
        // label is really in view and not merely flagged visible.
        EXPECT_EQ(person::whyNotClickable(message), QString()) << "the refusal is out of sight";
        // Both positions are mapped to the form, since coordinates of different widgets can only
        // be compared in a common parent.
        EXPECT_LE(message->mapTo(form, message->rect().bottomLeft()).y(),
            save->mapTo(form, QPoint(0, 0)).y())
            << "the refusal stands above the button";
        // The focus may arrive after the message does, so it is waited for before checking that
        // the field has been scrolled into view.
        ASSERT_TRUE(waitUntil([&] { return person::focused() == field; }));
        EXPECT_EQ(person::whyNotClickable(field), QString()) << "the field is out of sight";
        // What was typed is given up.
        if (!c.typed.isEmpty()) {
            // The answer is prepared before Escape is pressed, because the question opens in
            // response to that key. The plant form was given values but nothing was typed, so it
            // closes without asking and no answer is prepared.
            person::whenDialogOpens(
                [](QDialog &dialog) { person::clickButton(dialog, u"Abandonner"_s); });
        }
        person::press(Qt::Key_Escape);
        EXPECT_EQ(outcome(), std::nullopt);
    }
}

// leave() finishes in both cases, whether the form closed or stayed, so the result is judged by
// what is still on screen and by the outcome.
TEST_F(EntityFormTest, LeavingAfterTypingAsksAndAnsweringCancelKeepsWhatWasTyped)
{
    openWindow({ 1280, 800 });
    EntityForm *form = startForm({ .kind = u"task"_s });
    QLineEdit *title = editOf(form, u"title"_s);
    title->setFocus();
    QTest::keyClicks(title, u"V"_s);

    QString asked;
    // Set up before leave() is called, since the dialog opens during that call. The lambda writes
    // to a local by reference, which must stay alive until the dialog has been answered.
    person::whenDialogOpens([&asked](QDialog &dialog) {
        asked = dialog.windowTitle();
        person::clickButton(dialog, u"Annuler"_s);
    });
    await(form->leave());
    EXPECT_EQ(asked, u"Abandonner la saisie ?"_s);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(title->text(), u"V"_s);

    person::whenDialogOpens([](QDialog &dialog) { person::clickButton(dialog, u"Abandonner"_s); });
    await(form->leave());
    EXPECT_EQ(outcome(), std::nullopt);
}

TEST_F(EntityFormTest, ATaskIsCreatedAndEditedEndToEnd)
{
    openWindow({ 1280, 800 });
    // The sample household may already hold tasks, so the counts are compared with this one rather
    // than with fixed numbers.
    const qsizetype before = controller->list(u"task"_s).size();
    EntityForm *form = startForm({ .kind = u"task"_s });
    // A failure shows in the form, with what was typed kept.
    await(form->save());
    // The first save is tried on an empty form. It must end with a message and leave the form
    // open, so that the same form can be completed and saved next.
    EXPECT_FALSE(form->message().isEmpty());
    EXPECT_TRUE(form->isVisible());

    QLineEdit *title = editOf(form, u"title"_s);
    QTest::keyClicks(title, u"Vidanger le ballon"_s);
    // The date is written straight into the draft, past its control; save() reads the draft, so it
    // counts like a typed one.
    form->draft().values()["date"] = "2026-12-20";
    await(form->save());
    const std::optional<Entity> saved = outcome();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(controller->list(u"task"_s).size(), before + 1);
    const EntityPtr stored = controller->find(saved->id());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->title(), u"Vidanger le ballon"_s);
    EXPECT_EQ(stored->text("date"), u"2026-12-20"_s);
    EXPECT_EQ(stored->visibility(), u"household"_s);
    EXPECT_EQ(stored->householdId(), controller->householdId());
    EXPECT_TRUE(pending(saved->id())) << "the pending operation is listed";

    // Edited: the form opens on the stored values and saves the same record.
    form = startForm({ .kind = u"task"_s, .entity = stored });
    EXPECT_EQ(form->title(), u"Modifier le rappel"_s);
    // Fetched again because the earlier pointer belonged to the first form, which is closed.
    title = editOf(form, u"title"_s);
    EXPECT_EQ(title->text(), u"Vidanger le ballon"_s);
    title->setFocus();
    // The text must land after the existing title, and the cursor must still be at the end
    // afterwards. Were the field filled again at each key in a way that moved the cursor, the
    // letters would end up in the wrong place.
    QTest::keyClicks(title, u" du bas"_s);
    EXPECT_TRUE(title->hasFocus()) << "typing keeps the focus";
    EXPECT_EQ(title->cursorPosition(), title->text().size());
    await(form->save());
    ASSERT_TRUE(outcome().has_value());
    // Looked up again by id to get the current version. The count stays at one more than at the
    // start, which shows that editing changed the record and did not add another.
    EXPECT_EQ(controller->find(stored->id())->title(), u"Vidanger le ballon du bas"_s);
    EXPECT_EQ(controller->list(u"task"_s).size(), before + 1);
}

TEST_F(EntityFormTest, AModuleOfThePanelIsCreatedWithItsLoads)
{
    openWindow({ 1280, 800 });
    const EntityPtr panel = controller->list(u"panel"_s).front();
    const qsizetype before = controller->list(u"circuit"_s).size();
    // The form gets both the panel and its home, as when a module is added from a panel.
    EntityForm *form = startForm({ .kind = u"circuit"_s,
        .values = Json { { "panelId", panel->id().toStdString() },
            { "homeId", panel->text("homeId").toStdString() } } });
    EXPECT_EQ(form->title(), u"Nouveau module"_s);
    DraftControl *device = form->control(u"device"_s);
    ASSERT_NE(device, nullptr);
    auto *breaker
        = qobject_cast<QAbstractButton *>(device->findChild<ChipRow *>()->chip(u"Disjoncteur"_s));
    ASSERT_NE(breaker, nullptr);
    EXPECT_TRUE(breaker->isChecked()) << "a new module is a breaker";
    DraftControl *loads = form->control(u"loads"_s);
    // isVisibleTo() tells whether the control would show along with the form; it says nothing
    // about scrolling, which is why the chips are scrolled to before each click.
    ASSERT_TRUE(loads->isVisibleTo(form));
    for (QWidget *chip : { loads->findChild<ChipRow *>()->chip(u"Four"_s),
             form->control(u"rating"_s)->findChild<ChipRow *>()->chip(u"20 A"_s) }) {
        person::scrollTo(chip);
        person::click(chip);
    }
    await(form->save());
    const std::optional<Entity> saved = outcome();
    ASSERT_TRUE(saved.has_value()) << form;
    EXPECT_EQ(controller->list(u"circuit"_s).size(), before + 1);
    const EntityPtr stored = controller->find(saved->id());
    EXPECT_EQ(stored->text("device"), u"breaker"_s);
    // The chip reads "20 A", but the value kept is the bare "20".
    EXPECT_EQ(stored->text("rating"), u"20"_s);
    ASSERT_TRUE(stored->data().contains("loads"));
    // Exactly one load is saved: picking the chip "Four" leaves no empty line beside it in the
    // record.
    EXPECT_EQ(stored->data()["loads"].size(), 1u);
    EXPECT_EQ(
        QString::fromStdString(stored->data()["loads"][0]["label"].get<std::string>()), u"Four"_s);
    EXPECT_TRUE(pending(saved->id()));
}

// Goes through the rights in steps: share with chosen members, let one read, let the same one
// write, then take reading away and give it back. Writing must not return with it.
TEST_F(EntityFormTest, WhoMaySeeItIsChosenByItsOwner)
{
    openWindow({ 1280, 800 });
    EntityForm *form = startForm({ .kind = u"task"_s });
    auto *visibility = form->findChild<QWidget *>(u"visibility"_s);
    ASSERT_TRUE(visibility->isVisibleTo(form)) << "the household has other members";
    auto *list = visibility->findChild<QComboBox *>(u"dropDown"_s);
    EXPECT_EQ(list->currentText(), u"Tout le foyer"_s);
    person::scrollTo(list);
    // The third entry is the one that limits the task to chosen members and brings up their check
    // boxes; it is saved as "selected".
    person::choose(list, list->itemText(2));
    QApplication::processEvents();
    QList<QCheckBox *> checks = visibility->findChildren<QCheckBox *>();
    ASSERT_GE(checks.size(), 1);
    // The rows are made again at each change: the member is found by name each time.
    const QString reader = checks.front()->objectName().mid(7);
    person::scrollTo(checks.front());
    person::click(checks.front());
    QApplication::processEvents();
    // The button that grants writing is searched for only after events have run, when the rows
    // reflect the reader just checked.
    auto *writes = visibility->findChild<QAbstractButton *>(u"writer_"_s + reader);
    ASSERT_NE(writes, nullptr);
    person::click(writes);
    QApplication::processEvents();
    // Unchecking takes both rights back.
    person::click(visibility->findChild<QCheckBox *>(u"reader_"_s + reader));
    QApplication::processEvents();
    person::click(visibility->findChild<QCheckBox *>(u"reader_"_s + reader));
    QApplication::processEvents();
    person::scrollTo(editOf(form, u"title"_s));
    person::click(editOf(form, u"title"_s));
    person::type(u"Arroser"_s);
    form->draft().values()["date"] = "2026-12-21";
    await(form->save());
    const std::optional<Entity> saved = outcome();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->visibility(), u"selected"_s);
    EXPECT_EQ(saved->readers(), QStringList { reader });
    // The member was allowed to write before being unchecked. Checked again, they are a reader
    // only, so no writer may be saved.
    EXPECT_TRUE(saved->writers().isEmpty());
}

// Text is typed first, so this also shows that destroying the workspace closes a changed form
// without a question and with no record saved.
TEST_F(EntityFormTest, TheFormClosesWithTheWorkspace)
{
    openWindow({ 1280, 800 });
    QPointer<EntityForm> form = startForm({ .kind = u"task"_s });
    QTest::keyClicks(editOf(form, u"title"_s), u"x"_s);
    delete workspace;
    // Objects handed to deleteLater() go away only when their deferred delete event is delivered.
    // No event loop does that here, so the events are sent by hand, for all receivers, before the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    EXPECT_EQ(outcome(), std::nullopt);
}

} // namespace
} // namespace toravel
