/*
 * Uses the house page as a person would: cards are found by object name, their tiles and subtitles
 * read, and taps, keys and wheel turns sent to them. The tests open the page with openHome, act,
 * then wait for the effect, either on the page after a save through the controller or on top of
 * the navigator after something was opened. Sample homes give a full page and one without a panel,
 * and homes made in a test give known counts. A save can replace a card, so widgets are looked up
 * again after it, except where a pointer is kept to see whether its card survived.
 */
#include "ui/house/home/home_page.h"

#include "../house_fixture.h"
#include "core/panel.h"
#include "core/plumbing.h"
#include "data/appearance.h"
#include "design.h"
#include "support/person_dialogs.h"
#include "ui/components/app_bar.h"
#include "ui/components/month_bars.h"
#include "ui/components/search_field.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft.h"
#include "ui/house/home/home_figures.h"
#include "ui/house/panel/panel_page.h"
#include "ui/house/panel/panel_preview.h"
#include "ui/house/setup/setup_page.h"
#include "ui/records/todo_tile.h"
#include "ui/spaces/expenses_card.h"
#include "ui/spaces/upkeep_section.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace toravel::house::test {
namespace {

namespace person = toravel::test::person;

class HousePageTest : public HouseTest {
protected:
    // Finds any named widget of the page, so hints and the search field are reached this way too.
    // Null when the page has none of that name.
    static QWidget *card(QWidget *page, const QString &name)
    {
        return page->findChild<QWidget *>(name);
    }
    // A missing card or subtitle gives an empty text, so this can be polled while a card is being
    // rebuilt.
    static QString subtitleOf(QWidget *page, const QString &name)
    {
        QWidget *found = card(page, name);
        auto *label = found ? found->findChild<ElidedLabel *>(u"sectionCardSubtitle"_s) : nullptr;
        return label ? label->text() : QString();
    }
    // The card must exist: unlike subtitleOf, this does not allow for a missing one. The titles
    // come in the order of the tiles.
    static QStringList tilesOf(QWidget *page, const QString &name)
    {
        QStringList titles;
        for (ItemTile *tile : card(page, name)->findChildren<ItemTile *>())
            titles.append(tile->title());
        return titles;
    }
    // Comparing this with the house page tells whether something was opened over it.
    QWidget *top() const { return workspace->currentNavigator()->top(); }
    // Waits until a panel page is on top. The assignment inside the condition keeps the result of
    // the last try, so a wait that runs out returns null, which callers have to assert on.
    PanelPage *panelPageOnTop() const
    {
        PanelPage *shown = nullptr;
        waitUntil([&] { return (shown = qobject_cast<PanelPage *>(top())) != nullptr; });
        return shown;
    }
    // Events are processed after the pop so that the house page is in front again before the test
    // goes on.
    void back()
    {
        workspace->currentNavigator()->pop();
        QApplication::processEvents();
    }
};

TEST_F(HousePageTest, TheSampleHomeShowsEveryCardInItsOrderWithItsFigures)
{
    HousePage *page = openHome(mainHome()->id());
    EXPECT_EQ(page->bar()->title(), u"Maison des Tilleuls"_s);
    EXPECT_FALSE(page->findChild<QWidget *>(u"setupReminder"_s))
        << "described without the wizard: no invitation";

    QStringList order;
    // children() gives direct children only, so the names are those of the cards and not of their
    // content. It also holds objects that are not widgets, such as a layout, hence the test on the
    // type.
    for (QObject *child : page->findChild<QWidget *>(u"homeContent"_s)->children()) {
        if (child->isWidgetType())
            order.append(child->objectName());
    }
    EXPECT_EQ(order,
        QStringList({ u"homePlace"_s, u"emergencyBanner"_s, u"todoHere"_s, u"panelCard"_s,
            u"plumbingCard"_s, u"equipmentCard"_s, u"gardenCard"_s, u"upkeepSection"_s,
            u"projectsCard"_s, u"metersCard"_s, u"remindersCard"_s, u"logCard"_s, u"expensesCard"_s,
            u"documentsCard"_s }));
    EXPECT_EQ(page->findChild<QLabel *>(u"homePlace"_s)->text(),
        u"Maison · 12 rue des Tilleuls, 44000 Nantes"_s);

    const auto todo = card(page, u"todoHere"_s)->findChildren<records::TodoTile *>();
    EXPECT_GE(todo.size(), 2);
    EXPECT_LE(todo.size(), 5);

    EXPECT_EQ(subtitleOf(page, u"panelCard"_s), u"17 modules · 1 à vérifier"_s);
    EXPECT_EQ(card(page, u"panelCard"_s)->findChildren<PanelPreview *>().size(), 1);
    EXPECT_TRUE(card(page, u"panelCard"_s)->findChild<SearchField *>(u"panelSearch"_s));

    EXPECT_EQ(subtitleOf(page, u"plumbingCard"_s), u"6 points repérés"_s);
    EXPECT_EQ(tilesOf(page, u"plumbingCard"_s),
        QStringList({ u"Couper l’eau"_s, u"Nourrice eau froide"_s, u"Nourrice eau chaude"_s }));
    const auto water = card(page, u"plumbingCard"_s)->findChildren<ItemTile *>();
    // The first tile is titled by what one does with it, cutting the water, so the valve's own
    // name moves to the second line in front of its place.
    EXPECT_EQ(water.first()->subtitle(),
        u"Vanne générale · Cave, au pied de l’escalier, à gauche du compteur"_s);
    EXPECT_EQ(water.at(2)->subtitle(), u"3 départs · Cellier, au-dessus du chauffe-eau"_s);

    EXPECT_EQ(subtitleOf(page, u"equipmentCard"_s), u"6 équipements"_s);
    // The subtitle counts all six appliances while the card lists four of them.
    EXPECT_EQ(tilesOf(page, u"equipmentCard"_s).size(), 4);
    EXPECT_EQ(subtitleOf(page, u"gardenCard"_s), u"4 plantes"_s);
    EXPECT_EQ(
        card(page, u"gardenCard"_s)->findChildren<QAbstractButton *>(u"plantChip"_s).size(), 4);
    EXPECT_EQ(subtitleOf(page, u"remindersCard"_s), u"3 rappels en cours"_s);
    EXPECT_EQ(card(page, u"remindersCard"_s)->findChildren<records::TodoTile *>().size(), 3);
    EXPECT_EQ(subtitleOf(page, u"logCard"_s), u"1 intervention"_s);
    EXPECT_EQ(tilesOf(page, u"logCard"_s), QStringList { u"Ramonage"_s });
    // This is the wording for no document at all.
    EXPECT_EQ(subtitleOf(page, u"documentsCard"_s), u"Plans, factures, notices, diagnostics"_s);

    // A change saved anywhere shows at once.
    saved(
        u"plant"_s, Json { { "title", "Figuier" }, { "homeId", mainHome()->id().toStdString() } });
    ASSERT_TRUE(waitUntil([&] { return subtitleOf(page, u"gardenCard"_s) == u"5 plantes"_s; }));
}

TEST_F(HousePageTest, ThePanelCardLeadsToThePanelPage)
{
    HousePage *page = openHome(mainHome()->id());
    // The list covers the whole household. Its first panel is the main home's; the country home
    // has none.
    const QString panelId = controller->list(u"panel"_s).first()->id();
    auto *header = card(page, u"panelCard"_s)->findChild<QAbstractButton *>(u"sectionCardHeader"_s);
    ASSERT_TRUE(card(page, u"panelCard"_s)->findChild<ElidedLabel *>(u"sectionCardLink"_s));
    house::test::tap(header);
    PanelPage *shown = panelPageOnTop();
    ASSERT_TRUE(shown && shown->panel());
    EXPECT_EQ(shown->panel()->id(), panelId);
    // The query is optional: unset when the page was opened from the header, set when it was
    // opened by a search.
    EXPECT_FALSE(shown->query());
    back();

    // The search goes to the panel page as typed, even empty.
    for (const QString &typed : { u"four"_s, QString() }) {
        auto *search = card(page, u"panelSearch"_s)->findChild<QLineEdit *>();
        toravel::test::person::retype(search, typed);
        toravel::test::person::press(Qt::Key_Return);
        shown = panelPageOnTop();
        ASSERT_TRUE(shown);
        // An optional holding an empty text differs from an unset one, so the second turn checks
        // that an empty search still counts as a search.
        EXPECT_EQ(shown->query(), std::optional(typed));
        back();
    }

    house::test::tap(card(page, u"panelCard"_s)->findChild<PanelPreview *>());
    shown = panelPageOnTop();
    ASSERT_TRUE(shown && shown->panel());
    EXPECT_EQ(shown->panel()->id(), panelId);
}

// A save elsewhere builds again only the cards it touches: what the person is typing on
// another card stays, and Tab still walks the cards in the page's order.
TEST_F(HousePageTest, ASaveRebuildsOnlyTheCardsItTouches)
{
    HousePage *page = openHome(mainHome()->id());
    // These pointers are held across the save on purpose: finding the same pointer again
    // afterwards means the card was kept.
    QWidget *panelCard = card(page, u"panelCard"_s);
    QWidget *gardenCard = card(page, u"gardenCard"_s);
    QWidget *expensesCard = card(page, u"expensesSection"_s);
    auto *search = panelCard->findChild<QLineEdit *>();
    // The click gives the field the focus, which the rebuild of another card must not take away.
    toravel::test::person::click(search);
    toravel::test::person::type(u"fou"_s);

    // The last appliance by title, renamed to come first among the four the card lists.
    const EntityPtr appliance = appliancesByTitle(*controller, mainHome()->id()).last();
    Json data = appliance->data();
    data["title"] = "Aspirateur central";
    await(controller->save(appliance->copy({ .data = std::move(data) })));
    // The old card could not show this title, so seeing it proves that the equipment card was
    // built again. Only then do the comparisons of the other cards mean anything.
    ASSERT_TRUE(waitUntil(
        [&] { return tilesOf(page, u"equipmentCard"_s).contains(u"Aspirateur central"_s); }));
    EXPECT_EQ(card(page, u"panelCard"_s), panelCard);
    EXPECT_EQ(card(page, u"gardenCard"_s), gardenCard);
    EXPECT_EQ(card(page, u"expensesSection"_s), expensesCard) << "nothing spent changed";
    EXPECT_EQ(search->text(), u"fou"_s);
    EXPECT_TRUE(search->hasFocus());

    // From the panel card, Tab reaches the rebuilt equipment card before the garden's chips.
    QWidget *addAppliance
        = card(page, u"equipmentCard"_s)->findChild<QAbstractButton *>(u"addAppliance"_s);
    // At most 100 presses, so a Tab order that misses the button fails below instead of looping
    // for ever.
    for (int presses = 0; presses < 100 && QApplication::focusWidget() != addAppliance; ++presses) {
        // Qt walks widgets in the order they were made unless told otherwise. The equipment card
        // is now newer than the garden card, so by default it would come after it.
        ASSERT_FALSE(gardenCard->isAncestorOf(QApplication::focusWidget()))
            << "the garden card came first";
        toravel::test::person::press(Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), addAppliance);

    // Tabbing may have scrolled the page, so the field is brought back into view before it is
    // clicked.
    toravel::test::person::scrollTo(search);
    toravel::test::person::click(search);
    // End puts the caret behind the kept "fou" wherever the click landed, so the r typed next
    // makes "four".
    toravel::test::person::press(Qt::Key_End);
    toravel::test::person::type(u"r"_s);
    toravel::test::person::press(Qt::Key_Return);
    PanelPage *shown = panelPageOnTop();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->query(), std::optional(u"four"_s));
}

