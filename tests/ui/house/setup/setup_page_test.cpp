/*
 * Drives the house setup wizard in the test window and checks three things: what it shows, what it
 * writes through the controller, and what it hands back to its opener. A test opens the wizard
 * through the navigation, with a WizardEnd that receives the answer, then acts on it by clicks or
 * directly on its drafts. The click helpers wait for the wizard to be idle before and after
 * acting, so the checks that follow read a settled state. Records and step statuses are read back
 * from the controller, not from the wizard. Tests that count records across a household first
 * switch to an empty one, because the sample household already holds some.
 */
#include "ui/house/setup/setup_page.h"

#include "core/queries.h"
#include "design.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/person_menus.h"
#include "support/screenshots.h"
#include "ui/components/tiles.h"
#include "ui/house/house_fixture.h"
#include "ui/house/setup/item_steps.h"
#include "ui/house/setup/panel_draft.h"
#include "ui/house/setup/setup_controls.h"
#include "ui/house/setup/wizard_end.h"
#include "ui/house/tap.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace toravel::house::test {
namespace {

using setup::SetupPage;
namespace person = toravel::test::person;

// What an opened wizard ended with, once it has.

class SetupPageTest : public HouseTest {
protected:
    // The wizard shown now, once it is drawn.
    SetupPage *shownWizard() const
    {
        // Stays null if no wizard turns up before the wait ends, so callers assert on the result
        // before using it.
        SetupPage *wizard = nullptr;
        waitUntil([&] {
            for (SetupPage *candidate : window->findChildren<SetupPage *>()) {
                // A closed wizard can still be a child of the window, so it is passed over;
                // otherwise a test that opens several in turn could pick up an earlier one.
                if (!candidate->isClosed() && candidate->isVisible()
                    && candidate->findChild<QWidget *>(u"stepContent"_s))
                    wizard = candidate;
            }
            return wizard != nullptr;
        });
        return wizard;
    }

    // The wizard opened from the workspace, shown and drawn.
    SetupPage *open(SetupOpening opening, WizardEnd &ended)
    {
        // The answer is stored through this pointer after open() has returned, so the caller's
        // WizardEnd has to outlive the wait for `done`.
        keep(context().navigation->openSetup(page(), std::move(opening)), &ended);
        return shownWizard();
    }

    // The current household is a new one, without any record.
    void emptyHousehold()
    {
        Entity household = Entity::create(
            u"household"_s, controller->userId(), { { "title", "Vide" } }, NewEntity {});
        // Read before the entity is moved into save(), after which `household` can no longer be
        // relied on.
        const QString id = household.id();
        // The save is awaited first, so the household exists by the time it is selected.
        await(controller->save(std::move(household)));
        controller->selectHousehold(id);
        QApplication::processEvents();
    }

