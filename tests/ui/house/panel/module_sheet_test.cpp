/*
 * Drives the sheet of one module the way a person would, on a panel page filled with a sample
 * panel. A test opens the page, opens the sheet by the module's number, presses parts found by
 * object name, then checks both the sheet and the records in the controller. Changes are saved
 * asynchronously and redraw the sheet, so results are polled with waitUntil and parts are mostly
 * looked up again. A sheet is dismissed, and pending events processed, before the same test opens
 * the next one.
 */
#include "panel_fixture.h"

#include "support/person.h"
#include "support/person_dialogs.h"
#include "ui/house/panel/module_sheet.h"

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using panel_test::PanelPageTest;
using test::await;
using test::waitUntil;

// The helpers find parts by object name, so renaming a part in the sheet breaks these tests even
// when nothing visible changes.
class ModuleSheetTest : public PanelPageTest {
protected:
    // Gives the first descendant of type T with that name, or null when there is none or when it
    // has another type.
    template <typename T = QWidget> static T *part(PanelHost *sheet, const QString &name)
    {
        return sheet->findChild<T *>(name);
    }
    // Whether the part is there and shown in the sheet.
    static bool shows(PanelHost *sheet, const QString &name)
    {
        // isVisibleTo asks whether the part would show once the sheet does, so the answer does not
        // depend on the sheet itself being on screen. A missing part and a hidden one both give
        // false.
        QWidget *found = sheet->findChild<QWidget *>(name);
        return found && found->isVisibleTo(sheet);
    }
    static QString textOf(PanelHost *sheet, const QString &name)
    {
        // A missing label reads as empty text, which lets a polling test call this while the sheet
        // is being rebuilt.
        auto *label = sheet->findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }
    // Clicks a part of the sheet as it is now (it is rebuilt after each change).
    static void press(PanelHost *sheet, const QString &name)
    {
        auto *button = sheet->findChild<QAbstractButton *>(name);
        // A failed ASSERT returns from press alone; the calling test goes on with its next line.
        ASSERT_TRUE(button) << name.toStdString();
        house::test::tap(button);
    }
    // Index of a module within a row, both counted from 0, whereas the sheet counts from 1:
    // "Rangée 1, position 2" is row 0, index 1. The panel is read again on each call, so the
    // result follows moves that were just saved. The row itself must exist.
    qsizetype indexIn(int row, const QString &id) const
    {
        const QList<EntityPtr> modules = rowsOf(*controller, storedPanel()).at(row).modules;
        for (qsizetype index = 0; index < modules.size(); ++index) {
            if (modules.at(index)->id() == id)
                return index;
        }
        // Not in this row. The waits below compare with a real index, so they simply keep polling
        // until the module arrives.
        return -1;
    }
};

TEST_F(ModuleSheetTest, AReaderSeesWhatTheModuleIsButNoAction)
{
    // Comes before the page is opened, so that page and sheet are both built for someone who may
    // only read.
    becomeReader();
    PanelPage *page = open(samplePanel->id());
    PanelHost *sheet = openSheet(page, u"Q11"_s);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), u"Q11 · Portail et éclairage jardin"_s);
    EXPECT_TRUE(shows(sheet, u"feedsHeading"_s));
    EXPECT_EQ(sheet->findChildren<QWidget *>(u"loadLine"_s).size(), 2);
    EXPECT_TRUE(shows(sheet, u"facts"_s));
    EXPECT_TRUE(shows(sheet, u"notes"_s));
    // The heading of the place and the moves are checked along with the edit buttons: a reader
    // gets no part that only serves to act.
    for (const QString &name : { u"sheetRemove"_s, u"sheetEdit"_s, u"sheetVerify"_s,
             u"linkAppliance"_s, u"placeHeading"_s, u"moveLeft"_s, u"changeRow"_s })
        EXPECT_FALSE(shows(sheet, name)) << name.toStdString();
    toravel::test::person::dismiss(sheet);
}