// The page is built anew in the other look, but what the person chose in the upkeep and the
// expenses stays: the ticked line and the month shown.
TEST_F(HousePageTest, WhatThePersonChoseStaysWhenTheLookChanges)
{
    HousePage *page = openHome(mainHome()->id());
    // Looked up by accessible name at every use, because a pointer to a tick does not outlive the
    // rebuild. Only visible ticks count, so one that is hidden is not taken for the line on
    // screen.
    const auto tickOf = [&](const QString &label) -> QCheckBox * {
        for (QCheckBox *tick : page->findChildren<QCheckBox *>(u"upkeepTick"_s)) {
            if (tick->isVisible() && tick->accessibleName() == u"Sélectionner "_s + label)
                return tick;
        }
        return nullptr;
    };
    // Null while there is no expenses card, so it can be polled during a rebuild.
    const auto chart = [&]() -> MonthBars * {
        auto *expenses = page->findChild<ExpensesCard *>();
        return expenses ? expenses->bars() : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return tickOf(u"Ramonage"_s) && chart(); }));
    person::tap(tickOf(u"Ramonage"_s));
    // Ticking may rebuild the line, so the state is read from a tick found anew and not from the
    // one tapped.
    ASSERT_TRUE(
        waitUntil([&] { return tickOf(u"Ramonage"_s) && tickOf(u"Ramonage"_s)->isChecked(); }));

    // A month other than the one the chart words at first, clicked on its column.
    person::scrollTo(chart()->area());
    const MonthBarsFigures before = chart()->figures();
    // Month 0, unless the chart already shows it, then month 1: a first index of 5 gives 0, a
    // first index of 0 gives 1. Since the choice differs from the initial month, keeping it cannot
    // be mistaken for starting over.
    const int chosen = before.index == 0 ? 1 : 0;
    person::click(chart()->area(), before.bars.at(chosen).column.center().toPoint());
    ASSERT_EQ(chart()->selected(), std::optional(chosen));
    const QString worded = chart()->header()->text();

    // Dark, as the appearance setting turns it.
    const toravel::test::LightAfterwards light;
    const auto appearance = Appearance::load(QString());
    // Light is chosen before the application follows the setting, so the later choice of dark is a
    // real change whatever was loaded.
    appearance->choose(ThemeMode::light);
    followAppearance(*qApp, *appearance);
    // Taken before the change. A QPointer turns null when its widget is destroyed, which is how
    // the wait below knows that the page was built again and not just recoloured.
    const QPointer<QWidget> content = page->findChild<QWidget *>(u"homeContent"_s);
    appearance->choose(ThemeMode::dark);
    ASSERT_TRUE(currentPalette().isDark());
    ASSERT_TRUE(waitUntil([&] {
        return !content && tickOf(u"Ramonage"_s) && chart() && chart()->isVisible();
    })) << "the page built again in the dark look";
    EXPECT_TRUE(tickOf(u"Ramonage"_s)->isChecked());
    // A line nobody ticked must stay unticked, which rules out a rebuild that ticks them all. The
    // (1) on the button confirms it from the other side.
    QCheckBox *other = tickOf(u"Nettoyage des gouttières"_s);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->isChecked());
    auto *done = page->findChild<QPushButton *>(u"upkeepDone"_s);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text(), u"Noter comme fait (1)"_s);
    EXPECT_EQ(chart()->selected(), std::optional(chosen));
    EXPECT_EQ(chart()->header()->text(), worded);
}

