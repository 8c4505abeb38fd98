/*
 * Checks what a person can do with the rows of a panel and what that does to the modules in them:
 * renaming, moving, removing and adding rows, and adding or re-placing modules. The cases act
 * through a row's menu, the add button or a module's sheet, then read the stored panel with
 * rowLabels() and marksOfRow(). Two saves can follow one action, the rows first and the recounted
 * marks after, so many cases wait for the rows and then for the marks. Whether marks are recounted
 * depends on the panel's autoNumber value: when it is on they follow places, when it is off they
 * stay as typed.
 */
#include "panel_fixture.h"

#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/person_menus.h"
#include "ui/components/page_body.h"
#include "ui/house/panel/module_sheet.h"
#include "ui/house/panel/panel_drawing.h"
#include "ui/house/panel/panel_rows.h"

#include <QSet>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using panel_drawing::ModuleTile;
using panel_test::PanelPageTest;
using test::await;
using test::waitUntil;
namespace person = test::person;

// Adds nothing to the shared fixture; it gives these cases a suite name of their own.
class PanelRowsTest : public PanelPageTest { };

TEST_F(PanelRowsTest, EachRowsMenuOffersOnlyTheMovesItCanMake)
{
    PanelPage *page = open(samplePanel->id());
    ASSERT_TRUE(rowMenuOf(page, 0));
    // The first row has nothing above it, so "Monter" is left out; the middle row offers both
    // moves, and the last one lacks "Descendre".
    EXPECT_EQ(entriesOf(rowMenuOf(page, 0)),
        (QStringList {
            u"Ajouter un module"_s, u"Renommer"_s, u"Descendre"_s, u"Retirer la rangée"_s }));
    EXPECT_EQ(entriesOf(rowMenuOf(page, 1)),
        (QStringList { u"Ajouter un module"_s, u"Renommer"_s, u"Monter"_s, u"Descendre"_s,
            u"Retirer la rangée"_s }));
    EXPECT_FALSE(entriesOf(rowMenuOf(page, 2)).contains(u"Descendre"_s));

    becomeReader();
    QApplication::processEvents();
    // Waits for a board with tiles after the change of rights. On a board not drawn yet, the
    // checks for missing menus and buttons would pass without proving anything.
    ASSERT_TRUE(waitUntil(
        [&] { return page->boardView() && !page->boardView()->board()->tiles().isEmpty(); }));
    EXPECT_TRUE(page->boardView()->findChildren<MenuButton *>(u"rowMenu"_s).isEmpty());
    EXPECT_FALSE(page->addButton()->isVisible()) << "no add button for a reader";
    EXPECT_FALSE(page->findChild<QAbstractButton *>(u"addRow"_s));
}

TEST_F(PanelRowsTest, ARenameIsTrimmedAndKeepsWhatAnotherDeviceChangedMeanwhile)
{
    PanelPage *page = open(samplePanel->id());
    // Blanks only: nothing changes.
    person::whenDialogOpens([](QDialog &dialog) {
        person::retype(dialog.findChild<QLineEdit *>(u"field0"_s), u"   "_s);
        person::clickButton(dialog, u"Renommer"_s);
    });
    choose(rowOpenerOf(page, 1), u"Renommer"_s);
    ASSERT_TRUE(person::dialogsAnswered());
    QApplication::processEvents();
    EXPECT_EQ(rowLabels(), (QStringList { u"Rangée 1"_s, u"Rangée 2"_s, u"Rangée 3"_s }));

    // While the dialog is open, another device renames the panel and adds a row: both stay.
    QString offered;
    // The other device's two saves happen between the opening of the dialog and its confirmation.
    // The rename must therefore be applied to the panel as stored at that moment: built from the
    // copy read when the dialog opened, it would undo both changes.
    person::whenDialogOpens([&](QDialog &dialog) {
        auto *field = dialog.findChild<QLineEdit *>(u"field0"_s);
        offered = field->text();
        person::retype(field, u"  Cuisine  "_s);
        changeElsewhere(samplePanel->id(), "title", "Tableau de l’entrée");
        // The rows are one array inside the panel's record, so adding a row, like renaming one,
        // writes the whole array. That is why a stale copy would lose the added row.
        Json rows = storedPanel().data()["rows"];
        rows.push_back(Json { { "id", "elsewh" }, { "label", "Rangée ajoutée" } });
        changeElsewhere(samplePanel->id(), "rows", rows);
        person::clickButton(dialog, u"Renommer"_s);
    });
    choose(rowOpenerOf(page, 1), u"Renommer"_s);
    ASSERT_TRUE(waitUntil([&] { return rowLabels().contains(u"Cuisine"_s); }));
    // The dialog opens with the row's present label in its field.
    EXPECT_EQ(offered, u"Rangée 2"_s);
    EXPECT_EQ(rowLabels(),
        (QStringList { u"Rangée 1"_s, u"Cuisine"_s, u"Rangée 3"_s, u"Rangée ajoutée"_s }));
    EXPECT_EQ(storedPanel().text("title"), u"Tableau de l’entrée"_s);
    EXPECT_EQ(marksOfRow(0).first(), u"ID1"_s) << "a rename never renumbers";
}