TEST_F(ModuleSheetTest, MarkingVerifiedSavesTodayAndKeepsWhatChangedMeanwhile)
{
    PanelPage *page = open(samplePanel->id());
    // Held for its id: after each change the test asks the controller for the current record
    // instead of reading this one.
    const EntityPtr garden = moduleNumbered(u"Q11"_s);
    PanelHost *sheet = openSheet(page, u"Q11"_s);
    ASSERT_TRUE(sheet);
    auto *verify = part<QAbstractButton>(sheet, u"sheetVerify"_s);
    EXPECT_EQ(verify->text(), u"Marquer vérifié"_s);
    // Drawn as found while the sheet is open, whatever the search.
    ASSERT_TRUE(waitUntil([&] {
        // The tile is looked up again on each poll; the cast gives null for a missing tile or one
        // of another class, which just means waiting longer.
        auto *tile = qobject_cast<panel_drawing::ModuleTile *>(page->tileOf(garden->id()));
        return tile && tile->found();
    }));

    // Changes the notes while the sheet is already open. The save that follows has to write status
    // and date without putting back the notes the sheet started with.
    changeElsewhere(garden->id(), "notes", "Noté sur un autre appareil");
    house::test::tap(verify);
    ASSERT_TRUE(waitUntil([&] { return controller->find(garden->id())->text("status") == u"ok"; }));
    // The day is taken from the page, the same source the sheet has to agree with, and not from
    // the system clock.
    EXPECT_EQ(controller->find(garden->id())->text("verified"), isoDate(page->today()));
    EXPECT_EQ(controller->find(garden->id())->text("notes"), u"Noté sur un autre appareil"_s);
    ASSERT_TRUE(waitUntil([&] { return verify->text() == u"Vérifié aujourd’hui"_s; }));

    toravel::test::person::dismiss(sheet);
    // The found mark lasts only as long as the sheet: closing it must clear the tile again.
    ASSERT_TRUE(waitUntil([&] {
        auto *tile = qobject_cast<panel_drawing::ModuleTile *>(page->tileOf(garden->id()));
        return tile && !tile->found();
    }));
}

TEST_F(ModuleSheetTest, AProtectorListsWhatItProtectsAndFeedsNothing)
{
    PanelPage *page = open(samplePanel->id());
    PanelHost *sheet = openSheet(page, u"ID1"_s);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(shows(sheet, u"feedsHeading"_s));
    EXPECT_EQ(textOf(sheet, u"protectsHeading"_s), u"Protège 4 modules"_s);
    const auto chips = sheet->findChildren<QAbstractButton *>(u"protectedChip"_s);
    // An ASSERT, because first() on the next line needs a list that is not empty.
    ASSERT_EQ(chips.size(), 4);
    EXPECT_EQ(chips.first()->text(), u"Q1 · Éclairage rez-de-chaussée"_s);
    toravel::test::person::dismiss(sheet);
    // Lets the events left over from closing run before anything else is changed or opened.
    QApplication::processEvents();

    // Takes three of the four modules away from ID1, leaving only Q1, so the count in the heading
    // must come from the current records.
    for (const QString &number : { u"Q2"_s, u"Q3"_s, u"Q4"_s })
        changeElsewhere(moduleNumbered(number)->id(), "protectedBy", "");
    sheet = openSheet(page, u"ID1"_s);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(textOf(sheet, u"protectsHeading"_s), u"Protège 1 modules"_s);
    toravel::test::person::dismiss(sheet);
    QApplication::processEvents();

    sheet = openSheet(page, u"Q12"_s);
    ASSERT_TRUE(sheet);
    // Q12 is a spare breaker: the sheet says so in a sentence instead of listing loads.
    EXPECT_EQ(textOf(sheet, u"feedsNothing"_s),
        u"Libre : ce disjoncteur n’alimente rien pour l’instant."_s);
    toravel::test::person::dismiss(sheet);
}