// A home with many manifolds opens without making every row: the rows come as the person
// reaches them, with the wheel or with Tab, all in their order and in the page's Tab order.
TEST_F(HousePageTest, ALongCardBuildsItsRowsAsThePersonReachesThem)
{
    const QString home = newHome(u"Atelier"_s)->id();
    const std::string id = home.toStdString();
    saved(u"plumbing"_s,
        Json { { "title", "Vanne générale" }, { "homeId", id }, { "point", "main_valve" } });
    // With the valve above, 45 manifolds make 46 rows.
    for (int n = 1; n <= 45; ++n) {
        saved(u"plumbing"_s,
            Json { { "title", u"Nourrice %1"_s.arg(n).toStdString() }, { "homeId", id },
                { "point", "manifold" }, { "location", "Cave" } });
    }
    // The valve's tile comes first, then the manifolds as manifoldsOf orders them. The order is
    // asked of that function because a sorted list may place "Nourrice 10" before "Nourrice 2".
    QStringList expected { u"Couper l’eau"_s };
    for (const EntityPtr &manifold : manifoldsOf(*controller, home))
        expected.append(titleText(*manifold));
    ASSERT_EQ(expected.size(), 46);

    // With the keyboard: Tab reaches the rows one after the other, then the next card.
    HousePage *page = openHome(home);
    // page is captured by reference, so once it is set to the page opened for the wheel, the same
    // lambda reads that one.
    const auto tiles = [&] { return card(page, u"plumbingCard"_s)->findChildren<ItemTile *>(); };
    EXPECT_LT(tiles().size(), 46) << "every row made at once";
    // tiles() is asked afresh at each press, since rows may be added on the way. The limit of 200
    // ends the loop when the focus never gets there.
    for (int presses = 0; presses < 200 && QApplication::focusWidget() != tiles().first();
         ++presses)
        person::press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tiles().first());
    // The first row has the focus already, so the walk starts at the second. Each press must move
    // on by exactly one row, which means rows made late have to join the Tab order right behind
    // those before them.
    for (const QString &title : expected.sliced(1)) {
        person::press(Qt::Key_Tab);
        auto *row = qobject_cast<ItemTile *>(QApplication::focusWidget());
        ASSERT_TRUE(row && card(page, u"plumbingCard"_s)->isAncestorOf(row)) << title.toStdString();
        EXPECT_EQ(row->title(), title);
    }
    // One more press must leave for the next card; landing elsewhere would mean the late rows were
    // put in the wrong place.
    person::press(Qt::Key_Tab);
    EXPECT_TRUE(card(page, u"equipmentCard"_s)->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(tilesOf(page, u"plumbingCard"_s), expected);
    back();

    // With the wheel.
    page = openHome(home);
    EXPECT_LT(tiles().size(), 46);
    // Each turn aims at the last row made so far, the edge from which more are built. If none
    // come, the loop stops after 100 turns and the comparison of titles fails.
    for (int turns = 0; turns < 100 && tiles().size() < 46; ++turns) {
        person::scrollTo(tiles().last());
        person::wheel(tiles().last(), -3);
        toravel::test::settle();
    }
    EXPECT_EQ(tilesOf(page, u"plumbingCard"_s), expected);
}

