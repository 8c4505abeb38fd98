/*
 * Drives the controls of a form with simulated clicks and keys and checks both what they show and
 * what they write into the draft. The fixture makes one control per field; a control hands its
 * change to an update callback, which applies it and then has the controls read the draft again.
 * The sample household is opened once and shared by the fixture's tests, while the draft, the
 * window and the controls are made anew by make(). That call replaces the earlier widgets, so
 * pointers taken before it must be looked up again.
 */
#include "ui/forms/draft_inputs.h"

#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "support/async.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/person_menus.h"
#include "ui/forms/draft.h"
#include "ui/forms/form_inputs.h"
#include "ui/forms/suggest_field.h"
#include "ui/scope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;
namespace person = test::person;

// Shows a lone control in a window of its own, as a form would show it.
void showDraftInput(QWidget *input)
{
    input->resize(480, input->sizeHint().height());
    input->show();
    // Clicks and focus need a window that is really on screen. A failed ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(input));
}

// A draft of the sample household shown in a window, one control per field, every control
// brought in line after each change as the entry form does.
class DraftInputsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // await() blocks until the household is open. release() hands the controller to a plain
        // static pointer, so deleting it is up to TearDownTestSuite().
        controller = await(openSampleHousehold(QDateTime::currentDateTime(), ControllerOptions {}))
                         .release();
    }
    static void TearDownTestSuite()
    {
        // The shutdown is awaited before the delete, so the controller still exists while its
        // closing work runs.
        await(controller->shutdown().result());
        delete controller;
    }
    void TearDown() override
    {
        // The controls in the window were built on a reference to the draft, so the window has to
        // go first. make() keeps the same order.
        window.reset();
        draft.reset();
    }

    // Replaces the window and the draft by new ones for the kind. It may be called several times
    // in a test; "updates" keeps counting across the calls.
    void make(const QString &kind, Json values = Json::object(), EntityPtr entity = nullptr,
        InputOptions options = {})
    {
        window.reset();
        // The day is fixed, a Wednesday, so that expectations don't change with the date on which
        // the tests run.
        draft = std::make_unique<FormDraft>(
            *controller, kind, entity, std::move(values), QDate(2026, 12, 16));
        window = std::make_unique<QWidget>();
        new Scope(window.get());
        auto *column = new QVBoxLayout(window.get());
        // The old controls were deleted with their window. The list must be emptied before an
        // update could run through it and call sync() on them.
        controls.clear();
        // The change is applied before the controls sync, so they read the new state. The other
        // controls are included because one field can alter what another shows. An empty change
        // just brings them in line.
        const DraftUpdate update = [this](const DraftChange &change) {
            ++updates;
            if (change)
                change();
            // as_const keeps the range loop from detaching the list, which would copy it when
            // shared.
            for (DraftControl *control : std::as_const(controls))
                control->sync();
        };
        for (const Field &field : draft->fields()) {
            DraftControl *control = draft_inputs::input(*draft, field, update, options);
            column->addWidget(control);
            controls.append(control);
        }
        // The window is tall so that the controls of a long form have room to be laid out and
        // clicked without scrolling.
        window->resize(600, 1600);
        window->show();
        QApplication::processEvents();
    }

    // Gives null when the draft has no field with this key.
    DraftControl *control(const QString &key) const
    {
        for (DraftControl *control : controls) {
            if (control->field().key == key)
                return control;
        }
        return nullptr;
    }
    ChipRow *chips(const QString &key, int which = 0) const
    {
        // value() gives null when the control has fewer chip rows than asked for, where at() would
        // stop the program in a debug build.
        return control(key)->findChildren<ChipRow *>().value(which);
    }
    Json value(const char *key) const
    {
        // The key is checked first because operator[] on JSON that can be modified would insert a
        // null under it, and merely looking would change the draft.
        return draft->values().contains(key) ? draft->values()[key] : Json();
    }

    static inline OrvoController *controller = nullptr;
    // Declared before the window: members are destroyed in reverse order, so the draft outlives
    // the controls here too.
    std::unique_ptr<FormDraft> draft;
    std::unique_ptr<QWidget> window;
    // Not owned: the controls belong to the window through its layout and become invalid with it.
    QList<DraftControl *> controls;
    int updates = 0;
};

TEST(FrenchSpacing, TheSignNeverWrapsAlone)
{
    EXPECT_EQ(frenchSpacing(u"Quoi ?"_s), u"Quoi\u00a0?"_s);
    // Only the space before a sign is replaced; the ones between words stay ordinary, so the line
    // can still wrap there.
    EXPECT_EQ(frenchSpacing(u"Note : oui ; non !"_s), u"Note\u00a0: oui\u00a0; non\u00a0!"_s);
    EXPECT_EQ(frenchSpacing(u"Quoi? 10:30"_s), u"Quoi? 10:30"_s) << "only after a space";
}

