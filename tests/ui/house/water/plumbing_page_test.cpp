/*
 * Drives the plumbing page through the widgets a person would use and checks what it shows,
 * filters, outlines and scrolls to. Tests open the page with the fixture's openPlumbing or by
 * navigating to it, then look its parts up by object name, so those names must match the page's. A
 * search or a record to reveal ends in a scroll that comes later in the event loop, which is why
 * tests wait for reveals() to reach 1 before they read revealed(). The last test follows the add
 * panel and the water meter button into the forms they open.
 */
#include "ui/house/water/plumbing_page.h"

#include "ui/components/fab.h"
#include "ui/components/page_body.h"
#include "ui/components/panel.h"
#include "ui/components/search_field.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft.h"
#include "ui/forms/entity_form.h"
#include "ui/house/water/plumbing_frame.h"
#include "ui/shell/navigator.h"
#include "water_fixture.h"

#include <QAbstractButton>
#include <QScrollBar>

namespace toravel::water::test {
namespace {

class PlumbingPageTest : public WaterTest {
protected:
    // The names of the parts of the page, top to bottom.
    static QStringList sections(PlumbingPage *page)
    {
        // Walks the direct items of the content layout, so a widget nested inside a card is not
        // listed. A nested layout is reported as "heading", and a spacer adds nothing. Without a
        // plumbingContent widget the loop does not run and the list is empty.
        QStringList names;
        QWidget *content = page->findChild<QWidget *>(u"plumbingContent"_s);
        for (int i = 0; content && i < content->layout()->count(); ++i) {
            QLayoutItem *item = content->layout()->itemAt(i);
            if (QWidget *widget = item->widget())
                names.append(widget->objectName());
            else if (item->layout())
                names.append(u"heading"_s);
        }
        // An unnamed widget gives an empty object name, which compares equal to QString();
        // dropping these keeps the expected lists down to the named parts.
        names.removeAll(QString());
        return names;
    }
};

TEST_F(PlumbingPageTest, TheSampleHomeShowsWhereToCutTheWaterFirst)
{
    PlumbingPage *page = openPlumbing();
    // The comparison fixes the order as well as the presence of the parts: the two key points come
    // before the diagrams, and each group title is directly followed by its card.
    EXPECT_EQ(sections(page),
        QStringList({ u"keyPoint"_s, u"keyPoint"_s, u"heading"_s, u"manifoldDiagram"_s,
            u"manifoldDiagram"_s, u"pointGroup"_s, u"pointGroupCard"_s, u"pointGroup"_s,
            u"pointGroupCard"_s, u"pointGroup"_s, u"pointGroupCard"_s, u"plumbingDocuments"_s }));
    EXPECT_EQ(texts(page, u"keyPointPlace"_s),
        QStringList({ u"Cave, au pied de l’escalier, à gauche du compteur"_s,
            u"Regard devant le portail"_s }));
    EXPECT_EQ(texts(page, u"pointGroup"_s),
        QStringList({ u"Robinet d’arrêt"_s, u"Chauffe-eau"_s, u"Purge / vidange"_s }));
    // With a main valve and a water meter on record, the hint and the button that stand in for
    // them must be absent; findChild gives null then.
    EXPECT_FALSE(page->findChild<QWidget *>(u"mainValveHint"_s));
    EXPECT_FALSE(page->findChild<QWidget *>(u"addWaterMeter"_s));
    EXPECT_FALSE(page->countLine()->isVisible());
    EXPECT_EQ(page->reveals(), 0) << "opened without a search nor a record: no scroll";
}

TEST_F(PlumbingPageTest, AHomeWithoutPlumbingInvitesToNoteEachPart)
{
    const EntityPtr home = newHome(u"Studio"_s);
    PlumbingPage *page = openPlumbing(PlumbingPage::Opening { home->id(), {}, std::nullopt });
    EXPECT_EQ(sections(page),
        QStringList({ u"mainValveHint"_s, u"addWaterMeter"_s, u"heading"_s,
            u"manifoldExplanation"_s, u"plumbingDocuments"_s }));
    auto *plans = page->findChild<SectionCard *>(u"plumbingDocuments"_s);
    // Looked up from the documents card and not from the page, since another card could hold a
    // subtitle of the same name.
    const auto *invitation = plans->findChild<ElidedLabel *>(u"sectionCardSubtitle"_s);
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->text(), u"Plan de plomberie, photos des vannes…"_s);
}

// Two outlets (one on each manifold) and one valve hold "lavabo": the manifolds themselves are
// not counted, and the other groups disappear.
TEST_F(PlumbingPageTest, ASearchCountsMatchingPointsAndOutletsAndOutlinesThem)
{
    PlumbingPage *page = openPlumbing();
    // The capitals and outer spaces belong to the case: the query must match "lavabo" whatever its
    // case and padding.
    type(page, u"  LAVABO "_s);
    EXPECT_TRUE(page->countLine()->isVisible());
    EXPECT_EQ(page->countLine()->text(), u"3 éléments trouvés, mis en évidence ci-dessous"_s);
    EXPECT_EQ(texts(page, u"pointGroup"_s), QStringList({ u"Robinet d’arrêt"_s }));
    auto *row = page->findChild<PlumbingFrame *>(u"pointRow"_s);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->outlined());
    // The count and the filtered groups are there once type() returns, but the scroll needs more
    // turns of the event loop. revealed() is an optional, so it is dereferenced after this wait.
    ASSERT_TRUE(waitUntil([&] { return page->reveals() == 1; }));
    EXPECT_EQ(page->revealed()->recordId, titled(u"Arrivée salle de bain"_s)->id())
        << "the first matching point of the home in list order";

