/*
 * Covers giving a module of an electrical panel an appliance to feed. The usual path opens a panel
 * page, a module's sheet by its number, then the linking sheet over it, where an existing
 * appliance is picked or a new one started. The link is stored on the appliance, as the module's
 * id in "circuitId", and linking also makes a spare module no longer spare. The sheets stack, so
 * the upper one is closed before the one under it.
 */
#include "panel_fixture.h"

#include "support/person.h"
#include "ui/house/panel/link_equipment.h"

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using panel_test::PanelPageTest;
using test::await;
using test::waitUntil;

class LinkEquipmentTest : public PanelPageTest {
protected:
    // Clicks a row of a sheet as a person does, scrolling to it first when it is out of view.
    static void choose(QWidget *row)
    {
        // Scrolls when being out of view is the reason given; a row blocked for another reason
        // goes to the click as it is.
        if (test::person::whyNotClickable(row).contains(u"scrolled"_s))
            test::person::scrollTo(row);
        test::person::click(row);
    }

    EntityPtr titled(const QString &kind, const QString &title) const
    {
        for (const EntityPtr &record : controller->list(kind)) {
            if (titleText(*record) == title)
                return record;
        }
        // A missing record fails the test by name without stopping it, and the caller gets null.
        ADD_FAILURE() << "no " << title.toStdString();
        return nullptr;
    }

    // The linking sheet, opened from the module's sheet.
    PanelHost *openLinking(PanelPage *page, const QString &number)
    {
        PanelHost *sheet = openSheet(page, number);
        // Null is passed on when a sheet or its button is missing, so the ASSERT_TRUE in the test
        // stops it there.
        if (!sheet)
            return nullptr;
        auto *link = sheet->findChild<QAbstractButton *>(u"linkAppliance"_s);
        if (!link)
            return nullptr;
        choose(link);
        return openedPanel(u"linkSheet"_s);
    }

    static ItemTile *candidate(PanelHost *linking, const QString &title)
    {
        for (ItemTile *tile : linking->findChildren<ItemTile *>(u"candidate"_s)) {
            if (tile->title() == title)
                return tile;
        }
        // Null is an answer too: tests use it to check that an appliance is not offered.
        return nullptr;
    }
};

TEST_F(LinkEquipmentTest, TheHomesAppliancesThatTakePowerAreOffered)
{
    PanelPage *page = open(samplePanel->id());
    PanelHost *linking = openLinking(page, u"Q12"_s);
    ASSERT_TRUE(linking);
    EXPECT_EQ(linking->windowTitle(), u"Relier à Q12 · Libre"_s);
    // The oven is already fed by Q6 and still offered for Q12; its subtitle says where it is
    // today, since choosing it would move it.
    ItemTile *oven = candidate(linking, u"Four encastrable"_s);
    ASSERT_TRUE(oven);
    EXPECT_TRUE(oven->subtitle().endsWith(u"aujourd’hui sur Q6 · Four"_s))
        << oven->subtitle().toStdString();
    EXPECT_TRUE(candidate(linking, u"Chauffe-eau"_s)) << "a water heater takes power";
    EXPECT_FALSE(candidate(linking, u"Vanne générale"_s)) << "a valve does not";
    EXPECT_TRUE(linking->findChild<QWidget *>(u"newAppliance"_s));
    toravel::test::person::dismiss(linking);
    QApplication::processEvents();
    // The module's sheet under it closes too.
    PanelHost *sheet = openedPanel(u"moduleSheet"_s);
    ASSERT_TRUE(sheet);
    toravel::test::person::dismiss(sheet);
    // The page highlights the module while its sheet is open; this must have ended before Q6 is
    // opened.
    ASSERT_TRUE(waitUntil([&] { return !page->highlighted(); }));

    // What the module feeds already is not offered again.
    linking = openLinking(page, u"Q6"_s);
    ASSERT_TRUE(linking);
    EXPECT_FALSE(candidate(linking, u"Four encastrable"_s));
    toravel::test::person::dismiss(linking);
}

