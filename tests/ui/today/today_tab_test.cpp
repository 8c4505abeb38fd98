/*
 * Drives the today tab as a person would, with clicks, keys and wheel turns, and compares what it
 * draws with the due items it holds. The helpers flatten the to-do card's model into rows, so that
 * headings and titles can be compared in drawn order. After a save the tab refreshes at a later
 * turn of the event loop, so tests wait, settle or call ensureRefreshed before they read it.
 * Further tests cover the emergency banner, the spaces tab and the ways from the day's page to
 * search, spaces, notes and the set-up wizard.
 */
#include "today_fixture.h"

#include "support/person.h"
#include "ui/components/choices.h"
#include "ui/components/emergency_banner.h"
#include "ui/components/fab.h"
#include "ui/components/page_body.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft.h"
#include "ui/forms/entity_form.h"
#include "ui/house/setup/setup_page.h"
#include "ui/notes/note_page.h"
#include "ui/spaces/space.h"
#include "ui/spaces/space_card.h"
#include "ui/today/onboarding.h"
#include "ui/today/search_launcher.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace toravel::today_tab::test {
namespace {

namespace person = toravel::test::person;

// The rows of the to-do card as drawn, headings and tiles alike.
QList<records::TodoRow> todayDrawnRows(const TodayTab *tab)
{
    QList<records::TodoRow> rows;
    const records::TodoList *list = tab->todoRows();
    // A tab without a list gives no rows: the null test stands first in the condition, before the
    // list is read.
    for (int row = 0; list && row < list->rows()->rowCount(); ++row)
        rows.append(list->rows()->row(row));
    return rows;
}

QStringList headings(const TodayTab *tab)
{
    QStringList texts;
    for (const records::TodoRow &row : todayDrawnRows(tab)) {
        if (row.isHeading())
            texts.append(row.heading);
    }
    return texts;
}

// The tiles of events (not to-dos) the card draws.
QList<records::TodoRow> todayEventRows(const TodayTab *tab)
{
    QList<records::TodoRow> rows = todayDrawnRows(tab);
    rows.removeIf([](const records::TodoRow &row) { return row.isHeading() || row.todo; });
    return rows;
}

// Whether an entry form is open now, without waiting for one.
bool formOpen(QWidget *window)
{
    // A form can sit inside the window or under another top-level widget, so both are searched.
    // One found twice does not alter a yes or no answer, and a closed form that still exists is
    // told apart by isClosed().
    QList<EntityForm *> forms = window->findChildren<EntityForm *>();
    for (QWidget *top : QApplication::topLevelWidgets())
        forms.append(top->findChildren<EntityForm *>());
    return std::any_of(
        forms.begin(), forms.end(), [](EntityForm *form) { return !form->isClosed(); });
}

PanelHost *quickPanel(QWidget *window)
{
    PanelHost *found = nullptr;
    // When the wait runs out, the last panel found is returned, or null if there was none, hence
    // the assertions at the callers.
    waitUntil([&] {
        found = window->findChild<PanelHost *>(u"quickAddPanel"_s);
        return found && found->isVisible();
    });
    return found;
}

// Turns the wheel over the page until it shows its end, as a person scrolls down.
void todayWheelToEnd(PageBody &body)
{
    QScrollBar *bar = body.verticalScrollBar();
    // The maximum is read again on each turn because the range can change while the page scrolls;
    // 200 turns bound the loop.
    for (int turn = 0; turn < 200 && bar->value() < bar->maximum(); ++turn)
        person::wheel(body.viewport(), -5);
    // A page too short to scroll passes here with 0 equal to 0, so callers check for themselves
    // that the value is above 0. A failure leaves this helper alone, not the test that called it.
    ASSERT_EQ(bar->value(), bar->maximum());
}

TEST_F(TodayTest, GreetsTheUserAndShowsTheGroupsInOrderWithTheirCounts)
{
    TodayTab *tab = today();
    ASSERT_TRUE(tab);
    // The greeting uses the first word of the name; a name without a space is used whole.
    EXPECT_EQ(tab->greeting(), u"Bonjour "_s + controller->name().split(u' ').constFirst());
    EXPECT_EQ(tab->dateLine(), u"Jeudi 10 juillet"_s);
    QStringList expected;
    int events = 0;
    // The groups are walked in the order the card must draw them, and an empty one gets no
    // heading. A group of two items gives its label followed by (2).
    for (const Moment moment : moments) {
        const QList<DueItem> &items = tab->due().group(moment);
        if (!items.isEmpty())
            expected.append(u"%1 (%2)"_s.arg(momentLabel(moment)).arg(items.size()));
        events += int(std::count_if(
            items.begin(), items.end(), [](const DueItem &item) { return bool(item.event); }));
    }
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(headings(tab), expected);
    EXPECT_EQ(todayEventRows(tab).size(), events);
    const records::TodoRow first = todayDrawnRows(tab).constFirst();
    // This holds whether or not the sample household has something late: the flag and the words of
    // the heading must agree.
    EXPECT_EQ(first.lateHeading, first.heading.startsWith(u"En retard"_s));
    // A record saved elsewhere shows at the next turn.
    saved(u"task"_s, { { "title", "Appeler le notaire" }, { "date", "2025-07-10" } });
    ASSERT_TRUE(waitUntil([&] {
        // The two ends of the range come from separate calls of group(), which must both refer to
        // the same list.
        return std::any_of(tab->due().group(Moment::today).begin(),
            tab->due().group(Moment::today).end(), [](const DueItem &item) {
                return item.todo && titleText(*item.todo->entity()) == u"Appeler le notaire"_s;
            });
    }));
}

TEST_F(TodayTest, AnEventTomorrowIsInTheWeekWithItsDayAndTime)
{
    saved(u"event"_s,
        { { "title", "Vétérinaire" }, { "date", "2025-07-11" }, { "time", "09:00" },
            { "endTime", "09:30" }, { "location", "Clinique" } });
    // The 12th is two days after the clock's day, one day beyond the events the card draws.
    saved(u"event"_s, { { "title", "Brocante" }, { "date", "2025-07-12" } });
    TodayTab *tab = today();
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = todayEventRows(tab);
        return std::any_of(rows.begin(), rows.end(),
            [](const records::TodoRow &row) { return row.look.title == u"Vétérinaire"_s; });
    }));
    for (const records::TodoRow &row : todayEventRows(tab)) {
        EXPECT_NE(row.look.title, u"Brocante"_s);
        if (row.look.title == u"Vétérinaire"_s) {
            // Seen from the 10th, the 11th is "Demain"; endTime turns the hour into a span, and
            // the place comes last.
            EXPECT_EQ(row.look.subtitle, u"Demain · 09:00 – 09:30 · Clinique"_s);
        }
    }
    const QList<DueItem> &week = tab->due().group(Moment::week);
    EXPECT_TRUE(std::any_of(week.begin(), week.end(), [](const DueItem &item) {
        return item.event && titleText(*item.event) == u"Vétérinaire"_s;
    }));
}

