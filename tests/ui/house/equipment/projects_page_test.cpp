/*
 * Checks how the projects of a home are summed up, described, grouped by stage and moved from one
 * stage to the next. The text and grouping functions are called directly on records kept in
 * memory, while the page, the house card and the sheet are driven by taps on records saved for the
 * home made in SetUp. A change of stage goes from the sheet to the controller and from there back
 * to the page and the sheet, so the tests wait at each end before they go on.
 */
#include "ui/house/equipment/projects_page.h"

#include "../house_fixture.h"
#include "core/format.h"
#include "support/person.h"
#include "ui/components/controls.h"
#include "ui/components/tiles.h"

#include <QAbstractButton>
#include <QLabel>

namespace toravel::house::test {
namespace {

class ProjectsTest : public HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        home = newHome(u"Maison du test"_s)->id();
    }

    // As the title and the home are written last, they win over the same keys in data.
    EntityPtr project(const QString &title, Json data = Json::object())
    {
        data["title"] = title.toStdString();
        data["homeId"] = home.toStdString();
        return saved(u"project"_s, std::move(data));
    }

    // A record the controller never sees, for the functions that work from the data alone.
    static Entity unsaved(Json data)
    {
        return Entity::create(u"project"_s, u"u"_s, std::move(data));
    }

    ProjectsPage *openPage()
    {
        auto *page = new ProjectsPage(context(), home);
        workspace->push(nullptr, page);
        QApplication::processEvents();
        page->ensureRefreshed();
        return page;
    }

    // The headings of the page, each followed by the titles of its card.
    static QStringList groups(QWidget *page)
    {
        QStringList lines;
        for (QLabel *heading : page->findChildren<QLabel *>(u"stageHeading"_s)) {
            QStringList titles;
            // Headings and cards are siblings under one parent, and the nth heading goes with the
            // nth card. The lines already made give that number: for the second heading there is
            // one line, so card 1. A heading added without its card would shift the pairs after
            // it.
            QWidget *card = heading->parentWidget()
                                ->findChildren<QFrame *>(u"stageCard"_s, Qt::FindDirectChildrenOnly)
                                .value(int(lines.size()));
            for (ItemTile *tile : card->findChildren<ItemTile *>(u"projectRow"_s))
                titles.append(tile->title());
            lines.append(heading->text() + u": "_s + titles.join(u", "_s));
        }
        return lines;
    }

    QString home;
};

TEST_F(ProjectsTest, TheCardSumsUpTheOpenProjectsTheirBudgetAndTheFinishedOnes)
{
    // Summing up takes shared records, so each piece of data is wrapped without being saved.
    auto entities = [](std::initializer_list<Json> data) {
        QList<EntityPtr> made;
        for (const Json &one : data)
            made.append(std::make_shared<Entity>(unsaved(one)));
        return made;
    };
    struct Case {
        const char *name;
        QList<EntityPtr> projects;
        QString summary;
    };
    // In the budget case three projects are open. They add 9000, nothing for the one without a
    // budget and nothing for "beaucoup", and the 500 of the finished one is left out: 9000 in all.
    // The part about finished projects appears once there is one, and the part about money once
    // there is a budget to add.
    const Case cases[] = {
        { "none", {}, u"Rénovation, aménagement, réparations à prévoir…"_s },
        { "two done", entities({ { { "stage", "done" } }, { { "stage", "done" } } }),
            u"0 projets en cours · 2 terminés"_s },
        { "one open", entities({ { { "stage", "quote" } } }), u"1 projet en cours"_s },
        { "budgets summed, the unreadable one skipped",
            entities({ { { "stage", "idea" }, { "budget", "9000" } }, { { "stage", "planned" } },
                { { "stage", "ongoing" }, { "budget", "beaucoup" } },
                { { "stage", "done" }, { "budget", "500" } } }),
            u"3 projets en cours · "_s + format::amount(u"9000"_s) + u" prévus · 1 terminés"_s },
        { "an unknown stage is open", entities({ { { "stage", "someday" } } }),
            u"1 projet en cours"_s },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(projects::summaryOf(row.projects), row.summary);
    }
}

TEST_F(ProjectsTest, ARowSaysWhereWhenHowMuchAndWho)
{
    struct Case {
        const char *name;
        Json data;
        QString subtitle;
    };
    // The finishing date replaces the planned one when the project is done and has it; otherwise
    // the planned date is shown, even for a done project. An unreadable budget is shown as it was
    // written here, whereas the card's sum skips it.
    const Case cases[] = {
        { "planned",
            { { "location", "Cuisine" }, { "date", "2025-09-01" }, { "budget", "1200" },
                { "contractor", "Dupont" } },
            u"Cuisine · prévus pour "_s + format::shortDate(u"2025-09-01"_s) + u" · "_s
                + format::amount(u"1200"_s) + u" · Dupont"_s },
        { "finished",
            { { "stage", "done" }, { "date", "2025-03-01" }, { "finished", "2025-04-02" } },
            u"terminés le "_s + format::shortDate(u"2025-04-02"_s) },
        { "done without its finishing date", { { "stage", "done" }, { "date", "2025-03-01" } },
            u"prévus pour "_s + format::shortDate(u"2025-03-01"_s) },
        { "a budget that is no number, as written", { { "budget", "à voir" } }, u"à voir"_s },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(projects::subtitleOf(unsaved(row.data)), row.subtitle);
    }
}

