/*
 * Drives the documents tab in a real workspace over a sample household, with papers saved through
 * the controller as a test needs them. The window is made narrow or wide, since the tab lays
 * itself out differently from a width of 900 on, and the tests read the lists, chips, counts and
 * headings that come out. Widgets may be replaced when records or choices change, so tests look
 * them up again after a change, and wait or process events before they read. The last two tests do
 * without the fixture: one needs its own controller options, the other calls the row functions
 * directly.
 */
#include "ui/documents/documents_tab.h"

#include "core/documents.h"
#include "core/queries.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "design.h"
#include "support/async.h"
#include "support/looks.h"
#include "support/person.h"
#include "support/screenshots.h"
#include "ui/components/panel.h"
#include "ui/components/search_field.h"
#include "ui/components/tiles.h"
#include "ui/documents/document_list.h"
#include "ui/documents/rubric_documents.h"
#include "ui/forms/form_inputs.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeZone>
#include <QUuid>
#include <QVBoxLayout>

namespace toravel {
namespace {

namespace person = toravel::test::person;

using namespace Qt::StringLiterals;
using test::await;

// An empty holder or expiry is left out of the document's data instead of being written as empty
// text.
struct TabPaper {
    QString title;
    QString category;
    QString holder = {};
    QString expires = {};
};

// The sample household (which keeps no document) in a window, with documents added as the
// test needs them.
class DocumentsTabTest : public ::testing::Test {
protected:
    // Each test gets a household of its own, so papers added in one do not show in another.
    void SetUp() override
    {
        controller = await(openSampleHousehold(QDateTime::currentDateTime(), ControllerOptions {}));
        window = std::make_unique<QWidget>();
        new Scope(window.get());
        auto *layout = new QVBoxLayout(window.get());
        // Without margins the workspace fills the window, so the window's width is the one that
        // decides between the narrow and the wide layout.
        layout->setContentsMargins(0, 0, 0, 0);
        Workspace::Fields fields;
        fields.controller = controller.get();
        workspace = new Workspace(std::move(fields), window.get());
        layout->addWidget(workspace);
    }
    void TearDown() override
    {
        // The order matters. The workspace points to the controller and goes first, then the
        // window, then the widgets whose deletion was put off; the controller is shut down once
        // nothing on screen can use it.
        delete workspace;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        await(controller->shutdown().result());
    }

    // Saves the papers in one call, as records alone: no file goes into the vault with them.
    void add(const QList<TabPaper> &papers)
    {
        QList<Entity> records;
        int n = 0;
        for (const TabPaper &paper : papers) {
            // The title is part of the bytes, so papers with different titles differ in content
            // too.
            const QByteArray bytes = "%PDF-" + paper.title.toUtf8();
            Json data = documents::documentData({ bytes, paper.title + u".pdf"_s });
            data["title"] = paper.title.toStdString();
            data["category"] = paper.category.toStdString();
            if (!paper.holder.isEmpty())
                data["holder"] = paper.holder.toStdString();
            if (!paper.expires.isEmpty())
                data["expires"] = paper.expires.toStdString();
            // Distinct stamps, the first paper the latest.
            const QString stamp = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC)
                                      .addSecs(-60 * n++)
                                      .toString(Qt::ISODateWithMs);
            // The first paper is stamped 12:00, the second 11:59, the third 11:58. Another call
            // starts at 12:00 again, so papers from two calls can share a stamp. The record is
            // built with the constructor because it takes the stamp as an argument.
            records.append(Entity(QUuid::createUuid().toString(QUuid::WithoutBraces), u"document"_s,
                controller->userId(), controller->householdId(), data, u"household"_s, 0, false, {},
                {}, stamp));
        }
        await(controller->saveAll(records));
    }

    // Can be called again in a test for another size. The tab belongs to the workspace, so the
    // pointer is good as long as that lives.
    DocumentsTab *show(QSize size)
    {
        window->resize(size);
        window->show();
        workspace->select(3);
        QApplication::processEvents();
        // From wide to narrow, the wide layout's least width holds the first resize back, as
        // it holds a person's hand until the layout changes.
        window->resize(size);
        QApplication::processEvents();
        // The fourth tab has to be the documents tab; with another page on top the cast gives
        // null.
        auto *tab = qobject_cast<DocumentsTab *>(workspace->currentNavigator()->top());
        EXPECT_NE(tab, nullptr);
        // Followed by a turn of events, so that the widgets a test reads next stand for the
        // records saved before.
        tab->ensureRefreshed();
        QApplication::processEvents();
        return tab;
    }

