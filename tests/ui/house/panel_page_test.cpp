/*
 * Drives a panel page through its own widgets and checks both what it shows and what it writes.
 * The fixture opens the sample household in a controller and puts a workspace over it in a visible
 * window; each test pushes a page there, clicks, waits for the result, then reads the records or
 * the widgets again. Writes end later than the click that starts them, hence the waits. Board
 * settings and prepared dialog answers are shared by the whole process, so they are reset around
 * each test.
 */
#include "ui/house/panel_page.h"

#include "core/data_values.h"
#include "core/panel.h"
#include "core/panel_arrangement.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "support/async.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/menu_button.h"
#include "ui/components/messenger.h"
#include "ui/house/panel_board_view.h"
#include "ui/scope.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::waitUntil;

// A window holding a workspace over the sample household, outside the demonstration so that
// the page can write.
class PanelPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The zoom step and the folded overview live here, outside any page: a value left by an
        // earlier test would change the sizes measured below.
        BoardSettings::shared() = {};
        // With no duration, scrolling to a module leaves no animation running while a test
        // measures the board.
        BoardView::scrollMilliseconds = 0;
        controller = await(openSampleHousehold(QDateTime::currentDateTime(), ControllerOptions {}));
        window = std::make_unique<QWidget>();
        // Owned by the window and created before the workspace, which is built under the same
        // window.
        new Scope(window.get());
        Workspace::Fields fields;
        fields.controller = controller.get();
        workspace = new Workspace(std::move(fields), window.get());
        workspace->resize(1280, 800);
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
        // The copy held here is the panel as it was at the start. Tests that change it must ask
        // the controller for the current one.
        samplePanel = controller->list(u"panel"_s).first();
        homeId = samplePanel->text("homeId");
    }

    // Takes things down from the outside in: widgets first, then the deletions they postponed,
    // then the controller. The workspace holds a bare pointer to the controller, so it must not
    // outlive it.
    void TearDown() override
    {
        // An answer that no dialog used would otherwise be given to the first dialog of the next
        // test.
        DialogService::clearAnswers();
        BoardSettings::shared() = {};
        BoardView::scrollMilliseconds = 350;
        delete workspace;
        window.reset();
        // Objects released with deleteLater wait for an event loop. This deletes them now, while
        // the controller still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        await(controller->shutdown().result());
    }

    // Accepts the id of a home, a panel or a module. The result of openingFor is dereferenced
    // unchecked, so the id must lead to an opening.
    PanelPage *open(const QString &id)
    {
        auto *page
            = new PanelPage(workspace->pageContext(), *PanelPage::openingFor(*controller, id));
        workspace->push(nullptr, page);
        QApplication::processEvents();
        return page;
    }

    // Triggers the menu entry whose text is exactly the one given. When there is none, FAIL marks
    // the test as failed but leaves only this function: the caller goes on.
    void choose(PanelPage *page, const QString &entry)
    {
        for (QAction *action : page->menu()->itemMenu()->actions()) {
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no menu entry " << entry.toStdString();
    }

    QString lastMessage() const { return Messenger::of(workspace)->text(); }

    // Returns null when no listed module bears the mark, which the deletion test relies on to see
    // that the modules are gone.
    EntityPtr moduleNumbered(const QString &number) const
    {
        for (const EntityPtr &module : controller->list(u"circuit"_s)) {
            if (module->text("number") == number)
                return module;
        }
        return nullptr;
    }

    // Declared before the window so that it is destroyed after it, members being destroyed in
    // reverse order.
    std::unique_ptr<OrvoController> controller;
    std::unique_ptr<QWidget> window;
    // The window is its parent and may delete it first; the QPointer then becomes null and the
    // delete in TearDown does nothing.
    QPointer<Workspace> workspace;
    EntityPtr samplePanel;
    QString homeId;
};

