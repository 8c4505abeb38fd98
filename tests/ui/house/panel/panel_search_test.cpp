/*
 * Checks the search of the panel page from its matching rules up to what a person sees. The word,
 * hit and sentence functions are tried directly first; the later tests open a page on the sample
 * panel, give it a text or a link, and read back the tiles, the search card, the scroll bars or
 * the module's sheet. Scrolling and closing finish in later turns of the event loop, so those
 * checks wait for their result.
 */
#include "panel_fixture.h"

#include "ui/components/page_body.h"
#include "ui/components/search_field.h"
#include "ui/house/panel/panel_search.h"

#include <QScrollArea>
#include <QScrollBar>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using panel_test::PanelPageTest;
using test::await;
using test::waitUntil;

// The helpers look up tiles, card and chips at each call and keep no pointer, so a check reads
// what the page holds at that moment.
class PanelSearchTest : public PanelPageTest {
protected:
    // Goes from the number to the module's id, then to the tile the page has for it. The number
    // must be one in use at the time of the call, as the module is dereferenced.
    panel_drawing::ModuleTile *tileNumbered(PanelPage *page, const QString &number) const
    {
        return qobject_cast<panel_drawing::ModuleTile *>(
            page->tileOf(moduleNumbered(number)->id()));
    }

    // One round of events after the text is set lets queued work run, so card and tiles can be
    // read at once. Scrolling still needs waitUntil.
    static void type(PanelPage *page, const QString &text)
    {
        page->searchField()->setText(text);
        QApplication::processEvents();
    }

    // Gives an empty text when there is no card, so comparing it with an expected sentence fails
    // instead of crashing.
    static QString cardCount(PanelPage *page)
    {
        auto *count = page->searchCard() ? page->searchCard()->findChild<QLabel *>(u"searchCount"_s)
                                         : nullptr;
        return count ? count->text() : QString();
    }

    // Needs a card on the page, unlike cardCount: check that the text or the filter has brought
    // one.
    static QStringList chipsOf(PanelPage *page)
    {
        QStringList texts;
        for (auto *chip : page->searchCard()->findChildren<QAbstractButton *>(u"searchChip"_s))
            texts.append(chip->text());
        return texts;
    }
};

TEST_F(PanelSearchTest, WordsAreFoldedAndEveryOneMustBeFound)
{
    // The no-break space separates words like a plain one, and a run of spaces makes no empty
    // word.
    EXPECT_EQ(
        panel_search::wordsOf(u"Cuisine\u00A0  20"_s), (QStringList { u"cuisine"_s, u"20"_s }));
    EXPECT_TRUE(panel_search::wordsOf(u" \t "_s).isEmpty());
    EXPECT_EQ(panel_search::countSentence(0), u"Aucun module ne correspond."_s);
    EXPECT_EQ(panel_search::countSentence(1), u"1 module trouvé, mis en évidence sur le schéma"_s);
    EXPECT_EQ(
        panel_search::countSentence(15), u"15 modules trouvés, mis en évidence sur le schéma"_s);

    const EntityPtr oven = moduleNumbered(u"Q6"_s);
    const EntityPtr garden = moduleNumbered(u"Q11"_s);
    // Renamed so that "q6" is the start of a second module's number. It has to be looked up again
    // as Q60 afterwards.
    changeElsewhere(moduleNumbered(u"Q12"_s)->id(), "number", "Q60");
    const EntityPtr sixty = moduleNumbered(u"Q60"_s);
    struct Case {
        QString text;
        bool onlyCheck;
        EntityPtr module;
        QString rowLabel;
        bool hit;
    };
    // Every word has to be found: "cuisine 20" hits the oven, so in "cuisine 32" it is 32 alone
    // that makes it fail. The row label is handed in with each case, which is how "entree" can
    // match the oven under "Entrée".
    const QList<Case> cases {
        { u"four"_s, false, oven, u"Rangée 2"_s, true },
        { u"CUISINE   20"_s, false, oven, u"Rangée 2"_s, true },
        { u"cuisine 32"_s, false, oven, u"Rangée 2"_s, false },
        { u"entree"_s, false, oven, u"Entrée"_s, true }, // the row's label counts
        { u"q6"_s, false, oven, u"Rangée 2"_s, true },
        { u"q6"_s, false, sixty, u"Rangée 3"_s, true }, // a part of the mark is enough
        { u""_s, true, oven, u"Rangée 2"_s, false }, // the filter keeps modules to check
        { u""_s, true, garden, u"Rangée 3"_s, true },
        { u"jardin"_s, true, garden, u"Rangée 3"_s, true },
        { u"four"_s, true, garden, u"Rangée 3"_s, false },
    };
    for (const Case &c : cases) {
        // The last field, the highlighted module, stays empty here: hit is tested on words and
        // filter alone.
        const panel_search::Query query { panel_search::wordsOf(c.text), c.onlyCheck, {} };
        EXPECT_EQ(panel_search::hit(*controller, query, c.module, c.rowLabel), c.hit)
            << c.text.toStdString() << " in " << c.module->text("number").toStdString();
    }
    // Found: the highlighted module whatever the search; the filter alone finds none.
    const panel_search::Query filter { {}, true, oven->id() };
    // The oven is no module to check, yet counts as found because its id is the highlighted one.
    // The garden module passes the same filter in the table above, but without words that does not
    // make it found.
    EXPECT_TRUE(panel_search::isFound(*controller, filter, oven, u"Rangée 2"_s));
    EXPECT_FALSE(panel_search::isFound(*controller, filter, garden, u"Rangée 3"_s));
}

