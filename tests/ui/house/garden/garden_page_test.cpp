/*
 * Drives the garden screens of one home through their widgets: the year calendar alone, the list
 * of plants, a single plant's page, the forms their buttons open, and the way in from the house
 * card. The tests save plant records for the empty home made in SetUp, mostly open a page through
 * shown(), and find its parts by object name. Records and pages meet through the controller, so a
 * change made while a page is open is waited for before the page is read again. Which cares are
 * due follows from the fixture's fixed date in June 2025.
 */
#include "ui/house/garden/garden_page.h"

#include "../house_fixture.h"
#include "core/vocabulary.h"
#include "ui/components/app_bar.h"
#include "ui/components/controls.h"
#include "ui/components/messenger.h"
#include "ui/components/section.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/garden/garden_calendar.h"
#include "ui/house/garden/garden_care.h"
#include "ui/house/garden/plant_page.h"
#include "ui/records/todo_tile.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

namespace toravel::house::test {
namespace {

// Written out as numbers rather than read from garden::careColorIn, so a change in the colour
// given to pruning or watering fails the calendar test.
const QColor pruneGreen = QColor::fromRgba(0xFF3A7634);
const QColor waterBlue = QColor::fromRgba(0xFF1F63A8);

class GardenTest : public HouseTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before newHome can save a record in it.
        HouseTest::SetUp();
        home = newHome(u"Maison du test"_s)->id();
    }

    // Saves a plant of the test's home. Title and homeId are written last and replace the same
    // keys in data; everything else, such as care or location, is kept as given.
    EntityPtr plant(const QString &title, Json data = Json::object())
    {
        data["title"] = title.toStdString();
        data["homeId"] = home.toStdString();
        return saved(u"plant"_s, std::move(data));
    }

    // Pushes the page, lets pending events run, then asks for the refresh at once, so the caller
    // can look for child widgets straight away. The template hands the page back under its own
    // type.
    template <typename P> P *shown(P *page)
    {
        workspace->push(nullptr, page);
        QApplication::processEvents();
        page->ensureRefreshed();
        return page;
    }

    // The titles come in the order findChildren meets the tiles, so comparing two lists also
    // checks the order of the rows.
    static QStringList visibleTitles(QWidget *page, const QString &rowName)
    {
        QStringList titles;
        // The rows of an earlier refresh have left the page already.
        for (ItemTile *tile : page->findChildren<ItemTile *>(rowName))
            titles.append(tile->title());
        return titles;
    }

    // The first push button under the window's messenger, or null when there is none. It is the
    // undo button as long as a message with that single action is showing.
    QPushButton *messageAction() const
    {
        return Messenger::of(window.get())->findChild<QPushButton *>();
    }

    // Id of a home that starts without plants. The fixture's main home has plants of its own,
    // which would upset the counts.
    QString home;
};

TEST_F(GardenTest, TheYearCalendarMarksEachCareInItsMonthsInItsColour)
{
    // The column of plant names is narrow below a width of 500 and wide from 500 on; the two calls
    // sit on either side of that step.
    EXPECT_EQ(CareYearCalendar::nameColumnFor(499), 84);
    EXPECT_EQ(CareYearCalendar::nameColumnFor(500), 150);

    const EntityPtr rose = plant(u"Rosier"_s,
        Json { { "location", "Devant" },
            { "care", Json { { "prune", { 3, 4 } }, { "water", { 6, 7, 8 } } } } });
    const EntityPtr tomato = plant(u"Tomates"_s,
        Json { { "care", Json { { "water", { 6 } }, { "feed", { 6 } }, { "dance", { 6 } } } } });
    // The 4 is the month whose cells must have the highlight fill below. It is given by hand, so
    // the fixture's date plays no part.
    CareYearCalendar calendar({ rose, tomato }, 4);
    calendar.resize(600, calendar.heightForWidth(600));
    const Palette &palette = currentPalette();
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        // Stays empty for the seven months without a care, which must then come back with no
        // square at all.
        QList<QColor> expected;
        if (month == 3 || month == 4)
            expected = { pruneGreen };
        if (month >= 6 && month <= 8)
            expected = { waterBlue };
        EXPECT_EQ(calendar.squaresIn(0, month), expected);
        EXPECT_EQ(calendar.cellFill(month),
            palette.color(month == 4 ? palette.highlight : palette.background));
    }
    // Several cares in one month side by side, in the order of the plant's calendar; a care the
    // table does not know in the muted colour.
    EXPECT_EQ(calendar.squaresIn(1, 6),
        QList<QColor>({ waterBlue, QColor::fromRgba(0xFFB7791F), palette.color(palette.muted) }));
    // January starts half a pixel after the name column: at 150.5 when the calendar is 600 wide,
    // and at 84.5 once it is 499 wide.
    EXPECT_EQ(calendar.cellRect(0, 1).left(), 150 + 0.5);
    calendar.resize(499, calendar.heightForWidth(499));
    EXPECT_EQ(calendar.cellRect(0, 1).left(), 84 + 0.5);
    EXPECT_LT(calendar.cellRect(1, 12).right(), 499);

    // In the dark palette the colours are lightened as every accent is.
    EXPECT_EQ(garden::careColorIn(u"prune"_s, Palette::dark()), Palette::dark().accent(pruneGreen));
    // An unknown care has no colour here; it is the calendar that falls back to the muted one.
    EXPECT_FALSE(garden::careColorIn(u"dance"_s, Palette::light()));
}