TEST_F(PanelRowsTest, MovingARowUpRecountsTheMarksInTheNewOrder)
{
    PanelPage *page = open(samplePanel->id());
    choose(rowOpenerOf(page, 1), u"Monter"_s);
    ASSERT_TRUE(waitUntil([&] { return rowLabels().first() == u"Rangée 2"_s; }));
    EXPECT_EQ(rowLabels(), (QStringList { u"Rangée 2"_s, u"Rangée 1"_s, u"Rangée 3"_s }));
    // The new order of the rows can be stored before the marks are recounted, so the marks get a
    // wait of their own.
    ASSERT_TRUE(waitUntil([&] { return marksOfRow(0).first() == u"ID1"_s; }));
    // Both rows hold one ID mark and four Q marks. The row moved up goes from ID2, Q5 to Q8 to
    // ID1, Q1 to Q4, and the one it passed takes ID2, Q5 to Q8.
    EXPECT_EQ(marksOfRow(0), (QStringList { u"ID1"_s, u"Q1"_s, u"Q2"_s, u"Q3"_s, u"Q4"_s }));
    EXPECT_EQ(marksOfRow(1), (QStringList { u"ID2"_s, u"Q5"_s, u"Q6"_s, u"Q7"_s, u"Q8"_s }));
    // The marks alone would read the same if no module had moved, so a title is checked too: the
    // second module of the moved row, once Q5, is now Q1.
    EXPECT_EQ(titleText(*rowsOf(*controller, storedPanel()).first().modules.at(1)),
        u"Plaque de cuisson"_s);

    // By hand: the rows move, the marks stay.
    changeElsewhere(samplePanel->id(), "autoNumber", false);
    QApplication::processEvents();
    choose(rowOpenerOf(page, 2), u"Monter"_s);
    ASSERT_TRUE(waitUntil([&] { return rowLabels().at(1) == u"Rangée 3"_s; }));
    // Counting by place would have turned this mark into ID2, since the row now stands second; ID3
    // shows that nothing was recounted.
    EXPECT_EQ(marksOfRow(1).first(), u"ID3"_s);
}

// The marks the page shows, on the board and on the card of modules to place.
QStringList panelMarksShown(PanelPage *page)
{
    // Takes the tiles of both places, because a mark given up by an unplaced module could be shown
    // again by one on the board.
    QList<ModuleTile *> tiles = page->boardView()->board()->tiles();
    if (page->boardView()->unplacedCard())
        tiles += page->boardView()->unplacedCard()->tiles();
    QStringList marks;
    for (ModuleTile *tile : std::as_const(tiles)) {
        const QString number = tile->module().text("number");
        // A mark counts when the record has one and the tile's header shows it; modules without a
        // number are skipped, so they cannot pass for duplicates of one another.
        if (!number.isEmpty() && tile->face().header == number)
            marks.append(number);
    }
    return marks;
}

// Removes the row of that index through its menu and the confirmation, as a person does.
void removePanelRow(PanelPage *page, QMenu *menu, int index, QString *title, QString *message)
{
    // The caller has the menu, while a click needs the button that opens it, so the button is
    // found by comparing menus.
    QWidget *opener = nullptr;
    for (MenuButton *button : page->boardView()->findChildren<MenuButton *>(u"rowMenu"_s)) {
        if (button->itemMenu() == menu)
            opener = button;
    }
    // A failed ASSERT returns from the function it stands in, which must return void; hence the
    // title and message go back through pointers.
    ASSERT_TRUE(opener) << "no menu for row " << index;
    person::scrollTo(opener);
    // The floating button may stand over the row's end: the page a little further down, the
    // wheel turned over the page's side.
    auto *body = page->findChild<PageBody *>();
    // Ten turns at most, so that a button that stays covered cannot hang the test.
    for (int turns = 0; turns < 10 && person::whyNotClickable(opener).contains(u"covered"_s);
         ++turns)
        person::wheel(body->viewport(), -1, QPoint(8, body->viewport()->height() / 2));
    person::choose(opener, u"Retirer la rangée"_s);
    QDialog *confirm = person::shownDialog();
    ASSERT_TRUE(confirm);
    *title = confirm->windowTitle();
    // The message is told from the dialog's other labels by its opening words: "Ses " for a row
    // with modules, "Cette" for an empty one. It is read before the click that closes the dialog.
    for (QLabel *label : confirm->findChildren<QLabel *>()) {
        if (label->text().startsWith(u"Ses "_s) || label->text().startsWith(u"Cette"_s))
            *message = label->text();
    }
    person::click(person::buttonReading(confirm, u"Retirer"_s));
}