TEST_F(ModuleSheetTest, MovesFollowThePlaceAndTheNumberingOfThePanel)
{
    PanelPage *page = open(samplePanel->id());
    // Enablement at both ends of a row.
    struct Case {
        QString number;
        bool left;
        bool right;
    };
    // The first row holds ID1, Q1, Q2, Q3 and Q4. The first cannot go left, the last cannot go
    // right, and Q1 in between can do both.
    for (const Case &c : { Case { u"ID1"_s, false, true }, Case { u"Q1"_s, true, true },
             Case { u"Q4"_s, true, false } }) {
        PanelHost *sheet = openSheet(page, c.number);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(part<QAbstractButton>(sheet, u"moveLeft"_s)->isEnabled(), c.left)
            << c.number.toStdString();
        EXPECT_EQ(part<QAbstractButton>(sheet, u"moveRight"_s)->isEnabled(), c.right)
            << c.number.toStdString();
        toravel::test::person::dismiss(sheet);
        QApplication::processEvents();
    }

    // To the right in a panel that follows places: its mark follows.
    const QString first = moduleNumbered(u"Q1"_s)->id();
    // From here on the module is followed by its id, because the move changes the number it was
    // found by.
    PanelHost *sheet = openSheet(page, u"Q1"_s);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(textOf(sheet, u"placeText"_s), u"Rangée 1, position 2 sur 5"_s);
    EXPECT_FALSE(shows(sheet, u"manualNote"_s));
    press(sheet, u"moveRight"_s);
    // From index 1 to 2. In a panel that numbers by place the mark follows, so the former Q1
    // becomes Q2 and the sheet, still open, shows position 3.
    ASSERT_TRUE(waitUntil([&] { return indexIn(0, first) == 2; }));
    EXPECT_EQ(controller->find(first)->text("number"), u"Q2"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return textOf(sheet, u"placeText"_s) == u"Rangée 1, position 3 sur 5"_s; }));

    // To the end of another row.
    auto *change = part<MenuButton>(sheet, u"changeRow"_s);
    ASSERT_TRUE(change);
    // The row the module is in is not offered, only the two others.
    EXPECT_EQ(entriesOf(change->itemMenu()), (QStringList { u"Rangée 2"_s, u"Rangée 3"_s }));
    choose(change, u"Rangée 3"_s);
    // The third row had seven modules, at indexes 0 to 6, so the one added at its end gets index
    // 7.
    ASSERT_TRUE(waitUntil([&] { return indexIn(2, first) == 7; }));
    toravel::test::person::dismiss(sheet);
    QApplication::processEvents();

    // By hand: a note, and the marks stay as typed.
    changeElsewhere(samplePanel->id(), "autoNumber", false);
    // Looked up only now: the moves above renumbered the row, and Q2 may no longer be the module
    // it was at the start.
    const QString second = moduleNumbered(u"Q2"_s)->id();
    // Read rather than written as a number, since the earlier moves have already changed this row.
    const qsizetype before = indexIn(0, second);
    sheet = openSheet(page, u"Q2"_s);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(shows(sheet, u"manualNote"_s));
    press(sheet, u"moveRight"_s);
    ASSERT_TRUE(waitUntil([&] { return indexIn(0, second) == before + 1; }));
    // The module moved one place but kept "Q2", where the same move with automatic numbering
    // turned Q1 into Q2.
    EXPECT_EQ(controller->find(second)->text("number"), u"Q2"_s);
    toravel::test::person::dismiss(sheet);
}

// After a move the focus stays with the moves, never on the sheet's close button or on
// "Supprimer"; Return there moves again.
TEST_F(ModuleSheetTest, AfterAMoveTheFocusStaysWithTheMoves)
{
    namespace person = test::person;
    PanelPage *page = open(samplePanel->id());
    const QString moved = moduleNumbered(u"Q1"_s)->id();
    PanelHost *sheet = openSheet(page, u"Q1"_s);
    ASSERT_TRUE(sheet);
    // The sheet is built again after each change: the part shown now.
    const auto shown = [sheet](const QString &name) -> QWidget * {
        // Several buttons can bear the same name while the sheet is being rebuilt, so the first
        // one on screen is taken rather than the first one found.
        for (auto *button : sheet->findChildren<QAbstractButton *>(name)) {
            if (button->isVisible())
                return button;
        }
        return nullptr;
    };
    const auto focusedOn = [&](const QString &name) {
        QWidget *part = shown(name);
        return part && QApplication::focusWidget() == part;
    };
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // focus checks would fail before this.
    ASSERT_TRUE(waitUntil([&] { return sheet->isActiveWindow(); }));
    person::click(shown(u"moveLeft"_s));
    ASSERT_TRUE(waitUntil([&] { return indexIn(0, moved) == 0; }));
    // "Gauche" can go no further: the focus moves on to "Droite".
    ASSERT_TRUE(waitUntil([&] { return focusedOn(u"moveRight"_s); }))
        << "the focus went to "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "nothing");
    // Return goes to whatever has the focus. The module moving from index 0 back to 1 therefore
    // proves that "Droite" not only looks focused but also works.
    person::press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return indexIn(0, moved) == 1; }));
    // At index 1 both directions are possible again; the focus still has to stay on the button
    // just used.
    ASSERT_TRUE(waitUntil([&] { return focusedOn(u"moveRight"_s); }));
    toravel::test::person::dismiss(sheet);
}