TEST_F(GardenTest, TheGardenPageShowsTheDueCaresTheCalendarAndThePlantsByTitle)
{
    // Opened before the home has a plant: the hint stands alone at first, and the saves that
    // follow must replace it with rows and a calendar on the same open page.
    GardenPage *page = shown(new GardenPage(context(), home));
    auto *hint = page->findChild<QWidget *>(u"gardenHint"_s);
    ASSERT_TRUE(hint && hint->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<CareYearCalendar *>());

    plant(u"Rosier"_s,
        Json { { "location", "Devant" },
            { "care", Json { { "prune", { 3, 4 } }, { "water", { 6, 7, 8 } } } } });
    plant(u"Buis"_s);
    plant(u"lavande"_s, Json { { "care", Json { { "dance", { 1 } } } } });
    // Another home's plant stays in its garden.
    saved(u"plant"_s,
        Json { { "title", "Olivier" }, { "homeId", mainHome()->id().toStdString() },
            { "care", Json { { "water", { 6 } } } } });
    ASSERT_TRUE(waitUntil([&] { return visibleTitles(page, u"plantRow"_s).size() == 3; }));
    EXPECT_FALSE(page->findChild<QWidget *>(u"gardenHint"_s));
    // Capitals sort before small letters, so lavande comes last. An order blind to case would put
    // it between Buis and Rosier.
    EXPECT_EQ(
        visibleTitles(page, u"plantRow"_s), QStringList({ u"Buis"_s, u"Rosier"_s, u"lavande"_s }));
    const QList<ItemTile *> rows = page->findChildren<ItemTile *>(u"plantRow"_s);
    // The row's recordId property leads back to the stored plant. plantLine gives the text before
    // the French spacing is applied, the row shows it after.
    EXPECT_EQ(garden::plantLine(*controller->find(rows.at(1)->property("recordId").toString())),
        u"Devant · Taille : mars – avril · Arrosage : juin – août"_s);
    // Shown with the colons kept on the line of their word.
    EXPECT_EQ(rows.at(1)->subtitle(),
        frenchSpacing(u"Devant · Taille : mars – avril · Arrosage : juin – août"_s));
    // A care without a known name is shown under its own key, and a plant with neither place nor
    // care has an empty second line.
    EXPECT_EQ(rows.at(2)->subtitle(), frenchSpacing(u"dance : janvier"_s));
    EXPECT_TRUE(rows.at(0)->subtitle().isEmpty());
    EXPECT_TRUE(page->findChild<CareYearCalendar *>());
    EXPECT_EQ(page->findChild<QWidget *>(u"careLegend"_s)->findChildren<QLabel *>().size(), 6);

    // June: the rose is to be watered; the other home's olive tree is not listed here.
    auto *due = page->findChild<Section *>(u"dueCares"_s);
    ASSERT_TRUE(due);
    EXPECT_EQ(due->title(), u"À faire en juin"_s);
    const auto cares = due->findChildren<records::TodoTile *>();
    ASSERT_EQ(cares.size(), 1);
    EXPECT_EQ(cares.first()->title(), u"Arroser · Rosier"_s) << "the to-do's own title";

    // A row opens the plant's page.
    house::test::tap(rows.at(1));
    // The local page hides the fixture's page(), hence the this->.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PlantPage *>(this->page()) != nullptr; }));
}