TEST_F(PanelRowsTest, ARemovedRowSendsItsModulesToPlaceWithoutMarksAndNoMarkTwice)
{
    PanelPage *page = open(samplePanel->id());
    QString title;
    QString message;
    removePanelRow(page, rowMenuOf(page, 1), 1, &title, &message);
    ASSERT_TRUE(waitUntil([&] { return rowLabels().size() == 2; }));
    EXPECT_EQ(title, u"Retirer « Rangée 2 » ?"_s);
    EXPECT_EQ(message, u"Ses 5 modules ne sont pas supprimés : ils passent dans « À placer »."_s);
    // The panel follows places: the rows left are counted again, and the modules in no row
    // lose the marks their places gave them, now handed to others.
    ASSERT_TRUE(waitUntil([&] { return marksOfRow(1).first() == u"ID2"_s; }));
    // The third row is now the second: its ID3 becomes ID2 and its Q9 becomes Q5, the marks the
    // removed row held before.
    EXPECT_EQ(marksOfRow(1).at(1), u"Q5"_s);
    ASSERT_TRUE(waitUntil([&] {
        return page->boardView() && page->boardView()->unplacedCard()
            && page->boardView()->unplacedCard()->tiles().size() == 5;
    }));
    // These modules must hold an empty number in the record itself, not just on their tiles: Q5
    // now belongs to a module of the row that moved up.
    for (const EntityPtr &module : unplaced(*controller, homeId))
        EXPECT_EQ(module->text("number"), QString()) << titleText(*module).toStdString();
    const QStringList marks = panelMarksShown(page);
    // A set drops duplicates, so equal sizes mean that no mark is shown twice.
    EXPECT_EQ(QSet<QString>(marks.cbegin(), marks.cend()).size(), marks.size())
        << marks.join(u' ').toStdString();
    // The line still counts 17 modules because those waiting to be placed are included.
    EXPECT_EQ(page->findChild<Pill *>(u"panelSummary"_s)->text(),
        u"17 modules · 3 différentiels · 1 libre"_s);

    // An empty row says so; the next row added is numbered after those left.
    person::scrollTo(page->findChild<QAbstractButton *>(u"addRow"_s));
    person::click(page->findChild<QAbstractButton *>(u"addRow"_s));
    ASSERT_TRUE(waitUntil([&] { return rowLabels().size() == 3; }));
    EXPECT_EQ(rowLabels().last(), u"Rangée 3"_s);
    // The row is in the record before the board shows it, and its menu is needed for the next
    // step.
    ASSERT_TRUE(waitUntil([&] { return page->boardView() && rowMenuOf(page, 2); }));
    removePanelRow(page, rowMenuOf(page, 2), 2, &title, &message);
    ASSERT_TRUE(waitUntil([&] { return rowLabels().size() == 2; }));
    EXPECT_EQ(message, u"Cette rangée est vide."_s);
}

