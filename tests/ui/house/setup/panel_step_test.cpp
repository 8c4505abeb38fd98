/*
 * Acts on the panel step as a person would, through taps, menus, sheets and dialogs, and compares
 * what the widgets show with the draft behind them. A change made through the step redraws the
 * board by itself, often a little later, so tests wait for a text or an id. A change made on the
 * draft directly is followed by refresh() or a new step before the board is read. Sheets are
 * closed with press() before the next tile is tapped. Modules are followed by id, because places,
 * marks and colours change as they move.
 */
#include "ui/house/setup/panel_step.h"

#include "core/panel.h"
#include "core/queries.h"
#include "panel_step_fixture.h"
#include "support/person_dialogs.h"
#include "support/person_menus.h"
#include "ui/components/menu_button.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/panel/panel_preview.h"
#include "ui/house/setup/panel_step_sheet.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace toravel::setup::test {
namespace {

// Reads the menu's entries in order without opening it. The menu button has to be in the row even
// when there is nothing to offer, as for the last row left, where the list comes out empty.
QStringList entriesOf(QWidget *row)
{
    QStringList entries;
    auto *menu = row->findChild<MenuButton *>(u"rowMenu"_s);
    for (QAction *action : menu->itemMenu()->actions())
        entries.append(action->text());
    return entries;
}

TEST_F(PanelStepTest, AFreshDraftShowsThreeRailsTheHintAndNoModule)
{
    PanelStep *shown = step();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->board()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(
            textOf(shown->board()->row(row), u"rowLabel"_s).toLower(), u"rangée %1"_s.arg(row + 1));
        EXPECT_EQ(shown->board()->row(row)->findChild<QLabel *>(u"rowHint"_s) != nullptr, row == 0);
    }
    EXPECT_EQ(textOf(shown->board()->row(0), u"rowHint"_s),
        u"Commencez par le module le plus à gauche de la rangée du haut."_s);
    EXPECT_EQ(shown->summaryLabel()->text(), u"Aucun module pour l’instant"_s);
    EXPECT_EQ(shown->nameLabel()->text(), u"Tableau principal"_s);

    // The header follows the name as it is typed; a blank name reads as the usual one.
    QLineEdit *name = shown->titleField()->edit();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, u"Tableau du garage"_s);
    EXPECT_EQ(shown->nameLabel()->text(), u"Tableau du garage"_s);
    // The field is kept, not rebuilt, so typing goes on where it was.
    EXPECT_EQ(shown->titleField()->edit(), name);
    name->selectAll();
    QTest::keyClicks(name, u"   "_s);
    EXPECT_EQ(shown->nameLabel()->text(), u"Tableau électrique"_s);
    // The draft keeps the blanks as typed, while the header shows the usual name in their place.
    EXPECT_EQ(draft->title().text(), u"   "_s);

    // Any module hides the hint.
    draft->addModule(*draft->rows().at(1), u"surge"_s);
    // The module went straight into the draft, so the step has to be told to redraw. It is in the
    // second row, yet the hint in the first one goes.
    shown->refresh();
    EXPECT_FALSE(shown->board()->row(0)->findChild<QLabel *>(u"rowHint"_s));
    EXPECT_EQ(shown->summaryLabel()->text(), u"1 module"_s);
}

// The text joins up to three parts: all modules, the switches, and the breakers' marks from first
// to last. In the third case five modules hold two rcd and three breakers, giving Q1 à Q3. An rcbo
// counts among the breakers and not the switches, while surge and main count only in the total. A
// part with nothing to count is left out.
TEST_F(PanelStepTest, TheSummaryCountsModulesSwitchesAndTheRangeOfBreakers)
{
    const struct {
        QStringList devices;
        QString summary;
    } cases[] = {
        { {}, u"Aucun module pour l’instant"_s },
        { { u"breaker"_s }, u"1 module · Q1 à Q1"_s },
        { { u"rcd"_s, u"breaker"_s, u"rcd"_s, u"breaker"_s, u"breaker"_s },
            u"5 modules · 2 différentiels · Q1 à Q3"_s },
        { { u"rcd"_s }, u"1 module · 1 différentiel"_s },
        { { u"rcbo"_s, u"breaker"_s }, u"2 modules · Q1 à Q2"_s },
        { { u"surge"_s, u"main"_s }, u"2 modules"_s },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.devices.join(u',').toStdString());
        // Each case has its own draft, so that counts start from nothing. It is disposed of before
        // it is destroyed, as the fixture does with its own.
        PanelDraft fresh(*controller, home->id(), fixedNow.date());
        for (const QString &device : each.devices)
            fresh.addModule(*fresh.rows().at(0), device);
        EXPECT_EQ(panelSummary(fresh), each.summary);
        fresh.dispose();
    }
}

