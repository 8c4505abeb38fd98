/*
 * Opens the emergency page on the sample household and checks what it shows, which home it picks,
 * how it lays out, and where taps lead: a telephone link, the clipboard, a person's sheet or the
 * settings. A test sets up the household, the user's role or the link service first, opens the
 * page, then reads its widgets by type and object name. Refreshes, links and messages arrive
 * through the event loop, so a check that follows a change has to settle, wait or process events
 * first.
 */
#include "ui/emergency/emergency_page.h"

#include "core/errors.h"
#include "emergency_fixture.h"
#include "support/person.h"
#include "support/person_menus.h"
#include "ui/components/app_bar.h"
#include "ui/components/controls.h"
#include "ui/components/emergency_banner.h"
#include "ui/components/page_body.h"
#include "ui/components/tiles.h"
#include "ui/settings/settings_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace toravel::emergency::test {
namespace {

namespace person = toravel::test::person;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class EmergencyPageTest : public EmergencyTest { };

// Puts the selection, title and order of the chips into one list, such as "[x] Maison des
// Tilleuls", so a single comparison checks all three. The list is empty when the page shows no
// chips.
QStringList emergencyHomeChips(QWidget *page)
{
    QStringList shown;
    for (Chip *chip : page->findChildren<Chip *>(u"homeChip"_s))
        shown.append((chip->isChecked() ? u"[x] "_s : u"[ ] "_s) + chip->text());
    return shown;
}

TEST_F(EmergencyPageTest, TheSampleSheetShowsTheMainHomeWithItsCutsNumbersContactsAndPeople)
{
    EmergencyPage *page = openSheet();
    EXPECT_EQ(page->findChild<AppBar *>()->title(), u"En cas d’urgence"_s);
    EXPECT_EQ(emergencyHomeChips(page),
        QStringList({ u"[x] Maison des Tilleuls"_s, u"[ ] Maison de campagne"_s }));
    // Two homes: the chips name the home, the line gives its address alone.
    EXPECT_EQ(texts(page, u"homePlace"_s), QStringList { u"12 rue des Tilleuls, 44000 Nantes"_s });
    // isVisibleTo looks at whether the button is hidden within the page, whatever the state of the
    // window around it.
    EXPECT_TRUE(button(page, u"printSheet"_s)->isVisibleTo(page));
    EXPECT_TRUE(button(page, u"editSheet"_s)->isVisibleTo(page));

    const QStringList titles = texts(page, u"cutTitle"_s);
    EXPECT_EQ(
        titles, QStringList({ u"Couper l’eau"_s, u"Couper l’électricité"_s, u"Couper le gaz"_s }));
    EXPECT_TRUE(texts(page, u"cutLine"_s).contains(u"Robinet de gaz"_s));
    EXPECT_TRUE(texts(page, u"cutEmpty"_s).isEmpty()) << "every cut of the sample is described";
    // One tip for each of the three cuts; a home without a gas valve gets fewer.
    EXPECT_EQ(texts(page, u"cutTip"_s).size(), 3);

    // The six national numbers and, for an address in Loire-Atlantique, the local line.
    QStringList numbers;
    for (NumberTile *tile : tiles(page))
        numbers.append(tile->number().number);
    // Six national numbers plus one local line. This stops the test before the tiles are read by
    // index below.
    ASSERT_EQ(numbers.size(), 7);
    // The seventh tile, the local line, is counted above but its number is not compared.
    EXPECT_EQ(numbers.mid(0, 6),
        QStringList({ u"112"_s, u"15"_s, u"18"_s, u"17"_s, u"114"_s, u"0 800 47 33 33"_s }));
    const Palette &palette = currentPalette();
    // The first two numbers, 112 and 15, take the danger colour, while the sixth is in plain ink.
    EXPECT_EQ(tiles(page).at(0)->numberColor(), palette.color(palette.danger));
    EXPECT_EQ(tiles(page).at(1)->numberColor(), palette.color(palette.danger));
    EXPECT_EQ(tiles(page).at(5)->numberColor(), palette.color(palette.ink));

    QWidget *contacts = page->findChild<QWidget *>(u"contactsCard"_s);
    EXPECT_EQ(texts(contacts, u"rowTitle"_s),
        QStringList({ u"Plombier"_s, u"Voisine qui a les clés"_s, u"Assurance habitation"_s }));
    // Phones never break across lines.
    EXPECT_TRUE(
        texts(contacts, u"rowLines"_s).at(1).endsWith(u" · 06\u00a039\u00a098\u00a000\u00a011"_s));
    // The call buttons are told apart by their tooltips, which must name the contact and follow
    // the order of the rows.
    QStringList calls;
    for (QAbstractButton *call : contacts->findChildren<QAbstractButton *>(u"callContact"_s))
        calls.append(call->toolTip());
    EXPECT_EQ(calls,
        QStringList({ u"Appeler Plombier"_s, u"Appeler Voisine qui a les clés"_s,
            u"Appeler Assurance habitation"_s }));
    EXPECT_TRUE(button(contacts, u"addContact"_s));

    // value(0) gives an empty string when no label is found, so a missing card fails the check
    // instead of reading past the list.
    EXPECT_TRUE(texts(page, u"instructionsText"_s).value(0).startsWith(u"Un double des clés"_s));
    EXPECT_EQ(button(page, u"editInstructions"_s)->text(), u"Modifier"_s);
    EXPECT_TRUE(page->findChild<QWidget *>(u"peopleCard"_s));
    QWidget *pets = page->findChild<QWidget *>(u"petsCard"_s);
    ASSERT_TRUE(pets);
    EXPECT_TRUE(texts(pets, u"rowTitle"_s).contains(u"Moka · Chien"_s));
    EXPECT_TRUE(button(page, u"downloadPdf"_s));
}

// A home from another device listing 2,000 useful contacts: the sheet builds those of its
// first screens, and the next ones as the user scrolls down to them.
TEST_F(EmergencyPageTest, TwoThousandContactsBuildTheRowsScrolledTo)
{
    // Replaces the main home's contacts before the page opens, so that its first build already
    // meets the long list.
    arrive(*mainHome(), [](Json &data) {
        Json contacts = Json::array();
        for (int i = 0; i < 2'000; ++i)
            contacts.push_back(Json { { "id", "c" + std::to_string(i) },
                { "label", "Contact " + std::to_string(i) }, { "phone", "06 00 00 00 00" } });
        data["contacts"] = contacts;
    });
    EmergencyPage *page = openSheet();
    settle(page);
    // Looks the card up again at each call, because the number of rows grows while the user
    // scrolls.
    const auto built = [&] {
        return page->findChild<QWidget *>(u"contactsCard"_s)
            ->findChildren<TapRow *>(u"emergencyRow"_s)
            .size();
    };
    const qsizetype first = built();
    // A range rather than an exact count: at least one batch is built, but fewer than five, far
    // from 2,000.
    EXPECT_GE(first, EmergencyPage::contactsAtOnce);
    EXPECT_LT(first, 5 * EmergencyPage::contactsAtOnce);
    EXPECT_EQ(texts(page->findChild<QWidget *>(u"contactsCard"_s), u"rowTitle"_s).value(0),
        u"Contact 0"_s);

    auto *body = page->findChild<PageBody *>();
    // Each round of the wait scrolls again before counting, since rows are added in answer to
    // scrolling and one turn of the wheel may not reach the end of those built.
    ASSERT_TRUE(waitUntil([&] {
        person::wheel(body, -30);
        return built() > first;
    }));
    // Scrolling must add some rows without building the whole list.
    EXPECT_LT(built(), 2'000);
}

TEST_F(EmergencyPageTest, TheHomeShownFollowsTheChipsAndFallsBackToTheFirstHome)
{
    EmergencyPage *page = openSheet();
    const QString country = countryHome()->id();
    // The page opened on the main home. The choice shows after the refresh, hence the settle
    // before the checks.
    page->chooseHome(country);
    settle(page);
    EXPECT_EQ(page->shownHome()->id(), country);
    EXPECT_EQ(emergencyHomeChips(page),
        QStringList({ u"[ ] Maison des Tilleuls"_s, u"[x] Maison de campagne"_s }));
    // Nothing described there: the empty texts, the way to add the valve, no gas tip.
    EXPECT_EQ(texts(page, u"cutEmpty"_s),
        QStringList({ u"Vanne générale non renseignée."_s, u"Tableau électrique non décrit."_s,
            u"Si la maison a le gaz, indiquez où le couper."_s }));
    EXPECT_EQ(texts(page, u"cutTip"_s).size(), 1) << "the electricity tip stays";
    QStringList adds;
    for (QAbstractButton *add : page->findChildren<QAbstractButton *>(u"cutAdd"_s))
        adds.append(add->text());
    // The water and gas cards offer a button to fill them in; the electricity card has its empty
    // text but no button.
    EXPECT_EQ(
        adds, QStringList({ u"Indiquer la vanne générale"_s, u"Indiquer le robinet de gaz"_s }));
    EXPECT_EQ(button(page, u"editInstructions"_s)->text(), u"Ajouter"_s);

    // The home removed meanwhile: back to the first one.
    await(controller->remove(*countryHome()));
    // The page still holds the id of the removed home, and has to fall back to the first home at
    // its refresh.
    settle(page);
    EXPECT_EQ(titleText(*page->shownHome()), u"Maison des Tilleuls"_s);
    EXPECT_TRUE(emergencyHomeChips(page).isEmpty()) << "one home left: no chips";
    // With the chips gone nothing else names the home, so this line now puts its title before the
    // address.
    EXPECT_EQ(texts(page, u"homePlace"_s),
        QStringList { u"Maison des Tilleuls · 12 rue des Tilleuls, 44000 Nantes"_s });

    // An id that matches no home falls back in the same way, instead of leaving the page empty.
    EmergencyPage *unknown = openSheet(u"no-such-home"_s);
    EXPECT_EQ(titleText(*unknown->shownHome()), u"Maison des Tilleuls"_s);
}

TEST_F(EmergencyPageTest, MainHomesComeBeforeSecondHomesThenTitlesInPlainOrder)
{
    newHome(u"Appartement"_s, Json { { "type", "Résidence secondaire" } });
    // Created without a type, these two are ranked with the main homes.
    newHome(u"Zébu"_s);
    newHome(u"Étang"_s);
    QStringList order;
    for (const EntityPtr &home : EmergencyPage::homesInOrder(*controller))
        order.append(titleText(*home));
    // Plain order compares character codes: "É" is U+00C9 and "Z" is U+005A, so Zébu comes before
    // Étang, where a French dictionary would do the reverse. Appartement, a second home, follows
    // both despite its "A".
    EXPECT_EQ(order,
        QStringList({ u"Maison des Tilleuls"_s, u"Zébu"_s, u"Étang"_s, u"Appartement"_s,
            u"Maison de campagne"_s }));
    EXPECT_EQ(titleText(*openSheet()->shownHome()), u"Maison des Tilleuls"_s);
}

TEST_F(EmergencyPageTest, AHouseholdWithoutHomeShowsTheHintAlone)
{
    for (const EntityPtr &home : controller->list(u"home"_s))
        await(controller->remove(*home));
    // Opened after the removals, so the page has no home from the start.
    EmergencyPage *page = openSheet();
    EXPECT_FALSE(page->sheet());
    // The two buttons exist but are hidden, whereas the cut grid below is not built at all.
    EXPECT_FALSE(button(page, u"printSheet"_s)->isVisibleTo(page));
    EXPECT_FALSE(button(page, u"editSheet"_s)->isVisibleTo(page));
    EXPECT_TRUE(page->findChild<EmptyHint *>());
    EXPECT_FALSE(page->findChild<CutGrid *>());
}

TEST_F(EmergencyPageTest, AReaderSeesTheSheetWithoutAnyWayToChangeIt)
{
    becomeReader();
    // The country home has neither valves nor instructions, so a writer would be offered several
    // ways to add them here, and a reader must see none.
    EmergencyPage *page = openSheet(countryHome()->id());
    EXPECT_TRUE(button(page, u"printSheet"_s)->isVisibleTo(page));
    EXPECT_FALSE(button(page, u"editSheet"_s)->isVisibleTo(page));
    EXPECT_FALSE(button(page, u"cutAdd"_s));
    EXPECT_FALSE(button(page, u"addContact"_s));
    EXPECT_FALSE(page->findChild<QWidget *>(u"instructionsCard"_s))
        << "no instructions and nothing to add";
    EXPECT_FALSE(button(page, u"inviteReader"_s));

    // The main home has contacts and instructions: a reader sees them, but the rows do not react
    // to a tap and there is no edit button.
    page->chooseHome(mainHome()->id());
    settle(page);
    QWidget *contacts = page->findChild<QWidget *>(u"contactsCard"_s);
    for (TapRow *row : contacts->findChildren<TapRow *>(u"emergencyRow"_s))
        EXPECT_FALSE(row->tappable());
    EXPECT_TRUE(page->findChild<QWidget *>(u"instructionsCard"_s));
    EXPECT_FALSE(button(page, u"editInstructions"_s));

    // Every banner leading here is the large one for a reader.
    HousePage *house = openHome(mainHome()->id());
    auto *banner = house->findChild<EmergencyBanner *>();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->form(), EmergencyBanner::Form::full);
}

TEST_F(EmergencyPageTest, NumberTilesFillRowsByTheCardsWidth)
{
    // Pairs of card width and tiles per row, on both sides of each limit: 299 gives one and 300
    // two, 699 gives two and 700 four.
    const std::pair<int, int> cases[]
        = { { 120, 1 }, { 299, 1 }, { 300, 2 }, { 699, 2 }, { 700, 4 }, { 948, 4 } };
    for (const auto &[width, perRow] : cases)
        EXPECT_EQ(tilesPerRow(width), perRow) << width;

    // Laid out on the page: a narrow window stacks the cut cards and pairs the tiles.
    EmergencyPage *page = openSheet();
    auto *grid = page->findChild<CutGrid *>();
    EXPECT_TRUE(grid->sideBySide());
    QList<NumberTile *> shown = tiles(page);
    // Four tiles per row at the fixture's window size: 0 to 3 share a line and 4 starts the next.
    EXPECT_EQ(shown.at(0)->y(), shown.at(3)->y());
    EXPECT_LT(shown.at(3)->y(), shown.at(4)->y());
    resize(QSize(420, 900));
    // The new size reaches the children through events, so positions read before this could be
    // those of the wide layout.
    QApplication::processEvents();
    EXPECT_FALSE(grid->sideBySide());
    // Looked up again after the resize, so the checks do not rely on the earlier tile pointers.
    shown = tiles(page);
    EXPECT_EQ(shown.at(0)->y(), shown.at(1)->y());
    EXPECT_LT(shown.at(1)->y(), shown.at(2)->y());
    EXPECT_EQ(shown.at(0)->width(), shown.at(1)->width());
}

TEST_F(EmergencyPageTest, ANumberNothingCanDialIsCopiedAsWrittenAndSaidSo)
{
    // The link service now answers that it cannot open tel links, which sends the page to the
    // clipboard instead.
    opener->setAnswer(u"tel"_s, false);
    EmergencyPage *page = openSheet();
    // Emptied first, so the "112" found below can only come from the click.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(tiles(page).at(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return message() == u"112 copié."_s; })) << message().toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"112"_s);
    // Copying is the second choice: the link was still tried first.
    EXPECT_EQ(opener->requested().last().toString(), u"tel:112"_s);

    // A phone written with spaces: dialled without them, copied with them.
    QWidget *contacts = page->findChild<QWidget *>(u"contactsCard"_s);
    QAbstractButton *callPlumber
        = contacts->findChildren<QAbstractButton *>(u"callContact"_s).at(0);
    // mouseClick aims at the centre of the button, which means nothing until the layout has given
    // it a size.
    ASSERT_TRUE(waitUntil([&] { return callPlumber->height() > 0; })) << "laid out";
    QTest::mouseClick(callPlumber, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return message() == u"02 61 91 00 10 copié."_s; }))
        << message().toStdString() << " " << opener->requested().size();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"02 61 91 00 10"_s);
    EXPECT_EQ(opener->requested().last().scheme(), u"tel"_s);
    // The link drops the spaces, "02 61 91 00 10" becoming 0261910010, while the message and the
    // clipboard keep them.
    EXPECT_EQ(opener->requested().last().path(), u"0261910010"_s);
}