    // Waits until the wizard has done what was asked of it, or has gone.
    static void settle(const QPointer<SetupPage> &page)
    {
        // Lets work queued by the last click begin; without it the wait could find the wizard idle
        // before it had even started.
        QApplication::processEvents();
        waitUntil([&] {
            // The null test comes first: a wizard freed while waiting ends the wait and is not
            // dereferenced.
            return !page || page->isClosed() || (!page->busy() && !page->refreshPending());
        });
        QApplication::processEvents();
    }
    // Gives null when no such button exists, which the tests rely on to check that a step does not
    // offer one.
    template <typename T = QAbstractButton> static T *button(SetupPage *wizard, const QString &name)
    {
        return wizard->findChild<T *>(name);
    }
    // Reads the label without a null check, so it needs a wizard that has already been drawn, as
    // shownWizard() returns.
    static QString title(SetupPage *wizard)
    {
        return wizard->findChild<QLabel *>(u"setupTitle"_s)->text();
    }
    // A missing label reads as an empty text, so "no error" holds whether the label is absent or
    // blank.
    static QString error(SetupPage *wizard)
    {
        auto *label = wizard->findChild<QLabel *>(u"stepError"_s);
        return label ? label->text() : QString();
    }
    // Clicks, as a person does once the wizard has drawn what it was doing, the first of its
    // buttons named `name` that `matches`, then waits for what the click started. A click
    // that closes the wizard frees it once the events run: it is held from before the click.
    static void tapAndSettle(SetupPage *wizard, const QString &name, const std::string &what,
        const std::function<bool(const QAbstractButton &)> &matches)
    {
        const QPointer<SetupPage> page(wizard);
        settle(page);
        // ASSERT macros need a function returning void and leave only that function: after a
        // failure here the calling test still goes on, which is why tests check the step again
        // after a click.
        ASSERT_TRUE(page) << what;
        const QList<QAbstractButton *> all = page->findChildren<QAbstractButton *>(name);
        const auto found = std::find_if(
            all.begin(), all.end(), [&](const QAbstractButton *one) { return matches(*one); });
        ASSERT_NE(found, all.end()) << what;
        tap(*found);
        settle(page);
    }
    // For names borne by one button, or where the first match will do; the name doubles as the
    // failure text.
    static void click(SetupPage *wizard, const QString &name)
    {
        tapAndSettle(
            wizard, name, name.toStdString(), [](const QAbstractButton &) { return true; });
    }
    // The chips share one object name, so the one wanted is picked by its "step" property, not by
    // its text.
    static void chip(SetupPage *wizard, const QString &step)
    {
        tapAndSettle(wizard, u"stepChip"_s, "no chip " + step.toStdString(),
            [&](const QAbstractButton &chip) { return chip.property("step").toString() == step; });
    }
    // Ideas also share one object name and are told apart by their exact shown text.
    static void idea(SetupPage *wizard, const QString &text)
    {
        tapAndSettle(wizard, u"idea"_s, "no idea " + text.toStdString(),
            [&](const QAbstractButton &chip) { return chip.text() == text; });
    }
    QList<EntityPtr> ofHome(const QString &kind, const QString &homeId) const
    {
        return inHome(*controller, kind, homeId);
    }
    // Looks the home up afresh at each call, so the statuses are those saved by then. A step
    // neither done nor passed has no entry and reads as an empty string.
    setup::StepStatuses statuses(const QString &homeId) const
    {
        return setup::setupOf(controller->find(homeId).get());
    }
};

// Walks the whole wizard for a new home. The positions run home 0, panel 1, plumbing 2, equipment
// 3, garden 4, reminders 5, vehicles 6, pets 7, then the summary. Around each "Suivant" the test
// checks that records appear after the click and not before.
TEST_F(SetupPageTest, AHomeIsSetUpStepByStepEachStepWrittenOnlyWhenLeftByNext)
{
    emptyHousehold();
    WizardEnd ended;
    SetupPage *wizard = open({}, ended);
    ASSERT_TRUE(wizard);
    EXPECT_EQ(title(wizard), u"Étape 1 sur 8 · La maison"_s);
    // The home step can be neither passed nor gone back from, since the later steps need a saved
    // home.
    EXPECT_FALSE(button(wizard, u"skipStep"_s));
    EXPECT_FALSE(button(wizard, u"previousStep"_s));

    // Nothing past the home before the home exists.
    chip(wizard, u"equipment"_s);
    EXPECT_EQ(wizard->index(), 0);
    EXPECT_EQ(error(wizard), u"Commencez par nommer la maison."_s);

    wizard->home().name()->setText(u"Maison Neuve"_s);
    // Typing the name writes nothing by itself; the home appears with the click below.
    EXPECT_TRUE(controller->list(u"home"_s).isEmpty());
    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->index(), 1);
    EXPECT_TRUE(error(wizard).isEmpty());
    const QString homeId = wizard->homeId();
    ASSERT_TRUE(wizard->homeSaved());
    EXPECT_EQ(controller->find(homeId)->title(), u"Maison Neuve"_s);
    EXPECT_EQ(title(wizard), u"Étape 2 sur 8 · Tableau électrique"_s);

    // Panel left empty by "Suivant", plumbing passed: both passed, nothing written.
    click(wizard, u"nextStep"_s);
    click(wizard, u"skipStep"_s);
    ASSERT_EQ(wizard->index(), 3);
    EXPECT_EQ(statuses(homeId).value(u"panel"_s), u"skipped"_s);
    EXPECT_EQ(statuses(homeId).value(u"plumbing"_s), u"skipped"_s);