    // A row without a record is a heading and gets "# " in front, so that one list of texts shows
    // both the order and the grouping: "# Pour tout le foyer", then "Avis d’imposition".
    static QStringList titles(DocumentList *list)
    {
        QStringList texts;
        for (const HeadedRow &row : list->rowsModel()->rows())
            texts.append(row.record ? row.record->title() : u"# "_s + row.heading);
        return texts;
    }

    std::unique_ptr<OrvoController> controller;
    std::unique_ptr<QWidget> window;
    // Turns null if the window deletes the workspace first, in which case the delete in TearDown()
    // does nothing.
    QPointer<Workspace> workspace;
};

TEST_F(DocumentsTabTest, AnEmptyHouseholdOnANarrowWindowShowsItsHints)
{
    // 600 is below 900, so this is the narrow layout.
    DocumentsTab *tab = show({ 600, 900 });
    EXPECT_FALSE(tab->wideLayout());
    QStringList headings;
    // Labels that exist but are hidden do not count, as a person would not see them.
    for (auto *label : tab->findChildren<QLabel *>(u"heading"_s))
        if (label->isVisibleTo(tab))
            headings.append(label->text());
    EXPECT_EQ(headings, (QStringList { u"Papiers importants"_s, u"Rubriques"_s }));
    QStringList actions;
    for (auto *button : tab->findChildren<QPushButton *>())
        if (button->isVisibleTo(tab))
            actions.append(button->text());
    EXPECT_TRUE(actions.contains(u"Ajouter un papier"_s));
    EXPECT_TRUE(actions.contains(u"Importer un document"_s));
    EXPECT_EQ(tab->importRubric(), std::nullopt) << "narrow: no category";
}

TEST_F(DocumentsTabTest, TheLatestAdditionsShowFromSixDocuments)
{
    QList<TabPaper> papers;
    // Five papers, one short of the six from which the latest additions show: the block has to be
    // missing first and appear with the paper added below.
    for (int i = 0; i < 5; ++i)
        papers.append({ u"Facture %1"_s.arg(i), u"Factures"_s });
    add(papers);
    DocumentsTab *tab = show({ 600, 900 });
    EXPECT_EQ(tab->findChild<QFrame *>(u"recent"_s), nullptr);
    add({ { u"Facture 5"_s, u"Factures"_s } });
    tab->ensureRefreshed();
    QApplication::processEvents();
    auto *recent = tab->findChild<QFrame *>(u"recent"_s);
    ASSERT_NE(recent, nullptr);
    // Six papers, cut to three rows.
    EXPECT_EQ(titles(recent->findChild<DocumentList *>()).size(), 3);
    const QList<RubricRow *> rows = tab->findChildren<RubricRow *>();
    // The category "Factures" belongs to the rubric "Factures et garanties", so the six papers
    // share one row. A narrow window shows just that one, where a wide one lists six rubrics.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front()->rubric(), u"Factures et garanties"_s);
}

TEST_F(DocumentsTabTest, ImportantPapersByHolderAndCategoryChips)
{
    const QStringList holders = toravel::holders(*controller);
    // The papers below are given to the first two holders, so the sample household has to have
    // both.
    ASSERT_GE(holders.size(), 2);
    // Added out of order on purpose: the tax notice comes first here and last in the list expected
    // below.
    add({ { u"Avis d’imposition"_s, u"Impôts"_s }, { u"Passeport"_s, u"Identité"_s, holders.at(1) },
        { u"Carte Vitale"_s, u"Santé"_s, holders.at(0) },
        { u"Carte d’identité"_s, u"Identité"_s, holders.at(0) } });
    DocumentsTab *tab = show({ 600, 900 });
    auto *view = tab->findChild<RubricDocuments *>();
    ASSERT_NE(view, nullptr);
    // In fatal mode the first breach of the item model rules ends the run. The tester keeps
    // checking as the model changes, for as long as it lives.
    QAbstractItemModelTester tester(
        view->list()->rowsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Holders come in the order that holders() gives them, and papers without a holder come last
    // under a heading of their own.
    EXPECT_EQ(titles(view->list()),
        (QStringList { u"# "_s + holders.at(0), u"Carte d’identité"_s, u"Carte Vitale"_s,
            u"# "_s + holders.at(1), u"Passeport"_s, u"# Pour tout le foyer"_s,
            u"Avis d’imposition"_s }));
    EXPECT_EQ(view->chips()->texts(),
        (QStringList { u"Tous"_s, u"Identité"_s, u"Santé"_s, u"Impôts"_s }));
    // Chip 0 is "Tous", so chip 1 is "Identité".
    person::click(view->chips()->chip(1));
    QApplication::processEvents();
    // Looked up again, since the click may have put another view in place of the first.
    view = tab->findChild<RubricDocuments *>();
    QStringList shown = titles(view->list());
    // Counts the headings. Both holders have an identity paper, while the group for the whole
    // household held just the tax notice, so its heading goes and two remain.
    EXPECT_EQ(shown.filter(u"#"_s).size(), 2);
    EXPECT_FALSE(shown.contains(u"Carte Vitale"_s));
    EXPECT_TRUE(view->chips()->chip(1)->isChecked());
}

TEST_F(DocumentsTabTest, SearchingNamesEveryRubric)
{
    add({ { u"Assurance maison 2025"_s, u"Assurances"_s }, { u"Facture maison"_s, u"Maison"_s },
        { u"Assurance auto 2025"_s, u"Véhicule"_s } });
    DocumentsTab *tab = show({ 1280, 800 });
    person::click(tab->search()->edit());
    // Typed in capitals with two spaces: case and extra spaces must not matter, and the words need
    // not be neighbours, since "Assurance maison 2025" has another one between them. "Facture
    // maison" has neither word.
    person::type(u"ASSURANCE  2025"_s);
    QApplication::processEvents();
    auto *list = tab->findChild<DocumentList *>();
    ASSERT_NE(list, nullptr);
    QStringList found = titles(list);
    // Sorted because the order of the results is not what is tested here.
    found.sort();
    EXPECT_EQ(found, (QStringList { u"Assurance auto 2025"_s, u"Assurance maison 2025"_s }));
    QStringList subtitles;
    for (int row = 0; row < 2; ++row)
        subtitles.append(
            list->rowsModel()->index(row).data(HeadedRecordsModel::SubtitleRole).toString());
    subtitles.sort();
    // In the results a subtitle starts with the rubric and then gives the category. Just the start
    // is compared, as more can follow. Once sorted, "Papiers importants" comes before "Véhicules".
    EXPECT_TRUE(subtitles.at(0).startsWith(u"Papiers importants · Assurances"_s))
        << subtitles.at(0).toStdString();
    EXPECT_TRUE(subtitles.at(1).startsWith(u"Véhicules · Véhicule"_s))
        << subtitles.at(1).toStdString();
    // Selects the former search, so that the next word replaces it instead of being added to it.
    person::press(Qt::Key_A, Qt::ControlModifier);
    person::type(u"passeport"_s);
    QApplication::processEvents();
    EXPECT_TRUE(test::waitUntil([&] {
        // Several hints can bear this name, so the wait looks for a visible one with the right
        // words.
        for (auto *label : tab->findChildren<QLabel *>(u"emptyHintText"_s)) {
            if (label->isVisibleTo(tab) && label->text() == u"Aucun document ne correspond."_s)
                return true;
        }
        return false;
    }));
}

TEST_F(DocumentsTabTest, AWideWindowShowsTheChosenRubricBesideTheList)
{
    add({ { u"Garantie lave-linge"_s, u"Garanties et notices"_s },
        { u"Facture"_s, u"Factures"_s } });
    DocumentsTab *tab = show({ 1280, 800 });
    EXPECT_TRUE(tab->wideLayout());
    QList<RubricRow *> rows = tab->findChildren<RubricRow *>();
    // Both papers belong to one rubric, yet six rows show: a wide window lists rubrics that hold
    // no paper too.
    ASSERT_EQ(rows.size(), 6);
    // chosen() is an optional, so the row has to say true, not just hold some value. The first
    // rubric is the chosen one before any click.
    EXPECT_EQ(rows.front()->chosen(), std::optional(true));
    person::click(rows.at(2));
    QApplication::processEvents();
    EXPECT_EQ(tab->chosenRubric(), u"Factures et garanties"_s);
    EXPECT_EQ(tab->findChild<QLabel *>(u"rubricTitle"_s)->text(), u"Factures et garanties"_s);
    // An import now goes to the rubric on screen, where the narrow layout gives no rubric at all.
    EXPECT_EQ(tab->importRubric(), std::optional(u"Factures et garanties"_s));
}

// A save shows in place on a wide window: the chosen rubric's list keeps its rows and changes
// the one saved, the rubric counts follow, and the rows still open their document.
TEST_F(DocumentsTabTest, ASaveShowsInPlaceAndTheRowsStillOpen)
{
    const QStringList holders = toravel::holders(*controller);
    add({ { u"Passeport"_s, u"Identité"_s, holders.value(0) },
        { u"Carte Vitale"_s, u"Santé"_s, holders.value(0) }, { u"Facture"_s, u"Factures"_s } });
    DocumentsTab *tab = show({ 1280, 800 });
    // A guarded pointer turns null once the view is deleted. The comparison further down therefore
    // cannot pass by chance with a new view at the same address.
    const QPointer<RubricDocuments> view = tab->findChild<RubricDocuments *>();
    ASSERT_NE(view, nullptr);
    HeadedRecordsModel *model = view->list()->rowsModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Starts counting here, so resets made while the tab was first filled do not matter.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    // Goes through the rows on each call, as they may have been built again since. An unknown
    // rubric gives an empty text, which matches none of the counts expected.
    const auto countOf = [&](const QString &rubric) {
        for (RubricRow *row : tab->findChildren<RubricRow *>()) {
            if (row->rubric() == rubric)
                return row->findChild<QLabel *>(u"rubricCount"_s)->text();
        }
        return QString();
    };
    EXPECT_EQ(countOf(u"Factures et garanties"_s), u"1 document"_s);

    EntityPtr passport;
    for (const EntityPtr &document : controller->list(u"document"_s)) {
        if (document->title() == u"Passeport"_s)
            passport = document;
    }
    ASSERT_NE(passport, nullptr);
    Json renamed = passport->data();
    renamed["title"] = "Passeport renouvelé";
    // A copy with nothing but its data replaced, so the save changes the passport instead of
    // adding a paper.
    await(controller->save(passport->copy({ .data = renamed })));
    // Renaming changes no count, so this second save gives something to wait for: once the rubric
    // goes from "1 document" to "2 documents", the tab has taken in the changes.
    add({ { u"Facture chaudière"_s, u"Factures"_s } });
    ASSERT_TRUE(
        test::waitUntil([&] { return countOf(u"Factures et garanties"_s) == u"2 documents"_s; }));
    EXPECT_EQ(tab->findChild<RubricDocuments *>(), view.data()) << "the rubric shown is kept";
    // A reset would make the list forget its selection and its place, so the rename has to arrive
    // as a change of rows.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(titles(view->list()),
        (QStringList { u"# "_s + holders.value(0), u"Passeport renouvelé"_s, u"Carte Vitale"_s }));

    // Row 0 is the holder's heading; row 1 is the renamed passport.
    person::clickItem(view->list(), model->index(1));
    EXPECT_TRUE(test::waitUntil([&] {
        auto *sheet = window->findChild<PanelHost *>(u"recordSheet"_s);
        return sheet && sheet->isVisible();
    }));
}

// The tab narrow and wide, in both palettes: empty, with a few papers, searched, and a
// rubric's own page.
TEST_F(DocumentsTabTest, Screenshots)
{
    // Kept to the end of the test, because applyTheme() below changes the whole application and
    // not just this window.
    const test::LightAfterwards restore;
    const auto shoot = [&](const QString &name, bool dark) {
        EXPECT_FALSE(test::shoot(window.get(), name, dark).isEmpty()) << name.toStdString();
    };
    // The empty looks come first, as the household keeps the papers once they are added.
    for (const QSize size : test::lookSizes()) {
        for (const bool dark : { false, true }) {
            // Set before the tab is shown, so that it is laid out and painted in the palette of
            // the shot.
            applyTheme(*qApp, dark);
            DocumentsTab *tab = show(size);
            ASSERT_NE(tab, nullptr);
            shoot(u"documents-empty"_s, dark);
        }
    }

    const QStringList holders = toravel::holders(*controller);
    const QDate today = QDate::currentDate();
    // Dates count from today so that the shots show the same states on any day: the passport has
    // four months left, and the identity card ran out three days ago.
    add({ { u"Passeport"_s, u"Identité"_s, holders.value(0), isoDate(today.addMonths(4)) },
        { u"Carte d’identité"_s, u"Identité"_s, holders.value(1), isoDate(today.addDays(-3)) },
        { u"Carte Vitale"_s, u"Santé"_s, holders.value(0) },
        { u"Avis d’imposition 2025"_s, u"Impôts"_s }, { u"Facture chaudière"_s, u"Factures"_s },
        { u"Notice lave-linge"_s, u"Garanties et notices"_s },
        { u"Carte grise"_s, u"Véhicule"_s } });
    for (const QSize size : test::lookSizes()) {
        for (const bool dark : { false, true }) {
            applyTheme(*qApp, dark);
            DocumentsTab *tab = show(size);
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->wideLayout(), size.width() >= 900);
            // Nothing runs past the search field's right edge.
            QWidget *field = tab->search();
            // Measured in window coordinates, as the parts compared have different parents.
            const int edge = field->mapTo(window.get(), QPoint(field->width(), 0)).x();
            for (QWidget *part : { tab->findChild<QWidget *>(u"rubricList"_s),
                     tab->findChild<QWidget *>(u"rubricDocuments"_s) }) {
                // A layout may lack one of the two parts or hide it; such a part is passed over.
                // One pixel of difference is allowed.
                if (part && part->isVisible()) {
                    EXPECT_LE(part->mapTo(window.get(), QPoint(part->width(), 0)).x(), edge + 1)
                        << part->objectName().toStdString();
                }
            }
            shoot(u"documents"_s, dark);
            test::person::click(tab->search()->edit());
            test::person::type(u"carte"_s);
            // "carte" is in three titles: "Carte d’identité", "Carte Vitale" and "Carte grise".
            // Three rows in all also means that the results have no headings.
            ASSERT_TRUE(test::waitUntil([&] {
                auto *list = tab->findChild<DocumentList *>();
                return list && list->isVisible() && list->rowsModel()->rowCount() == 3;
            }));
            shoot(u"documents-search"_s, dark);
            // The same workspace serves all rounds, so a search left in place would still be there
            // in the next one, and the rubric rows needed below would not be back.
            test::person::click(tab->search()->clearButton());
            QApplication::processEvents();
            // A wide window shows the rubric beside the list; just the narrow one opens it as a
            // page of its own.
            if (!tab->wideLayout()) {
                QWidget *row = nullptr;
                ASSERT_TRUE(test::waitUntil([&] {
                    row = tab->findChild<RubricRow *>();
                    return row && row->isVisible();
                }));
                // The row can lie below the visible part of the page, where a click would miss it.
                test::person::scrollTo(row);
                test::person::click(row);
                ASSERT_TRUE(test::waitUntil([&] {
                    return workspace->currentNavigator()->top()->objectName() == u"rubricPage"_s;
                }));
                shoot(u"documents-rubric"_s, dark);
            }
        }
    }
}