TEST_F(EmergencyPageTest, ADialledNumberIsNotCopiedAndAFailingLinkServiceIsSaid)
{
    EmergencyPage *page = openSheet();
    // A known text in the clipboard shows whether the call overwrote it.
    QGuiApplication::clipboard()->setText(u"avant"_s);
    QTest::mouseClick(tiles(page).at(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return opener->requested().size() == 1; }));
    // Lets a late message or copy come through before checking that there is none.
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"avant"_s);
    EXPECT_TRUE(message().isEmpty());

    // The service now throws instead of answering. The page has to catch the error and show its
    // text as the message.
    opener->setOnOpen(
        [](const QUrl &) { throw StateError(u"Le téléphone n’a pas pu être ouvert."_s); });
    QTest::mouseClick(tiles(page).at(2), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return message() == u"Le téléphone n’a pas pu être ouvert."_s; }))
        << message().toStdString();
    EXPECT_TRUE(page->isVisible()) << "the failure ends nothing but the call";
}

TEST_F(EmergencyPageTest, TheHousePageBannerOpensTheSheetOfItsHome)
{
    // Uses the country home on purpose: a sheet opened without its id would show the main home and
    // fail the last check.
    HousePage *house = openHome(countryHome()->id());
    auto *banner = house->findChild<EmergencyBanner *>();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->form(), EmergencyBanner::Form::card);
    QTest::mouseClick(banner, Qt::LeftButton);
    EmergencyPage *sheet = nullptr;
    // The page is pushed some time after the click, so the current page is tested repeatedly, and
    // the cast result is kept for the check that follows.
    ASSERT_TRUE(
        waitUntil([&] { return (sheet = qobject_cast<EmergencyPage *>(page())) != nullptr; }));
    EXPECT_EQ(sheet->shownHome()->id(), countryHome()->id());
}