    // An idea makes a line; the appliance is written only by "Suivant".
    EXPECT_EQ(wizard->findChildren<QAbstractButton *>(u"idea"_s).size(), 4);
    idea(wizard, u"Four"_s);
    ASSERT_EQ(wizard->equipmentItems().items().size(), 1u);
    EXPECT_TRUE(ofHome(u"equipment"_s, homeId).isEmpty());
    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->index(), 4);
    const QList<EntityPtr> appliances = ofHome(u"equipment"_s, homeId);
    ASSERT_EQ(appliances.size(), 1);
    EXPECT_EQ(appliances[0]->title(), u"Four"_s);
    // The location was not typed: the idea "Four" brings "Cuisine" along with its title.
    EXPECT_EQ(appliances[0]->text("location"), u"Cuisine"_s);
    EXPECT_EQ(statuses(homeId).value(u"equipment"_s), u"done"_s);

    click(wizard, u"skipStep"_s);
    ASSERT_EQ(wizard->index(), 5);

    // A reminder without a date keeps the user on the step with the line as typed.
    idea(wizard, u"Ramonage"_s);
    // The refusal has to come before any write: the checks below find neither a task nor a status
    // for the step, so it is not marked as passed either.
    click(wizard, u"nextStep"_s);
    EXPECT_EQ(wizard->index(), 5);
    EXPECT_EQ(error(wizard), u"Choisissez une date pour « Ramonage »."_s);
    EXPECT_TRUE(ofHome(u"task"_s, homeId).isEmpty());
    EXPECT_FALSE(statuses(homeId).contains(u"reminders"_s));
    setup::ItemDraft &reminder = *wizard->reminderItems().items().front();
    // Sets the date straight on the draft's form, without going through the date field's own
    // widgets.
    reminder.form().choose(*reminder.form().field(u"date"_s), Json("2025-10-01"));
    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->index(), 6);
    // Reminders are stored as records of kind "task".
    ASSERT_EQ(ofHome(u"task"_s, homeId).size(), 1);
    EXPECT_EQ(ofHome(u"task"_s, homeId)[0]->title(), u"Ramonage"_s);

    idea(wizard, u"Moto"_s);
    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->index(), 7);
    // Vehicles are counted over the household and not per home, so expecting exactly one depends
    // on the empty household set up at the start.
    ASSERT_EQ(controller->list(u"vehicle"_s).size(), 1);
    EXPECT_EQ(statuses(homeId).value(u"vehicles"_s), u"done"_s);

    // A pet proposal left without a name writes nothing; "Terminer" reaches the summary.
    idea(wizard, u"Chat"_s);
    // The last step keeps the same button under the same name; only its text changes, so click()
    // still finds it.
    EXPECT_EQ(button<QPushButton>(wizard, u"nextStep"_s)->text(), u"Terminer"_s);
    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->index(), setup::summaryPosition);
    EXPECT_TRUE(controller->list(u"pet"_s).isEmpty());
    // A step left by "Terminer" with nothing to write counts as passed, just like the empty panel
    // earlier.
    EXPECT_EQ(statuses(homeId).value(u"pets"_s), u"skipped"_s);

    EXPECT_EQ(title(wizard), u"Récapitulatif"_s);
    EXPECT_EQ(wizard->findChild<QLabel *>(u"summaryTitle"_s)->text(), u"Maison Neuve est prête."_s);
    // Keyed by step, so the comparison covers which rows exist and what they say, but not the
    // order they are shown in.
    QMap<QString, QString> counts;
    int completes = 0;
    for (QWidget *row : wizard->findChildren<QWidget *>(u"summaryRow"_s)) {
        counts[row->property("step").toString()]
            = row->findChild<QLabel *>(u"summaryCount"_s)->text();
        completes += row->findChild<QAbstractButton *>(u"completeStep"_s) ? 1 : 0;
    }
    EXPECT_EQ(counts,
        (QMap<QString, QString> { { u"panel"_s, u"Passée"_s }, { u"plumbing"_s, u"Passée"_s },
            { u"equipment"_s, u"1 élément"_s }, { u"garden"_s, u"Passée"_s },
            { u"reminders"_s, u"1 élément"_s }, { u"vehicles"_s, u"1 élément"_s },
            { u"pets"_s, u"Passée"_s } }));
    // Four is the number of passed steps: panel, plumbing, garden and pets. The three steps
    // holding one element account for the other rows. Only the total is checked, not which rows
    // carry the button.
    EXPECT_EQ(completes, 4);

    click(wizard, u"seeHome"_s);
    ASSERT_TRUE(waitUntil([&] { return ended.done; }));
    EXPECT_EQ(ended.homeId, homeId);
}

// Another home added from a home's page: "Voir ma maison" opens the new one, not the list of
// homes the wizard came back to.
TEST_F(SetupPageTest, SeeingTheHomeAtTheEndOpensTheHomeTheWizardDescribed)
{
    // Goes through the window's own controls from the list of homes onwards instead of calling
    // openSetup(), because the pages already open underneath are what this case is about.
    person::click(window->findChild<QWidget *>(u"space:Maison"_s));
    QWidget *row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto *tile : window->findChildren<ItemTile *>(u"homeRow"_s)) {
            // Keeps to tiles on screen, as a hidden one with the same title could not be clicked.
            if (tile->isVisible() && tile->title() == u"Maison des Tilleuls"_s)
                row = tile;
        }
        return row != nullptr;
    }));
    person::click(row);
    HousePage *house = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Another kind of page may still be on top while the new one arrives; the cast then gives
        // null and the wait goes on.
        house = qobject_cast<HousePage *>(workspace->currentNavigator()->top());
        return house && house->isVisible();
    }));
    person::choose(house->findChild<MenuButton *>(u"homeMenu"_s), u"Ajouter une autre maison"_s);
    SetupPage *wizard = shownWizard();
    ASSERT_TRUE(wizard);
    QWidget *name = wizard->findChild<QWidget *>(u"input_title"_s);
    ASSERT_TRUE(name);
    // The edit is searched inside the title input, so that an edit belonging to another field
    // cannot be taken for it.
    person::click(name->findChild<QLineEdit *>(u"fieldEdit"_s));
    person::type(u"Maison Neuve"_s);
    person::click(button(wizard, u"nextStep"_s));
    settle(wizard);
    const QString homeId = wizard->homeId();
    ASSERT_TRUE(wizard->homeSaved());
    while (wizard->index() < setup::summaryPosition) {
        // Each pass must move the wizard forward; a step that refuses to be passed fails the test
        // here instead of looping for ever.
        const int before = wizard->index();
        person::click(button(wizard, u"skipStep"_s));
        settle(wizard);
        ASSERT_GT(wizard->index(), before);
    }
    const QPointer<SetupPage> shown(wizard);
    person::click(button(wizard, u"seeHome"_s));
    // The wizard may be freed or merely hidden once it ends. The guarded pointer allows both to be
    // tested without touching a freed page.
    ASSERT_TRUE(waitUntil([&] { return shown.isNull() || !shown->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] {
        auto *top = qobject_cast<HousePage *>(workspace->currentNavigator()->top());
        // The page of the home the test started from is a HousePage too, so the home's id has to
        // match as well.
        return top && top->isVisible() && top->homeId() == homeId;
    }));
}