TEST_F(PanelStepTest, AModuleAddedThroughTheChoiceGetsItsNumberAndFollowsItsProtector)
{
    PanelStep *shown = step();
    ASSERT_TRUE(shown);

    // Closing the choice adds nothing.
    house::test::tap(addButtonOf(shown, 0));
    PanelHost *choice = panelNamed(u"deviceChoice"_s);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->findChildren<ItemTile *>().size(), panelDevices().size());
    toravel::test::person::dismiss(choice);
    QApplication::processEvents();
    EXPECT_TRUE(draft->empty());

    house::test::tap(addButtonOf(shown, 0));
    PanelHost *sheet = chooseDevice(u"breaker"_s);
    ASSERT_TRUE(sheet);
    // The id is taken now, because later moves change which module stands at (0, 0).
    const QString breaker = moduleAt(0, 0);
    EXPECT_EQ(textOf(sheet, u"moduleTitle"_s), u"Q1 · Disjoncteur"_s);
    EXPECT_EQ(textOf(sheet, u"modulePlace"_s), u"Rangée 1, position 1 sur 1"_s);
    EXPECT_FALSE(sheet->findChild<QLabel *>(u"moduleProtector"_s));
    EXPECT_FALSE(sheet->findChild<QAbstractButton *>(u"moveLeft"_s)->isEnabled());
    EXPECT_FALSE(sheet->findChild<QAbstractButton *>(u"moveRight"_s)->isEnabled());
    // The board behind already shows it.
    EXPECT_EQ(shown->summaryLabel()->text(), u"1 module · Q1 à Q1"_s);
    EXPECT_FALSE(shown->board()->row(0)->findChild<QLabel *>(u"rowHint"_s));

    // "Module suivant" asks for the next device and places it right after this one.
    house::test::tap(sheet->findChild<QAbstractButton *>(u"nextModule"_s));
    sheet = chooseDevice(u"rcd"_s);
    ASSERT_TRUE(sheet);
    const QString rcd = moduleAt(0, 1);
    EXPECT_EQ(textOf(sheet, u"moduleTitle"_s), u"ID1 · Interrupteur différentiel"_s);
    EXPECT_EQ(textOf(sheet, u"modulePlace"_s), u"Rangée 1, position 2 sur 2"_s);

    // Moved to the left of the breaker, the switch protects it.
    house::test::tap(sheet->findChild<QAbstractButton *>(u"moveLeft"_s));
    // The same sheet redraws for the new place, so its text is waited for before the draft is
    // read.
    ASSERT_TRUE(waitUntil(
        [&] { return textOf(sheet, u"modulePlace"_s) == u"Rangée 1, position 1 sur 2"_s; }));
    EXPECT_EQ(moduleAt(0, 0), rcd);
    press(sheet, u"doneModule"_s);
    // The colour that groups() holds under the switch's id is kept, to compare with the breaker's
    // colour on either side of the switch.
    const QColor switchColor = shown->groups().value(rcd);
    // The breaker is second in the row but still Q1, as the switch counts in a series of its own.
    EXPECT_EQ(tileOf(shown, breaker)->face().header, u"Q1"_s);

    house::test::tap(tileOf(shown, breaker));
    sheet = panelNamed(u"moduleSheetPanel"_s);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(textOf(sheet, u"moduleProtector"_s), u"Protégé par ID1 à sa gauche"_s);
    EXPECT_EQ(textOf(sheet, u"modulePlace"_s), u"Rangée 1, position 2 sur 2"_s);
    press(sheet, u"doneModule"_s);
    // The preview carries the protector worked out from the current places, so the breaker now
    // takes the switch's colour.
    EXPECT_EQ(moduleColor(currentPalette(), draft->preview(*placeOf(*draft, breaker)->module),
                  shown->groups()),
        switchColor);

    // Moved back to its right, it stops protecting it.
    house::test::tap(tileOf(shown, rcd));
    sheet = panelNamed(u"moduleSheetPanel"_s);
    ASSERT_TRUE(sheet);
    house::test::tap(sheet->findChild<QAbstractButton *>(u"moveRight"_s));
    ASSERT_TRUE(waitUntil(
        [&] { return textOf(sheet, u"modulePlace"_s) == u"Rangée 1, position 2 sur 2"_s; }));
    press(sheet, u"doneModule"_s);
    house::test::tap(tileOf(shown, breaker));
    sheet = panelNamed(u"moduleSheetPanel"_s);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<QLabel *>(u"moduleProtector"_s));
    press(sheet, u"doneModule"_s);
    // With no switch to its left the breaker falls out of the group, so its colour has to differ.
    EXPECT_NE(moduleColor(currentPalette(), draft->preview(*placeOf(*draft, breaker)->module),
                  shown->groups()),
        switchColor);

    // "Retirer" takes the module out.
    house::test::tap(tileOf(shown, breaker));
    sheet = panelNamed(u"moduleSheetPanel"_s);
    ASSERT_TRUE(sheet);
    press(sheet, u"removeModule"_s);
    ASSERT_TRUE(waitUntil([&] { return !placeOf(*draft, breaker); }));
    EXPECT_EQ(shown->summaryLabel()->text(), u"1 module · 1 différentiel"_s);
}