TEST_F(PanelPageTest, TheSamplePanelIsSummedUpAboveItsBoard)
{
    PanelPage *page = open(homeId);
    ASSERT_TRUE(page->panel());
    EXPECT_EQ(page->findChild<QLabel *>(u"panelTitle"_s)->text(),
        u"Tableau principal · Entrée, placard sous l’escalier"_s);
    EXPECT_EQ(page->findChild<Pill *>(u"panelSummary"_s)->text(),
        u"17 modules · 3 différentiels · 1 libre"_s);
    auto *check = page->findChild<QAbstractButton *>(u"checkChip"_s);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->text(), u"1 à vérifier"_s);
    const auto meters = page->findChildren<QAbstractButton *>(u"meterChip"_s);
    ASSERT_EQ(meters.size(), 1) << "the water meter has no chip";
    EXPECT_TRUE(meters.first()->text().startsWith(u"Compteur électrique"_s));
    EXPECT_FALSE(page->findChild<QWidget *>(u"panelChoice"_s)) << "one panel, no choice";

    // Every module has its tile, reachable by its id.
    const BoardView *board = page->boardView();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->board()->tiles().size(), 17);
    EXPECT_FALSE(board->unplacedCard());
    EXPECT_TRUE(page->tileOf(moduleNumbered(u"Q11"_s)->id()));

    // The chip keeps only the modules to check: the others fade.
    check->click();
    QApplication::processEvents();
    int faded = 0;
    for (const auto *tile : page->boardView()->board()->tiles())
        faded += tile->dimmed() ? 1 : 0;
    EXPECT_EQ(faded, 16);
}

TEST_F(PanelPageTest, AModuleOpensItsPanelWithTheModuleFound)
{
    // Opened by the module's id alone: the page has to work out the panel that holds it.
    const EntityPtr oven = moduleNumbered(u"Q6"_s);
    PanelPage *page = open(oven->id());
    ASSERT_TRUE(page->panel());
    EXPECT_EQ(page->panel()->id(), samplePanel->id());
    auto *tile = qobject_cast<panel_parts::ModuleTile *>(page->tileOf(oven->id()));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->found());
}

TEST_F(PanelPageTest, TheNumberingSwitchAsksOnlyWhenTurnedOn)
{
    PanelPage *page = open(samplePanel->id());
    // The same menu entry turns the numbering on or off, so the starting state decides what the
    // first choice means.
    ASSERT_TRUE(autoNumbered(*controller, *samplePanel)) << "the sample marks follow places";

    // Off: no question, no mark changed.
    choose(page, u"Repères selon la place (Q1, Q2…)"_s);
    ASSERT_TRUE(waitUntil([&] {
        return lastMessage()
            == u"Les repères ne changeront plus : modifiez-les depuis chaque module."_s;
    }));
    // Read again from the controller, since samplePanel still describes the panel before the
    // change.
    EXPECT_FALSE(autoNumbered(*controller, *controller->find(samplePanel->id())));
    EXPECT_TRUE(moduleNumbered(u"Q1"_s));

    // A mark typed by hand, then on: the question, then every mark follows its place again.
    const EntityPtr first = moduleNumbered(u"Q1"_s);
    // The record is not edited in place: its data is copied, changed, and saved as a new version.
    Json data = first->data();
    data["number"] = "X9";
    auto saving = controller->save(first->copy({ .data = data }));
    await(std::move(saving));

    DialogService::setNextAnswer(QDialog::Rejected);
    choose(page, u"Repères selon la place (Q1, Q2…)"_s);
    // A refusal leaves no message to wait for. The prepared answer being used up is the sign that
    // the question was asked.
    ASSERT_TRUE(waitUntil([] { return !DialogService::hasAnswers(); }));
    QApplication::processEvents();
    EXPECT_EQ(controller->find(first->id())->text("number"), u"X9"_s) << "not confirmed";

    QString asked;
    DialogService::setNextAnswer(
        QDialog::Accepted, [&](QDialog &dialog) { asked = dialog.windowTitle(); });
    choose(page, u"Repères selon la place (Q1, Q2…)"_s);
    ASSERT_TRUE(waitUntil([&] {
        return lastMessage() == u"Les repères suivent maintenant la place des modules."_s;
    }));
    EXPECT_EQ(asked, u"Numéroter selon la place ?"_s);
    EXPECT_EQ(controller->find(first->id())->text("number"), u"Q1"_s);
    EXPECT_TRUE(autoNumbered(*controller, *controller->find(samplePanel->id())));
}