TEST(FormInputs, FreeChoicesAndRadioChoices)
{
    FreeChoices size(u"Taille"_s, { { u"s"_s, u"Petit"_s }, { u"l"_s, u"Grand"_s } });
    int changes = 0;
    QObject::connect(&size, &FreeChoices::changed, [&changes] { ++changes; });
    showDraftInput(&size);
    person::click(size.chips()->chip(1));
    EXPECT_EQ(size.value(), std::optional(u"l"_s));
    person::click(size.other());
    person::type(u" 42 "_s);
    EXPECT_EQ(size.value(), std::optional(u"42"_s)) << "the free value, trimmed";
    EXPECT_FALSE(size.chips()->chip(1)->isChecked());
    person::click(size.chips()->chip(0));
    EXPECT_EQ(size.value(), std::optional(u"s"_s));
    EXPECT_TRUE(size.other()->text().isEmpty());
    person::click(size.chips()->chip(0));
    EXPECT_EQ(size.value(), std::nullopt) << "tapped again: none";
    // One signal for the first chip, four for the characters of " 42 ", one for the other chip and
    // one for tapping it again make 7. The last space counts although the trimmed value stays the
    // same.
    EXPECT_EQ(changes, 7);
    // A value that belongs to no chip goes into the free field, so a stored custom size is still
    // shown.
    size.setValue(u"XL"_s);
    EXPECT_EQ(size.other()->text(), u"XL"_s);

    RadioChoices role(u"Rôle"_s,
        { { u"member"_s, u"Membre"_s }, { u"reader"_s, u"Lecture seule"_s } }, u"member"_s);
    QString chosen;
    QObject::connect(
        &role, &RadioChoices::chosen, [&chosen](const QString &value) { chosen = value; });
    showDraftInput(&role);
    person::click(role.button(u"reader"_s));
    EXPECT_EQ(chosen, u"reader"_s);
    EXPECT_EQ(role.value(), u"reader"_s);
}

TEST_F(DraftInputsTest, EveryFieldOfATaskHasItsControlAndItsCaption)
{
    make(u"task"_s);
    ASSERT_EQ(controls.size(), draft->fields().size());
    auto *caption = control(u"title"_s)->findChild<QLabel *>(u"caption"_s);
    EXPECT_EQ(caption->text(), u"Quoi\u00a0? *"_s) << "required, with a non-breaking space";
    // An empty date shows an invitation in place of a value.
    EXPECT_EQ(control(u"date"_s)->findChild<QLabel *>(u"momentText"_s)->text(), u"Choisir"_s);
}

TEST_F(DraftInputsTest, TypingKeepsTheFocusAndTheCursorAndFollowsTheEditorBack)
{
    make(u"task"_s);
    auto *edit = control(u"title"_s)->findChild<QLineEdit *>(u"fieldEdit"_s);
    person::click(edit);
    person::type(u"Gaz"_s);
    // Home and Right put the cursor after the G, so the r gives "Graz" with the cursor at 2. A
    // sync that rewrote the text on each key would send the cursor to the end, which typing at the
    // end alone would not reveal.
    person::press(Qt::Key_Home);
    person::press(Qt::Key_Right);
    person::type(u"r"_s);
    EXPECT_GE(updates, 4) << "every keystroke updates the host";
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_EQ(draft->text(u"title"_s)->text(), u"Graz"_s);
    // The other direction: text set in the draft's editor reaches the widget without a call to
    // sync().
    draft->text(u"title"_s)->setText(u"Gaz de ville"_s);
    EXPECT_EQ(edit->text(), u"Gaz de ville"_s);
}