// The key belongs to the module's id, not to its place. The row [first, second] becomes [second,
// first], then first goes to the third row; both keep their keys, on the step and on the tile's
// moduleKey property. The switch added next stands at (0, 1), behind second, and needs a key
// neither of them uses.
TEST_F(PanelStepTest, ModuleKeysStayTheSameAcrossRedraws)
{
    PanelStep *shown = step();
    ASSERT_TRUE(shown);
    draft->addModule(*draft->rows().at(0), u"breaker"_s);
    draft->addModule(*draft->rows().at(0), u"breaker"_s);
    shown->refresh();
    const QString first = moduleAt(0, 0);
    const QString second = moduleAt(0, 1);
    const int firstKey = shown->keyOf(first);
    const int secondKey = shown->keyOf(second);
    EXPECT_GE(firstKey, 0);
    EXPECT_NE(firstKey, secondKey);

    // Swapped, then moved to another row: each keeps its key.
    draft->move(*placeOf(*draft, second)->module, *draft->rows().at(0), 0);
    shown->refresh();
    draft->move(*placeOf(*draft, first)->module, *draft->rows().at(2), 0);
    shown->refresh();
    EXPECT_EQ(shown->keyOf(first), firstKey);
    EXPECT_EQ(shown->keyOf(second), secondKey);
    EXPECT_EQ(tileOf(shown, first)->property("moduleKey").toInt(), firstKey);
    EXPECT_EQ(tileOf(shown, second)->property("moduleKey").toInt(), secondKey);
    draft->addModule(*draft->rows().at(0), u"rcd"_s);
    shown->refresh();
    const int third = shown->keyOf(moduleAt(0, 1));
    EXPECT_NE(third, firstKey);
    EXPECT_NE(third, secondKey);
}

