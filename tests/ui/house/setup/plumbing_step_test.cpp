/*
 * Drives the plumbing step through its widgets and checks what reaches the controller. A test
 * stores records with saved(), opens the wizard with openStep(), acts on fields, chips and the
 * manifold drawing, then calls next(), which is where the step's changes are written, and reads
 * the records back. Dialog answers are registered before the tap that opens the dialog, because
 * tap() returns once the dialogs are gone. Between actions settle() lets the step redraw, after
 * which widgets in the redrawn parts have to be looked up again.
 */
#include "ui/house/setup/plumbing_step.h"

#include "core/data_values.h"
#include "core/plumbing.h"
#include "core/queries.h"
#include "design.h"
#include "support/person_dialogs.h"
#include "support/screenshots.h"
#include "ui/components/choices.h"
#include "ui/components/controls.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/house_fixture.h"
#include "ui/house/setup/open_setup.h"
#include "ui/house/setup/setup_page.h"
#include "ui/house/setup/wizard_end.h"
#include "ui/house/water/manifold_dialogs.h"
#include "ui/house/water/manifold_drawing.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace toravel::house::test {
namespace {

namespace person = toravel::test::person;

using setup::SetupPage;

// A home opened in the wizard at its plumbing step, driven as a user would.
class PlumbingStepTest : public HouseTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since newHome() works on what it sets up.
        HouseTest::SetUp();
        home = newHome(u"Maison du Port"_s);
    }

    void TearDown() override
    {
        // A test that stopped early, or did not finish the wizard, leaves it open. It is closed
        // here while the window and the controller of the base fixture still exist.
        if (wizard && !wizard->isClosed())
            leaveWizard();
        HouseTest::TearDown();
    }

    // Returns null if the step does not show up in time, which is why callers wrap it in
    // ASSERT_TRUE. The wait ends as soon as `wizard` is set, so a test that opens the step more
    // than once must clear `wizard` and `ended` in between.
    SetupPage *openStep()
    {
        keep(context().navigation->openSetup(page(), { home->id(), u"plumbing"_s }), &ended);
        waitUntil([&] {
            for (SetupPage *candidate : window->findChildren<SetupPage *>()) {
                // A page closed earlier may still be a child of the window, so closed and hidden
                // ones are passed over. Finding "plumbingStep" inside shows that the wizard has
                // reached this step and not just opened.
                if (!candidate->isClosed() && candidate->isVisible()
                    && candidate->findChild<QWidget *>(u"plumbingStep"_s))
                    wizard = candidate;
            }
            return wizard != nullptr;
        });
        settle();
        return wizard;
    }

    // Lets the wizard finish what the last action started: a dialog's answer reaches the step
    // through queued signals, and the step redraws on a later turn of the loop.
    void settle()
    {
        waitUntil([&] {
            // The name is qualified because a plain settle() here would call this method again
            // without end. It runs ahead of each look at the wizard, so that queued signals have
            // been delivered before busy() and refreshPending() are read.
            toravel::test::settle();
            // A wizard that is gone or closed has nothing left to wait for. Without these two
            // checks the wait would read a null pointer or hang on a page that no longer changes.
            return !wizard || wizard->isClosed() || (!wizard->busy() && !wizard->refreshPending());
        });
    }

    void next()
    {
        // The qualified name is needed, as the tap() of this class hides the free function.
        house::test::tap(wizard->findChild<QAbstractButton *>(u"nextStep"_s));
        settle();
        // Arriving at the equipment step is the sign that saving went through; if it did not, the
        // wizard's own error is printed. A failed ASSERT returns from this helper only, so the
        // calling test still runs on.
        ASSERT_EQ(wizard->stepKey(), u"equipment"_s) << wizard->error().toStdString();
    }

    // Both manifolds use the same object name, so the "water" property tells them apart. The
    // result is null when no block matches; canvas() and summary() use it directly and therefore
    // need an open step.
    QWidget *block(const QString &water) const
    {
        for (QWidget *found : wizard->findChildren<QWidget *>(u"manifoldBlock"_s)) {
            if (found->property("water").toString() == water)
                return found;
        }
        return nullptr;
    }

    ManifoldCanvas *canvas(const QString &water) const
    {
        // Looked up afresh on each call instead of being kept, since a change to the outlets may
        // redraw the step.
        return block(water)->findChild<ManifoldDrawing *>()->canvas();
    }

    QString summary(const QString &water) const
    {
        return block(water)->findChild<QLabel *>(u"manifoldSummary"_s)->text();
    }

    // Taps a column of the drawing: the inlet end first, then each outlet, then the add tile.
    void tap(const QString &water, qsizetype column)
    {
        // Columns depend on the number of outlets. With none, 0 is the inlet end and 1 the add
        // tile; with two, the outlets are 1 and 2 and the add tile is 3. The answer to the dialog
        // must already be registered, because answered() below waits for it to close.
        ManifoldCanvas *drawn = canvas(water);
        drawn->tapAt(drawn->centreOf(column));
        answered();
    }

    // Once the dialogs opened have had their answers, and the step has followed. A dialog is
    // let go of once the step has read its answer, which comes a turn after it is hidden.
    // Closes the wizard, giving up what it holds when it asks.
    void leaveWizard()
    {
        wizard->requestClose();
        QDialog *asking = nullptr;
        // The request has two outcomes: the wizard ends at once, or a confirmation appears.
        // Waiting for either one lets the same helper serve touched and untouched steps.
        waitUntil([&] {
            asking = window->findChild<QDialog *>(u"confirmDialog"_s);
            return ended.done || (asking && asking->isVisible());
        });
        if (!ended.done)
            person::clickButton(*asking, u"Abandonner"_s);
        // After the confirmation the end comes on a later turn of the loop, so `ended` is awaited
        // again before the caller goes on.
        waitUntil([&] { return ended.done; });
    }

    void answered()
    {
        // The wait looks for dialogs as children of the window, so one that is hidden but not yet
        // destroyed still counts. If a dialog got no answer, the wait runs out and the test fails
        // here.
        EXPECT_TRUE(waitUntil([&] { return window->findChildren<QDialog *>().isEmpty(); }))
            << "a dialog is still open";
        settle();
    }

    // The one-line input captioned so inside `within`.
    static QLineEdit *fieldCaptioned(QWidget *within, const QString &caption)
    {
        // The first match is returned, or null. The same question is asked for the main valve and
        // for both manifolds, so `within` must be a single card or block, not the whole wizard.
        for (QLineEdit *edit : within->findChildren<QLineEdit *>()) {
            if (edit->accessibleName() == caption)
                return edit;
        }
        return nullptr;
    }

    QList<EntityPtr> points(const QString &point) const
    {
        QList<EntityPtr> found;
        // Reads from the controller, so it finds saved records and not what is merely typed in the
        // wizard.
        for (const EntityPtr &record : inHome(*controller, u"plumbing"_s, home->id())) {
            if (record->text("point") == point)
                found.append(record);
        }
        return found;
    }

    // The next outlet dialog: its label and rooms typed when given, then `button` clicked (its
    // text, or the name of an arrow).
    static void answerOutlet(
        const QString &button, const QString &label = {}, const QString &rooms = {})
    {
        // The texts are captured by value, because the dialog opens after this function has
        // returned.
        person::whenDialogOpens([button, label, rooms](QDialog &dialog) {
            // A null text leaves the field as the dialog filled it. An empty text that is not null
            // is still typed, and so can clear a field.
            if (!label.isNull())
                person::retype(dialog.findChild<QLineEdit *>(u"outletLabel"_s), label);
            if (!rooms.isNull())
                person::retype(dialog.findChild<QLineEdit *>(u"outletRooms"_s), rooms);
            // `button` is tried as an object name first, which serves "outletLeft", and otherwise
            // taken as the visible text, which serves "Enregistrer" and "Supprimer".
            if (auto *arrow = dialog.findChild<QAbstractButton *>(button))
                person::click(arrow);
            else
                person::clickButton(dialog, button);
        });
    }

    EntityPtr home;
    // Turns null by itself when the page is destroyed, which settle() and TearDown() rely on.
    QPointer<SetupPage> wizard;
    // Its address is handed over in openStep(), and `done` tells leaveWizard() that the wizard has
    // ended.
    WizardEnd ended;
};

