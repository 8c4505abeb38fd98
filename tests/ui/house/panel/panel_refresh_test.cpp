// After a save the panel page keeps the sections whose records did not change as they stand,
// and a module saved in its place is painted anew on the board that stays.

#include "panel_fixture.h"

#include "support/person.h"
#include "ui/components/search_field.h"
#include "ui/house/panel/panel_summary.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>

#include <cmath>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using panel_test::PanelPageTest;
using test::waitUntil;

class PanelRefreshTest : public PanelPageTest {
protected:
    // The page's sections and two of its tiles, as they stand now.
    struct Sections {
        QPointer<QWidget> board;
        QPointer<QWidget> documents;
        QPointer<QWidget> summary;
        QPointer<QWidget> saved; // the tile of the module the cases save
        QPointer<QWidget> other; // the tile of another module
    };

    Sections sectionsOf(PanelPage *page) const
    {
        return { page->boardView(), page->findChild<QWidget *>(u"panelDocuments"_s),
            page->findChild<QWidget *>(u"summaryLine"_s),
            page->tileOf(moduleNumbered(u"Q6"_s)->id()),
            page->tileOf(moduleNumbered(u"Q11"_s)->id()) };
    }
};

TEST_F(PanelRefreshTest, ASaveBuildsAgainOnlyTheSectionsWhoseRecordsChanged)
{
    struct Case {
        const char *name;
        std::function<void()> save;
        bool boardKept;
        bool documentsKept;
        bool summaryKept; // the line that counts the modules
    };
    const QList<Case> cases {
        { "a record the page does not show",
            [this] {
                const EntityPtr person = controller->list(u"person"_s).first();
                changeElsewhere(person->id(), "notes", "Allergique aux chats");
            },
            true, true, true },
        { "a module renamed in its place",
            [this] { changeElsewhere(moduleNumbered(u"Q6"_s)->id(), "title", "Four à pain"); },
            true, true, true },
        { "a module made wider",
            [this] { changeElsewhere(moduleNumbered(u"Q6"_s)->id(), "modules", 2); }, false, true,
            true },
        { "a module to check",
            [this] { changeElsewhere(moduleNumbered(u"Q6"_s)->id(), "status", "check"); }, true,
            true, false },
        { "a diagram of the panel filed", [this] { fileDiagram(u"Schéma du tableau"_s); }, true,
            false, true },
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        PanelPage *page = open(samplePanel->id());
        const Sections before = sectionsOf(page);
        ASSERT_TRUE(
            before.board && before.documents && before.summary && before.saved && before.other);
        const int refreshes = page->refreshes();
        each.save();
        ASSERT_TRUE(waitUntil([&] { return page->refreshes() > refreshes; }));
        const Sections after = sectionsOf(page);
        EXPECT_EQ(after.board == before.board, each.boardKept) << "the board";
        EXPECT_EQ(after.documents == before.documents, each.documentsKept) << "the documents";
        EXPECT_EQ(after.summary == before.summary, each.summaryKept) << "the summary";
        EXPECT_EQ(after.other == before.other, each.boardKept) << "a module not saved";
        ASSERT_TRUE(after.board && after.documents && after.saved && after.other);
        // Kept or built anew, what shows is the records as they are now.
        qsizetype toCheck = 0;
        for (const EntityPtr &module : controller->list(u"circuit"_s))
            toCheck += module->text("status") == u"check" ? 1 : 0;
        const auto *chip = page->findChild<QAbstractButton *>(u"checkChip"_s);
        EXPECT_EQ(chip ? chip->text() : QString(),
            toCheck > 0 ? u"%1 à vérifier"_s.arg(toCheck) : QString());
        const EntityPtr oven = moduleNumbered(u"Q6"_s);
        const qreal zoom = panel_summary::zoomOf(BoardSettings::shared().zoomStep);
        const auto *tile = qobject_cast<panel_drawing::ModuleTile *>(after.saved.data());
        ASSERT_TRUE(tile);
        EXPECT_EQ(spokenName(tile), module_face::tileName(*oven, false));
        EXPECT_EQ(tile->sizeHint().width(),
            int(std::ceil(panel_geometry::tileSize(panel_geometry::slotsOf(*oven), zoom).width()
                + 2 * panel_geometry::tileMargin)));
    }
}

// The tile kept on the board through a save still opens its module, and shows it found while
// its sheet is open.
TEST_F(PanelRefreshTest, AModuleSavedInItsPlaceStillOpensFromTheBoard)
{
    PanelPage *page = open(samplePanel->id());
    const Sections before = sectionsOf(page);
    const int refreshes = page->refreshes();
    changeElsewhere(moduleNumbered(u"Q6"_s)->id(), "title", "Four à pain");
    ASSERT_TRUE(waitUntil([&] { return page->refreshes() > refreshes; }));
    ASSERT_EQ(sectionsOf(page).saved, before.saved);
    ASSERT_TRUE(openSheet(page, u"Q6"_s));
    const auto *tile = qobject_cast<panel_drawing::ModuleTile *>(before.saved.data());
    ASSERT_TRUE(tile);
    EXPECT_TRUE(waitUntil([&] { return tile->found(); }));
    EXPECT_EQ(page->boardView(), before.board);
}

// Typing a search marks the modules on the board as it stands: nothing is built again.
TEST_F(PanelRefreshTest, TypingASearchMarksTheModulesOnTheBoardAsItStands)
{
    PanelPage *page = open(samplePanel->id());
    const Sections before = sectionsOf(page);
    test::person::click(page->searchField()->edit());
    test::person::type(u"four"_s);
    ASSERT_TRUE(waitUntil([&] { return page->searchCard() && page->searchCard()->isVisible(); }));
    test::settle();
    EXPECT_EQ(page->boardView(), before.board);
    const auto *oven = qobject_cast<panel_drawing::ModuleTile *>(before.saved.data());
    const auto *other = qobject_cast<panel_drawing::ModuleTile *>(before.other.data());
    ASSERT_TRUE(oven && other);
    EXPECT_TRUE(oven->found());
    EXPECT_FALSE(oven->dimmed());
    EXPECT_TRUE(other->dimmed());
    EXPECT_EQ(spokenName(oven), module_face::tileName(oven->module(), true));
}

} // namespace
} // namespace toravel