TEST_F(GardenTest, ACareNotedFromItsRowGoesToTheHistoryAndComesBackOnUndo)
{
    const EntityPtr rose = plant(u"Rosier"_s,
        Json { { "care", Json { { "water", { 6, 7, 8 } }, { "prune", { 3 } } } },
            { "variety", "Pierre de Ronsard" }, { "notes", "Au pied du mur" } });
    PlantPage *page = shown(new PlantPage(context(), rose->id()));
    EXPECT_EQ(page->bar()->title(), u"Rosier"_s);
    auto *facts = page->findChild<QWidget *>(u"plantFacts"_s);
    ASSERT_TRUE(facts);
    EXPECT_FALSE(facts->findChildren<QLabel *>().isEmpty());
    QStringList lines;
    for (QLabel *line : page->findChildren<QLabel *>(u"careLine"_s))
        lines.append(line->text());
    // The lines follow the plant's own calendar: watering was given first and stays first, though
    // pruning falls earlier in the year.
    EXPECT_EQ(lines, QStringList({ u"Arrosage · juin – août"_s, u"Taille · mars"_s }));
    EXPECT_EQ(page->findChildren<MonthStrip *>(u"careStrip"_s).size(), 2);
    EXPECT_TRUE(page->findChild<QWidget *>(u"plantNotes"_s));
    auto *history = page->findChild<SectionCard *>(u"plantHistory"_s);
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->findChild<ElidedLabel *>(u"sectionCardSubtitle"_s));

    // Looks the tiles up at each call, because noting a care and undoing it both change the due
    // rows and a kept list would go stale.
    auto dueRows = [&] { return page->findChildren<records::TodoTile *>(); };
    ASSERT_EQ(dueRows().size(), 1);
    house::test::tap(dueRows().first()->doneButton());
    ASSERT_TRUE(waitUntil([&] { return message() == u"Noté dans l’historique de Rosier."_s; }));
    ASSERT_TRUE(waitUntil([&] { return dueRows().isEmpty(); }));
    EXPECT_EQ(visibleTitles(page, u"careRecord"_s), QStringList { u"Arrosage"_s });

    house::test::tap(messageAction());
    ASSERT_TRUE(waitUntil([&] { return dueRows().size() == 1; }));
    EXPECT_TRUE(visibleTitles(page, u"careRecord"_s).isEmpty());
}

TEST_F(GardenTest, TheFloatingButtonsOpenTheFormsOfAPlantAndOfACare)
{
    const EntityPtr rose = plant(u"Rosier"_s);
    // A button, the kind of record its form is for, and the fields the form must start with.
    // Fields not named here may hold anything.
    struct Case {
        const char *name;
        Page *page;
        QString button;
        QString kind;
        Json values;
    };
    const Case cases[] = {
        { "a plant of the home", new GardenPage(context(), home), u"gardenFab"_s, u"plant"_s,
            Json { { "homeId", home.toStdString() } } },
        { "a care of the plant, today", new PlantPage(context(), rose->id()), u"plantFab"_s,
            u"intervention"_s,
            Json { { "parentId", rose->id().toStdString() }, { "date", "2025-06-13" } } },
        { "the plant itself", new PlantPage(context(), rose->id()), u"plantEdit"_s, u"plant"_s,
            Json { { "title", "Rosier" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        house::test::tap(shown(c.page)->findChild<QAbstractButton *>(c.button));
        EntityForm *form = openedForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->draft().kind(), c.kind);
        // A missing key is read as null, so it fails the comparison under its own name instead of
        // throwing.
        for (const auto &[key, value] : c.values.items())
            EXPECT_EQ(form->draft().values().value(key, Json()), value) << key;
        // The form must be closed before the next case, or openedForm() could find the earlier
        // one.
        form->requestLeave();
        ASSERT_TRUE(waitUntil([&] { return form->isClosed(); }));
    }
}

TEST_F(GardenTest, APlantWithoutCalendarOrFactsAndAPlantGone)
{
    const EntityPtr box = plant(u"Buis"_s);
    PlantPage *page = shown(new PlantPage(context(), box->id()));
    EXPECT_FALSE(page->findChild<QWidget *>(u"plantFacts"_s)) << "its home alone is no fact";
    auto *calendar = page->findChild<SectionCard *>(u"careCalendarCard"_s);
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->findChild<ElidedLabel *>(u"sectionCardSubtitle"_s)->text(),
        u"Aucun soin programmé"_s);
    EXPECT_TRUE(calendar->findChild<QWidget *>(u"noCareHint"_s));

    // The page is open while its plant is removed: it must notice by itself, turn to its gone
    // state and drop the title.
    await(controller->remove(*box));
    ASSERT_TRUE(waitUntil([&] { return page->gone(); }));
    EXPECT_TRUE(page->bar()->title().isEmpty());
}

TEST_F(GardenTest, TheHouseCardOpensTheGardenAndAPlantChipItsPage)
{
    const EntityPtr rose = plant(u"Rosier"_s);
    HousePage *house = openHome(home);
    house->ensureRefreshed();
    auto *card = house->findChild<QWidget *>(u"gardenCard"_s);
    house::test::tap(card->findChild<QAbstractButton *>(u"sectionCardHeader"_s));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<GardenPage *>(page()) != nullptr; }));
    EXPECT_EQ(qobject_cast<GardenPage *>(page())->homeId(), home);
    workspace->currentNavigator()->pop();
    QApplication::processEvents();

    // Looked up again after coming back, since the house page may have built the card anew
    // meanwhile.
    card = house->findChild<QWidget *>(u"gardenCard"_s);
    house::test::tap(card->findChild<QAbstractButton *>(u"plantChip"_s));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PlantPage *>(page()) != nullptr; }));
    EXPECT_EQ(qobject_cast<PlantPage *>(page())->recordId(), rose->id());
}

} // namespace
} // namespace toravel::house::test