// Builds a panel in the draft and checks that "Suivant" writes it with values nobody entered: the
// numbers, and the link from each breaker to the switch protecting it.
TEST_F(SetupPageTest, APanelDrawnInTheWizardIsWrittenOnNextWithItsNumberingAndProtection)
{
    emptyHousehold();
    WizardEnd ended;
    SetupPage *wizard = open({}, ended);
    ASSERT_TRUE(wizard);
    wizard->home().name()->setText(u"Maison Neuve"_s);
    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->index(), 1);
    const QString homeId = wizard->homeId();

    // Drawn as it hangs: a switch, then two breakers at its right on the first rail.
    setup::PanelDraft &panel = wizard->panel();
    // Reuses the first rail if the draft already has one, so the modules land on the first rail in
    // either case.
    setup::PanelRowDraft &row = panel.rows().empty() ? panel.addRow() : *panel.rows().front();
    // The draft's ids are kept because the written records bear the same ids, which is how they
    // are found again below.
    const QString rcd = panel.addModule(row, u"rcd"_s).id();
    const QString first = panel.addModule(row, u"breaker"_s).id();
    const QString second = panel.addModule(row, u"breaker"_s).id();
    EXPECT_TRUE(ofHome(u"panel"_s, homeId).isEmpty()) << "nothing written before Suivant";
    EXPECT_TRUE(ofHome(u"circuit"_s, homeId).isEmpty());

    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->index(), 2);
    ASSERT_EQ(ofHome(u"panel"_s, homeId).size(), 1);
    const auto written = [&](const QString &id) { return controller->find(id); };
    // Checked before the dereferences that follow: a record that was not written fails here rather
    // than crashing the test.
    ASSERT_TRUE(written(rcd) && written(first) && written(second));
    // Switches and breakers are numbered separately, in the order they were added: the switch is
    // ID1, and the breakers start again at Q1, then Q2.
    EXPECT_EQ(written(rcd)->text("number"), u"ID1"_s);
    EXPECT_EQ(written(first)->text("number"), u"Q1"_s);
    EXPECT_EQ(written(second)->text("number"), u"Q2"_s);
    // Both breakers point at the switch, including the second, which does not sit directly beside
    // it.
    EXPECT_EQ(written(first)->text("protectedBy"), rcd);
    EXPECT_EQ(written(second)->text("protectedBy"), rcd);
    EXPECT_EQ(statuses(homeId).value(u"panel"_s), u"done"_s);

    click(wizard, u"closeSetup"_s);
    ASSERT_TRUE(waitUntil([&] { return ended.done; }));
    EXPECT_EQ(ended.homeId, homeId);
}

// Destroys the wizard while a module is drawn but not saved. The opener must still get the saved
// home, and the user must be told that the rest is lost.
TEST_F(SetupPageTest, APanelDrawnButNotWrittenIsNeverLostWithoutSayingSo)
{
    emptyHousehold();
    WizardEnd ended;
    SetupPage *wizard = open({}, ended);
    ASSERT_TRUE(wizard);
    wizard->home().name()->setText(u"Maison Neuve"_s);
    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->stepKey(), u"panel"_s);
    // Copied now, as the wizard no longer exists when the answer is compared.
    const QString homeId = wizard->homeId();
    setup::PanelDraft &panel = wizard->panel();
    panel.addModule(panel.rows().empty() ? panel.addRow() : *panel.rows().front(), u"breaker"_s);

    delete wizard; // as when the account locks and the workspace goes
    ASSERT_TRUE(waitUntil([&] { return ended.done; }));
    EXPECT_EQ(ended.homeId, homeId);
    EXPECT_EQ(message(),
        u"Ce que vous aviez noté dans l’assistant sans l’enregistrer est perdu. Les étapes déjà "
        u"enregistrées sont gardées."_s);
    EXPECT_TRUE(ofHome(u"panel"_s, homeId).isEmpty());
}