TEST_F(PanelStepTest, RowsMoveAndGoThroughTheirMenus)
{
    PanelStep *shown = step();
    ASSERT_TRUE(shown);
    // The first row cannot go up nor the last one down, so those entries are missing rather than
    // disabled.
    EXPECT_EQ(entriesOf(shown->board()->row(0)),
        (QStringList { u"Descendre la rangée"_s, u"Retirer la rangée"_s }));
    EXPECT_EQ(entriesOf(shown->board()->row(1)),
        (QStringList { u"Monter la rangée"_s, u"Descendre la rangée"_s, u"Retirer la rangée"_s }));
    EXPECT_EQ(entriesOf(shown->board()->row(2)),
        (QStringList { u"Monter la rangée"_s, u"Retirer la rangée"_s }));
    EXPECT_EQ(shown->board()->row(1)->findChild<MenuButton *>(u"rowMenu"_s)->toolTip(),
        u"Actions de la rangée 2"_s);

    draft->addModule(*draft->rows().at(0), u"breaker"_s);
    shown->refresh();
    const QString top = draft->rows().at(0)->id;
    choose(shown->board()->row(0)->findChild<MenuButton *>(u"rowMenu"_s), u"Descendre la rangée"_s);
    ASSERT_TRUE(waitUntil([&] { return draft->rows().at(1)->id == top; }));
    EXPECT_EQ(shown->board()->row(1)->findChildren<panel_drawing::ModuleTile *>().size(), 1);
    choose(shown->board()->row(1)->findChild<MenuButton *>(u"rowMenu"_s), u"Monter la rangée"_s);
    ASSERT_TRUE(waitUntil([&] { return draft->rows().at(0)->id == top; }));

    // A row with modules asks first (the count stays plural); cancelling keeps it.
    QStringList texts;
    // The answer is set before the entry is chosen, so that it is ready when the dialog opens. The
    // label texts are copied before dismissing, for the checks that come after.
    toravel::test::person::whenDialogOpens([&](QDialog &dialog) {
        for (QLabel *label : dialog.findChildren<QLabel *>())
            texts.append(label->text());
        toravel::test::person::dismiss(&dialog);
    });
    choose(shown->board()->row(0)->findChild<MenuButton *>(u"rowMenu"_s), u"Retirer la rangée"_s);
    ASSERT_TRUE(toravel::test::person::dialogsAnswered());
    QApplication::processEvents();
    EXPECT_TRUE(texts.contains(u"Retirer cette rangée ?"_s));
    EXPECT_TRUE(texts.contains(u"Ses 1 modules sont retirés avec elle."_s));
    EXPECT_EQ(draft->rows().size(), 3u);

    toravel::test::person::whenDialogOpens(
        [](QDialog &dialog) { toravel::test::person::clickButton(dialog, u"Retirer"_s); });
    choose(shown->board()->row(0)->findChild<MenuButton *>(u"rowMenu"_s), u"Retirer la rangée"_s);
    ASSERT_TRUE(waitUntil([&] { return draft->rows().size() == 2u; }));
    EXPECT_TRUE(draft->empty());
    EXPECT_EQ(shown->board()->rowCount(), 2);

    // An empty row goes without a question; the last one stays, with nothing to offer.
    choose(shown->board()->row(0)->findChild<MenuButton *>(u"rowMenu"_s), u"Retirer la rangée"_s);
    // No answer is set up for a dialog here: three rows became two with the question, and two
    // become one without it.
    ASSERT_TRUE(waitUntil([&] { return draft->rows().size() == 1u; }));
    EXPECT_TRUE(entriesOf(shown->board()->row(0)).isEmpty());

    // "Ajouter une rangée" puts an empty one at the bottom.
    house::test::tap(shown->findChild<QAbstractButton *>(u"addRow"_s));
    EXPECT_EQ(draft->rows().size(), 2u);
    EXPECT_EQ(shown->board()->rowCount(), 2);
}