TEST_F(DraftInputsTest, TitleIdeasShowForANewEmptyTitleOnly)
{
    const EntityPtr home = controller->list(u"home"_s).front();
    make(u"equipment"_s, Json { { "homeId", home->id().toStdString() } });
    ChipRow *ideas = chips(u"title"_s);
    ASSERT_NE(ideas, nullptr);
    const QStringList shown = ideas->texts();
    // Eight ideas and one chip that unfolds the others.
    ASSERT_EQ(shown.size(), 9);
    EXPECT_TRUE(shown.last().startsWith(u"Plus d’idées ("_s));
    // The text before the number is 14 characters long, and chopped(1) takes off the closing
    // bracket, which leaves the count of folded ideas. Rewording the chip means changing this
    // offset. After the click the ninth chip gives way to those ideas, hence 8 + hidden.
    const int hidden = shown.last().mid(14).chopped(1).toInt();
    person::click(ideas->chip(8));
    EXPECT_EQ(ideas->count(), 8 + hidden);
    person::click(control(u"title"_s)->findChild<QLineEdit *>(u"fieldEdit"_s));
    person::type(u"F"_s);
    EXPECT_TRUE(ideas->isHidden());

    // Taking an idea fills the title; an edited record never shows ideas.
    make(u"equipment"_s, Json { { "homeId", home->id().toStdString() } });
    // The row is fetched again because make() deleted the earlier one.
    person::click(chips(u"title"_s)->chip(0));
    EXPECT_FALSE(draft->text(u"title"_s)->text().isEmpty());
    const QList<EntityPtr> kept = controller->list(u"equipment"_s);
    ASSERT_FALSE(kept.isEmpty());
    make(u"equipment"_s, Json::object(), kept.front());
    EXPECT_EQ(chips(u"title"_s)->count(), 0);
}

TEST_F(DraftInputsTest, TheLastWeekdayStays)
{
    make(u"event"_s, Json { { "date", "2026-12-16" }, { "repeat", "weekly" } });
    ChipRow *days = chips(u"weekdays"_s);
    ASSERT_EQ(days->texts(), draft_inputs::weekdayNames());
    EXPECT_TRUE(days->chip(u"Mer"_s)->isChecked()) << "a Wednesday";
    // The day of the date is shown as checked without being stored. Since a weekly event needs at
    // least one day, the click on the last one has no effect and writes nothing.
    person::click(days->chip(u"Mer"_s));
    EXPECT_TRUE(days->chip(u"Mer"_s)->isChecked());
    EXPECT_TRUE(value("weekdays").is_null()) << "nothing written";
    // Adding a second day writes both: Wednesday, so far only implied by the date, as 3 and Friday
    // as 5.
    person::click(days->chip(u"Ven"_s));
    EXPECT_EQ(value("weekdays"), Json({ 3, 5 }));
}

TEST_F(DraftInputsTest, RemindersFollowTheTimeOfDay)
{
    // 120 minutes is not among the five usual choices for a time. It gets a chip of its own at the
    // end, at index 5, so a stored reminder stays visible and can be switched off.
    make(u"task"_s,
        Json { { "date", "2026-12-20" }, { "time", "09:00" }, { "reminders", { 120 } } });
    ChipRow *reminders = chips(u"reminders"_s);
    EXPECT_EQ(reminders->texts(),
        (QStringList { u"À l’heure prévue"_s, u"10 minutes avant"_s, u"30 minutes avant"_s,
            u"1 heure avant"_s, u"La veille à la même heure"_s, u"2 heures avant"_s }));
    EXPECT_TRUE(reminders->chip(5)->isChecked());
    auto *none = control(u"reminders"_s)->findChild<QLabel *>(u"noReminder"_s);
    EXPECT_TRUE(none->isHidden());
    person::click(reminders->chip(5));
    EXPECT_FALSE(none->isHidden()) << "Aucune notification";

    // Without a time, the chips of a day.
    make(u"task"_s, Json { { "date", "2026-12-20" } });
    EXPECT_EQ(chips(u"reminders"_s)->texts().first(), u"Le jour même à 9 h"_s);
}

TEST_F(DraftInputsTest, LoadsOfABreaker)
{
    const EntityPtr panel = controller->list(u"panel"_s).front();
    make(u"circuit"_s,
        Json { { "panelId", panel->id().toStdString() }, { "device", "breaker" },
            { "homeId", panel->text("homeId").toStdString() } });
    DraftControl *loads = control(u"loads"_s);
    // Only lines the user can see count. Visibility is asked relative to the control, so the state
    // of the window around it plays no part.
    auto captions = [&] {
        QStringList texts;
        for (auto *field : loads->findChildren<CaptionedField *>(u"lineLabel"_s))
            if (field->isVisibleTo(loads))
                texts.append(field->caption()->text());
        return texts;
    };
    ASSERT_EQ(draft->loadLines().size(), 1u);
    EXPECT_EQ(captions(), QStringList { u"Alimente"_s });
    ChipRow *ideas = chips(u"loads"_s);
    // An idea fills the blank line a breaker starts with instead of adding one after it, and then
    // leaves the row so it can't be taken twice.
    person::click(ideas->chip(u"Four"_s));
    EXPECT_EQ(draft->loadLines().size(), 1u) << "the empty line takes the idea";
    EXPECT_EQ(draft->loadLines().front().label->text(), u"Four"_s);
    EXPECT_EQ(ideas->chip(u"Four"_s), nullptr);
    person::click(ideas->chip(u"Autre chose"_s));
    QApplication::processEvents();
    // The captions get numbers once there is more than one line; a single line reads just
    // "Alimente".
    EXPECT_EQ(captions(), (QStringList { u"Alimente (1)"_s, u"Alimente (2)"_s }));
    draft->loadLines().back().label->setText(u"four"_s);
    loads->sync();
    EXPECT_EQ(ideas->chip(u"Four"_s), nullptr) << "folded";
}