// Covers the question asked on leaving a step with unsaved lines. Refusing stays on the step,
// giving up leaves it without dropping the line, and a successful "Suivant" puts an end to the
// question.
TEST_F(SetupPageTest, LeavingAStepWithLinesNotWrittenAsksAndKeepsThem)
{
    const EntityPtr home = newHome(u"Chez nous"_s);
    WizardEnd ended;
    SetupPage *wizard = open({ home->id(), u"garden"_s }, ended);
    ASSERT_TRUE(wizard);
    ASSERT_EQ(wizard->stepKey(), u"garden"_s);
    // The added line is left blank, yet it is enough for the question to be asked.
    click(wizard, u"addLine"_s);
    ASSERT_EQ(wizard->plants().items().size(), 1u);

    // Refused: the step stays; then given up: the line is still there on coming back.
    bool asked = false;
    // Set before the click, because the dialog has to be answered while the click is still being
    // settled.
    person::whenDialogOpens([&](QDialog &dialog) {
        asked = true;
        person::dismiss(&dialog);
    });
    click(wizard, u"previousStep"_s);
    ASSERT_TRUE(waitUntil([&] { return asked; }));
    settle(wizard);
    EXPECT_EQ(wizard->stepKey(), u"garden"_s);
    person::whenDialogOpens([](QDialog &dialog) { person::clickButton(dialog, u"Abandonner"_s); });
    click(wizard, u"previousStep"_s);
    ASSERT_TRUE(waitUntil([&] { return wizard->stepKey() == u"equipment"_s; }));
    chip(wizard, u"garden"_s);
    EXPECT_EQ(wizard->plants().items().size(), 1u);
    EXPECT_EQ(wizard->findChildren<QWidget *>(u"lineCard"_s).size(), 1);
    // Reset so that the next wait proves a new question: giving up once did not make the line
    // count as saved.
    asked = false;
    person::whenDialogOpens([&](QDialog &dialog) {
        asked = true;
        person::clickButton(dialog, u"Abandonner"_s);
    });
    click(wizard, u"previousStep"_s);
    ASSERT_TRUE(waitUntil([&] { return asked; }));
    settle(wizard);

    // After a successful "Suivant", coming back and leaving asks nothing.
    click(wizard, u"nextStep"_s); // equipment, nothing typed
    ASSERT_EQ(wizard->stepKey(), u"garden"_s);
    wizard->plants().items().front()->form().text(u"title"_s)->setText(u"Rosier"_s);
    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->stepKey(), u"reminders"_s);
    ASSERT_EQ(ofHome(u"plant"_s, home->id()).size(), 1);
    chip(wizard, u"garden"_s);
    // Nothing changed since the first write, so the line has to find its record again; a second
    // plant here would be a duplicate.
    click(wizard, u"nextStep"_s);
    EXPECT_EQ(ofHome(u"plant"_s, home->id()).size(), 1) << "the line updates its own record";
    chip(wizard, u"garden"_s);
    // Leaves by a chip with no dialog answer prepared; reaching the pets step shows that nothing
    // was asked.
    chip(wizard, u"pets"_s);
    EXPECT_EQ(wizard->stepKey(), u"pets"_s);

    // "Passer" on the last step reaches the summary; closing returns the home.
    click(wizard, u"skipStep"_s);
    EXPECT_EQ(wizard->index(), setup::summaryPosition);
    click(wizard, u"closeSetup"_s);
    ASSERT_TRUE(waitUntil([&] { return ended.done; }));
    EXPECT_EQ(ended.homeId, home->id());
}

// Checks the step shown first, depending on the home's saved statuses and on the step asked for,
// if there is one.
TEST_F(SetupPageTest, WhereTheWizardOpens)
{
    Json done = Json::object();
    for (const char *step : { "panel", "plumbing", "equipment", "garden", "reminders" })
        done[step] = "done";
    // The sample household has vehicles and pets: those steps count as done.
    const EntityPtr finished = newHome(u"Finie"_s, Json { { "setup", done } });
    const EntityPtr partial
        = newHome(u"Commencée"_s, Json { { "setup", { { "panel", "done" } } } });
    struct Case {
        SetupOpening opening;
        int index;
    };
    // With no step asked for, the wizard goes to the first one not done: with only the panel (1)
    // done it opens at plumbing (2), and with everything done at the summary. Asking for "summary"
    // by name does not lead there but to the home step (0), as does opening without a home.
    const QList<Case> cases {
        { { finished->id(), {} }, setup::summaryPosition },
        { { finished->id(), u"summary"_s }, 0 },
        { { partial->id(), {} }, 2 },
        { {}, 0 },
    };
    for (const Case &c : cases) {
        WizardEnd ended;
        SetupPage *wizard = open(c.opening, ended);
        ASSERT_TRUE(wizard);
        EXPECT_EQ(wizard->index(), c.index);
        click(wizard, u"closeSetup"_s);
        ASSERT_TRUE(waitUntil([&] { return ended.done; }));
        EXPECT_EQ(ended.homeId, c.opening.homeId);
        // Lets the closed wizard finish going away before the next case opens its own.
        QApplication::processEvents();
    }
}