TEST_F(PanelPageTest, TheZoomStepsHoldOnEveryPanelPageOfTheRun)
{
    PanelPage *page = open(homeId);
    BoardView *board = page->boardView();
    EXPECT_FALSE(board->zoomOut()->isEnabled()) << "the smallest size";
    const int smallest = board->board()->tiles().first()->width();
    // 2 × 96 × 0.8 is 153.6, which rounds to 154 pixels.
    EXPECT_EQ(smallest, qRound(2 * 96 * 0.8)) << "a two-slot protector at 0.8";

    board->zoomIn()->click();
    QApplication::processEvents();
    // The board is taken from the page again for the second click, as the first may have replaced
    // it. Two clicks lead from 0.8 to 1.25, the last step.
    page->boardView()->zoomIn()->click();
    QApplication::processEvents();
    board = page->boardView();
    EXPECT_FALSE(board->zoomIn()->isEnabled()) << "the largest size";
    EXPECT_TRUE(board->zoomOut()->isEnabled());
    EXPECT_EQ(board->board()->tiles().first()->width(), 2 * 96 * 1.25);
    // The widest row (nine slots) and the add slot of an editor no longer fit: the overview
    // shows above the board.
    EXPECT_DOUBLE_EQ(board->boardWidth(), 10 * 96 * 1.25 + 28);
    ASSERT_TRUE(waitUntil([&] { return board->overview()->isVisible() == board->wide(); }));
    EXPECT_TRUE(board->wide()) << board->width();

    PanelPage *next = open(samplePanel->id());
    EXPECT_FALSE(next->boardView()->zoomIn()->isEnabled()) << "the size chosen before holds";
    EXPECT_EQ(next->boardView()->board()->tiles().first()->width(), 2 * 96 * 1.25);
}

TEST_F(PanelPageTest, AFoldedOverviewStaysFolded)
{
    // Set before the page opens, so that its board is built at the largest size from the start.
    BoardSettings::shared().zoomStep = 2;
    PanelPage *page = open(homeId);
    // At 700 pixels the board is sure to be wider than its view, without which there would be no
    // overview to fold.
    page->resize(700, 800);
    QApplication::processEvents();
    ASSERT_TRUE(page->boardView()->wide());
    ASSERT_EQ(page->boardView()->overview()->lines().size(), 3);
    page->boardView()->overview()->toggle()->click();
    QApplication::processEvents();
    EXPECT_FALSE(BoardSettings::shared().overviewOpen);
    EXPECT_TRUE(page->boardView()->overview()->lines().isEmpty());
    // A second page knows nothing of the first: it can only learn of the folding from the shared
    // settings.
    PanelPage *next = open(homeId);
    EXPECT_TRUE(next->boardView()->overview()->lines().isEmpty());
}

TEST_F(PanelPageTest, DeletingThePanelAsksThenShowsTheHomeWithoutPanel)
{
    PanelPage *page = open(homeId);
    DialogService::setNextAnswer(QDialog::Rejected);
    choose(page, u"Supprimer ce tableau"_s);
    ASSERT_TRUE(waitUntil([] { return !DialogService::hasAnswers(); }));
    QApplication::processEvents();
    // Once refused, the deletion must leave the record untouched.
    EXPECT_FALSE(controller->find(samplePanel->id())->deleted());

    QString asked;
    DialogService::setNextAnswer(
        QDialog::Accepted, [&](QDialog &dialog) { asked = dialog.windowTitle(); });
    choose(page, u"Supprimer ce tableau"_s);
    ASSERT_TRUE(waitUntil([&] { return !page->panel(); }));
    EXPECT_TRUE(asked.contains(u"Tableau principal"_s)) << asked.toStdString();
    // A deleted record can still be found by its id, marked as deleted, whereas the list of
    // modules no longer returns the panel's own.
    EXPECT_TRUE(controller->find(samplePanel->id())->deleted());
    EXPECT_FALSE(moduleNumbered(u"Q1"_s)) << "its modules went with it";
    EXPECT_FALSE(page->menu()->isVisible());
    EXPECT_FALSE(page->boardView());
}

TEST_F(PanelPageTest, ARowAddedFromTheBoardIsNumberedAfterTheOthers)
{
    PanelPage *page = open(homeId);
    auto *add = page->findChild<QAbstractButton *>(u"addRow"_s);
    ASSERT_TRUE(add);
    add->click();
    // Waits for the stored rows first, three in the sample and four after the click; the board is
    // checked separately because it follows later.
    ASSERT_TRUE(waitUntil(
        [&] { return rowsOf(*controller, *controller->find(samplePanel->id())).size() == 4; }));
    const QList<PanelRow> rows = rowsOf(*controller, *controller->find(samplePanel->id()));
    EXPECT_EQ(rows.last().label, u"Rangée 4"_s);
    EXPECT_EQ(rows.last().id.size(), 8);
    // The board view may be missing for a moment while the page refreshes, hence the test for null
    // before its rows are counted.
    ASSERT_TRUE(waitUntil(
        [&] { return page->boardView() && page->boardView()->board()->rowCount() == 4; }));
}

} // namespace
} // namespace toravel