TEST_F(TodayTest, TheChipsRestrictTheListToTheUsersOwnToDos)
{
    TodayTab *tab = today();
    ASSERT_GT(tab->due().others, 0) << "the sample household gives the other adult a to-do";
    auto *chips = tab->findChild<ChoiceChips *>(u"mineChips"_s);
    ASSERT_TRUE(chips);
    // Chip 1 shows the whole household and chip 0 the user's own to-dos, so the list starts
    // unrestricted.
    EXPECT_EQ(chips->current(), 1);
    const int others = tab->due().others;
    person::click(chips->chip(0));
    // The controller's flag alone is not enough: the counts below are right only once the tab has
    // refreshed. The chips are found again at each poll, so it does not matter whether the refresh
    // built them anew.
    ASSERT_TRUE(waitUntil([&] {
        return controller->mine() && tab->refreshPending() == false
            && tab->findChild<ChoiceChips *>(u"mineChips"_s)->current() == 0;
    }));
    // The number of other people's to-dos is the same whether they are shown or left out.
    EXPECT_EQ(tab->due().others, others);
    qsizetype shown = 0;
    for (const Moment moment : moments)
        shown += tab->due().group(moment).size();
    qsizetype before = shown;
    person::click(tab->findChild<ChoiceChips *>(u"mineChips"_s)->chip(1));
    ASSERT_TRUE(waitUntil([&] { return !controller->mine(); }));
    // The flag can change before the list does, so the pending refresh gets its turn before the
    // rows are counted.
    settle();
    shown = 0;
    for (const Moment moment : moments)
        shown += tab->due().group(moment).size();
    // Lifting the restriction brings back exactly the to-dos that were counted but left out: with
    // 5 shown and 2 others, 7 are shown afterwards.
    EXPECT_EQ(shown, before + others);
}

