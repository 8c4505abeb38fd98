/*
 * Exercises the electrical panel page from opening to export: summary line, chips, numbering
 * switch, zoom, deletion, CSV file, first-panel dialog, preview, documents card and route. The
 * cases open a page with a home, panel or module id, act on it through taps, menu entries and
 * dialogs, then compare the widgets with the records the controller holds. Saves and redraws
 * finish after the action returns, so a case waits on a condition before reading and asks the page
 * for its board again instead of keeping an old pointer. A dialog handler must be in place before
 * the action that opens the dialog. Zoom and the folded overview sit in BoardSettings::shared(),
 * which outlives a page.
 */
#include "panel_fixture.h"

#include "support/person.h"
#include "support/person_dialogs.h"
#include "ui/components/page_body.h"
#include "ui/house/panel/panel_csv.h"

#include <QFile>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using panel_test::PanelPageTest;
using test::await;
using test::waitUntil;

TEST_F(PanelPageTest, TheSamplePanelIsSummedUpAboveItsBoard)
{
    // The id is the home's, and the page finds the panel from it; other cases pass a panel's or a
    // module's id to the same call.
    PanelPage *page = open(homeId);
    ASSERT_TRUE(page->panel());
    EXPECT_EQ(page->findChild<ElidedLabel *>(u"panelTitle"_s)->text(),
        u"Tableau principal · Entrée, placard sous l’escalier"_s);
    EXPECT_EQ(page->findChild<Pill *>(u"panelSummary"_s)->text(),
        u"17 modules · 3 différentiels · 1 libre"_s);
    auto *check = page->findChild<QAbstractButton *>(u"checkChip"_s);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->text(), u"1 à vérifier"_s);
    // The chips are gathered as a list so that a second one, such as a chip for the water meter,
    // would make the count 2 and fail the case.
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
    house::test::tap(check);
    // The dimming is read after the pending events have run, and the loop below asks the page for
    // its board again in case the tap had it redrawn.
    QApplication::processEvents();
    int faded = 0;
    for (const auto *tile : page->boardView()->board()->tiles())
        faded += tile->dimmed() ? 1 : 0;
    // One module of the 17 is to check, as the chip's text says, so 17 - 1 = 16 tiles fade.
    EXPECT_EQ(faded, 16);
}

TEST_F(PanelPageTest, AModuleOpensItsPanelWithTheModuleFound)
{
    const EntityPtr oven = moduleNumbered(u"Q6"_s);
    PanelPage *page = open(oven->id());
    ASSERT_TRUE(page->panel());
    EXPECT_EQ(page->panel()->id(), samplePanel->id());
    // The tile comes back as a plain widget; the cast gives access to found() and yields null if
    // the widget is of another type.
    auto *tile = qobject_cast<panel_drawing::ModuleTile *>(page->tileOf(oven->id()));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->found());
}