// Covers the wizard reduced to its equipment step: no chips, no "Suivant", a single save button,
// and one blank line to start from.
TEST_F(SetupPageTest, AddingEquipmentAloneStartsWithOneLineAndSavesOnlyWhatIsTyped)
{
    const EntityPtr home = newHome(u"Seule"_s);
    // The order matters: the appliance saved in the second pass stays in the home, so the pass
    // without one has to come first.
    for (const bool withAppliance : { false, true }) {
        SCOPED_TRACE(withAppliance);
        if (withAppliance)
            saved(u"equipment"_s,
                Json { { "title", "Chaudière" }, { "homeId", home->id().toStdString() } });
        WizardEnd ended;
        keep(context().navigation->openSetup(page(), setup::equipmentOf(home->id())), &ended);
        SetupPage *wizard = shownWizard();
        ASSERT_TRUE(wizard);
        EXPECT_EQ(title(wizard), u"Ajouter des équipements"_s);
        // Still one line when the home already has an appliance: the line is for a new one, not
        // for the record that exists.
        EXPECT_EQ(wizard->equipmentItems().items().size(), 1u);
        EXPECT_FALSE(wizard->findChild<QWidget *>(u"stepChip"_s));
        EXPECT_FALSE(button(wizard, u"nextStep"_s));
        click(wizard, u"saveOnly"_s);
        ASSERT_TRUE(waitUntil([&] { return ended.done; }));
        EXPECT_EQ(ended.homeId, home->id());
        // The blank line is not written, so the count is that of the appliances saved beforehand:
        // 0, then 1.
        EXPECT_EQ(ofHome(u"equipment"_s, home->id()).size(), withAppliance ? 1 : 0);
        // The status follows what the home holds and not the save itself: with no appliance, the
        // step is neither done nor passed.
        EXPECT_EQ(
            statuses(home->id()).value(u"equipment"_s), withAppliance ? u"done"_s : QString());
        QApplication::processEvents();
    }

    // An idea fills the empty line; closing then asks, and giving up writes nothing.
    WizardEnd ended;
    keep(context().navigation->openSetup(page(), setup::equipmentOf(home->id())), &ended);
    SetupPage *wizard = shownWizard();
    ASSERT_TRUE(wizard);
    idea(wizard, u"Four"_s);
    // The line was untouched, so the idea goes into it instead of adding a second one.
    EXPECT_EQ(wizard->equipmentItems().items().size(), 1u);
    EXPECT_EQ(wizard->equipmentItems().items().front()->line(u"title"_s), u"Four"_s);
    QString message;
    person::whenDialogOpens([&](QDialog &dialog) {
        // The texts are collected while the dialog is open and compared later, once the wizard has
        // ended.
        for (QLabel *label : dialog.findChildren<QLabel *>())
            message += label->text();
        person::clickButton(dialog, u"Abandonner"_s);
    });
    click(wizard, u"closeSetup"_s);
    ASSERT_TRUE(waitUntil([&] { return ended.done; }));
    EXPECT_TRUE(message.contains(u"Ce que vous avez noté ici ne sera pas enregistré."_s))
        << message.toStdString();
    // Giving up answers with no home at all, unlike saving, which returned the home even when
    // nothing was written.
    EXPECT_EQ(ended.homeId, std::nullopt);
    // The one record is the "Chaudière" from the loop above; "Four" was not added.
    EXPECT_EQ(ofHome(u"equipment"_s, home->id()).size(), 1);
}