    // The title reads "salle de bain": leaving out "de" shows that the words of a query need not
    // be adjacent in the text.
    type(page, u"salle bain"_s);
    EXPECT_EQ(page->countLine()->text(), u"3 éléments trouvés, mis en évidence ci-dessous"_s);
    type(page, u"introuvable"_s);
    EXPECT_EQ(page->countLine()->text(), u"Rien ne correspond."_s);
    EXPECT_EQ(texts(page, u"pointGroup"_s), QStringList());

    // Emptied with its button: everything back, no count, no scroll.
    const int reveals = page->reveals();
    // Tapped directly instead of through type(), so the two event passes type() would make have to
    // follow here.
    house::test::tap(page->search()->clearButton());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(page->countLine()->isVisible());
    EXPECT_EQ(texts(page, u"pointGroup"_s).size(), 3);
    // Compared with the number noted before the tap, because the searches above may have scrolled
    // more than once.
    EXPECT_EQ(page->reveals(), reveals);
}

// An outlet is found through the title of the appliance it feeds; a point of a type the page
// has no group for still counts.
TEST_F(PlumbingPageTest, OutletsMatchThroughTheirAppliancesAndUnknownTypesCount)
{
    // The appliance refers to outlet f3 of the cold manifold, and "Adoucisseur" is in the
    // appliance's title. Both records are saved before the page opens.
    saved(u"equipment"_s,
        Json { { "title", "Adoucisseur de table" }, { "homeId", mainHome()->id().toStdString() },
            { "supplies",
                Json::array({ supplyReference(coldManifold()->id(), u"f3"_s).toStdString() }) } });
    saved(u"plumbing"_s,
        Json { { "title", "Citerne enterrée" }, { "homeId", mainHome()->id().toStdString() },
            { "point", "cistern" } });
    PlumbingPage *page = openPlumbing();
    type(page, u"adoucisseur"_s);
    EXPECT_EQ(page->countLine()->text(), u"1 élément trouvé, mis en évidence ci-dessous"_s);
    ASSERT_TRUE(waitUntil([&] { return page->reveals() == 1; }));
    // A match on an outlet reveals two ids: the manifold as the record, and the outlet within it.
    EXPECT_EQ(page->revealed()->recordId, coldManifold()->id());
    EXPECT_EQ(page->revealed()->outletId, u"f3"_s);

    type(page, u"citerne"_s);
    EXPECT_EQ(page->countLine()->text(), u"1 élément trouvé, mis en évidence ci-dessous"_s);
    EXPECT_EQ(texts(page, u"pointGroup"_s), QStringList()) << "listed in no group";
}