TEST_F(PanelPageTest, TheNumberingSwitchAsksOnlyWhenTurnedOn)
{
    PanelPage *page = open(samplePanel->id());
    // The case depends on numbering being on at the start: were it off, the first choice below
    // would turn it on and bring up the question.
    ASSERT_TRUE(autoNumbered(*controller, *samplePanel)) << "the sample marks follow places";

    // Off: no question, no mark changed.
    choose(page, u"Repères selon la place (Q1, Q2…)"_s);
    ASSERT_TRUE(waitUntil([&] {
        return lastMessage()
            == u"Les repères ne changeront plus : modifiez-les depuis chaque module."_s;
    }));
    // The panel is looked up by id so that the answer comes from the controller's present record,
    // not from the one fetched for samplePanel earlier. Q1 still being found shows that switching
    // off leaves the marks alone.
    EXPECT_FALSE(autoNumbered(*controller, *controller->find(samplePanel->id())));
    EXPECT_TRUE(moduleNumbered(u"Q1"_s));

    // A mark typed by hand, then on: the question, then every mark follows its place again.
    const EntityPtr first = moduleNumbered(u"Q1"_s);
    // The module is followed by its id from here on, since looking it up by Q1 stops working once
    // its number is X9. Numbering is off at this point, so the save does not put Q1 back.
    Json data = first->data();
    data["number"] = "X9";
    auto saving = controller->save(first->copy({ .data = data }));
    await(std::move(saving));

    // First the refusal: the handler closes the dialog without confirming, and it is registered
    // before choose() because that call is what opens the dialog.
    test::person::whenDialogOpens([](QDialog &dialog) { test::person::dismiss(&dialog); });
    choose(page, u"Repères selon la place (Q1, Q2…)"_s);
    ASSERT_TRUE(test::person::dialogsAnswered());
    QApplication::processEvents();
    // X9 still standing shows that no mark is recounted before the person agrees.
    EXPECT_EQ(controller->find(first->id())->text("number"), u"X9"_s) << "not confirmed";

    // The title is copied out while the dialog is open, because the check on it comes after the
    // wait, when the dialog may be gone.
    QString asked;
    test::person::whenDialogOpens([&](QDialog &dialog) {
        asked = dialog.windowTitle();
        test::person::clickButton(dialog, u"Numéroter"_s);
    });
    choose(page, u"Repères selon la place (Q1, Q2…)"_s);
    ASSERT_TRUE(waitUntil([&] {
        return lastMessage() == u"Les repères suivent maintenant la place des modules."_s;
    }));
    EXPECT_EQ(asked, u"Numéroter selon la place ?"_s);
    // Confirming overwrites the hand-typed mark: X9 becomes Q1 again because the module still
    // stands in the place that gives Q1. That loss is why the switch asks in this direction.
    EXPECT_EQ(controller->find(first->id())->text("number"), u"Q1"_s);
    EXPECT_TRUE(autoNumbered(*controller, *controller->find(samplePanel->id())));
}

TEST_F(PanelPageTest, TheZoomStepsHoldOnEveryPanelPageOfTheRun)
{
    PanelPage *page = open(homeId);
    BoardView *board = page->boardView();
    EXPECT_FALSE(board->zoomOut()->isEnabled()) << "the smallest size";
    const int smallest = board->board()->tiles().first()->width();
    // 2 × 96 × 0.8 is 153.6, so the expected width has to be rounded, to 154.
    EXPECT_EQ(smallest, qRound(2 * 96 * 0.8)) << "a two-slot protector at 0.8";

    house::test::tap(board->zoomIn());
    QApplication::processEvents();
    // The button is fetched from the page again, as the first tap may have replaced the board it
    // belonged to. Two taps lead from the smallest size to the largest.
    house::test::tap(page->boardView()->zoomIn());
    QApplication::processEvents();
    board = page->boardView();
    EXPECT_FALSE(board->zoomIn()->isEnabled()) << "the largest size";
    EXPECT_TRUE(board->zoomOut()->isEnabled());
    // A two-slot tile is now 2 × 96 × 1.25 = 240 wide. For the whole board the sum is ten slots,
    // nine plus the add slot: 10 × 96 × 1.25 = 1200, and 28 more makes 1228.
    EXPECT_EQ(board->board()->tiles().first()->width(), 2 * 96 * 1.25);
    // The widest row (nine slots) and the add slot of an editor no longer fit: the overview
    // shows above the board.
    EXPECT_DOUBLE_EQ(board->boardWidth(), 10 * 96 * 1.25 + 28);
    // The overview appears or hides after the layout, so the wait is for it to agree with wide();
    // the next check then requires that the board really is in the wide case.
    ASSERT_TRUE(waitUntil([&] { return board->overview()->isVisible() == board->wide(); }));
    EXPECT_TRUE(board->wide()) << board->width();

    PanelPage *next = open(samplePanel->id());
    // The second page gets no tap of its own: its size can come only from the step the first page
    // left in the shared settings.
    EXPECT_FALSE(next->boardView()->zoomIn()->isEnabled()) << "the size chosen before holds";
    EXPECT_EQ(next->boardView()->board()->tiles().first()->width(), 2 * 96 * 1.25);
}