TEST_F(PlumbingStepTest, TheKeyPointsAskTheirQuestionsAndTheManifoldsShowEmpty)
{
    ASSERT_TRUE(openStep());
    QStringList titles;
    for (QWidget *card : wizard->findChildren<QWidget *>(u"keyPoint"_s)) {
        titles.append(card->property("point").toString());
        EXPECT_FALSE(card->findChild<QAbstractButton *>(u"removeLine"_s)) << "no remove control";
    }
    EXPECT_EQ(titles,
        QStringList({ u"Vanne d’arrêt générale"_s, u"Compteur d’eau"_s, u"Chauffe-eau"_s }));
    // The cards come in the order checked just above: 0 is the main valve, 1 the water meter, 2
    // the water heater. The cases below refer to them by these numbers.
    const auto cards = wizard->findChildren<QWidget *>(u"keyPoint"_s);
    struct Case {
        int card;
        QString question;
    };
    for (const Case &c : { Case { 0, u"Où se trouve-t-elle ?"_s },
             Case { 0, u"Ce qu’elle coupe"_s }, Case { 1, u"Où se trouve-t-il ?"_s },
             Case { 2, u"Où se trouve-t-il ?"_s }, Case { 2, u"Marque, capacité"_s } })
        EXPECT_TRUE(fieldCaptioned(cards.at(c.card), c.question)) << c.question.toStdString();

    EXPECT_EQ(
        block(u"cold"_s)->findChild<QLabel *>(u"cardTitle"_s)->text(), u"Nourrice eau froide"_s);
    EXPECT_EQ(
        block(u"hot"_s)->findChild<QLabel *>(u"cardTitle"_s)->text(), u"Nourrice eau chaude"_s);
    EXPECT_EQ(summary(u"cold"_s), u"Aucun départ · eau arrivant par la gauche"_s);
    EXPECT_TRUE(fieldCaptioned(block(u"hot"_s), u"Où se trouve-t-elle ?"_s));

    QStringList chips;
    for (QAbstractButton *chip : wizard->findChildren<QAbstractButton *>(u"idea"_s))
        chips.append(chip->text());
    // Comparing with the labels of otherPointTypes() ties the chips to that list, order included.
    EXPECT_EQ(chips, setup::otherPointTypes().labels());

    // Nothing typed: leaving by "Suivant" writes nothing.
    next();
    EXPECT_TRUE(inHome(*controller, u"plumbing"_s, home->id()).isEmpty());
    EXPECT_TRUE(inHome(*controller, u"meter"_s, home->id()).isEmpty());
}