TEST_F(HousePageTest, AFirstPanelIsDescribedWithItsRowsFromTheHousePage)
{
    const QString home = countryHome()->id();
    HousePage *page = openHome(home);
    EXPECT_EQ(subtitleOf(page, u"panelCard"_s), u"Pas encore décrit"_s);
    // Without a panel there is nothing to lead to or search in, so the card has neither link nor
    // search field.
    EXPECT_FALSE(card(page, u"panelCard"_s)->findChild<ElidedLabel *>(u"sectionCardLink"_s));
    EXPECT_FALSE(page->findChild<SearchField *>(u"panelSearch"_s));
    auto *describe
        = card(page, u"noPanelHint"_s)->findChild<QAbstractButton *>(u"emptyHintAction"_s);
    ASSERT_TRUE(describe);
    EXPECT_EQ(describe->text(), u"Décrire mon tableau"_s);

    // Cancelled: nothing saved, nothing opened.
    bool asked = false;
    // Set before the tap, since the dialog opens in answer to it.
    person::whenDialogOpens([&](QDialog &dialog) {
        asked = true;
        person::dismiss(&dialog);
    });
    house::test::tap(describe);
    ASSERT_TRUE(waitUntil([&] { return asked; }));
    QApplication::processEvents();
    EXPECT_TRUE(panelsOf(*controller, home).isEmpty());
    EXPECT_EQ(top(), page);

    QString name;
    person::whenDialogOpens([&](QDialog &dialog) {
        // The proposed name is read while the dialog is open and compared later. "Créer" is
        // pressed with nothing changed, so what is checked below are the defaults: the name, the
        // automatic numbering and three rows.
        name = dialog.findChild<QLineEdit *>(u"field0"_s)->text();
        person::clickButton(dialog, u"Créer"_s);
    });
    house::test::tap(describe);
    PanelPage *shown = panelPageOnTop();
    ASSERT_TRUE(shown);
    // The page can be on top before it has its panel, so the panel is waited for separately.
    ASSERT_TRUE(waitUntil([&] { return shown->panel() != nullptr; }));
    EXPECT_EQ(name, u"Tableau principal"_s);
    const EntityPtr made = shown->panel();
    EXPECT_EQ(made->text("homeId"), home);
    EXPECT_EQ(made->data().value("autoNumber", false), true);
    const QList<PanelRow> rows = rowsOf(*controller, *made);
    ASSERT_EQ(rows.size(), 3);
    QSet<QString> ids;
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(rows.at(n).label, u"Rangée %1"_s.arg(n + 1));
        EXPECT_EQ(rows.at(n).id.size(), 8);
        ids.insert(rows.at(n).id);
    }
    // A repeated id would collapse in the set and leave fewer than three.
    EXPECT_EQ(ids.size(), 3);

    // Back on the house page: its preview, a "vide" line per empty row.
    back();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<PanelPreview *>() != nullptr; }));
    auto *preview = page->findChild<PanelPreview *>();
    EXPECT_EQ(preview->findChildren<QWidget *>(u"previewRow"_s).size(), 3);
    int empty = 0;
    for (QLabel *label : preview->findChildren<QLabel *>())
        empty += label->text() == u"vide"_s ? 1 : 0;
    EXPECT_EQ(empty, 3);
    // The panel exists but holds no circuit, so the card counts zero modules and no longer says
    // that it is not described.
    EXPECT_EQ(subtitleOf(page, u"panelCard"_s), u"0 modules"_s);
}