TEST_F(DraftInputsTest, ChipsWithAFreeValue)
{
    const EntityPtr panel = controller->list(u"panel"_s).front();
    make(u"circuit"_s, Json { { "panelId", panel->id().toStdString() }, { "device", "breaker" } });
    ChipRow *ratings = chips(u"rating"_s);
    person::click(ratings->chip(u"16 A"_s));
    // The chip shows the unit, while the stored value is the bare number as text.
    EXPECT_EQ(value("rating"), Json("16"));
    person::click(ratings->chip(u"16 A"_s));
    EXPECT_TRUE(value("rating").is_null()) << "unselected";
    auto *other = control(u"rating"_s)->findChild<CaptionedField *>(u"otherValue"_s);
    person::click(other->edit());
    person::type(u" 63 "_s);
    EXPECT_EQ(value("rating"), Json("63"));
    person::click(ratings->chip(u"20 A"_s));
    EXPECT_EQ(value("rating"), Json("20"));
    EXPECT_TRUE(other->text().isEmpty()) << "a choice empties the free value";

    // Compact: a list whose "Autre…" opens the free value.
    make(u"circuit"_s,
        Json {
            { "panelId", panel->id().toStdString() }, { "device", "breaker" }, { "rating", "63" } },
        nullptr, { .compact = true });
    // 63 is not in the list, so opening the form selects "Autre…" and shows the value in the free
    // field; otherwise a stored rating would seem to be missing.
    auto *list = control(u"rating"_s)->findChild<QComboBox *>(u"dropDown"_s);
    EXPECT_EQ(list->currentText(), u"Autre…"_s);
    auto *free = control(u"rating"_s)->findChild<CaptionedField *>(u"freeValue"_s);
    EXPECT_TRUE(free->isVisibleTo(window.get()));
    EXPECT_EQ(free->text(), u"63"_s);
    // Picking an entry of the list hides the free field. Going back to "Autre…" starts from no
    // value, so the old 63 does not return unseen.
    person::choose(list, list->itemText(0));
    EXPECT_FALSE(free->isVisibleTo(window.get()));
    person::choose(list, u"Autre…"_s);
    EXPECT_TRUE(value("rating").is_null());
    person::click(free->edit());
    person::type(u"  "_s);
    EXPECT_TRUE(value("rating").is_null()) << "spaces are no value";
}

TEST_F(DraftInputsTest, SuggestionsAreFoldedAndBounded)
{
    const QStringList rooms { u"Cuisine"_s, u"Salon"_s, u"Cuisine d’été"_s };
    // Case and accents are ignored on both sides: "cuïs" finds "Cuisine" as well as "cuis" does.
    for (const QString &typed : { u"cuis"_s, u"CUIS"_s, u"cuïs"_s })
        EXPECT_EQ(SuggestField::matching(rooms, typed),
            (QStringList { u"Cuisine"_s, u"Cuisine d’été"_s }));
    EXPECT_EQ(SuggestField::matching(rooms, {}), rooms);
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many.append(u"Pièce %1"_s.arg(i));
    // All hundred rooms match, but the list stops at 40. The text typed with nothing in it, above,
    // leaves a short list whole.
    EXPECT_EQ(SuggestField::matching(many, u"pièce"_s).size(), 40);
}