TEST_F(PlumbingStepTest, OutletsAddedInTheStepAreWrittenOnNext)
{
    ASSERT_TRUE(openStep());
    // Registered before the tap on the next line, which opens the dialog and does not return until
    // it has closed.
    answerOutlet(u"Enregistrer"_s, u"Cuisine"_s, u"Évier"_s);
    tap(u"cold"_s, 1); // the add tile, after the inlet end
    ASSERT_EQ(summary(u"cold"_s), u"1 départ · eau arrivant par la gauche"_s);
    // A destination proposed for the home names the new outlet.
    bool named = false;
    // `named` is captured by reference, which holds because answered() below waits for the dialog
    // before the test moves on. The label is read before the click that closes it.
    person::whenDialogOpens([&](QDialog &dialog) {
        named = dialog.findChild<QLineEdit *>(u"outletLabel"_s)->text() == u"Salle de bain"_s;
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    for (QAbstractButton *chip :
        block(u"cold"_s)->findChildren<QAbstractButton *>(u"destination"_s)) {
        if (chip->text() == u"Salle de bain"_s) {
            house::test::tap(chip);
            break; // the chips are drawn again
        }
    }
    // The free tap() used on the chip does not wait for dialogs, so the wait is made here.
    answered();
    EXPECT_TRUE(named);
    // Moved to the left of the kitchen, then the water said to come from the right.
    answerOutlet(u"outletLeft"_s);
    // The columns are now the inlet end at 0, Cuisine at 1, Salle de bain at 2 and the add tile at
    // 3. Moving column 2 left puts Salle de bain first, which is the order expected after saving.
    tap(u"cold"_s, 2);
    person::whenDialogOpens([](QDialog &dialog) {
        // Segment 1 is the right side, as the summary below confirms with "par la droite".
        person::click(dialog.findChild<SegmentedSelector *>(u"inletSide"_s)->segment(1));
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    tap(u"cold"_s, 0);
    EXPECT_EQ(summary(u"cold"_s), u"2 départs · eau arrivant par la droite"_s);
    // A dialog closed without an answer changes nothing.
    person::whenDialogOpens([](QDialog &dialog) { person::dismiss(&dialog); });
    // The hot manifold has no outlet, so column 1 is its add tile. Dismissing the dialog must not
    // leave an empty outlet behind, or the manifold would be written on leaving the step.
    tap(u"hot"_s, 1);
    EXPECT_EQ(summary(u"hot"_s), u"Aucun départ · eau arrivant par la gauche"_s);

    next();
    const QList<EntityPtr> manifolds = manifoldsOf(*controller, home->id());
    ASSERT_EQ(manifolds.size(), 1) << "the hot manifold, untouched, is not written";
    const Entity &cold = *manifolds.first();
    EXPECT_EQ(cold.text("water"), u"cold"_s);
    EXPECT_EQ(cold.title(), u"Nourrice eau froide"_s);
    EXPECT_EQ(cold.text("inlet"), u"right"_s);
    const QList<Json> outlets = outletsOf(cold);
    ASSERT_EQ(outlets.size(), 2);
    EXPECT_EQ(dataText(outlets[0], "label"), u"Salle de bain"_s);
    EXPECT_EQ(dataText(outlets[1], "label"), u"Cuisine"_s);
    EXPECT_EQ(dataText(outlets[1], "rooms"), u"Évier"_s);
    for (const Json &outlet : outlets) {
        // New outlets receive their ids while the step is used. The values are not known
        // beforehand, so their length is what is checked.
        EXPECT_EQ(dataText(outlet, "id").size(), 36);
        EXPECT_FALSE(outlet.contains("closed")) << "an open new outlet says nothing";
    }
}

TEST_F(PlumbingStepTest, AnOutletRemovedLeavesNoApplianceFedByIt)
{
    // The outlet that stays carries "flow", a key the test expects back untouched.
    const EntityPtr manifold = saved(u"plumbing"_s,
        Json { { "homeId", home->id().toStdString() }, { "point", "manifold" }, { "water", "cold" },
            { "title", "Nourrice" },
            { "outlets",
                Json::array({ Json { { "id", "o1" }, { "label", "Cuisine" } },
                    Json { { "id", "o2" }, { "label", "Buanderie" }, { "flow", "fort" } } }) } });
    const QString gone = supplyReference(manifold->id(), u"o1"_s);
    const QString kept = supplyReference(manifold->id(), u"o2"_s);
    // One appliance is fed solely by the outlet to be removed, the other by both outlets. The
    // first must lose its list, the second just one entry of it.
    const EntityPtr washer = saved(u"equipment"_s,
        Json { { "title", "Lave-vaisselle" }, { "homeId", home->id().toStdString() },
            { "supplies", Json::array({ gone.toStdString() }) } });
    const EntityPtr machine = saved(u"equipment"_s,
        Json { { "title", "Lave-linge" }, { "homeId", home->id().toStdString() },
            { "supplies", Json::array({ gone.toStdString(), kept.toStdString() }) } });

    ASSERT_TRUE(openStep());
    EXPECT_EQ(summary(u"cold"_s), u"2 départs · eau arrivant par la gauche"_s);
    answerOutlet(u"Supprimer"_s);
    // Column 1 is o1, the first outlet after the inlet end.
    tap(u"cold"_s, 1);
    EXPECT_EQ(summary(u"cold"_s), u"1 départ · eau arrivant par la gauche"_s);
    next();

    const QList<Json> outlets = outletsOf(*controller->find(manifold->id()));
    ASSERT_EQ(outlets.size(), 1);
    // Comparing the dumped text checks the order of the keys as well as their values, and shows
    // that the step added none.
    EXPECT_EQ(outlets[0].dump(), R"({"id":"o2","label":"Buanderie","flow":"fort"})");
    EXPECT_TRUE(fedBy(*controller, gone).isEmpty());
    // The key itself must go once its last entry is removed; an empty list would not pass.
    EXPECT_FALSE(controller->find(washer->id())->data().contains("supplies"));
    EXPECT_EQ(suppliesOf(*controller->find(machine->id())), QStringList({ kept }));
}

TEST_F(PlumbingStepTest, StoredPointsAreShownAndAStoredOutletEditedKeepsItsOtherKeys)
{
    // The valve is left alone in this test, and its place is checked again at the end because
    // stored points are written back by the step even when unchanged.
    const EntityPtr valve = saved(u"plumbing"_s,
        Json { { "homeId", home->id().toStdString() }, { "point", "main_valve" },
            { "title", "Vanne d’arrêt générale" }, { "location", "Cave" } });
    const EntityPtr manifold = saved(u"plumbing"_s,
        Json { { "homeId", home->id().toStdString() }, { "point", "manifold" }, { "water", "cold" },
            { "title", "Nourrice" },
            { "outlets",
                Json::array({ Json { { "id", "o1" }, { "label", "Jardin" }, { "closed", true },
                    { "flow", "fort" } } }) } });
    ASSERT_TRUE(openStep());
    QWidget *first = wizard->findChildren<QWidget *>(u"keyPoint"_s).at(0);
    EXPECT_EQ(fieldCaptioned(first, u"Où se trouve-t-elle ?"_s)->text(), u"Cave"_s);
    EXPECT_EQ(summary(u"cold"_s), u"1 départ · eau arrivant par la gauche"_s);
    // Reopened and given a note: the outlet the dialog shows is the stored one.
    bool wasClosed = false;
    person::whenDialogOpens([&](QDialog &dialog) {
        auto *closed = dialog.findChild<Switch *>(u"outletClosed"_s);
        // Read before the click, which turns the switch over. The stored outlet is closed, so true
        // here proves that the dialog was opened on it, and the click then opens the valve.
        wasClosed = closed->isChecked();
        person::click(closed);
        person::retype(dialog.findChild<QPlainTextEdit *>(u"outletNotes"_s), u"Purgé l’hiver"_s);
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    tap(u"cold"_s, 1);
    EXPECT_TRUE(wasClosed);
    next();
    EXPECT_EQ(controller->find(valve->id())->text("location"), u"Cave"_s);
    // "closed" keeps its place with its new value, "flow" survives though the dialog answer does
    // not touch it, and "notes" is added at the end.
    EXPECT_EQ(outletsOf(*controller->find(manifold->id())).at(0).dump(),
        R"({"id":"o1","label":"Jardin","closed":false,"flow":"fort","notes":"Purgé l’hiver"})");
}

TEST_F(PlumbingStepTest, TypingKeepsTheSameFieldAndWritesTheMainValve)
{
    ASSERT_TRUE(openStep());
    QWidget *valve = wizard->findChildren<QWidget *>(u"keyPoint"_s).at(0);
    // The guarded pointer is the test itself: it becomes null if the field is destroyed, so a
    // redraw that replaced the input would show even when the new one held the same text.
    const QPointer<QLineEdit> where = fieldCaptioned(valve, u"Où se trouve-t-elle ?"_s);
    ASSERT_TRUE(where);
    // The tap gives the field the focus; type() names no target, so the keys go wherever the focus
    // is.
    house::test::tap(where);
    toravel::test::person::type(u"Cave"_s);
    settle();
    ASSERT_TRUE(where) << "the field was not rebuilt under the user";
    // The window is asked which of its children has the focus, which does not depend on the window
    // being the active one on the desktop.
    EXPECT_EQ(where->window()->focusWidget(), where.data());
    EXPECT_EQ(where->text(), u"Cave"_s);
    // The same check on a manifold's place, since the blocks with a drawing are another part of
    // the step and could be rebuilt separately.
    const QPointer<QLineEdit> place = fieldCaptioned(block(u"hot"_s), u"Où se trouve-t-elle ?"_s);
    ASSERT_TRUE(place);
    house::test::tap(place);
    toravel::test::person::type(u"Garage"_s);
    settle();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->window()->focusWidget(), place.data());

    next();
    const QList<EntityPtr> valves = points(u"main_valve"_s);
    ASSERT_EQ(valves.size(), 1);
    EXPECT_EQ(valves[0]->title(), u"Vanne d’arrêt générale"_s);
    EXPECT_EQ(valves[0]->text("location"), u"Cave"_s);
    EXPECT_EQ(valves[0]->text("status"), u"ok"_s);
    // The place alone makes the hot manifold worth writing, with its default title and no outlets.
    // The cold one was not touched and must not appear.
    const QList<EntityPtr> manifolds = manifoldsOf(*controller, home->id());
    ASSERT_EQ(manifolds.size(), 1);
    EXPECT_EQ(manifolds[0]->title(), u"Nourrice eau chaude"_s);
    EXPECT_EQ(manifolds[0]->text("location"), u"Garage"_s);
    EXPECT_EQ(manifolds[0]->data()["outlets"], Json::array());
}

TEST_F(PlumbingStepTest, FurtherPointsAreAddedRetypedAndRemovedInTheStep)
{
    // Has the same type as one of the points added below, so the test can tell that the step
    // neither lists it nor confuses it with the new one.
    const EntityPtr before = saved(u"plumbing"_s,
        Json { { "homeId", home->id().toStdString() }, { "point", "outdoor" },
            { "title", "Robinet du jardin" } });
    ASSERT_TRUE(openStep());
    EXPECT_TRUE(wizard->findChildren<QWidget *>(u"otherPoint"_s).isEmpty())
        << "points stored before are not listed";
    for (const QString &idea : { u"Robinet extérieur"_s, u"Adoucisseur / filtre"_s }) {
        // The chips are searched again for each idea, because the tap made for the one before has
        // replaced them.
        for (QAbstractButton *chip : wizard->findChildren<QAbstractButton *>(u"idea"_s)) {
            if (chip->text() == idea) {
                house::test::tap(chip);
                break; // the chips are drawn again
            }
        }
        settle();
    }
    auto cards = wizard->findChildren<QWidget *>(u"otherPoint"_s);
    ASSERT_EQ(cards.size(), 2);
    // Cards follow the order in which the points were added, and each opens with the type of the
    // chip tapped.
    EXPECT_EQ(cards[0]->findChild<CaptionedDropDown *>(u"pointType"_s)->value(), u"outdoor"_s);
    EXPECT_EQ(cards[1]->findChild<CaptionedDropDown *>(u"pointType"_s)->value(), u"treatment"_s);
    QComboBox *type = cards[0]->findChild<CaptionedDropDown *>(u"pointType"_s)->box();
    // Scrolled into sight first, as the list is then opened and chosen from as a user would.
    toravel::test::person::bringIntoView(type);
    toravel::test::person::choose(type, u"Purge / vidange"_s);
    settle();
    // Changing the type may redraw the cards, so they are fetched again before anything else is
    // read from them.
    cards = wizard->findChildren<QWidget *>(u"otherPoint"_s);
    EXPECT_EQ(cards[0]->findChild<CaptionedDropDown *>(u"pointType"_s)->value(), u"purge"_s);
    QLineEdit *name = fieldCaptioned(cards[0], u"Nom"_s);
    ASSERT_TRUE(name);
    house::test::tap(name);
    toravel::test::person::type(u"Purge de la cave"_s);
    settle();
    // Removes the second card, the treatment, before it was ever saved. No record of that type may
    // then exist after leaving the step.
    house::test::tap(cards[1]->findChild<QAbstractButton *>(u"removeLine"_s));
    settle();
    ASSERT_EQ(wizard->findChildren<QWidget *>(u"otherPoint"_s).size(), 1);

    next();
    const QList<EntityPtr> purges = points(u"purge"_s);
    ASSERT_EQ(purges.size(), 1);
    EXPECT_EQ(purges[0]->title(), u"Purge de la cave"_s);
    EXPECT_TRUE(points(u"treatment"_s).isEmpty());
    // The whole data is compared, so a single key added or changed on the older tap would be
    // noticed.
    EXPECT_EQ(controller->find(before->id())->data(), before->data());
}

TEST_F(PlumbingStepTest, ScreenshotsOfTheStep)
{
    const QDir folder(toravel::test::screenshotFolder());
    saved(u"plumbing"_s,
        Json { { "homeId", home->id().toStdString() }, { "point", "main_valve" },
            { "title", "Vanne d’arrêt générale" }, { "location", "Cave, derrière la chaudière" },
            { "serves", "Toute la maison" } });
    // Filled so that the drawing shows its variants at once: water from the right, an outlet with
    // rooms, a closed one and plain ones.
    saved(u"plumbing"_s,
        Json { { "homeId", home->id().toStdString() }, { "point", "manifold" }, { "water", "cold" },
            { "title", "Nourrice eau froide" }, { "location", "Garage" }, { "inlet", "right" },
            { "outlets",
                Json::array({ Json { { "id", "o1" }, { "label", "Cuisine" }, { "rooms", "Évier" } },
                    Json { { "id", "o2" }, { "label", "Salle de bain" } },
                    Json { { "id", "o3" }, { "label", "WC" }, { "closed", true } },
                    Json { { "id", "o4" }, { "label", "Jardin" } } }) } });
    // Two themes and two widths give four rounds, with two pictures in each. The dark theme at 420
    // wide, for instance, ends in "dark-narrow", since 420 is not above 900.
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        for (const QSize size : { QSize(1400, 900), QSize(420, 900) }) {
            // The size is set before the step opens, so that the step is built at that width.
            resize(size);
            ASSERT_TRUE(openStep());
            for (QAbstractButton *chip : wizard->findChildren<QAbstractButton *>(u"idea"_s)) {
                if (chip->text() == u"Robinet extérieur"_s) {
                    // Adds one further point, so that its card is in the pictures too.
                    house::test::tap(chip);
                    break; // the chips are drawn again
                }
            }
            settle();
            const QString suffix = u"%1-%2"_s.arg(
                dark ? u"dark"_s : u"light"_s, size.width() > 900 ? u"wide"_s : u"narrow"_s);
            // This picture shows the window as it is seen, cut where the page scrolls. The one
            // below is taken from the step widget and so covers its full height.
            ASSERT_TRUE(window->grab().toImage().save(
                folder.filePath(u"setup-plumbing-%1.png"_s.arg(suffix))));
            QWidget *step = wizard->findChild<QWidget *>(u"plumbingStep"_s);
            ASSERT_TRUE(step->grab().toImage().save(
                folder.filePath(u"setup-plumbing-whole-%1.png"_s.arg(suffix))));
            leaveWizard();
            ASSERT_TRUE(ended.done);
            // Both must be reset before the next round. openStep() would otherwise stop waiting at
            // the old page if it still existed, and leaveWizard() would take the old `done` for
            // the new wizard's end.
            wizard = nullptr;
            ended = {};
        }
    }
    // The theme belongs to the application, which other tests in the same process share, so the
    // light one is put back.
    applyTheme(*qApp, false);
}

} // namespace
} // namespace toravel::house::test