TEST_F(PanelStepTest, TheSheetMovesAModuleToAnotherRow)
{
    // Rows are taken from the end until one is left, to show that the sheet then has no button for
    // changing rows.
    while (draft->rows().size() > 1)
        draft->removeRow(*draft->rows().back());
    draft->addModule(*draft->rows().at(0), u"breaker"_s);
    PanelStep *shown = step();
    ASSERT_TRUE(shown);
    const QString module = moduleAt(0, 0);
    house::test::tap(tileOf(shown, module));
    PanelHost *sheet = panelNamed(u"moduleSheetPanel"_s);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<MenuButton *>(u"changeRow"_s));
    press(sheet, u"doneModule"_s);

    draft->addRow();
    draft->addModule(*draft->rows().at(1), u"rcd"_s);
    draft->addModule(*draft->rows().at(1), u"breaker"_s);
    shown->refresh();
    house::test::tap(tileOf(shown, module));
    sheet = panelNamed(u"moduleSheetPanel"_s);
    ASSERT_TRUE(sheet);
    auto *rows = sheet->findChild<MenuButton *>(u"changeRow"_s);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->toolTip(), u"Changer de rangée"_s);
    choose(rows, u"Rangée 2"_s);
    // The module goes to the end of the second row, after the switch and a breaker. With the first
    // row empty, that breaker counts as Q1, and the moved one, Q1 until now, becomes Q2 and gets
    // ID1 as its protector.
    ASSERT_TRUE(waitUntil(
        [&] { return textOf(sheet, u"modulePlace"_s) == u"Rangée 2, position 3 sur 3"_s; }));
    EXPECT_EQ(moduleAt(1, 2), module);
    EXPECT_EQ(textOf(sheet, u"moduleTitle"_s), u"Q2 · Disjoncteur"_s);
    EXPECT_EQ(textOf(sheet, u"moduleProtector"_s), u"Protégé par ID1 à sa gauche"_s);
    press(sheet, u"doneModule"_s);
    EXPECT_EQ(shown->board()->row(1)->findChildren<panel_drawing::ModuleTile *>().size(), 3);
}

TEST_F(PanelStepTest, ChangingTheDeviceInTheSheetRedrawsTheSheetAndTheBoard)
{
    draft->addModule(*draft->rows().at(0), u"breaker"_s);
    draft->addModule(*draft->rows().at(0), u"breaker"_s);
    PanelStep *shown = step();
    ASSERT_TRUE(shown);
    const QString first = moduleAt(0, 0);
    house::test::tap(tileOf(shown, first));
    PanelHost *sheet = panelNamed(u"moduleSheetPanel"_s);
    ASSERT_TRUE(sheet);
    // Inputs of another device may exist but be hidden, so a caption counts only if it would show
    // along with the sheet. That is what isVisibleTo() asks, whether or not the window itself is
    // on screen.
    const auto visibleCaption = [&](const QString &caption) {
        for (QLabel *label : sheet->findChildren<QLabel *>()) {
            if (label->isVisibleTo(sheet) && label->text().startsWith(caption))
                return true;
        }
        return false;
    };
    EXPECT_FALSE(visibleCaption(u"Sensibilité"_s));
    QAbstractButton *chip = nullptr;
    for (QAbstractButton *button : sheet->findChildren<QAbstractButton *>()) {
        if (button->text() == u"Interrupteur différentiel")
            chip = button;
    }
    ASSERT_TRUE(chip);
    house::test::tap(chip);
    ASSERT_TRUE(waitUntil(
        [&] { return textOf(sheet, u"moduleTitle"_s) == u"ID1 · Interrupteur différentiel"_s; }));
    // The switch's own inputs show, its width is the device's, and the board follows.
    EXPECT_TRUE(visibleCaption(u"Sensibilité"_s));
    // The width goes from 1, the breaker's, to 2, the switch's, though nothing was typed for it.
    EXPECT_EQ(draft->preview(*placeOf(*draft, first)->module).integer("modules"),
        std::optional<qint64>(2));
    // The breaker left over was Q2 and is now the first one, hence "Q1 à Q1".
    EXPECT_EQ(shown->summaryLabel()->text(), u"2 modules · 1 différentiel · Q1 à Q1"_s);
    EXPECT_EQ(tileOf(shown, first)->face().header, u"ID1"_s);
    EXPECT_EQ(textOf(sheet, u"moduleTitle"_s), u"ID1 · Interrupteur différentiel"_s);
    press(sheet, u"doneModule"_s);
    house::test::tap(tileOf(shown, moduleAt(0, 1)));
    sheet = panelNamed(u"moduleSheetPanel"_s);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(textOf(sheet, u"moduleProtector"_s), u"Protégé par ID1 à sa gauche"_s);
    press(sheet, u"doneModule"_s);
}