TEST_F(ProjectsTest, ThePageGroupsTheProjectsByStageUnderWayFirst)
{
    // Opened before there is any project, so the hint shows first and the groups then have to
    // appear on an open page.
    ProjectsPage *page = openPage();
    auto *hint = page->findChild<QWidget *>(u"projectsHint"_s);
    ASSERT_TRUE(hint && hint->isVisibleTo(page));

    project(u"Toiture"_s, Json { { "stage", "done" } });
    project(u"Véranda"_s);
    project(u"Isolation"_s, Json { { "stage", "ongoing" } });
    project(u"Garage"_s, Json { { "stage", "done" } });
    project(u"Clôture"_s, Json { { "stage", "idea" } });
    project(u"Cuisine"_s, Json { { "stage", "quote" } });
    // Cuisine is saved last and is alone in its stage, so the fourth heading cannot show before
    // the other projects are in.
    ASSERT_TRUE(waitUntil([&] { return groups(page).size() == 4; }));
    // What is under way comes first and what is finished last. Véranda was saved without a stage
    // and counts as an idea, and titles are sorted within a stage, so Garage comes before Toiture.
    // A stage without projects has no heading.
    EXPECT_EQ(groups(page),
        QStringList({ u"En cours (1): Isolation"_s, u"Devis demandés (1): Cuisine"_s,
            u"À l’étude (2): Clôture, Véranda"_s, u"Terminé (2): Garage, Toiture"_s }));
    // A stage the table does not know (written elsewhere; the form never saves one) is an idea.
    const auto odd = std::make_shared<Entity>(unsaved(Json { { "stage", "someday" } }));
    // Grouped directly, since the record was never saved and the page does not have it.
    const QList<projects::StageGroup> grouped = projects::byStage({ odd });
    ASSERT_EQ(grouped.size(), 1);
    EXPECT_EQ(grouped.first().stage, u"idea"_s);
    // The stage shows at the end of each row; a finished project is muted.
    const QList<ItemTile *> tiles = page->findChildren<ItemTile *>(u"projectRow"_s);
    const Palette &palette = currentPalette();
    for (ItemTile *tile : tiles) {
        const Pill *pill = tile->findChild<Pill *>(u"stagePill"_s);
        ASSERT_TRUE(pill);
        if (tile->title() == u"Garage") {
            EXPECT_EQ(pill->color(), palette.color(palette.muted));
        }
        if (tile->title() == u"Véranda") {
            EXPECT_EQ(pill->text(), u"À l’étude"_s);
            // The pill of an open project takes the colour of the project domain; a finished one,
            // like Garage above, takes the muted colour.
            EXPECT_EQ(pill->color(), domainOf(u"project").colorIn(palette));
        }
    }
}

TEST_F(ProjectsTest, TheHouseCardListsFiveOpenProjectsAndOpensThePage)
{
    HousePage *house = openHome(home);
    house->ensureRefreshed();
    // Looked up again at each use, so that no pointer is kept to a card that a refresh may have
    // replaced.
    auto card = [&] { return house->findChild<QWidget *>(u"projectsCard"_s); };
    ASSERT_TRUE(card());
    EXPECT_FALSE(card()->findChild<ElidedLabel *>(u"sectionCardLink"_s)) << "nothing to open yet";

    // Seven open projects, two more than the card lists. The day is padded to two digits,
    // 2025-07-01 to 2025-07-07, as an ISO date requires.
    for (int i = 1; i <= 7; ++i)
        project(u"Projet %1"_s.arg(i),
            Json { { "date", u"2025-07-%1"_s.arg(i, 2, 10, QChar(u'0')).toStdString() } });
    project(u"Fini"_s, Json { { "stage", "done" } });
    QStringList titles;
    // The list is emptied at each try, or the titles would pile up. The result of the wait is not
    // asserted because the comparison after it fails with the titles found, which says more.
    waitUntil([&] {
        titles.clear();
        for (ItemTile *tile : card()->findChildren<ItemTile *>(u"projectRow"_s))
            titles.append(tile->title());
        return titles.size() == 5;
    });
    EXPECT_EQ(titles,
        QStringList({ u"Projet 1"_s, u"Projet 2"_s, u"Projet 3"_s, u"Projet 4"_s, u"Projet 5"_s }));

    // The header opens the page now that there are projects to show; with none, the card had no
    // link.
    house::test::tap(card()->findChild<QAbstractButton *>(u"sectionCardHeader"_s));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ProjectsPage *>(page()) != nullptr; }));
    EXPECT_EQ(qobject_cast<ProjectsPage *>(page())->homeId(), home);
}