TEST_F(TodayTest, QuickAddOpensTheFormOfTheKindChosenAndNothingWhenClosed)
{
    TodayTab *tab = today();
    auto *fab = tab->findChild<QAbstractButton *>(u"fab"_s);
    ASSERT_TRUE(fab);
    struct Case {
        QString kind;
        // The date the new form must start with. Without one, the form's given data must have no
        // date either, which reads as an empty string.
        std::optional<QString> date;
    };
    // An event starts on the clock's day, while a vehicle is given no date.
    for (const Case &item : { Case { u"event"_s, u"2025-07-10"_s }, Case { u"vehicle"_s, {} } }) {
        SCOPED_TRACE(item.kind.toStdString());
        person::click(fab);
        PanelHost *panel = quickPanel(window.get());
        ASSERT_TRUE(panel);
        QStringList rows;
        for (ItemTile *row : panel->findChildren<ItemTile *>())
            rows.append(row->title());
        // This pins the order of the choices as well as the choices themselves.
        EXPECT_EQ(rows,
            (QStringList { u"Un rappel"_s, u"Un rendez-vous"_s, u"Un document"_s, u"Une maison"_s,
                u"Un véhicule"_s, u"Une personne"_s, u"Un animal"_s, u"Une note"_s }));
        // The row's object name ends with the kind, so the same word picks the row and is then
        // expected in the draft.
        person::click(panel->findChild<ItemTile *>(u"quickAdd-"_s + item.kind));
        EntityForm *form = openedForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->draft().kind(), item.kind);
        EXPECT_EQ(item.date.value_or(QString()), dataText(form->draft().given(), "date"));
        // The form must be gone before the next turn, which clicks the button on the page behind
        // it.
        form->requestLeave();
        ASSERT_TRUE(waitUntil([&] { return form->isClosed(); }));
        settle();
    }

    // A note is written in its own editor.
    person::click(fab);
    PanelHost *notePanel = quickPanel(window.get());
    ASSERT_TRUE(notePanel);
    person::click(notePanel->findChild<ItemTile *>(u"quickAdd-note"_s));
    NotePage *note = nullptr;
    // The assignment inside the condition leaves in note the page that ended the wait.
    ASSERT_TRUE(waitUntil([&] { return (note = window->findChild<NotePage *>()) != nullptr; }));
    // formOpen does not wait, so it is asked once the note's page is there; asked sooner, it could
    // pass before anything had opened.
    EXPECT_FALSE(formOpen(window.get()));
    settle();
    // Back to the day's page, where the button is.
    person::click(note->findChild<QAbstractButton *>(u"backButton"_s));
    ASSERT_TRUE(waitUntil([&] { return fab->isVisible(); }));

    person::click(fab);
    PanelHost *panel = quickPanel(window.get());
    ASSERT_TRUE(panel);
    // Closing may delete the panel or just hide it. The QPointer turns null in the first case,
    // where the raw pointer would dangle, and both count as closed.
    const QPointer<PanelHost> closing(panel);
    person::press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));
    settle();
    EXPECT_FALSE(formOpen(window.get()));
}