// A line keeps the id of the record it wrote. If that record is deleted in the meantime, saving
// the line again must be refused, not bring the record back.
TEST_F(SetupPageTest, ALineWhoseRecordWasRemovedMeanwhileIsNotWrittenAgainUnderItsId)
{
    const EntityPtr home = newHome(u"Entre-temps"_s);
    WizardEnd ended;
    SetupPage *wizard = open({ home->id(), u"equipment"_s }, ended);
    ASSERT_TRUE(wizard);
    idea(wizard, u"Four"_s);
    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->stepKey(), u"garden"_s);
    const QString id = wizard->equipmentItems().items().front()->id();
    ASSERT_TRUE(controller->find(id));

    // Removed elsewhere (as by the sync); the line, still in the wizard, is saved again.
    await(controller->remove(*controller->find(id)));
    // A removed record can still be found and is marked as deleted, so the checks below read this
    // mark instead of expecting null.
    ASSERT_TRUE(controller->find(id)->deleted());
    click(wizard, u"previousStep"_s);
    ASSERT_EQ(wizard->stepKey(), u"equipment"_s);
    click(wizard, u"nextStep"_s);
    EXPECT_EQ(wizard->stepKey(), u"equipment"_s);
    EXPECT_EQ(error(wizard),
        u"« Four » a été supprimé entre-temps. Retirez sa ligne, puis ajoutez-la de nouveau si "
        u"besoin."_s);
    EXPECT_TRUE(controller->find(id)->deleted());

    // Once the line is taken out, the step goes on and writes nothing under that id.
    click(wizard, u"removeLine"_s);
    click(wizard, u"nextStep"_s);
    EXPECT_EQ(wizard->stepKey(), u"garden"_s);
    EXPECT_TRUE(controller->find(id)->deleted());
    click(wizard, u"closeSetup"_s);
    ASSERT_TRUE(waitUntil([&] { return ended.done; }));
}

// Checks how many ideas are offered, how a typed title hides one, and what choosing an idea does
// once the first line is in use.
TEST_F(SetupPageTest, EquipmentIdeasLeaveOutWhatIsThereAndShowFourUntilAskedForMore)
{
    const EntityPtr home = newHome(u"Idées"_s);
    WizardEnd ended;
    SetupPage *wizard = open({ home->id(), u"equipment"_s }, ended);
    ASSERT_TRUE(wizard);
    const auto chips = [&] { return wizard->findChildren<QAbstractButton *>(u"idea"_s).size(); };
    EXPECT_EQ(chips(), 4);
    // The button counts the ideas still hidden: 28 in total, less the 4 shown, leaves 24.
    EXPECT_EQ(button(wizard, u"moreIdeas"_s)->text(), u"Plus d’idées (24)"_s);
    click(wizard, u"moreIdeas"_s);
    EXPECT_EQ(chips(), 28);
    EXPECT_FALSE(button(wizard, u"moreIdeas"_s));

    // A typed title takes its idea away only once it begins with the whole idea.
    click(wizard, u"addLine"_s);
    TextEditor *title = wizard->equipmentItems().items().front()->form().text(u"title"_s);
    title->setText(u"Lave"_s);
    EXPECT_TRUE(setup::equipmentIdeas(*wizard).contains(u"Lave-linge"_s));
    // The comparison ignores case: "lave-linge du bas" begins with "Lave-linge" and hides it,
    // leaving 27 of 28, while "Lave" alone was too short to do so.
    title->setText(u"lave-linge du bas"_s);
    EXPECT_FALSE(setup::equipmentIdeas(*wizard).contains(u"Lave-linge"_s));
    EXPECT_EQ(setup::equipmentIdeas(*wizard).size(), 27);

    // The only line is touched: an idea adds a kept line of its own.
    idea(wizard, u"Chaudière"_s);
    ASSERT_EQ(wizard->equipmentItems().items().size(), 2u);
    EXPECT_TRUE(wizard->equipmentItems().items().back()->keep());
    // This idea brings no location, unlike "Four", so the field stays empty.
    EXPECT_EQ(wizard->equipmentItems().items().back()->line(u"location"_s), QString());

    // A new reminder repeats every year.
    wizard->reminderItems().add();
    EXPECT_EQ(wizard->reminderItems().items().front()->form().values().value("repeat", Json()),
        Json("yearly"));

    person::whenDialogOpens([](QDialog &dialog) { person::clickButton(dialog, u"Abandonner"_s); });
    click(wizard, u"closeSetup"_s);
    ASSERT_TRUE(waitUntil([&] { return ended.done; }));
}

// Needs no window, as the label depends on its three arguments alone. Collapsed, it lists the
// counts that are not zero, each with its own plural: 2 filled and 1 proposed give "2 renseignés,
// 1 proposé". Expanded, the counts are left out.
TEST(SetupDetails, TheToggleCountsWhatIsFilledAndProposed)
{
    struct Case {
        bool expanded;
        int filled;
        int proposed;
        QString text;
    };
    for (const Case &c : {
             Case { false, 0, 0, u"Plus de détails"_s },
             Case { false, 1, 0, u"Plus de détails (1 renseigné)"_s },
             Case { false, 2, 1, u"Plus de détails (2 renseignés, 1 proposé)"_s },
             Case { false, 0, 3, u"Plus de détails (3 proposés)"_s },
             Case { true, 2, 1, u"Moins de détails"_s },
         })
        EXPECT_EQ(setup::detailsLabel(c.expanded, c.filled, c.proposed), c.text);
}