// Panels opened from the step must not change the draft once the step is deleted. The two sizes
// cover the two ways a panel shows, the narrow one as a sheet from the bottom.
TEST_F(PanelStepTest, AnAnswerAfterTheStepHasGoneChangesNothing)
{
    draft->addModule(*draft->rows().at(0), u"breaker"_s);
    for (const QSize size : { QSize(1000, 900), QSize(420, 900) }) {
        SCOPED_TRACE(size.width());
        PanelStep *shown = step(size);
        ASSERT_TRUE(shown);
        // A device chosen once the step has gone adds nothing.
        house::test::tap(addButtonOf(shown, 1));
        PanelHost *choice = panelNamed(u"deviceChoice"_s);
        ASSERT_TRUE(choice);
        // Guarded, because the button may be deleted along with the step; it is clicked below only
        // if it is still there and can be reached.
        QPointer<QAbstractButton> breaker
            = choice->findChild<QAbstractButton *>(u"device-breaker"_s);
        // The guarded pointer becomes null by itself, so the next step() has nothing left to
        // delete.
        delete holder;
        toravel::test::settle();
        // Should the choice still show, a person could still pick in it.
        if (breaker && toravel::test::person::whyNotClickable(breaker).isEmpty())
            toravel::test::person::click(breaker);
        QApplication::processEvents();
        EXPECT_TRUE(draft->rows().at(1)->modules.items().empty());

        // A sheet left open closes with the step: its inputs would edit a draft the wizard
        // may release.
        shown = step(size);
        house::test::tap(tileOf(shown, moduleAt(0, 0)));
        QPointer<PanelHost> sheet = panelNamed(u"moduleSheetPanel"_s);
        ASSERT_TRUE(sheet);
        delete holder;
        ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
        QApplication::processEvents();
        EXPECT_EQ(draft->rows().at(0)->modules.items().size(), 1u);
    }
}

TEST_F(PanelStepTest, AHomeWithAPanelShowsItIsDescribedWithAPreviewPerPanel)
{
    const EntityPtr main = mainHome();
    ASSERT_TRUE(main);
    QWidget *content = showStep(main->id());
    // A home that already has a panel gets a description instead of the step, so the cast fails.
    EXPECT_FALSE(qobject_cast<PanelStep *>(content));
    // Counted from the stored records, so the expected text follows whatever the main home holds.
    // The count must be above zero, or this case would say the same as the panel without modules
    // below.
    const qsizetype circuits = inHome(*controller, u"circuit"_s, main->id()).size();
    EXPECT_GT(circuits, 0);
    EXPECT_EQ(textOf(content, u"describedText"_s),
        u"Votre tableau est déjà décrit (%1 modules). Vous le compléterez depuis la page de la "
        u"maison."_s.arg(circuits));
    EXPECT_EQ(
        content->findChildren<PanelPreview *>().size(), panelsOf(*controller, main->id()).size());

    // A panel without any module still counts its modules: none.
    saved(u"panel"_s, Json { { "title", "Tableau" }, { "homeId", home->id().toStdString() } });
    // The draft's home has a panel record now, so the id that would have given the step gives the
    // description.
    content = showStep(home->id());
    EXPECT_EQ(textOf(content, u"describedText"_s),
        u"Votre tableau est déjà décrit (0 modules). Vous le compléterez depuis la page de la "
        u"maison."_s);
    EXPECT_EQ(content->findChildren<PanelPreview *>().size(), 1);
}

TEST_F(PanelStepTest, TheBoardShrinksInANarrowWindowAndTheFieldsStackInANarrowCard)
{
    PanelStep *shown = step({ 600, 900 });
    ASSERT_TRUE(shown);
    // A width of 600 still gets the larger board, and 599 the smaller one.
    EXPECT_DOUBLE_EQ(shown->zoom(), 0.9);
    EXPECT_FALSE(shown->fieldsStacked());
    shown = step({ 599, 900 });
    EXPECT_DOUBLE_EQ(shown->zoom(), 0.78);
    shown = step({ 540, 900 });
    // The margins of 16 on each side leave the step 508 of the 540 pixels. Stacking is checked
    // against the step's own width, not the window's.
    EXPECT_LT(shown->width(), PanelStep::fieldsSideBySide);
    EXPECT_TRUE(shown->fieldsStacked());
}

} // namespace
} // namespace toravel::setup::test