TEST_F(ModuleSheetTest, OneRowOffersNoOtherRowUnlessTheModuleIsInNone)
{
    // Keeps only the first row of the panel. Modules of the dropped rows still exist but belong to
    // no row, which is the state Q5 is in further down.
    Json rows = Json::array();
    rows.push_back(storedPanel().data()["rows"][0]);
    changeElsewhere(samplePanel->id(), "rows", rows);
    PanelPage *page = open(samplePanel->id());
    PanelHost *sheet = openSheet(page, u"Q1"_s);
    ASSERT_TRUE(sheet);
    // With a single row there is nowhere else to send Q1, so the menu is not shown at all.
    EXPECT_FALSE(shows(sheet, u"changeRow"_s));
    toravel::test::person::dismiss(sheet);
    QApplication::processEvents();

    sheet = openSheet(page, u"Q5"_s);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(textOf(sheet, u"placeText"_s), u"Pas encore placé dans une rangée."_s);
    // Left, right and "add on the right" need a place to start from; for a module without one,
    // choosing a row is the way in.
    EXPECT_FALSE(shows(sheet, u"moveLeft"_s));
    EXPECT_FALSE(shows(sheet, u"addRight"_s));
    auto *change = part<MenuButton>(sheet, u"changeRow"_s);
    ASSERT_TRUE(change);
    const QString placed = moduleNumbered(u"Q5"_s)->id();
    choose(change, u"Rangée 1"_s);
    // The remaining row holds five modules at indexes 0 to 4, so Q5 is put at its end, index 5.
    ASSERT_TRUE(waitUntil([&] { return indexIn(0, placed) == 5; }));
    toravel::test::person::dismiss(sheet);
}

TEST_F(ModuleSheetTest, RemovingAModuleRenumbersOnlyAPanelThatFollowsPlaces)
{
    // The automatic pass runs first, and the second one works on the same panel after switching
    // numbering off. It therefore uses other modules, looked up by the numbers they have at that
    // point.
    for (const bool automatic : { true, false }) {
        SCOPED_TRACE(automatic);
        if (!automatic)
            changeElsewhere(samplePanel->id(), "autoNumber", false);
        PanelPage *page = open(samplePanel->id());
        // Both ids are taken before the removal, because afterwards the number Q3 belongs to the
        // former Q4.
        const QString next = moduleNumbered(automatic ? u"Q4"_s : u"Q8"_s)->id();
        const QString removed = moduleNumbered(automatic ? u"Q3"_s : u"Q7"_s)->id();
        PanelHost *sheet = openSheet(page, automatic ? u"Q3"_s : u"Q7"_s);
        ASSERT_TRUE(sheet);
        // Turns null if the sheet is destroyed, so the wait below accepts a sheet that was deleted
        // as well as one that was only hidden.
        QPointer<PanelHost> open = sheet;
        // Has to be set up before the press, since the press is what opens the question to be
        // answered.
        test::person::whenDialogOpens(
            [](QDialog &dialog) { test::person::clickButton(dialog, u"Supprimer"_s); });
        press(sheet, u"sheetRemove"_s);
        // The record can still be found after the removal; it is only marked as deleted.
        ASSERT_TRUE(waitUntil([&] { return controller->find(removed)->deleted(); }));
        ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); })) << "the sheet closes";
        if (automatic)
            ASSERT_TRUE(
                waitUntil([&] { return controller->find(next)->text("number") == u"Q3"_s; }));
        else {
            // There is no change to wait for here, so pending events are run to give an unwanted
            // renumbering the chance to happen before the check.
            QApplication::processEvents();
            EXPECT_EQ(controller->find(next)->text("number"), u"Q8"_s);
        }
    }
}

TEST_F(ModuleSheetTest, AModuleAddedOnTheRightTakesTheMarkOfItsPlace)
{
    PanelPage *page = open(samplePanel->id());
    const QString oven = moduleNumbered(u"Q6"_s)->id();
    PanelHost *sheet = openSheet(page, u"Q5"_s);
    ASSERT_TRUE(sheet);
    QPointer<PanelHost> open = sheet;
    press(sheet, u"addRight"_s);
    EntityForm *form = openedForm();
    ASSERT_TRUE(form);
    EXPECT_FALSE(open && open->isVisible()) << "the sheet closed first";
    // Row 2 starts with ID2 then Q5, so the place to the right of Q5 is index 2. The draft holds
    // it as text, not as a number.
    EXPECT_EQ(form->draft().values().value("position", Json()), "2");
    // The form also starts with ID2 as the protector, stored as the id of that module and not as
    // its mark.
    EXPECT_EQ(form->draft().values().value("protectedBy", Json()),
        moduleNumbered(u"ID2"_s)->id().toStdString());
    await(form->save());
    ASSERT_TRUE(waitUntil([&] { return marksOfRow(1).size() == 6; }));
    // The new module takes Q6, which pushes the old Q6 to Q7; its id shows that it is the same
    // record, now at index 3 instead of 2.
    ASSERT_TRUE(waitUntil([&] { return controller->find(oven)->text("number") == u"Q7"_s; }));
    EXPECT_EQ(
        marksOfRow(1), (QStringList { u"ID2"_s, u"Q5"_s, u"Q6"_s, u"Q7"_s, u"Q8"_s, u"Q9"_s }));
    EXPECT_EQ(indexIn(1, oven), 3);
}

} // namespace
} // namespace toravel