// Tries two ways for an unfinished wizard to go: closing the window, which can be refused, and
// destruction, which cannot. The second must still deliver the answer and the warning.
TEST_F(SetupPageTest, APageDroppedWithTheWorkspaceStillAnswersItsOpener)
{
    emptyHousehold();
    WizardEnd ended;
    SetupPage *wizard = open({}, ended);
    ASSERT_TRUE(wizard);
    wizard->home().name()->setText(u"Verrouillée"_s);
    click(wizard, u"nextStep"_s);
    ASSERT_TRUE(wizard->homeSaved());
    const QString homeId = wizard->homeId();
    // Closing the window with a line typed asks first; refused, everything stays.
    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->stepKey(), u"plumbing"_s);
    click(wizard, u"nextStep"_s);
    ASSERT_EQ(wizard->stepKey(), u"equipment"_s);
    idea(wizard, u"Four"_s);
    bool asked = false;
    person::whenDialogOpens([&](QDialog &dialog) {
        asked = true;
        person::dismiss(&dialog);
    });
    window->close();
    ASSERT_TRUE(waitUntil([&] { return asked; }));
    settle(wizard);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(wizard->equipmentItems().items().size(), 1u);

    delete wizard; // as when the account locks and the workspace goes
    ASSERT_TRUE(waitUntil([&] { return ended.done; }));
    EXPECT_EQ(ended.homeId, homeId);
    EXPECT_EQ(message(),
        u"Ce que vous aviez noté dans l’assistant sans l’enregistrer est perdu. Les étapes déjà "
        u"enregistrées sont gardées."_s);
    EXPECT_TRUE(ofHome(u"equipment"_s, homeId).isEmpty());
    // Steps left before the wizard went keep their status; only the equipment line, never sent by
    // "Suivant", is lost.
    EXPECT_EQ(statuses(homeId).value(u"panel"_s), u"skipped"_s);
}

// Saves 16 images: three steps and the summary, in two themes and two window sizes. Apart from
// reaching the summary and ending each wizard, it checks only that the images could be saved.
TEST_F(SetupPageTest, ScreenshotsOfTheFirstStepAndTheSummary)
{
    const QDir folder(toravel::test::screenshotFolder());
    const EntityPtr home = newHome(u"Maison du Port"_s);
    saved(u"equipment"_s, Json { { "title", "Four" }, { "homeId", home->id().toStdString() } });
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        for (const QSize size : { QSize(1400, 860), QSize(420, 860) }) {
            resize(size);
            for (const auto &[step, name] :
                { std::pair { u"home"_s, u"first"_s }, std::pair { u"equipment"_s, u"equipment"_s },
                    std::pair { u"garden"_s, u"garden"_s } }) {
                WizardEnd ended;
                SetupPage *wizard = open({ home->id(), step }, ended);
                ASSERT_TRUE(wizard);
                if (step == u"garden")
                    click(wizard, u"addLine"_s);
                if (step == u"equipment") {
                    // Gives the picture both kinds of line, one filled by an idea and one still
                    // blank.
                    idea(wizard, u"Lave-linge"_s);
                    click(wizard, u"addLine"_s);
                }
                // Lets the pending layout and painting happen before the window is captured.
                QApplication::processEvents();
                // Theme and width are part of the name, so no picture overwrites another: 1400
                // gives "wide" and 420 "narrow".
                const QString file = u"setup-%1-%2-%3.png"_s.arg(name,
                    dark ? u"dark"_s : u"light"_s, size.width() > 900 ? u"wide"_s : u"narrow"_s);
                ASSERT_TRUE(window->grab().toImage().save(folder.filePath(file)));
                // Moves on and back from a home step where nothing was typed, with no dialog
                // answer prepared, so the close below is not expected to ask either.
                if (step == u"home") {
                    chip(wizard, u"garden"_s);
                    click(wizard, u"previousStep"_s);
                }
                // Only what was noted asks before it is given up.
                if (step != u"home")
                    person::whenDialogOpens(
                        [](QDialog &dialog) { person::clickButton(dialog, u"Abandonner"_s); });
                click(wizard, u"closeSetup"_s);
                ASSERT_TRUE(waitUntil([&] { return ended.done; }));
            }
            WizardEnd ended;
            SetupPage *wizard = open({ home->id(), u"pets"_s }, ended);
            // Pets is the last step, so passing it is the shortest way to the summary.
            click(wizard, u"skipStep"_s);
            ASSERT_EQ(wizard->index(), setup::summaryPosition);
            QApplication::processEvents();
            const QString file = u"setup-summary-%1-%2.png"_s.arg(
                dark ? u"dark"_s : u"light"_s, size.width() > 900 ? u"wide"_s : u"narrow"_s);
            ASSERT_TRUE(window->grab().toImage().save(folder.filePath(file)));
            click(wizard, u"seeHome"_s);
            ASSERT_TRUE(waitUntil([&] { return ended.done; }));
        }
    }
    // The theme belongs to the application, which outlives this test, so the light one is put back
    // for whatever runs next.
    applyTheme(*qApp, false);
}

} // namespace
} // namespace toravel::house::test