TEST_F(PanelRowsTest, AModuleBackInARowTakesTheProtectorOfItsPlace)
{
    PanelPage *page = open(samplePanel->id());
    const EntityPtr first = rowsOf(*controller, storedPanel()).first().modules.first();
    ASSERT_EQ(first->text("device"), u"rcd"_s);
    // Looks the protector up by id at each call, so the count taken before the move and the one
    // after both come from the records of that moment.
    const auto protectedCount = [&] {
        return module_sheet::protectedBy(*controller, *controller->find(first->id())).size();
    };
    const qsizetype before = protectedCount();
    QString title;
    QString message;
    removePanelRow(page, rowMenuOf(page, 1), 1, &title, &message);
    ASSERT_TRUE(waitUntil([&] {
        return page->boardView() && page->boardView()->unplacedCard()
            && page->boardView()->unplacedCard()->tiles().size() == 5;
    }));

    // A breaker of the removed row, sent to the end of the first row from its sheet.
    ModuleTile *breaker = nullptr;
    for (ModuleTile *tile : page->boardView()->unplacedCard()->tiles()) {
        if (tile->module().text("device") == u"breaker"_s)
            breaker = tile;
    }
    ASSERT_TRUE(breaker);
    // The id is copied now, because the tile may be gone once its module leaves the card.
    const QString id = breaker->module().id();
    person::scrollTo(breaker);
    person::click(breaker);
    PanelHost *sheet = openedPanel(u"moduleSheet"_s);
    ASSERT_TRUE(sheet);
    person::choose(sheet->findChild<MenuButton *>(u"changeRow"_s), u"Rangée 1"_s);
    ASSERT_TRUE(waitUntil([&] {
        return controller->find(id)->text("rowId") == rowsOf(*controller, storedPanel()).first().id;
    }));
    // The module goes to the end of the first row, to the right of that row's protector, and takes
    // it in place of the one it had. The count rises by one since it was not among the protected
    // before.
    EXPECT_EQ(controller->find(id)->text("protectedBy"), first->id());
    EXPECT_EQ(protectedCount(), before + 1);
    // Its protector's sheet counts it.
    person::click(sheet->findChild<QAbstractButton *>(u"panelClose"_s));
    ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    QWidget *protector = page->tileOf(first->id());
    ASSERT_TRUE(protector);
    person::scrollTo(protector);
    person::click(protector);
    PanelHost *protectorSheet = openedPanel(u"moduleSheet"_s);
    ASSERT_TRUE(protectorSheet);
    auto *heading = protectorSheet->findChild<QLabel *>(u"protectsHeading"_s);
    ASSERT_TRUE(heading);
    // The sheet's heading must agree with the count taken from the records, before + 1.
    EXPECT_EQ(heading->text(), u"Protège %1 modules"_s.arg(before + 1));
}

TEST_F(PanelRowsTest, TheAddButtonOnAPanelWithoutRowsAddsTheFirstRowOnly)
{
    // Emptying the rows leaves the modules' own records alone, so they still name rows the panel
    // no longer has.
    changeElsewhere(samplePanel->id(), "rows", Json::array());
    PanelPage *page = open(samplePanel->id());
    ASSERT_TRUE(page->addButton()->isVisible());
    house::test::tap(page->addButton());
    ASSERT_TRUE(waitUntil([&] { return rowLabels() == QStringList { u"Rangée 1"_s }; }));
    QApplication::processEvents();
    // The new row starts empty: the modules left without a row are not drawn into it.
    EXPECT_TRUE(rowsOf(*controller, storedPanel()).first().modules.isEmpty());
}

TEST_F(PanelRowsTest, TheProposedMarkFollowsTheLargestPlainQ)
{
    // The largest mark made of Q and a number is Q12, so Q13 comes next; the ID marks play no
    // part.
    EXPECT_EQ(panel_rows::nextNumber(*controller, homeId), u"Q13"_s);
    QString otherHome;
    for (const EntityPtr &home : controller->list(u"home"_s)) {
        if (home->id() != homeId)
            otherHome = home->id();
    }
    EXPECT_EQ(panel_rows::nextNumber(*controller, otherHome), u"Q1"_s);
    // Marks in the other home, each with what it proposes after it.
    struct Case {
        QString added;
        QString proposed;
    };
    // The marks pile up in the same home, so the order of the cases matters. Q7 sets the proposal
    // to Q8, and the five that follow must leave it there. The last one is the largest that still
    // has a successor: adding 1 to it gives the greatest signed 64-bit value.
    const QList<Case> cases {
        { u"Q7"_s, u"Q8"_s },
        { u"q9"_s, u"Q8"_s }, // lower case is not a mark of the rule
        { u"Q7b"_s, u"Q8"_s },
        { u" Q30"_s, u"Q8"_s },
        { u"Q99999999999999999999"_s, u"Q8"_s }, // beyond 64 bits
        { u"Q9223372036854775807"_s, u"Q8"_s }, // the largest: no successor
        { u"Q9223372036854775806"_s, u"Q9223372036854775807"_s },
    };
    for (const Case &c : cases) {
        saved(u"circuit"_s,
            Json { { "homeId", otherHome.toStdString() }, { "number", c.added.toStdString() },
                { "title", "Module" } });
        EXPECT_EQ(panel_rows::nextNumber(*controller, otherHome), c.proposed)
            << c.added.toStdString();
    }
}