TEST_F(PanelPageTest, AFoldedOverviewStaysFolded)
{
    // The step is set before the page is opened so that the board is drawn at that size from the
    // start.
    BoardSettings::shared().zoomStep = 2;
    PanelPage *page = open(homeId);
    // A width of 700 makes the board overflow, which the overview needs in order to show; the
    // assertion on wide() guards that premise before the toggle is tapped.
    page->resize(700, 800);
    QApplication::processEvents();
    ASSERT_TRUE(page->boardView()->wide());
    // One line for each of the sample panel's three rows.
    ASSERT_EQ(page->boardView()->overview()->lines().size(), 3);
    house::test::tap(page->boardView()->overview()->toggle());
    QApplication::processEvents();
    // The fold is written to the shared settings as well as applied to the page, and that is what
    // the page opened next reads.
    EXPECT_FALSE(BoardSettings::shared().overviewOpen);
    EXPECT_TRUE(page->boardView()->overview()->lines().isEmpty());
    PanelPage *next = open(homeId);
    EXPECT_TRUE(next->boardView()->overview()->lines().isEmpty());
}

// On a low window a wide board opens under its overview, below what shows, and is built once
// the page is painted: Tab still goes from the magnifier to the board's first row, and a page
// scrolled down to the board stays where it is when the board is drawn again.
TEST_F(PanelPageTest, ABoardBelowTheWindowKeepsItsTabOrderAndThePlaceScrolledTo)
{
    namespace person = test::person;
    BoardSettings::shared().zoomStep = 1;
    resize(QSize(900, 300));
    PanelPage *page = open(homeId);
    // Rows and tiles are read further down, so the case first waits for the late drawing of the
    // board to be complete.
    ASSERT_TRUE(waitUntil([&] { return page->boardView()->whole(); }));
    ASSERT_TRUE(page->boardView()->wide());
    // Key presses need a widget with the focus, hence the activated window and the wait before the
    // first Tab.
    window->activateWindow();
    ASSERT_TRUE(waitUntil([] { return person::focused() != nullptr; }));
    QAbstractButton *zoomIn = page->boardView()->zoomIn();
    // The limit of 200 presses ends the loop if the tab order never reaches the magnifier; the
    // assertion after it then reports the failure.
    for (int presses = 0; presses < 200 && person::focused() != zoomIn; ++presses)
        person::press(Qt::Key_Tab);
    ASSERT_EQ(person::focused(), zoomIn);
    person::press(Qt::Key_Tab);
    EXPECT_TRUE(page->boardView()->board()->row(0)->isAncestorOf(person::focused()))
        << "Tab went to " << person::focused()->objectName().toStdString();

    QScrollBar *bar = page->findChild<PageBody *>()->verticalScrollBar();
    QWidget *legend = page->findChild<QWidget *>(u"panelLegend"_s);
    ASSERT_TRUE(legend);
    person::scrollTo(legend);
    const int scrolled = bar->value();
    // At 0 the final comparison would prove nothing, since a bar reset to the top would also read
    // 0.
    ASSERT_GT(scrolled, 0);
    // A QPointer turns null when its widget is destroyed, so the wait on !before proves that the
    // old board is gone. The saved change is a width because that forces a new board, while a
    // rename would leave the old one standing.
    const QPointer<BoardView> before = page->boardView();
    changeElsewhere(moduleNumbered(u"Q6"_s)->id(), "modules", 2);
    ASSERT_TRUE(waitUntil([&] { return !before && page->boardView()->whole(); }));
    // Lets late layout work run before the comparison, so that a scroll bar moved at the last
    // moment is noticed.
    settle();
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(PanelPageTest, DeletingThePanelAsksThenShowsTheHomeWithoutPanel)
{
    PanelPage *page = open(homeId);
    test::person::whenDialogOpens([](QDialog &dialog) { test::person::dismiss(&dialog); });
    choose(page, u"Supprimer ce tableau"_s);
    ASSERT_TRUE(test::person::dialogsAnswered());
    QApplication::processEvents();
    // Closing the question counts as a refusal: the record must not be marked as deleted.
    EXPECT_FALSE(controller->find(samplePanel->id())->deleted());

    QString asked;
    test::person::whenDialogOpens([&](QDialog &dialog) {
        asked = dialog.windowTitle();
        test::person::clickButton(dialog, u"Supprimer"_s);
    });
    choose(page, u"Supprimer ce tableau"_s);
    // The page follows the records, so its panel turning null is the sign that the deletion has
    // reached it.
    ASSERT_TRUE(waitUntil([&] { return !page->panel(); }));
    EXPECT_TRUE(asked.contains(u"Tableau principal"_s)) << asked.toStdString();
    // Deletion marks the record instead of dropping it: find() still returns the panel, with
    // deleted() set.
    EXPECT_TRUE(controller->find(samplePanel->id())->deleted());
    EXPECT_FALSE(moduleNumbered(u"Q1"_s)) << "its modules went with it";
    EXPECT_FALSE(page->menu()->isVisible());
    EXPECT_FALSE(page->boardView());
}

TEST_F(PanelPageTest, TheExportSaysSoOnlyOnceTheFileIsWritten)
{
    PanelPage *page = open(samplePanel->id());
    Messenger *messenger = Messenger::of(workspace);
    // Runs one export and returns the message it left on screen, or an empty text if there is
    // none. A path is what the picker will answer; nullopt stands for a cancelled choice.
    const auto exported = [&](const std::optional<QString> &path) {
        // Clears the message of the previous run, which could otherwise be taken for the result of
        // this one.
        messenger->hideCurrent();
        picker->setNextSavePath(path);
        // The picker's list of proposed names grows when it is asked for a file, so comparing with
        // the size taken beforehand tells whether this export got that far.
        const qsizetype asked = picker->proposedNames().size();
        choose(page, u"Exporter la liste (CSV)"_s);
        waitUntil([&] { return picker->proposedNames().size() > asked; });
        // A chosen file always ends with a message; a cancelled choice must leave none.
        if (picker->proposedNames().size() > asked && path)
            waitUntil([&] { return messenger->isVisible(); });
        QApplication::processEvents();
        return messenger->isVisible() ? lastMessage() : QString();
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tableau.csv"_s);
    EXPECT_EQ(exported(path), u"Tableau exporté."_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes on disk must equal what panel_csv::fileOf builds for the same panel, so a partial
    // or re-encoded write fails here.
    EXPECT_EQ(file.readAll(), panel_csv::fileOf(*controller, *samplePanel));

    // A write that fails says so, and never that the panel was exported; a cancelled choice
    // says nothing.
    EXPECT_EQ(exported(folder.filePath(u"absent/tableau.csv"_s)), components::saveFailureText());
    // The failure message of the export just above was hidden at the start of this run, so an
    // empty result really means that cancelling said nothing.
    EXPECT_EQ(exported(std::nullopt), QString());
}

TEST_F(PanelPageTest, ARowAddedFromTheBoardIsNumberedAfterTheOthers)
{
    PanelPage *page = open(homeId);
    auto *add = page->findChild<QAbstractButton *>(u"addRow"_s);
    ASSERT_TRUE(add);
    house::test::tap(add);
    ASSERT_TRUE(waitUntil(
        [&] { return rowsOf(*controller, *controller->find(samplePanel->id())).size() == 4; }));
    const QList<PanelRow> rows = rowsOf(*controller, *controller->find(samplePanel->id()));
    EXPECT_EQ(rows.last().label, u"Rangée 4"_s);
    // Eight characters is also the length of the ids that newPanel gives its rows.
    EXPECT_EQ(rows.last().id.size(), 8);
    // The record has its fourth row before the page has caught up, hence a second wait, which also
    // allows for a moment without a board.
    ASSERT_TRUE(waitUntil(
        [&] { return page->boardView() && page->boardView()->board()->rowCount() == 4; }));
}

// A home without panel: the hint, then the dialog that describes the first one.
TEST_F(PanelPageTest, TheFirstPanelOfAHomeIsDescribedFromTheEmptyPage)
{
    QString otherHome;
    for (const EntityPtr &home : controller->list(u"home"_s)) {
        if (home->id() != homeId)
            otherHome = home->id();
    }
    ASSERT_FALSE(otherHome.isEmpty());
    PanelPage *page = open(otherHome);
    EXPECT_FALSE(page->panel());
    EXPECT_FALSE(page->menu()->isVisible());
    auto *describe = page->findChild<QAbstractButton *>(u"emptyHintAction"_s);
    ASSERT_TRUE(describe);
    EXPECT_EQ(describe->text(), u"Décrire mon tableau"_s);

    QString name;
    QStringList counts;
    // Starts as true so that the false expected later can only come from the dialog handler having
    // run.
    bool fewerAtOne = true;
    test::person::whenDialogOpens([&](QDialog &dialog) {
        name = dialog.findChild<QLineEdit *>(u"field0"_s)->text();
        // The blanks around the name must be trimmed before saving: the stored location is
        // expected to be exactly "Cellier".
        test::person::retype(dialog.findChild<QLineEdit *>(u"field1"_s), u"  Cellier  "_s);
        auto *fewer = dialog.findChild<QAbstractButton *>(u"fewerRows"_s);
        auto *count = dialog.findChild<QLabel *>(u"rowCount"_s);
        counts.append(count->text());
        // Two taps take the count from 3 to 2 to 1, where the button goes disabled: the dialog
        // cannot describe a panel with zero rows this way.
        house::test::tap(fewer);
        house::test::tap(fewer);
        counts.append(count->text());
        fewerAtOne = fewer->isEnabled();
        test::person::clickButton(dialog, u"Créer"_s);
    });
    house::test::tap(describe);
    // The same page goes from empty to showing the new panel, without being opened again.
    ASSERT_TRUE(waitUntil([&] { return page->panel() != nullptr; }));
    EXPECT_EQ(name, u"Tableau principal"_s) << "the first panel of the home";
    EXPECT_EQ(counts, QStringList({ u"3 rangées"_s, u"1 rangée"_s }));
    EXPECT_FALSE(fewerAtOne);
    const Entity &made = *page->panel();
    EXPECT_EQ(made.text("homeId"), otherHome);
    EXPECT_EQ(made.text("location"), u"Cellier"_s);
    // The fallback is false, so a record without the key fails as surely as one with numbering
    // off.
    EXPECT_EQ(made.data().value("autoNumber", false), true);
    const QList<PanelRow> rows = rowsOf(*controller, made);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().label, u"Rangée 1"_s);
    ASSERT_TRUE(waitUntil([&] { return page->boardView() != nullptr; }));
}

TEST_F(PanelPageTest, ANewPanelFromBlankTextsAndItsKeysInOrder)
{
    // The title is blanks and the location empty: the first falls back to a default title, and the
    // second leaves its key out instead of storing an empty text.
    const Entity blank = newPanel(*controller, homeId, u"   "_s, u""_s, 3);
    EXPECT_EQ(blank.text("title"), u"Tableau électrique"_s);
    EXPECT_FALSE(blank.data().contains("location"));
    QStringList keys;
    for (const auto &item : blank.data().items())
        keys.append(QString::fromStdString(item.key()));
    // This order is not alphabetical, so it holds only if the record keeps its keys in the order
    // they were put in.
    EXPECT_EQ(keys, QStringList({ u"title"_s, u"homeId"_s, u"autoNumber"_s, u"rows"_s }));
    const QList<PanelRow> rows = rowsOf(*controller, blank);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(2).label, u"Rangée 3"_s);
    // The set has three entries only if the three row ids all differ.
    EXPECT_EQ(QSet<QString>({ rows.at(0).id, rows.at(1).id, rows.at(2).id }).size(), 3);
    EXPECT_EQ(rows.at(0).id.size(), 8);
    EXPECT_EQ(blank.visibility(), u"household"_s);
    EXPECT_EQ(rowCountText(12), u"12 rangées"_s);
}

TEST_F(PanelPageTest, ThePreviewDrawsEveryRowWithABoxPerModule)
{
    int taps = 0;
    PanelPreview preview(*controller, *samplePanel, [&] { ++taps; });
    EXPECT_EQ(preview.findChildren<QWidget *>(u"previewRow"_s).size(), 3);
    const auto boxes = preview.findChildren<QWidget *>(u"previewBox"_s);
    ASSERT_EQ(boxes.size(), 17);
    // A slot is 12 wide in the preview, so two slots make 24.
    EXPECT_EQ(boxes.first()->width(), 24) << "a protector of two slots";
    EXPECT_EQ(boxes.at(1)->toolTip(),
        u"Q1 · Éclairage rez-de-chaussée · Entrée, Salon, Cuisine"_s.toHtmlEscaped());
    preview.show();
    // The tap goes to a real window, which has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    house::test::tap(&preview);
    EXPECT_EQ(taps, 1);
    // Measures a module made from raw JSON without saving it. A missing or non-numeric "modules"
    // counts as one slot, 12 wide, and 6 slots give 6 × 12 = 72.
    const auto widthOf = [](const char *data) {
        return PanelPreview::boxWidth(
            Entity(u"m"_s, u"circuit"_s, u"u1"_s, u"h1"_s, Json::parse(data), u"household"_s));
    };
    EXPECT_EQ(widthOf(R"({})"), 12);
    EXPECT_EQ(widthOf(R"({"modules": "x"})"), 12);
    EXPECT_EQ(widthOf(R"({"modules": 6})"), 72) << "the preview keeps the record's width";
}

// The card of the panel's photos and diagrams: each says where its file is, and a person adds
// another from the page, filed under the panel of this home.
TEST_F(PanelPageTest, ThePanelsPhotosSayWhereTheirFileIsAndAnotherIsAddedFromThePage)
{
    fileDiagram(u"Schéma du tableau"_s);
    PanelPage *page = open(samplePanel->id());
    QWidget *card = nullptr;
    // The search for the card is repeated inside the wait, because the card may not exist or be
    // visible right after the page opens.
    ASSERT_TRUE(waitUntil([&] {
        card = page->findChild<QWidget *>(u"panelDocuments"_s);
        return card && card->isVisible();
    }));
    QStringList rows;
    for (const ItemTile *tile : card->findChildren<ItemTile *>())
        rows.append(tile->title() + u" · "_s + tile->subtitle());
    EXPECT_EQ(rows, QStringList { u"Schéma du tableau · Envoi en attente"_s });

    auto *add = card->findChild<QPushButton *>(u"addPanelDocument"_s);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), u"Ajouter une photo ou un PDF"_s);
    test::person::scrollTo(add);
    test::person::click(add);
    EntityForm *form = openedForm();
    ASSERT_TRUE(form);
    // The form has to come already filled in with the kind, category and home; those values tie
    // the new document to this panel.
    EXPECT_EQ(form->draft().kind(), u"document"_s);
    EXPECT_EQ(dataText(form->draft().values(), "category"), u"Tableau électrique"_s);
    EXPECT_EQ(dataText(form->draft().values(), "homeId"), homeId);
    test::giveUp(form);
}

TEST_F(PanelPageTest, ThePanelRouteAnswersEveryIdAndTheHomeLeadsToIt)
{
    // This page is not pushed onto the workspace, so the unique_ptr destroys it at the end of the
    // case; the home page below is handed to the workspace instead.
    std::unique_ptr<QWidget> unknown(
        routes::pageFor(Route::panel({ .homeId = u"nothing"_s }), workspace->pageContext()));
    auto *empty = qobject_cast<PanelPage *>(unknown.get());
    ASSERT_TRUE(empty) << "an unknown id shows a home without panel, never no page";

    QWidget *home = routes::pageFor(Route::home(homeId), workspace->pageContext());
    workspace->push(nullptr, home);
    QApplication::processEvents();
    // The house page's panel card opens the panel.
    auto *openPanel = home->findChild<QWidget *>(u"panelCard"_s)
                          ->findChild<QAbstractButton *>(u"sectionCardHeader"_s);
    ASSERT_TRUE(openPanel);
    house::test::tap(openPanel);
    QApplication::processEvents();
    auto *shown = qobject_cast<PanelPage *>(workspace->currentNavigator()->top());
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->panel());
    EXPECT_EQ(shown->panel()->id(), samplePanel->id());
}

} // namespace
} // namespace toravel