TEST_F(PanelSearchTest, TypingHighlightsTheMatchesFadesTheOthersAndListsThem)
{
    PanelPage *page = open(samplePanel->id());
    EXPECT_FALSE(page->searchCard()) << "no card without search";
    type(page, u"four"_s);
    EXPECT_EQ(cardCount(page), u"1 module trouvé, mis en évidence sur le schéma"_s);
    EXPECT_EQ(chipsOf(page), QStringList { u"Q6 · Four · Rangée 2"_s });
    EXPECT_TRUE(tileNumbered(page, u"Q6"_s)->found());
    EXPECT_FALSE(tileNumbered(page, u"Q6"_s)->dimmed());
    EXPECT_TRUE(tileNumbered(page, u"Q1"_s)->dimmed());
    EXPECT_FALSE(tileNumbered(page, u"Q1"_s)->found());

    // Every placed module holds "rangée": all counted, twelve chips.
    type(page, u"rangee"_s);
    // The count covers all matches, not just those with a chip: five of the 17 are counted without
    // being listed.
    EXPECT_EQ(cardCount(page), u"17 modules trouvés, mis en évidence sur le schéma"_s);
    EXPECT_EQ(chipsOf(page).size(), 12);

    type(page, u"zzz"_s);
    EXPECT_EQ(cardCount(page), u"Aucun module ne correspond."_s);
    EXPECT_TRUE(chipsOf(page).isEmpty());

    // The clear button: no card, nothing faded.
    house::test::tap(page->searchField()->clearButton());
    QApplication::processEvents();
    EXPECT_FALSE(page->searchCard());
    EXPECT_FALSE(tileNumbered(page, u"Q1"_s)->dimmed());

    // The filter alone fades what is not to check and finds nothing; the card lists the rest.
    house::test::tap(page->findChild<QAbstractButton *>(u"checkChip"_s));
    // With the filter alone, being listed and being found part ways: Q11 gets a chip but no
    // outline.
    QApplication::processEvents();
    EXPECT_EQ(chipsOf(page), QStringList { u"Q11 · Portail et éclairage jardin · Rangée 3"_s });
    EXPECT_FALSE(tileNumbered(page, u"Q11"_s)->found());
    EXPECT_TRUE(tileNumbered(page, u"Q6"_s)->dimmed());
}

TEST_F(PanelSearchTest, ModulesInNoRowMatchInTheCardButFadeOnTheirOwnCard)
{
    PanelPage *page = open(samplePanel->id());
    Json rows = storedPanel().data()["rows"];
    // Takes out the second row while its modules keep the id of it. They then belong to no row and
    // are listed under "À placer", the label that "placer" matches.
    rows.erase(1);
    changeElsewhere(samplePanel->id(), "rows", rows);
    QApplication::processEvents();
    type(page, u"placer"_s);
    EXPECT_EQ(cardCount(page), u"5 modules trouvés, mis en évidence sur le schéma"_s);
    ASSERT_TRUE(page->boardView()->unplacedCard());
    for (const auto *tile : page->boardView()->unplacedCard()->tiles())
        EXPECT_TRUE(tile->dimmed()) << "tested there without row label";
}

TEST_F(PanelSearchTest, AQueryShowsItsMatchesAtOnceAndTypingScrollsToTheFirst)
{
    // A low window, so that the board is taller than the view and there is something to scroll.
    window->resize(1280, 520);
    workspace->resize(1280, 520);
    // The page is built by hand because the search is given to it at the start, as the last of its
    // arguments, and not typed.
    auto *page
        = new PanelPage(workspace->pageContext(), { homeId, std::nullopt, std::nullopt, u"vmc"_s });
    workspace->push(nullptr, page);
    QApplication::processEvents();
    EXPECT_EQ(page->searchField()->text(), u"vmc"_s);
    EXPECT_EQ(cardCount(page), u"1 module trouvé, mis en évidence sur le schéma"_s);
    EXPECT_TRUE(tileNumbered(page, u"Q10"_s)->found());
    // Until the bar has a range its value is 0 whatever the page does, and the check below would
    // prove nothing.
    QScrollBar *bar = page->findChild<PageBody *>()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }))
        << "the page scrolls: " << page->height() << " " << bar->maximum();
    // One more turn, so that a scroll still queued would show before the value is read.
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0) << "a query alone scrolls nowhere";

    // The added space makes a new text with the same words, so Q10 stays the match and only the
    // typing is new.
    type(page, u"vmc "_s);
    ASSERT_TRUE(waitUntil([&] { return bar->value() > 0; }));
    QWidget *tile = tileNumbered(page, u"Q10"_s);
    const QRect seen = page->findChild<PageBody *>()->viewport()->rect();
    // The tile's place in the viewport's coordinates; seeing a part of it is enough.
    const QRect at(
        tile->mapTo(page->findChild<PageBody *>()->viewport(), QPoint(0, 0)), tile->size());
    EXPECT_TRUE(seen.intersects(at)) << at.y();
}