TEST_F(TodayTest, ShowsTheNewDayAtMidnightAndWhenTheWindowComesBack)
{
    TodayTab *tab = today();
    // The clock stands 300 ms short of midnight, so the tab's wait for the new day is short in
    // real time too.
    now = QDateTime(QDate(2025, 7, 10), QTime(23, 59, 59, 700));
    // Shown again, the tab looks at the clock and waits for midnight.
    workspace->select(2);
    workspace->select(0);
    settle();
    // The clock moves only when the test sets it, so settling cannot carry the tab into the next
    // day.
    ASSERT_EQ(tab->shownDay(), QDate(2025, 7, 10));
    // Midnight passes while the tab is shown.
    now = QDateTime(QDate(2025, 7, 11), QTime(0, 0, 1));
    // Setting the variable notifies nobody: the tab has to look at the clock by itself when its
    // wait for midnight ends.
    ASSERT_TRUE(waitUntil([&] { return tab->shownDay() == QDate(2025, 7, 11); }));
    EXPECT_EQ(tab->dateLine(), u"Vendredi 11 juillet"_s);

    // The window comes back the next morning: the day shows at once.
    lifecycle->setState(AppLifecycle::State::hidden);
    // From one second past midnight, the next midnight is almost 24 hours away in real time, so
    // the return to the resumed state has to bring this new day.
    now = QDateTime(QDate(2025, 7, 12), QTime(8, 0));
    lifecycle->setState(AppLifecycle::State::resumed);
    ASSERT_TRUE(waitUntil([&] { return tab->shownDay() == QDate(2025, 7, 12); }));
    EXPECT_EQ(tab->dateLine(), u"Samedi 12 juillet"_s);
}

// The rows of the to-do card as a person reads them: headings and titles.
QStringList todayShownTitles(const TodayTab *tab)
{
    QStringList shown;
    for (const records::TodoRow &row : todayDrawnRows(tab))
        shown.append(row.isHeading() ? row.heading : row.look.title);
    return shown;
}