TEST_F(HousePageTest, APanelRefusedToAReaderIsToldAndOpensNothing)
{
    const QString home = countryHome()->id();
    HousePage *page = openHome(home);
    // The rights change once the page is open, so its button is still there to tap and the refusal
    // has to come from the action itself.
    becomeReader();
    QApplication::processEvents();
    person::whenDialogOpens([](QDialog &dialog) { person::clickButton(dialog, u"Créer"_s); });
    house::test::tap(
        card(page, u"noPanelHint"_s)->findChild<QAbstractButton *>(u"emptyHintAction"_s));
    // The message is the sign that the attempt is over. Without waiting for it, the missing panel
    // could simply be one not saved yet.
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
    EXPECT_TRUE(panelsOf(*controller, home).isEmpty());
    EXPECT_EQ(top(), page);
}

TEST_F(HousePageTest, TheCardsButtonsOpenTheEntryFormOfTheHome)
{
    const QString home = newHome(u"Atelier"_s)->id();
    HousePage *page = openHome(home);
    // The name of a button, or of the hint that holds one, with the kind of record and the
    // starting values its form must have.
    struct Case {
        QString button;
        QString kind;
        Json values;
    };
    const std::string id = home.toStdString();
    const std::string today = isoDate(fixedNow.date()).toStdString();
    // The log entry hangs on the home through parentId, where the other four kinds use homeId.
    const Case cases[] {
        { u"noValveHint"_s, u"plumbing"_s,
            Json { { "homeId", id }, { "point", "main_valve" }, { "status", "ok" } } },
        { u"addPlant"_s, u"plant"_s, Json { { "homeId", id } } },
        { u"addReminder"_s, u"task"_s, Json { { "homeId", id }, { "date", today } } },
        { u"addIntervention"_s, u"intervention"_s, Json { { "parentId", id }, { "date", today } } },
        { u"importDocument"_s, u"document"_s, Json { { "homeId", id }, { "category", "Maison" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        QWidget *holder = page->findChild<QWidget *>(c.button);
        ASSERT_TRUE(holder);
        // The name may belong to the button itself or to the hint shown while a card is empty. For
        // a hint the cast gives null, and the action button inside it is taken.
        auto *button = qobject_cast<QAbstractButton *>(holder);
        if (!button)
            button = holder->findChild<QAbstractButton *>(u"emptyHintAction"_s);
        ASSERT_TRUE(button);
        house::test::tap(button);
        EntityForm *form = openedForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->draft().kind(), c.kind);
        for (const auto &[key, value] : c.values.items())
            EXPECT_EQ(form->draft().values().value(key, Json()), value) << key;
        // Nothing was typed, so the form can be left at once. Its closing is waited for, or the
        // next openedForm() could return this one.
        form->requestLeave();
        ASSERT_TRUE(waitUntil([&] { return form->isClosed(); }));
        QApplication::processEvents();
    }

    // An appliance is added in the set-up wizard's equipment step shown alone.
    QWidget *holder = page->findChild<QWidget *>(u"addAppliance"_s);
    ASSERT_TRUE(holder);
    auto *button = qobject_cast<QAbstractButton *>(holder);
    if (!button)
        button = holder->findChild<QAbstractButton *>(u"emptyHintAction"_s);
    ASSERT_TRUE(button);
    house::test::tap(button);
    setup::SetupPage *wizard = nullptr;
    // Looked for under the whole window, and only taken once visible, so a wizard still on its way
    // in is not used too early.
    ASSERT_TRUE(waitUntil([&] {
        wizard = window->findChild<setup::SetupPage *>();
        return wizard && wizard->isVisible();
    }));
    EXPECT_TRUE(wizard->only());
    EXPECT_EQ(wizard->stepKey(), u"equipment"_s);
    EXPECT_EQ(wizard->homeId(), home);
    // Closing may destroy the wizard or only hide it; through the QPointer the wait below can ask
    // about either.
    const QPointer<setup::SetupPage> shown(wizard);
    house::test::tap(wizard->findChild<QAbstractButton *>(u"closeSetup"_s));
    ASSERT_TRUE(waitUntil([&] { return shown.isNull() || !shown->isVisible(); }));
}

TEST_F(HousePageTest, RemovingTheHomeClosesAPushedPageButNotTheRootOne)
{
    for (const bool root : { false, true }) {
        SCOPED_TRACE(root);
        const EntityPtr home = newHome(root ? u"Racine"_s : u"Poussée"_s);
        // Both pages are pushed in the same way, so only the root flag makes the difference, not
        // the place in the stack.
        auto *page = new HousePage(context(), home->id(), root);
        workspace->push(nullptr, page);
        QApplication::processEvents();
        const QPointer<HousePage> watched(page);
        person::whenDialogOpens(
            [](QDialog &dialog) { person::clickButton(dialog, u"Supprimer"_s); });
        choose(page->menu(), u"Supprimer la maison"_s);
        // A removed record is still found, with deleted() set, so the wait reads the flag and does
        // not look for a missing record.
        ASSERT_TRUE(waitUntil([&] { return controller->find(home->id())->deleted(); }));
        if (root) {
            // The root page stays on top and tells that the home is gone, with its title emptied
            // and its menu hidden.
            ASSERT_TRUE(waitUntil([&] { return page->gone(); }));
            EXPECT_EQ(top(), page);
            EXPECT_EQ(page->findChild<QLabel *>(u"recordGone"_s)->text(),
                u"Cette maison n’existe plus."_s);
            EXPECT_TRUE(page->bar()->title().isEmpty());
            EXPECT_FALSE(page->menu()->isVisible());
        } else {
            // Compared through the QPointer, because a page that was closed may be deleted. It is
            // then null, while top() is the page beneath, so the condition still holds.
            ASSERT_TRUE(waitUntil([&] { return top() != watched; }));
        }
    }
}

} // namespace
} // namespace toravel::house::test