TEST_F(EmergencyPageTest, TheEmergencyRouteShowsTheFirstHomeOrTheOneNamed)
{
    // A route without an id leads to the first home in order, here the main one.
    workspace->push(nullptr, Route::emergency());
    QApplication::processEvents();
    auto *first = qobject_cast<EmergencyPage *>(page());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->shownHome()->id(), mainHome()->id());
    // Pushed over the first page, so page() now returns this one.
    workspace->push(nullptr, Route::emergency(countryHome()->id()));
    QApplication::processEvents();
    auto *named = qobject_cast<EmergencyPage *>(page());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->shownHome()->id(), countryHome()->id());
}

TEST_F(EmergencyPageTest, PeopleOpenTheirSheetAndTheInvitationLeadsToTheSettings)
{
    EmergencyPage *page = openSheet();
    QWidget *people = page->findChild<QWidget *>(u"peopleCard"_s);
    auto *first = people->findChild<TapRow *>(u"emergencyRow"_s);
    ASSERT_TRUE(first && first->tappable());
    house::test::tap(first);
    PanelHost *shown = sheet();
    ASSERT_TRUE(shown);
    // The title is compared with the row's accessible name, which ties the sheet to the person
    // tapped without writing a name here.
    EXPECT_EQ(sheetTitle(shown), first->accessibleName());
    toravel::test::person::dismiss(shown);
    // The person's sheet has to be gone before the page below it is tapped again.
    ASSERT_TRUE(sheetClosed());

    house::test::tap(button(page, u"inviteReader"_s));
    // The local variable page hides the fixture's method of the same name, hence this->page().
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<SettingsPage *>(this->page()) != nullptr; }));
}

} // namespace
} // namespace toravel::emergency::test