TEST_F(LinkEquipmentTest, LinkingToASpareBreakerRevivesItAndKeepsChangesMadeMeanwhile)
{
    PanelPage *page = open(samplePanel->id());
    const QString spare = moduleNumbered(u"Q12"_s)->id();
    const QString oven = titled(u"equipment"_s, u"Four encastrable"_s)->id();
    PanelHost *linking = openLinking(page, u"Q12"_s);
    ASSERT_TRUE(linking);
    // Another device moves the oven while the choice is open.
    changeElsewhere(oven, "location", "Cuisine d’été");
    // The sheet was filled before that change, so saving the oven as it was read then would bring
    // the old location back.
    choose(candidate(linking, u"Four encastrable"_s));
    ASSERT_TRUE(waitUntil([&] { return controller->find(oven)->text("circuitId") == spare; }));
    EXPECT_EQ(controller->find(oven)->text("location"), u"Cuisine d’été"_s);
    ASSERT_TRUE(waitUntil([&] { return !isSpare(*controller->find(spare)); }));
    // The spare module had no title of its own, so it takes that of the appliance it now feeds.
    EXPECT_EQ(titleText(*controller->find(spare)), u"Four encastrable"_s);
    // The module's sheet under it lists the appliance now.
    PanelHost *sheet = openedPanel(u"moduleSheet"_s);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(
        waitUntil([&] { return !sheet->findChildren<ItemTile *>(u"fedAppliance"_s).isEmpty(); }));
    toravel::test::person::dismiss(sheet);
    QApplication::processEvents();

    // A spare breaker with a title of its own keeps it.
    const QString other = moduleNumbered(u"Q12"_s)->id();
    // The same Q12 again, just revived: it is made spare once more and given a title, so this link
    // starts from a spare that is already named.
    changeElsewhere(other, "spare", true);
    changeElsewhere(other, "title", "Réserve");
    linking = openLinking(page, u"Q12"_s);
    ASSERT_TRUE(linking);
    choose(candidate(linking, u"Lave-vaisselle"_s));
    ASSERT_TRUE(waitUntil([&] { return !isSpare(*controller->find(other)); }));
    EXPECT_EQ(titleText(*controller->find(other)), u"Réserve"_s);
}

TEST_F(LinkEquipmentTest, ANewApplianceStartsInTheModulesOnlyRoom)
{
    PanelPage *page = open(samplePanel->id());
    struct Case {
        QString number;
        std::optional<QString> location;
    };
    // Q6 has one room to hand on, "Cuisine"; for Q2 the form must start without any.
    for (const Case &c : { Case { u"Q6"_s, u"Cuisine"_s }, Case { u"Q2"_s, std::nullopt } }) {
        SCOPED_TRACE(c.number.toStdString());
        PanelHost *linking = openLinking(page, c.number);
        ASSERT_TRUE(linking);
        choose(linking->findChild<QWidget *>(u"newAppliance"_s));
        EntityForm *form = openedForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->draft().kind(), u"equipment"_s);
        const Json values = form->draft().values();
        EXPECT_EQ(values.value("circuitId", Json()), moduleNumbered(c.number)->id().toStdString());
        EXPECT_EQ(values.value("homeId", Json()), homeId.toStdString());
        // Without a room the key may be missing or hold an empty string; both pass.
        if (c.location)
            EXPECT_EQ(values.value("location", Json()), c.location->toStdString());
        else
            EXPECT_FALSE(
                values.contains("location") && !values["location"].get<std::string>().empty());
        form->requestLeave();
        ASSERT_TRUE(waitUntil([&] { return form->isClosed(); }));
        QApplication::processEvents();
        // The module's sheet may still be up once the form is closed; it is dismissed so the next
        // case starts from the page alone.
        if (PanelHost *sheet = openedPanel(u"moduleSheet"_s))
            toravel::test::person::dismiss(sheet);
        QApplication::processEvents();
    }
}

TEST_F(LinkEquipmentTest, AHomeWithoutApplianceOffersOnlyANewOne)
{
    QString otherHome;
    for (const EntityPtr &home : controller->list(u"home"_s)) {
        if (home->id() != homeId)
            otherHome = home->id();
    }
    const EntityPtr module = saved(u"circuit"_s,
        Json { { "homeId", otherHome.toStdString() }, { "number", "Q1" }, { "title", "Prises" } });
    EXPECT_TRUE(link_equipment::candidatesFor(*controller, *module).isEmpty());
    PanelPage *page = open(otherHome);
    // Called directly, without going through a module's sheet. The task runs at once up to its
    // first suspension, so the sheet can be looked up on the next line; keeping the task lets its
    // end be awaited.
    QCoro::Task<> linking = page->connectAppliance(*module);
    PanelHost *sheet = openedPanel(u"linkSheet"_s);
    ASSERT_TRUE(sheet);
    auto *none = sheet->findChild<QLabel *>(u"noCandidate"_s);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), u"Aucun autre équipement dans cette maison."_s);
    EXPECT_TRUE(sheet->findChild<QWidget *>(u"newAppliance"_s));
    toravel::test::person::dismiss(sheet);
    // Dismissing the sheet must also finish the task; the wait keeps the test from ending while it
    // is still suspended.
    ASSERT_TRUE(waitUntil([&] { return linking.isReady(); }));
}

} // namespace
} // namespace toravel