TEST_F(PanelSearchTest, OnAWideBoardTypingShowsTheMatchInTheOverview)
{
    BoardSettings::shared().zoomStep = 2;
    window->resize(900, 560);
    workspace->resize(900, 560);
    PanelPage *page = open(samplePanel->id());
    ASSERT_TRUE(waitUntil([&] { return page->boardView() && page->boardView()->wide(); }));
    QScrollBar *bar = page->findChild<PageBody *>()->verticalScrollBar();
    // Starting from the bottom, the page has to move up by itself to show the overview.
    bar->setValue(bar->maximum());
    type(page, u"parafoudre"_s);
    QWidget *viewport = page->findChild<PageBody *>()->viewport();
    // Only the top left corner must be in view, as the overview may be larger than the window.
    const auto overviewSeen = [&] {
        panel_drawing::PanelOverview *overview = page->boardView()->overview();
        const QRect at(overview->mapTo(viewport, QPoint(0, 0)), overview->size());
        return overview->isVisible() && viewport->rect().contains(at.topLeft());
    };
    EXPECT_TRUE(waitUntil(overviewSeen)) << bar->value();
    // The surge protector, last of its rail, was scrolled into the rail's middle.
    QWidget *tile = nullptr;
    for (const EntityPtr &module : controller->list(u"circuit"_s)) {
        if (module->text("device") == u"surge")
            tile = page->tileOf(module->id());
    }
    ASSERT_TRUE(tile);
    // Climbs to the nearest scroll area around the tile, which is its rail, and stops there: the
    // page further out scrolls too and is not meant.
    for (QWidget *outer = tile->parentWidget(); outer; outer = outer->parentWidget()) {
        if (auto *rail = qobject_cast<QAbstractScrollArea *>(outer)) {
            EXPECT_TRUE(waitUntil([&] { return rail->horizontalScrollBar()->value() > 0; }));
            break;
        }
    }
}

TEST_F(PanelSearchTest, TheSearchThatFoundAModuleComesWithIt)
{
    const EntityPtr oven = moduleNumbered(u"Q6"_s);
    // The search text goes along with the record's id, and the page opened for it must hold that
    // text in its field.
    workspace->openRecord(oven->id(), u"four"_s);
    PanelHost *sheet = openedPanel(u"moduleSheet"_s);
    ASSERT_TRUE(sheet);
    auto *page = qobject_cast<PanelPage *>(workspace->currentNavigator()->top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->searchField()->text(), u"four"_s);
    EXPECT_EQ(cardCount(page), u"1 module trouvé, mis en évidence sur le schéma"_s);
    toravel::test::person::dismiss(sheet);
}

TEST_F(PanelSearchTest, AChipRevealsItsModuleAndOpensItsSheet)
{
    PanelPage *page = open(samplePanel->id());
    type(page, u"four"_s);
    // "four" matches one module, so the first chip found is the oven's.
    house::test::tap(page->searchCard()->findChild<QAbstractButton *>(u"searchChip"_s));
    PanelHost *sheet = openedPanel(u"moduleSheet"_s);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), u"Q6 · Four"_s);
    toravel::test::person::dismiss(sheet);
}

TEST_F(PanelSearchTest, ALinkToAModuleOpensItsPanelRevealsItAndOpensItsSheet)
{
    window->resize(1280, 520);
    workspace->resize(1280, 520);
    QApplication::processEvents();
    const EntityPtr vmc = moduleNumbered(u"Q10"_s);
    // No search text this time: the module is marked by its id alone.
    workspace->openRecord(vmc->id());
    PanelHost *sheet = openedPanel(u"moduleSheet"_s);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), u"Q10 · VMC"_s);
    auto *page = qobject_cast<PanelPage *>(workspace->currentNavigator()->top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->highlighted(), vmc->id());
    EXPECT_TRUE(waitUntil([&] {
        return page->findChild<PageBody *>()->verticalScrollBar()->value() > 0;
    })) << "scrolled down to the third row";
    toravel::test::person::dismiss(sheet);
    // The highlight goes some time after the sheet is dismissed. Reading the scroll bar before
    // that would miss a jump to the top caused by the change.
    ASSERT_TRUE(waitUntil([&] { return !page->highlighted(); }));
    QApplication::processEvents();
    EXPECT_GT(page->findChild<PageBody *>()->verticalScrollBar()->value(), 0)
        << "the page stays where it was as the sheet closes";
}

} // namespace
} // namespace toravel