TEST_F(DraftInputsTest, WhoIsInCharge)
{
    // The task has to repeat for the rotation to be offered: taking turns needs more than one
    // occurrence.
    make(u"task"_s, Json { { "repeat", "weekly" } });
    ChipRow *people = chips(u"assignee"_s);
    const QStringList texts = people->texts();
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts.first(), u"Tout le foyer"_s);
    EXPECT_EQ(texts.last(), u"Autre…"_s);
    EXPECT_TRUE(people->chip(0)->isChecked());

    // A member writes their user id.
    person::click(people->chip(1));
    EXPECT_TRUE(value("assigneeId").is_string());
    const QString first = texts.at(1);
    EXPECT_EQ(draft->text(u"assignee"_s)->text(), first);

    // The rotation starts with the person in charge.
    auto *rotation = control(u"assignee"_s)->findChild<QWidget *>(u"rotation"_s);
    ASSERT_TRUE(rotation->isVisibleTo(window.get()));
    person::click(rotation->findChild<QAbstractButton *>(u"switchRowSwitch"_s));
    // With the rotation on, the chip for the whole household is gone and index 0 is a person. The
    // number before a name is the place in the order, and the person in charge starts at 1.
    EXPECT_EQ(people->texts().first(), u"1. "_s + first);
    EXPECT_TRUE(rotation->findChild<QLabel *>(u"switchRowSubtitle"_s)
                    ->text()
                    .startsWith(u"Cette fois\u00a0: "_s + first));
    person::click(people->chip(1));
    EXPECT_TRUE(people->texts().at(1).startsWith(u"2. "_s));
    // Tapping the first person takes them out, and the second moves up to 1. The chips thus show
    // the order of the turns and not just who takes part.
    person::click(people->chip(0));
    EXPECT_TRUE(people->texts().first().startsWith(u"1. "_s));
    EXPECT_NE(people->texts().first(), u"1. "_s + first) << "the second became the first";
    person::click(rotation->findChild<QAbstractButton *>(u"switchRowSwitch"_s));
    EXPECT_TRUE(value("rotation").is_null());

    // "Autre…" empties the name and shows the first-name field.
    people = chips(u"assignee"_s);
    person::click(people->chip(people->count() - 1));
    EXPECT_TRUE(value("assigneeId").is_null());
    auto *name = control(u"assignee"_s)->findChild<CaptionedField *>(u"customAssignee"_s);
    EXPECT_TRUE(name->isVisibleTo(window.get()));
    person::click(name->edit());
    // The name typed is that of a member, yet "Autre…" stays checked. Jumping to the member's chip
    // would hide the field while the user is still typing.
    person::type(first);
    EXPECT_TRUE(people->chip(people->count() - 1)->isChecked());
    EXPECT_FALSE(people->chip(1)->isChecked());
}

TEST_F(DraftInputsTest, DatesAndTimes)
{
    // The time "7:5" lacks its zeros. The dialog must still open at 07:05, and confirming it
    // writes the full form back.
    make(u"task"_s, Json { { "date", "2026-12-20" }, { "time", "7:5" } });
    DraftControl *date = control(u"date"_s);
    EXPECT_FALSE(date->findChild<QAbstractButton *>(u"momentErase"_s)->isVisibleTo(window.get()))
        << "a required date is never erased";
    DraftControl *time = control(u"time"_s);
    auto *erase = time->findChild<QAbstractButton *>(u"momentErase"_s);
    EXPECT_TRUE(erase->isVisibleTo(window.get()));

    QTime opened;
    // The handler is set up before the click, since a modal dialog may hold the click until it
    // closes. The time is read before OK is pressed, while the dialog still exists.
    person::whenDialogOpens([&opened](QDialog &dialog) {
        opened = dialog.findChild<QTimeEdit *>(u"timeEdit"_s)->time();
        person::clickButton(dialog, u"OK"_s);
    });
    person::click(time->findChild<QAbstractButton *>(u"momentOpen"_s));
    ASSERT_TRUE(test::waitUntil([&] { return value("time") == Json("07:05"); }));
    EXPECT_EQ(opened, QTime(7, 5));
    EXPECT_EQ(time->findChild<QLabel *>(u"momentText"_s)->text(), u"07:05"_s);
    person::click(erase);
    EXPECT_TRUE(value("time").is_null());
}

TEST_F(DraftInputsTest, ATogglesShowsItsAutomaticValueUntilSet)
{
    const EntityPtr home = controller->list(u"home"_s).front();
    make(u"equipment"_s, Json { { "homeId", home->id().toStdString() } });
    const Field *service = draft->field(u"annualService"_s);
    ASSERT_NE(service, nullptr);
    // Both the editor and the values get the title because the automatic value is worked out from
    // the values. These writes bypass the update callback, so the control is synced by hand.
    draft->text(u"title"_s)->setText(u"Chaudière"_s);
    draft->values()["title"] = "Chaudière";
    control(u"annualService"_s)->sync();
    auto *toggle = control(u"annualService"_s)->findChild<QAbstractButton *>(u"toggle"_s);
    // The expected state comes from the field's own rule, so the test holds whichever way that
    // rule decides. The click then writes the opposite explicitly, even when that is false.
    const bool automatic = service->automatic(draft->values());
    EXPECT_EQ(toggle->isChecked(), automatic);
    person::click(toggle);
    EXPECT_EQ(value("annualService"), Json(!automatic));
}

} // namespace
} // namespace toravel