TEST_F(PlumbingPageTest, ARecordToRevealIsOutlinedUnlessTheSearchDecides)
{
    // No query, just a record: the diagram of that manifold takes the outline and the other one
    // stays plain.
    PlumbingPage *page = openPlumbing({}, hotManifold()->id());
    ASSERT_TRUE(waitUntil([&] { return page->reveals() == 1; }));
    EXPECT_EQ(page->revealed()->recordId, hotManifold()->id());
    EXPECT_TRUE(diagramOf(page, hotManifold()->id())->outlined());
    EXPECT_FALSE(diagramOf(page, coldManifold()->id())->outlined());

    // Both a search and a record: the search decides where to scroll.
    PlumbingPage *searched = openPlumbing(u"purge"_s, hotManifold()->id());
    // The query matches a drain point while the record names the hot manifold, so the revealed id
    // tells which of the two was followed.
    ASSERT_TRUE(waitUntil([&] { return searched->reveals() == 1; }));
    EXPECT_EQ(searched->revealed()->recordId, titled(u"Purge du circuit extérieur"_s)->id());
    EXPECT_FALSE(diagramOf(searched, hotManifold()->id())->outlined())
        << "a manifold loses its highlight during a search";

    // Low on the page: scrolled so that its row stands at a fifth of the visible height.
    const EntityPtr purge = titled(u"Purge du circuit extérieur"_s);
    PlumbingPage *low = openPlumbing({}, purge->id());
    ASSERT_TRUE(waitUntil([&] { return low->reveals() == 1; }));
    QWidget *row = low->viewOf(purge->id());
    ASSERT_TRUE(row);
    auto *body = low->findChild<PageBody *>();
    EXPECT_GT(body->verticalScrollBar()->value(), 0);
    // Row position in viewport coordinates, where 0 is the upper edge of the visible area. The two
    // checks below accept a place where the whole row can be seen.
    const int top = row->mapTo(body->viewport(), QPoint(0, 0)).y();
    EXPECT_GE(top, 0);
    EXPECT_LT(top + row->height(), body->viewport()->height());
}

TEST_F(PlumbingPageTest, PlumbingRecordsAndTheHouseCardOpenThePage)
{
    HousePage *home = openHome(mainHome()->id());
    house::test::tap(home->findChild<QWidget *>(u"plumbingCard"_s)->findChild<TapRow *>());
    QApplication::processEvents();
    auto *page = qobject_cast<PlumbingPage *>(this->page());
    ASSERT_TRUE(page);
    // The house card passes no record, so there is nothing to reveal.
    EXPECT_EQ(page->revealed(), std::nullopt);

    // Leaves the first plumbing page before the next opening, so that it cannot be mistaken for
    // the page openRecord is expected to show.
    workspace->currentNavigator()->pop();
    context().navigation->openRecord(titled(u"Arrivée salle de bain"_s)->id(), u"lavabo"_s);
    QApplication::processEvents();
    auto *revealing = qobject_cast<PlumbingPage *>(this->page());
    ASSERT_TRUE(revealing);
    EXPECT_EQ(revealing->search()->text(), u"lavabo"_s);
    ASSERT_TRUE(waitUntil([&] { return revealing->reveals() == 1; }));
}

// "Ajouter" lists the ten types; a point type opens the plumbing form, the water meter button
// the meter form, each pre-filled for the home.
TEST_F(PlumbingPageTest, TheAddPanelAndButtonsOpenTheFormsPrefilled)
{
    const EntityPtr home = newHome(u"Studio"_s);
    PlumbingPage *page = openPlumbing(PlumbingPage::Opening { home->id(), {}, std::nullopt });
    house::test::tap(page->fab());
    PanelHost *panel = nullptr;
    // The host is looked up again on each try, since it may not exist yet right after the tap.
    ASSERT_TRUE(waitUntil([&] {
        panel = window->findChild<PanelHost *>();
        return panel && panel->isVisible();
    }));
    const auto types = panel->findChildren<ItemTile *>(u"addType"_s);
    ASSERT_EQ(types.size(), 10);
    EXPECT_EQ(types.at(1)->title(), u"Nourrice (eau froide ou chaude)"_s);
    EXPECT_EQ(types.at(2)->title(), u"Robinet d’arrêt"_s);
    // Index 2 is the stop valve checked just above, hence the "valve" point expected in the draft.
    house::test::tap(types.at(2));
    EntityForm *form = openedForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->draft().kind(), u"plumbing"_s);
    EXPECT_EQ(form->draft().values().value("point", Json()), "valve");
    EXPECT_EQ(form->draft().values().value("homeId", Json()), home->id().toStdString());
    // The first form must be closed before the second opens, otherwise openedForm() below could
    // pick up the old one.
    form->requestLeave();
    ASSERT_TRUE(waitUntil([&] { return form->isClosed(); }));
    QApplication::processEvents();

    // The page pointer from before the first form is used again: the page stayed in place beneath
    // it.
    house::test::tap(page->findChild<QAbstractButton *>(u"addWaterMeter"_s));
    form = openedForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->draft().kind(), u"meter"_s);
    EXPECT_EQ(form->draft().values().value("energy", Json()), "water");
    EXPECT_EQ(form->draft().values().value("title", Json()), "Compteur d’eau");
    form->requestLeave();
    ASSERT_TRUE(waitUntil([&] { return form->isClosed(); }));
}

} // namespace
} // namespace toravel::water::test