TEST_F(TodayTest, AFreshTabShowsTheRowsOfItsFirstScreenThenTheRestOnTheNextTurn)
{
    saveManyTasksDue();
    TodayTab *tab = today();
    // The refresh fills the tab at once and settling lets any rows left over follow, which makes
    // this list the reference for the fresh tab.
    tab->ensureRefreshed();
    settle();
    const QStringList whole = todayShownTitles(tab);
    // The 120 tasks and at least one heading make more than 120 rows.
    ASSERT_GT(whole.size(), 120);

    // A tab built afresh, as when the window opens on it.
    TodayTab fresh(workspace->pageContext());
    // The size is set before the tab is shown, because it decides how many rows fill the first
    // screen.
    fresh.resize(1280, 800);
    fresh.show();
    ASSERT_TRUE(fresh.todoRows());
    // Nothing may turn the event loop between show() and this read: the remaining rows come on the
    // next turn, and the list would then already be whole.
    const QStringList first = todayShownTitles(&fresh);
    EXPECT_LT(first.size(), whole.size()) << "the rows below the first screen are left";
    EXPECT_EQ(first, whole.mid(0, first.size()));
    const int firstHeight = fresh.todoRows()->height();
    // This is the bottom edge of the list in the tab's own coordinates. At or past the tab's
    // height, the first rows leave no blank strip below them.
    EXPECT_GE(fresh.todoRows()->mapTo(&fresh, QPoint(0, firstHeight)).y(), fresh.height())
        << "the first rows reach below the window";
    // The spies are attached after the first rows and before the wait, so they see how the rest
    // arrives: as added rows, with no reset and no change to those already drawn.
    QSignalSpy resets(fresh.todoRows()->rows(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(fresh.todoRows()->rows(), &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(waitUntil([&] { return todayShownTitles(&fresh).size() == whole.size(); }));
    EXPECT_EQ(todayShownTitles(&fresh), whole);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(changes.size(), 0) << "the rows shown first stay as they are";

    // Built again while scrolled far down (its colours changed), the page stays where it was.
    auto *body = tab->findChild<PageBody *>();
    todayWheelToEnd(*body);
    const int scrolled = body->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QEvent paletteChange(QEvent::PaletteChange);
    // sendEvent delivers the event before it returns, so the tab knows of the new palette when
    // ensureRefreshed is called. A posted event would come too late.
    QCoreApplication::sendEvent(tab, &paletteChange);
    tab->ensureRefreshed();
    // A list rebuilt with just its first screen would make the page shorter and pull the scroll
    // bar back. The value is therefore checked before the event loop turns, then again once the
    // rows are whole.
    EXPECT_EQ(body->verticalScrollBar()->value(), scrolled);
    ASSERT_TRUE(waitUntil([&] { return todayShownTitles(tab) == whole; }));
    EXPECT_EQ(body->verticalScrollBar()->value(), scrolled);
}

TEST_F(TodayTest, ALongListHasEveryRowAtOnceAndASaveChangesOnlyTheRowsItTouches)
{
    saveManyTasksDue();
    TodayTab *tab = today();
    // The saves have asked for a refresh that has not run yet. ensureRefreshed runs it on the
    // spot, and the rows are compared without a turn of the event loop, so a part of the list
    // would not do.
    ASSERT_TRUE(tab->refreshPending());
    tab->ensureRefreshed();
    // The rows are worked out from due() at each call, so the same comparison serves before and
    // after the save.
    const auto expectedRows = [&] {
        QStringList expected;
        for (const Moment moment : moments) {
            const QList<DueItem> &items = tab->due().group(moment);
            if (items.isEmpty())
                continue;
            expected.append(u"%1 (%2)"_s.arg(momentLabel(moment)).arg(items.size()));
            for (const DueItem &item : items)
                expected.append(item.todo ? item.todo->title() : titleText(*item.event));
        }
        return expected;
    };
    const auto shownRows = [&] { return todayShownTitles(tab); };
    EXPECT_EQ(shownRows(), expectedRows());
    records::TodoList *list = tab->todoRows();
    // In this mode the tester logs an inconsistency as a warning and does not fail the test.
    QAbstractItemModelTester checked(
        list->rows(), QAbstractItemModelTester::FailureReportingMode::Warning);

    // Scrolled to the end, a save elsewhere adds its row and changes the count above it, in the
    // same list: the view stays where it was.
    auto *body = tab->findChild<PageBody *>();
    settle();
    todayWheelToEnd(*body);
    const int scrolled = body->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QSignalSpy resets(list->rows(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(list->rows(), &QAbstractItemModel::rowsInserted);
    // The count is taken before the save, so a refresh that runs during saved() still ends the
    // wait below.
    const int refreshes = tab->refreshes();
    saved(u"task"_s, { { "title", "Appeler le notaire" }, { "date", "2025-07-10" } });
    ASSERT_TRUE(waitUntil([&] { return tab->refreshes() > refreshes; }));
    settle();
    EXPECT_EQ(tab->todoRows(), list) << "the list is kept";
    EXPECT_EQ(resets.size(), 0);
    // One task makes one insertion. The heading's new count, say from (120) to (121), changes a
    // row in place and adds none.
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(shownRows(), expectedRows());
    EXPECT_EQ(body->verticalScrollBar()->value(), scrolled);
}

TEST_F(TodayTest, TwoColumnsFromAContentWidthOf900)
{
    TodayTab *tab = today();
    auto *body = tab->findChild<PageBody *>();
    ASSERT_TRUE(body);
    // The window whose body leaves that content width beside its side margins (16 each).
    const auto contentWidth = [&] { return body->viewport()->width() - 32; };
    const auto fitContent = [&](int width) {
        // Each round adds the gap between the width wanted and the one there: at 850 for 900, the
        // window grows by 50. It may take more than one round, as the space beside the body can
        // change with the window; four rounds are the limit.
        for (int turn = 0; turn < 4 && contentWidth() != width; ++turn)
            resize(QSize(window->width() + width - contentWidth(), 800));
        return contentWidth();
    };
    // The fit must be exact, because 900 and 899 try the two sides of the limit one pixel apart.
    ASSERT_EQ(fitContent(900), 900);
    EXPECT_TRUE(tab->twoColumns());
    ASSERT_EQ(fitContent(899), 899);
    EXPECT_FALSE(tab->twoColumns());
}

TEST_F(TodayTest, AHouseholdWithoutHomeIsWelcomedWithoutEmergencyBanner)
{
    TodayTab *tab = today();
    // The sample household has a home, so it serves as the opposite case: no welcome, and a banner
    // in its button form.
    EXPECT_FALSE(tab->findChild<Onboarding *>());
    auto *banner = tab->findChild<EmergencyBanner *>();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->form(), EmergencyBanner::Form::button);

    NewEntity options;
    Entity household
        = Entity::create(u"household"_s, controller->userId(), { { "title", "Chalet" } }, options);
    // The id is copied before the household is moved into the save, after which the entity must
    // not be read.
    const QString id = household.id();
    await(controller->save(std::move(household)));
    controller->selectHousehold(id);
    ASSERT_TRUE(waitUntil([&] { return today() && today()->findChild<Onboarding *>(); }));
    // The tab of the household just left is deleted a moment later, so the old pointer is replaced
    // before anything more is asked of it.
    tab = today();
    EXPECT_FALSE(tab->findChild<EmergencyBanner *>());
    EXPECT_TRUE(tab->findChild<SearchLauncher *>());

    // "Configurer ma maison" opens the set-up wizard on its first step.
    person::click(tab->findChild<QPushButton *>(u"setUpHome"_s));
    setup::SetupPage *wizard = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        wizard = window->findChild<setup::SetupPage *>();
        return wizard && wizard->isVisible();
    }));
    EXPECT_EQ(wizard->index(), 0);
    const QPointer<setup::SetupPage> shown(wizard);
    person::click(wizard->findChild<QAbstractButton *>(u"closeSetup"_s));
    ASSERT_TRUE(waitUntil([&] { return shown.isNull() || !shown->isVisible(); }));
}

TEST(EmergencyBannerForms, AReaderAlwaysGetsTheFullBanner)
{
    struct Case {
        bool prominent;
        bool compact;
        EmergencyBanner::Form form;
    };
    // A prominent banner is full whatever the value of compact. Otherwise compact decides between
    // the button and the card.
    for (const Case &item : { Case { true, true, EmergencyBanner::Form::full },
             Case { true, false, EmergencyBanner::Form::full },
             Case { false, true, EmergencyBanner::Form::button },
             Case { false, false, EmergencyBanner::Form::card } }) {
        int opened = 0;
        EmergencyBanner banner(item.prominent, item.compact, [&] { ++opened; });
        EXPECT_EQ(banner.form(), item.form);
        EXPECT_EQ(banner.accessibleName(), u"En cas d’urgence"_s);
        // The banner is a window of its own here. It gets at least 320 by 48 even if its size hint
        // is smaller, and must be exposed before it can take the click.
        banner.resize(banner.sizeHint().expandedTo(QSize(320, 48)));
        banner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&banner));
        person::click(&banner);
        EXPECT_EQ(opened, 1);
    }
}