// Every row of the tab ends with where the document's file stands on this device, in the
// rubric's list, among the latest additions and in the search results alike. The demonstration
// sends nothing: a file added there is on this device for good, never waiting to be sent.
TEST(DocumentRows, EndWithWhereTheirFileStandsWhereverTheyAreListed)
{
    // fileHere tells whether the file's bytes are saved along with the record, and state is the
    // ending expected for the rows.
    struct Case {
        const char *name;
        bool demo;
        bool fileHere;
        QString state;
    };
    for (const Case &c :
        { Case { "an account, the file added here", false, true, u"Envoi en attente"_s },
            Case { "the demonstration, the file added here", true, true,
                u"Disponible sur cet appareil"_s },
            Case { "the file kept by another device", false, false, u"À télécharger"_s } }) {
        SCOPED_TRACE(c.name);
        ControllerOptions options;
        options.demo = c.demo;
        auto controller = await(openSampleHousehold(QDateTime::currentDateTime(), options));
        QList<Entity> papers;
        std::vector<VaultFile> files;
        // Six papers, since the latest additions do not show with fewer.
        for (int n = 0; n < 6; ++n) {
            const QByteArray bytes = "%PDF-facture " + QByteArray::number(n);
            Json data = documents::documentData({ bytes, u"facture.pdf"_s });
            data["title"] = u"Facture %1"_s.arg(n).toStdString();
            data["category"] = "Factures";
            NewEntity made;
            made.householdId = controller->householdId();
            made.visibility = u"household"_s;
            papers.append(Entity::create(u"document"_s, controller->userId(), data, made));
            // The file carries the id of its paper, which ties the two together. Without it the
            // record still names a file, but the bytes are not on this device.
            if (c.fileHere)
                files.push_back(VaultFile { papers.last().id(), bytes, Json::object() });
        }
        // Papers and files go in one call, so there is no moment at which a row could show a paper
        // whose file is still to come.
        await(controller->saveAll(papers, std::move(files)));

        QWidget window;
        new Scope(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        Workspace::Fields fields;
        fields.controller = controller.get();
        auto *workspace = new Workspace(std::move(fields), &window);
        layout->addWidget(workspace);
        // Narrow, so that the latest additions and then the results show in the tab's own page.
        window.resize(420, 800);
        window.show();
        workspace->select(3);
        QApplication::processEvents();
        auto *tab = qobject_cast<DocumentsTab *>(workspace->currentNavigator()->top());
        ASSERT_TRUE(tab);
        tab->ensureRefreshed();
        QApplication::processEvents();
        const auto subtitles = [&](DocumentList *list) {
            QStringList found;
            for (int row = 0; row < list->rowsModel()->rowCount(); ++row)
                found.append(list->rowsModel()
                                 ->index(row)
                                 .data(HeadedRecordsModel::SubtitleRole)
                                 .toString());
            return found;
        };
        auto *recent = tab->findChild<QFrame *>(u"recent"_s);
        ASSERT_TRUE(recent);
        // Just the ending is compared here; the search below checks the whole subtitle.
        for (const QString &subtitle : subtitles(recent->findChild<DocumentList *>()))
            EXPECT_TRUE(subtitle.endsWith(u" · "_s + c.state)) << subtitle.toStdString();

        test::person::click(tab->search()->edit());
        test::person::type(u"facture"_s);
        DocumentList *found = nullptr;
        // found is set on each turn, as the list of results may take the place of an earlier one.
        // Six rows show that the search has taken in all the papers.
        ASSERT_TRUE(test::waitUntil([&] {
            found = tab->findChild<DocumentList *>();
            return found && found->isVisible() && found->rowsModel()->rowCount() == 6;
        }));
        // Rubric, category and state in this order, for instance "Factures et garanties · Factures
        // · Envoi en attente".
        for (const QString &subtitle : subtitles(found))
            EXPECT_EQ(subtitle, u"Factures et garanties · Factures · "_s + c.state);

        // The same order as in the fixture: the widgets go, the put-off deletions run, and then
        // the controller is shut down, before the next case opens its own.
        delete workspace;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        await(controller->shutdown().result());
    }
}

TEST(DocumentRows, ExpiryAndSubtitle)
{
    auto controller
        = await(openSampleHousehold(QDateTime::currentDateTime(), ControllerOptions {}));
    // A fixed day is passed to the functions, so the results do not depend on when the test runs.
    const QDate today(2026, 6, 1);
    const auto paper = [&](const char *category, const QString &expires, const char *title) {
        return Entity::create(u"document"_s, controller->userId(),
            Json { { "title", title }, { "category", category },
                { "expires", expires.toStdString() } });
    };
    struct Case {
        const char *title;
        const char *category;
        QDate expires;
        Expiry expiry;
    };
    // With five months left, until 1 November, a passport is to be renewed but an invoice says
    // nothing yet; the invoice is flagged when 20 days remain, on 21 June. So the notice given is
    // longer for an identity paper. The last day itself still counts as to be renewed, and a paper
    // is expired from the day after.
    for (const Case &c : {
             Case { "Passeport", "Identité", today.addMonths(5), Expiry::renew },
             Case { "Facture", "Factures", today.addMonths(5), Expiry::none },
             Case { "Facture", "Factures", today.addDays(20), Expiry::renew },
             Case { "Passeport", "Identité", today, Expiry::renew },
             Case { "Passeport", "Identité", today.addDays(-1), Expiry::expired },
         }) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(documents_page::expiryOf(
                      paper(c.category, c.expires.toString(Qt::ISODate), c.title), today),
            c.expiry);
    }
    // Built without the helper above, which writes an expiry into each paper; this one has a year
    // instead.
    const Entity house = Entity::create(u"document"_s, controller->userId(),
        Json { { "title", "Plan" }, { "category", "Maison" }, { "year", "2024" } });
    // Category, year and the state of the file, in this order. No file was saved for this paper,
    // so it reads as one to download.
    EXPECT_EQ(documents_page::subtitleOf(*controller, house, true, today),
        u"Maison · 2024 · À télécharger"_s);
    await(controller->shutdown().result());
}

} // namespace
} // namespace toravel