TEST_F(ProjectsTest, AProjectMovesThroughItsStagesFromItsSheet)
{
    const EntityPtr made
        = project(u"Toiture"_s, Json { { "stage", "done" }, { "finished", "2024-10-01" } });
    ProjectsPage *page = openPage();
    // Finds the sheet and the chip at the time of the call and gives null when no sheet is open,
    // so it can be polled while the sheet changes.
    auto stageChip = [&](const QString &key) {
        PanelHost *opened = sheet();
        return opened ? opened->findChild<QAbstractButton *>(u"stage-"_s + key) : nullptr;
    };

    house::test::tap(page->findChild<ItemTile *>(u"projectRow"_s));
    QAbstractButton *ongoing = stageChip(u"ongoing"_s);
    ASSERT_TRUE(ongoing);
    // The chip of the current stage is disabled, which is also how the test can tell which stage
    // the sheet shows.
    EXPECT_FALSE(stageChip(u"done"_s)->isEnabled()) << "the current stage";
    house::test::tap(ongoing);
    ASSERT_TRUE(
        waitUntil([&] { return controller->find(made->id())->text("stage") == u"ongoing"; }));
    // Leaving the done stage removes the finishing date, so a project under way does not keep the
    // 2024-10-01 it had.
    EXPECT_FALSE(controller->find(made->id())->data().contains("finished"));
    ASSERT_TRUE(
        waitUntil([&] { return groups(page) == QStringList { u"En cours (1): Toiture"_s }; }));

    // Done again: dated today.
    QAbstractButton *done = nullptr;
    // The record may have changed before the sheet shows it. Until then the done chip is still
    // disabled and a tap on it would do nothing, so the test waits for it to be enabled.
    ASSERT_TRUE(waitUntil([&] {
        done = stageChip(u"done"_s);
        return done && done->isEnabled();
    }));
    house::test::tap(done);
    ASSERT_TRUE(waitUntil([&] { return controller->find(made->id())->text("stage") == u"done"; }));
    // The date is that of the fixed clock, not the one the project had when it was first finished.
    EXPECT_EQ(controller->find(made->id())->text("finished"), isoDate(fixedNow.date()));
    ASSERT_TRUE(
        waitUntil([&] { return groups(page) == QStringList { u"Terminé (1): Toiture"_s }; }));
}

// The stage chosen, the focus stays among the stages: never on the sheet's "Supprimer".
TEST_F(ProjectsTest, AfterAStageIsChosenTheFocusStaysAmongTheStages)
{
    namespace person = toravel::test::person;
    const EntityPtr made = project(u"Toiture"_s, Json { { "stage", "ongoing" } });
    openPage();
    person::click(workspace->findChild<ItemTile *>(u"projectRow"_s));
    PanelHost *opened = sheet();
    ASSERT_TRUE(opened);
    // Qt gives the keyboard focus within the active window, so the checks on focus mean nothing
    // before the sheet is active.
    ASSERT_TRUE(waitUntil([&] { return opened->isActiveWindow(); }));
    QAbstractButton *done = opened->findChild<QAbstractButton *>(u"stage-done"_s);
    ASSERT_TRUE(done);
    // Choosing this chip makes it the current stage, which disables it, and Qt takes the focus
    // away from a disabled widget. It has to land on another stage.
    person::click(done);
    ASSERT_TRUE(waitUntil([&] { return controller->find(made->id())->text("stage") == u"done"; }));
    // The focus should settle on the stage just left, whose chip can be chosen again. Visibility
    // and ancestry are checked too, so that a hidden chip or one outside this sheet does not pass.
    ASSERT_TRUE(waitUntil([&] {
        QWidget *focused = QApplication::focusWidget();
        return focused && focused->isVisible() && opened->isAncestorOf(focused)
            && focused->objectName() == u"stage-ongoing"_s;
    })) << "the focus went to "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "nothing");
    toravel::test::person::dismiss(opened);
}

// The sheet's documents section is titled after the works, with what to file there beneath.
TEST_F(ProjectsTest, TheSheetFilesItsDocumentsUnderTheWorksWithTheirHint)
{
    project(u"Toiture"_s, Json { { "stage", "quote" } });
    ProjectsPage *page = openPage();
    toravel::test::person::click(page->findChild<ItemTile *>(u"projectRow"_s));
    PanelHost *opened = sheet();
    ASSERT_TRUE(opened);
    // The labels come in the order of the widget tree, and hidden ones are skipped so that the
    // positions compared below concern what is shown.
    QStringList texts;
    for (QLabel *label : opened->findChildren<QLabel *>()) {
        if (label->isVisible())
            texts.append(label->text());
    }
    // The search starts at "Avancement", so a "Travaux" shown higher in the sheet is not taken for
    // the title of the documents.
    const qsizetype heading = texts.indexOf(u"Travaux"_s, texts.indexOf(u"Avancement"_s));
    ASSERT_GE(heading, 0) << texts.join(u" | "_s).toStdString();
    auto *hint = opened->findChild<QLabel *>(u"documentsHint"_s);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), u"Devis, factures et photos"_s);
    EXPECT_EQ(hint->property("textStyle").toString(), u"muted"_s);
    // The hint has to be the very next visible label after the heading, with nothing between them.
    EXPECT_EQ(texts.indexOf(u"Devis, factures et photos"_s), heading + 1);
}

} // namespace
} // namespace toravel::house::test