TEST_F(TodayTest, TheSearchLauncherAndTheSpaceCardsOpenTheirPages)
{
    TodayTab *tab = today();
    person::click(tab->findChild<SearchLauncher *>());
    // The two pages are the tab's root and the search page above it.
    ASSERT_TRUE(waitUntil([&] { return workspace->currentNavigator()->count() == 2; }));
    EXPECT_EQ(workspace->currentNavigator()->top()->objectName(), u"searchPage"_s);
    // The space cards are on the tab's root page, behind the search page, so the tab is selected
    // again before one is clicked.
    workspace->select(0);
    settle();

    const auto cards = tab->findChildren<SpaceCard *>();
    ASSERT_EQ(cards.size(), Space::all().size());
    person::click(cards.at(1)->row());
    ASSERT_TRUE(waitUntil([&] { return workspace->space().has_value(); }));
    // The card is on the day's page but its space opens in the tab of the spaces, so the current
    // tab changes as well.
    EXPECT_EQ(workspace->tab(), 2);
    EXPECT_EQ(workspace->space()->name, u"Maison"_s);
}

TEST_F(TodayTest, ASaveBuildsAgainOnlyTheSpaceCardWhoseFiguresChanged)
{
    TodayTab *tab = today();
    const auto cardsShown = [&] {
        QList<SpaceCard *> cards = tab->findChildren<SpaceCard *>();
        // findChildren follows the order of the child lists, where a card built again can come
        // after older ones. Sorting by height in the window gives the order a person sees.
        std::sort(cards.begin(), cards.end(), [](SpaceCard *a, SpaceCard *b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        return cards;
    };
    const QList<SpaceCard *> before = cardsShown();
    ASSERT_EQ(before.size(), Space::all().size());
    ASSERT_EQ(before.at(2)->space().name, u"Notes"_s);
    // A QPointer turns null when its card is deleted, which tells a card kept from one built again
    // at the same place.
    const QPointer<SpaceCard> family = before.at(0);
    const QPointer<SpaceCard> notes = before.at(2);
    // The text is copied now because the save deletes the card it comes from.
    const QString counted = notes->subtitle();

    saved(u"note"_s, { { "title", "Liste des courses" }, { "body", "- [ ] pain" } });

    const QList<SpaceCard *> after = cardsShown();
    ASSERT_EQ(after.size(), Space::all().size());
    EXPECT_EQ(after.at(0), family.get());
    EXPECT_FALSE(notes) << "the notes card shows another count";
    EXPECT_NE(after.at(2)->subtitle(), counted);
    // The card built again stands where the old one stood, and opens its space.
    person::click(after.at(2)->row());
    ASSERT_TRUE(waitUntil([&] { return workspace->space().has_value(); }));
    EXPECT_EQ(workspace->space()->name, u"Notes"_s);
}

TEST_F(TodayTest, TheSpacesTabLaysItsCardsByWidth)
{
    workspace->select(2);
    settle();
    SpacesTab *tab = spaces();
    ASSERT_TRUE(tab);
    ASSERT_EQ(tab->grid()->cards().size(), 4);
    // The number of columns must suit whatever width the grid has at the start; an exact number is
    // pinned further down, in a narrow window.
    EXPECT_EQ(tab->grid()->columns(), spaces_tab::columnsFor(tab->grid()->width()));
    for (SpaceCard *card : tab->grid()->cards()) {
        // Every space of the sample household holds something.
        EXPECT_FALSE(card->subtitle().isEmpty()) << card->space().name.toStdString();
    }
    // Narrow, the body is the window less its side margins: 468 leaves room for one column.
    resize(QSize(500, 800));
    EXPECT_EQ(tab->grid()->columns(), 1);
    const QList<SpaceCard *> cards = tab->grid()->cards();
    // In a single column each card takes the same width, so two neighbours must be equally wide.
    EXPECT_EQ(cards.at(0)->width(), cards.at(1)->width());
    person::click(cards.at(2)->row());
    ASSERT_TRUE(waitUntil([&] { return workspace->space().has_value(); }));
    EXPECT_EQ(workspace->space()->name, u"Notes"_s);
}

} // namespace
} // namespace toravel::today_tab::test