TEST_F(PanelRowsTest, ANewModuleIsProposedItsMarkAndTheProtectorOnItsLeft)
{
    const PanelRow second = rowsOf(*controller, *samplePanel).at(1);
    // The row holds five modules at positions 0 to 4, so 5 is the place after the last one.
    const Json end = panel_rows::newModuleValues(*controller, homeId, *samplePanel, second.id, 5);
    QStringList keys;
    for (const auto &[key, value] : end.items())
        keys.append(QString::fromStdString(key));
    EXPECT_EQ(keys,
        (QStringList { u"homeId"_s, u"panelId"_s, u"rowId"_s, u"position"_s, u"device"_s,
            u"modules"_s, u"status"_s, u"number"_s, u"protectedBy"_s }));
    // The position is stored as text, not as a number.
    EXPECT_EQ(end["position"], "5");
    EXPECT_EQ(end["number"], "Q13");
    // ID2 stands at the left of the second row, so a module placed at the end falls under it.
    EXPECT_EQ(end["protectedBy"], moduleNumbered(u"ID2"_s)->id().toStdString());
    // At the very left of the row the protector is to its right: not taken.
    const Json first = panel_rows::newModuleValues(*controller, homeId, *samplePanel, second.id, 0);
    EXPECT_FALSE(first.contains("protectedBy"));

    // From the add button: the row chosen, the form, then the module at the end of its row.
    PanelPage *page = open(samplePanel->id());
    // This button belongs to no row in particular, which is why a choice of row comes before the
    // form.
    test::person::click(page->addButton());
    PanelHost *chooser = openedPanel(u"rowChooser"_s);
    ASSERT_TRUE(chooser);
    const QList<ItemTile *> choices = chooser->findChildren<ItemTile *>(u"rowChoice"_s);
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices.at(1)->title(), u"Rangée 2"_s);
    test::person::click(choices.at(1));
    EntityForm *form = openedForm();
    ASSERT_TRUE(form);
    // With Json() as the fallback, a missing key compares as null and fails the check instead of
    // throwing.
    EXPECT_EQ(form->draft().values().value("number", Json()), "Q13");
    EXPECT_EQ(form->draft().values().value("protectedBy", Json()),
        moduleNumbered(u"ID2"_s)->id().toStdString());
    await(form->save());
    ASSERT_TRUE(waitUntil([&] { return marksOfRow(1).size() == 6; }));
    // The panel follows places: the new module takes the mark of its place, those after
    // it shift.
    ASSERT_TRUE(waitUntil([&] { return marksOfRow(1).last() == u"Q9"_s; }));
    // The added module was proposed Q13 but ends up as Q9, the mark after Q8, and pushes the first
    // Q mark of the third row from Q9 to Q10.
    EXPECT_EQ(marksOfRow(2).at(1), u"Q10"_s);
}

TEST_F(PanelRowsTest, ARowsAddEntryPlacesTheModuleAndDecidesAnUndecidedNumbering)
{
    // Marks typed by hand, and no numbering stored: adding decides it.
    Json data = storedPanel().data();
    // Removing the key is not the same as storing false: the panel then holds no decision about
    // its numbering, which is the state this case needs.
    data.erase("autoNumber");
    await(controller->save(storedPanel().copy({ .data = data })));
    // F1 stands where counting by place would give Q6, so the marks visibly do not follow the
    // places.
    changeElsewhere(moduleNumbered(u"Q6"_s)->id(), "number", "F1");
    ASSERT_FALSE(autoNumbered(*controller, storedPanel()));
    PanelPage *page = open(samplePanel->id());
    choose(rowOpenerOf(page, 1), u"Ajouter un module"_s);
    EntityForm *form = openedForm();
    ASSERT_TRUE(form);
    // Opened from a row's menu, the form already knows its row and proposes the position after the
    // five modules there.
    EXPECT_EQ(form->draft().values().value("position", Json()), "5");
    await(form->save());
    ASSERT_TRUE(waitUntil([&] { return marksOfRow(1).size() == 6; }));
    // By hand: the mark proposed stays, the others too.
    EXPECT_EQ(
        marksOfRow(1), (QStringList { u"ID2"_s, u"Q5"_s, u"F1"_s, u"Q7"_s, u"Q8"_s, u"Q13"_s }));
    // The decision is stored in the panel's record, not in the module's, so it gets its own wait.
    // It must be an explicit false, in line with the hand-typed marks.
    ASSERT_TRUE(waitUntil([&] { return storedPanel().data().contains("autoNumber"); }));
    EXPECT_EQ(storedPanel().data()["autoNumber"], false);
}

} // namespace
} // namespace toravel
