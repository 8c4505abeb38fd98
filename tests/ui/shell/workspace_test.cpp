/*
 * Drives the signed-in part of the interface, the workspace with its four tabs, over a sample
 * household. The fixture gives the workspace callbacks that only record what it asks for, such as
 * locks, joins and imports, so a test reads lists instead of living through the effects. Time
 * comes from two sources: absences are measured on a clock the test moves by hand, while the idle
 * timer runs in real time. Items from the system arrive through the static SystemBridge, which
 * outlives a test and is emptied after each one. Most tests call open() first, then act through
 * the workspace, its navigators or simulated clicks and keys.
 */
#include "ui/shell/workspace.h"

#include "core/data_values.h"
#include "data/demonstration.h"
#include "data/invitations.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "design.h"
#include "support/async.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/person_menus.h"
#include "support/screenshots.h"
#include "ui/components/messenger.h"
#include "ui/components/panel.h"
#include "ui/components/sync_status.h"
#include "ui/scope.h"
#include "ui/shell/bottom_bar.h"
#include "ui/shell/navigator.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/workspace_tabs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <memory>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// A task that is finished as soon as it runs, for callbacks that have nothing to do once they have
// recorded their arguments.
QCoro::Task<void> workspaceDone()
{
    co_return;
}

// A window holding a workspace over the sample household, with a clock the test moves.
class ShellWorkspaceTest : public ::testing::Test {
protected:
    // May be called again within a test. The new window then replaces the old one, which takes its
    // workspace along, and the QPointer is null by the time install() deletes it. The former
    // controller is not shut down here: the test does that beforehand.
    void open(bool demo, std::optional<QString> notice = {})
    {
        ControllerOptions options;
        options.demo = demo;
        options.notice = std::move(notice);
        controller = await(openSampleHousehold(QDateTime::currentDateTime(), options));
        window = std::make_unique<QWidget>();
        new Scope(window.get());
        install();
    }

    // Puts a fresh workspace on the current controller, replacing any earlier one. Calling it
    // again without open() shows what a second workspace makes of the controller's state.
    Workspace &install()
    {
        Workspace::Fields fields;
        fields.controller = controller.get();
        // Only noted: the controller stays open after a "lock", so one test can provoke several in
        // a row and compare the reasons.
        fields.lock = [this](LockReason reason) { locks.append(reason); };
        fields.backgroundDelay = 5min;
        fields.idleDelay = 15min;
        // These two play the root view's part: the workspace asks for the clicked record, then
        // clears it to say that it has been taken.
        fields.notified = [this] { return notified; };
        fields.clearNotified = [this] { notified.reset(); };
        // Read at each call, so moving `clock` takes effect at once. It does not move the idle
        // timer, which follows real time.
        fields.now = [this] { return clock; };
        fields.join = [this](QWidget *, OrvoController &, QString given) {
            joined.append(given);
            return workspaceDone();
        };
        fields.importDocument
            = [this](QWidget *, OrvoController &, QString name, QByteArray bytes) {
                  imported.append({ name, bytes });
                  return workspaceDone();
              };
        delete workspace;
        workspace = new Workspace(std::move(fields), window.get());
        // The window is given no layout here, so the workspace is sized by itself as well as the
        // window.
        workspace->resize(1280, 800);
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
        return *workspace;
    }

    // The order matters: the workspace holds a bare pointer to the controller, so it goes first,
    // then the window, then whatever was left for deferred deletion, and the controller is shut
    // down last. The inbox is emptied because it is static and would carry an item over into the
    // next test.
    void TearDown() override
    {
        SystemBridge::takeAll();
        delete workspace;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (controller)
            await(controller->shutdown().result());
    }

    QString lastMessage() const { return Messenger::of(workspace)->text(); }

    // Declared first and so destroyed last, after the widgets that use it.
    std::unique_ptr<OrvoController> controller;
    std::unique_ptr<QWidget> window;
    // A QPointer because the window, as its parent, may delete the workspace first. Deleting it
    // afterwards is then a harmless delete of null.
    QPointer<Workspace> workspace;
    QList<LockReason> locks;
    EntityPtr notified;
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    QStringList joined;
    QList<std::pair<QString, QByteArray>> imported;
};

TEST_F(ShellWorkspaceTest, SidebarFromNineHundredPixelsBottomBarBelow)
{
    open(true);
    const auto *sidebar = workspace->findChild<Sidebar *>();
    const auto *bottom = workspace->findChild<BottomBar *>();
    const auto *narrowActions
        = workspace->currentNavigator()->root()->findChild<QWidget *>(u"rootActions"_s);
    ASSERT_TRUE(sidebar && bottom && narrowActions);
    // 899 and 900 stand on either side of the limit. 600 comes last so that the window is left
    // narrow, with the bottom bar showing for the click below.
    for (const auto &[width, wide] :
        { std::pair(899, false), std::pair(900, true), std::pair(600, false) }) {
        SCOPED_TRACE(width);
        workspace->resize(width, 800);
        QApplication::processEvents();
        EXPECT_EQ(workspace->wide(), wide);
        EXPECT_EQ(sidebar->isVisible(), wide);
        EXPECT_EQ(bottom->isVisible(), !wide);
        // The compact status and the settings avatar stand in the app bar only when narrow.
        EXPECT_EQ(workspace->currentNavigator()
                      ->root()
                      ->findChild<QWidget *>(u"settingsAvatar"_s)
                      ->isVisible(),
            !wide);
    }
    EXPECT_EQ(sidebar->width(), Sidebar::preferredWidth);

    // Narrow, the bottom bar chooses the tab.
    QTest::mouseClick(bottom->tab(3), Qt::LeftButton);
    EXPECT_EQ(workspace->tab(), 3);
    EXPECT_TRUE(bottom->tab(3)->selected());
    EXPECT_FALSE(bottom->tab(0)->selected());
}

TEST(TabLabels, ShrinkUntilTheWidestFitsThenHide)
{
    // The sizes are found by measuring text, so the application's own fonts have to be loaded
    // before the first measure.
    ASSERT_TRUE(loadFonts());
    // The width of the longest tab label at a given size. One size serves all the tabs, so only
    // the widest label decides.
    const auto widest = [](qreal size) {
        const QFontMetricsF metrics(tabLabelStyle(currentPalette(), size).font);
        qreal most = 0;
        for (const TabInfo &tab : workspaceTabs())
            most = std::max(most, metrics.horizontalAdvance(tab.label));
        return most;
    };
    EXPECT_EQ(tabLabelSize(1280), 12.0);
    const auto at300 = tabLabelSize(300);
    ASSERT_TRUE(at300);
    EXPECT_LE(widest(*at300), 74.0);
    EXPECT_GE(*at300, 8.0);
    // At 12, the upper limit, there is no larger size to try. Below it, one more quarter step must
    // be too wide: if 9.5 were chosen, the widest label at 9.75 would have to exceed 74.
    if (*at300 < 12.0) {
        EXPECT_GT(widest(*at300 + 0.25), 74.0) << "the largest size that fits is taken";
    }
    EXPECT_EQ(tabLabelSize(300), at300) << "remembered";
    EXPECT_FALSE(tabLabelSize(100)) << "even 8 does not fit: labels hidden";
}

// The demonstration comes first, with no idle timer and no lock after three hours away, though
// both delays are far exceeded. The same workspace over an ordinary household then does lock.
TEST_F(ShellWorkspaceTest, IdleLockAfterTheDelayNeverInTheDemonstration)
{
    open(true);
    EXPECT_FALSE(workspace->idleTimerActive());
    QTest::keyClick(workspace, Qt::Key_A);
    EXPECT_FALSE(workspace->idleTimerActive());
    workspace->lifecycleChanged(AppLifecycle::State::hidden);
    clock = clock.addSecs(3 * 3600);
    workspace->lifecycleChanged(AppLifecycle::State::resumed);
    EXPECT_TRUE(locks.isEmpty());

    // open() overwrites the controller without shutting it down, so this is done by hand before
    // the second household is opened.
    await(controller->shutdown().result());
    controller.reset();
    open(false);
    EXPECT_TRUE(workspace->idleTimerActive());
    EXPECT_EQ(workspace->idleInterval(), 15min);
    // A changed delay holds from the next activity.
    workspace->setDelays(1min, 40ms);
    EXPECT_EQ(workspace->idleInterval(), 15min);
    // Sent to the page on top and not to the workspace itself: activity has to be noticed wherever
    // in the workspace it happens.
    QTest::keyClick(workspace->currentNavigator()->top(), Qt::Key_B);
    EXPECT_EQ(workspace->idleInterval(), 40ms);
    workspace->setDelays(1min, 30min);
    QTest::mouseClick(workspace->currentNavigator(), Qt::LeftButton);
    EXPECT_EQ(workspace->idleInterval(), 30min);
    // Short enough to let the real timer run out while the test waits.
    workspace->setDelays(1min, 40ms);
    workspace->activity();
    ASSERT_TRUE(waitUntil([&] { return !locks.isEmpty(); }));
    EXPECT_EQ(locks, QList<LockReason> { LockReason::idle });

    // A computer asleep stops the timer but not the clock: the first touch after waking locks.
    locks.clear();
    workspace->setDelays(5min, 15min);
    workspace->activity();
    // Twenty minutes on the clock against an idle delay of fifteen, while hardly any real time
    // passes and the timer cannot have fired. The lock therefore comes from the key press, which
    // compares the clock with the last activity.
    clock = clock.addSecs(20 * 60);
    QTest::keyClick(workspace->currentNavigator()->top(), Qt::Key_C);
    EXPECT_EQ(locks.value(0), LockReason::idle);
}

TEST_F(ShellWorkspaceTest, ReturnLocksOnlyAfterTheBackgroundDelay)
{
    open(false);
    // Hidden four minutes with a five-minute delay: back in front, the idle timer restarted.
    workspace->lifecycleChanged(AppLifecycle::State::hidden);
    clock = clock.addSecs(60);
    workspace->lifecycleChanged(AppLifecycle::State::hidden); // the first hiding counts
    clock = clock.addSecs(3 * 60);
    // Hidden at 10:00 and back at 10:04, which is under the five minutes.
    workspace->lifecycleChanged(AppLifecycle::State::resumed);
    EXPECT_TRUE(locks.isEmpty());
    EXPECT_TRUE(workspace->idleTimerActive());

    workspace->lifecycleChanged(AppLifecycle::State::hidden);
    // From 10:04 to 10:14 is ten minutes: over the background delay of five but under the idle
    // delay of fifteen, so the reason has to be the return.
    clock = clock.addSecs(10 * 60);
    workspace->lifecycleChanged(AppLifecycle::State::resumed);
    EXPECT_EQ(locks, QList<LockReason> { LockReason::returned });

    // Once dropped by the root view nothing locks any more.
    locks.clear();
    workspace->retire();
    workspace->lifecycleChanged(AppLifecycle::State::hidden);
    // An hour exceeds both delays, so only retire() can explain that no lock is asked for.
    clock = clock.addSecs(3600);
    workspace->lifecycleChanged(AppLifecycle::State::resumed);
    EXPECT_TRUE(locks.isEmpty());
}

TEST_F(ShellWorkspaceTest, SelectingTheShownTabBringsItBackToItsRoot)
{
    open(true);
    Navigator *agenda = workspace->navigator(1);
    workspace->select(1);
    EXPECT_EQ(workspace->tab(), 1);
    auto *list = new QScrollArea(agenda->root());
    auto *content = new QWidget;
    // Much taller than the 300 pixels of the view, so that the bar has a range to move in: a
    // scroll bar clamps its value to its range, and 400 would not hold without one.
    content->setMinimumHeight(5000);
    list->setWidget(content);
    list->resize(300, 300);
    list->verticalScrollBar()->setValue(400);
    agenda->push(new QWidget);
    agenda->push(new QWidget);
    EXPECT_EQ(agenda->count(), 3);

    // Choosing the tab that is already shown does two things: the stack of three drops to its root
    // page, and the lists on that page scroll back to the top.
    workspace->select(1);
    EXPECT_EQ(agenda->count(), 1);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    EXPECT_EQ(workspace->tab(), 1);

    // Leaving a tab brings it back to its root as well.
    agenda->push(new QWidget);
    workspace->select(3);
    EXPECT_EQ(agenda->count(), 1);
    EXPECT_EQ(workspace->tab(), 3);
    // Back on the agenda, so that the current navigator, which receives the key below, is the one
    // whose count is checked.
    workspace->select(1);

    // Alt+Left pops the current tab's stack.
    agenda->push(new QWidget);
    QTest::keyClick(workspace->currentNavigator()->top(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(agenda->count(), 1);
}

TEST_F(ShellWorkspaceTest, OpeningASpaceLeavesItAloneOnItsStackAndMarksIt)
{
    open(true);
    auto *sidebar = workspace->findChild<Sidebar *>();
    const auto marked = [&](const QString &name) {
        auto *entry = sidebar->findChild<SidebarEntry *>(name);
        return entry && entry->selected();
    };
    // With a page given, the stack is the root, Maison and that page. Opening Notes next must
    // remove both upper ones, which leaves two routes: the root at 0 and Notes at 1.
    workspace->openSpace(*Space::named(u"Maison"_s), new QWidget);
    workspace->openSpace(*Space::named(u"Notes"_s));
    QApplication::processEvents();
    EXPECT_EQ(workspace->tab(), 2);
    const QList<Route> routes = workspace->navigator(2)->routes();
    ASSERT_EQ(routes.size(), 2);
    ASSERT_TRUE(routes.at(1).as<Route::Space>());
    EXPECT_EQ(routes.at(1).as<Route::Space>()->name, u"Notes"_s);
    ASSERT_TRUE(workspace->space());
    EXPECT_EQ(workspace->space()->name, u"Notes"_s);
    EXPECT_TRUE(marked(u"space:Notes"_s));
    EXPECT_FALSE(marked(u"space:Maison"_s));
    EXPECT_FALSE(marked(u"tab2"_s));

    // Back on the root page of the tab, "Espaces" is marked again.
    workspace->navigator(2)->pop();
    QApplication::processEvents();
    // The current space follows from the stack, so popping its page is enough to leave no space
    // and move the mark back to the tab.
    EXPECT_FALSE(workspace->space());
    EXPECT_TRUE(marked(u"tab2"_s));

    // A home opens in the Maison space; its own page stands above only when there are others.
    const QList<EntityPtr> homes = controller->list(u"home"_s);
    ASSERT_FALSE(homes.isEmpty());
    workspace->select(0);
    workspace->openHome(homes.first()->id());
    EXPECT_EQ(workspace->tab(), 2);
    ASSERT_TRUE(workspace->navigator(2)->routes().at(1).as<Route::Space>());
    EXPECT_EQ(workspace->navigator(2)->routes().at(1).as<Route::Space>()->name, u"Maison"_s);
    // Two is the root and the Maison space, enough when the only home is shown there. With several
    // homes, the page of the chosen one comes third.
    EXPECT_EQ(workspace->navigator(2)->count(), homes.size() == 1 ? 2 : 3);

    // The spaces are listed in the order of their folded names.
    QStringList names;
    for (const Space &space : Space::all())
        names.append(space.name);
    EXPECT_EQ(names, (QStringList { u"Famille"_s, u"Maison"_s, u"Notes"_s, u"Véhicules"_s }));
    // Lookup is by the exact name: folding serves the order of the list, not the search.
    EXPECT_FALSE(Space::named(u"maison"_s));
}

// On the emergency page its own entry is the one marked, not the tab it stands on; back from
// it, the tab is marked again.
TEST_F(ShellWorkspaceTest, TheEmergencyPageMarksItsOwnEntryAlone)
{
    open(true);
    auto *sidebar = workspace->findChild<Sidebar *>();
    // Gathers every visible entry that is selected, so comparing with a single name proves both
    // that this one is marked and that no other is.
    const auto marked = [&] {
        QStringList names;
        for (SidebarEntry *entry : sidebar->findChildren<SidebarEntry *>()) {
            if (entry->isVisible() && entry->selected())
                names.append(entry->objectName());
        }
        return names;
    };
    ASSERT_TRUE(test::waitUntil([&] { return marked() == QStringList { u"tab0"_s }; }));
    test::person::click(sidebar->findChild<SidebarEntry *>(u"emergencyEntry"_s));
    ASSERT_TRUE(test::waitUntil(
        [&] { return workspace->navigator(0)->routes().last().as<Route::Emergency>(); }));
    ASSERT_TRUE(test::waitUntil([&] { return marked() == QStringList { u"emergencyEntry"_s }; }))
        << marked().join(u' ').toStdString();

    // Tab 0 is still the current tab under the emergency page, so clicking its entry is choosing
    // the shown tab again, which brings the stack back to one page.
    test::person::click(sidebar->findChild<SidebarEntry *>(u"tab0"_s));
    ASSERT_TRUE(test::waitUntil([&] { return marked() == QStringList { u"tab0"_s }; }))
        << marked().join(u' ').toStdString();
    EXPECT_EQ(workspace->navigator(0)->count(), 1);
}

TEST_F(ShellWorkspaceTest, AChangeOfHouseholdRestartsEveryStackAndKeepsTheTab)
{
    open(true);
    workspace->select(3);
    workspace->navigator(3)->push(new QWidget);
    // This moves to tab 2, which is therefore the tab expected to survive the change, with the
    // space page on its stack gone.
    workspace->openSpace(*Space::named(u"Famille"_s));
    QApplication::processEvents();
    ASSERT_TRUE(workspace->space());
    // The change replaces the navigators. Once the old one is deleted this pointer reads null, so
    // the comparison below cannot be misled by a new navigator placed at the same address.
    const QPointer<Navigator> before = workspace->navigator(3);

    controller->selectHousehold(u"another-household"_s);
    QApplication::processEvents();
    EXPECT_EQ(workspace->tab(), 2);
    EXPECT_FALSE(workspace->space());
    EXPECT_NE(workspace->navigator(3), before.data());
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_EQ(workspace->navigator(tab)->routes().size(), 1) << tab;
}

TEST_F(ShellWorkspaceTest, ATabBuildsItsPageWhenFirstShownAndTabWalksItAfterTheSidebar)
{
    open(true);
    EXPECT_TRUE(workspace->navigator(0)->rootBuilt());
    for (int tab = 1; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        Navigator *navigator = workspace->navigator(tab);
        EXPECT_FALSE(navigator->rootBuilt()) << "not built before the tab shows";
        auto *entry = workspace->findChild<SidebarEntry *>(u"tab%1"_s.arg(tab));
        test::person::click(entry);
        ASSERT_TRUE(waitUntil([&] { return workspace->tab() == tab; }));
        ASSERT_TRUE(navigator->rootBuilt());
        QWidget *root = navigator->root();
        EXPECT_TRUE(root->isVisible());

        // From the tab's entry, Tab runs down the sidebar, then through the whole page, then
        // comes back to the sidebar's top: the page was built last, yet sits where it did.
        ASSERT_EQ(test::person::focused(), entry);
        // One value for each stop of the Tab key, true inside the page and false in the sidebar. A
        // good walk reads like false, false, true, true, false: the first true is at 2, the last
        // at 3, none is false between them, and the end of the list is past the last.
        QList<bool> inPage;
        QSet<QWidget *> met;
        // The bound ends the walk if the focus never comes back to the entry it started from.
        for (int step = 0; step < 400; ++step) {
            test::person::press(Qt::Key_Tab);
            QWidget *focus = test::person::focused();
            ASSERT_TRUE(focus && focus->isVisible());
            if (focus == entry)
                break;
            // Meeting a widget twice before the starting entry means that the focus circles in a
            // loop which leaves the entry out.
            ASSERT_FALSE(met.contains(focus)) << focus->objectName().toStdString();
            met.insert(focus);
            inPage.append(root->isAncestorOf(focus));
            if (!inPage.last()) {
                EXPECT_TRUE(workspace->findChild<Sidebar *>()->isAncestorOf(focus))
                    << focus->objectName().toStdString();
            }
        }
        const qsizetype first = inPage.indexOf(true);
        // Also fails when the page was never reached, since indexOf() then gives -1.
        ASSERT_GT(first, 0) << "the sidebar's rows come first";
        const qsizetype last = inPage.lastIndexOf(true);
        EXPECT_EQ(inPage.mid(first, last - first + 1).count(false), 0) << "the page in one run";
        EXPECT_LT(last, inPage.size() - 1) << "then the sidebar's top";
    }
}

TEST_F(ShellWorkspaceTest, TheOpeningNoticeShowsExactlyOnce)
{
    int shown = 0;
    // Set before open(), which already runs the event loop and may bring the dialog up. Clicking
    // the button from here is also what closes the dialog.
    test::person::whenDialogOpens([&shown](QDialog &dialog) {
        ++shown;
        EXPECT_EQ(dialog.findChild<QLabel *>(u"confirmTitle"_s)->text(), u"À savoir"_s);
        EXPECT_EQ(dialog.findChild<QLabel *>(u"confirmMessage"_s)->text(),
            u"Vos données ont été mises de côté."_s);
        EXPECT_EQ(dialog.findChild<QPushButton *>(u"confirmAction"_s)->text(), u"Compris"_s);
        // The notice only informs: there is nothing to decline, hence a single button.
        EXPECT_FALSE(dialog.findChild<QPushButton *>(u"confirmCancel"_s));
        test::person::clickButton(dialog, u"Compris"_s);
    });
    open(true, u"Vos données ont été mises de côté."_s);
    ASSERT_TRUE(waitUntil([&] { return shown == 1; }));
    // Showing the notice removes it from the controller. That is what keeps the second workspace,
    // installed below on the same controller, from showing it again.
    EXPECT_FALSE(controller->notice());
    install();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
}

TEST_F(ShellWorkspaceTest, AClickedNotificationOpensItsRecord)
{
    open(true);
    // Another tab than the first, so that the checks can tell a sheet opened over the current tab
    // from a move to another one.
    workspace->select(1);
    const QList<EntityPtr> tasks = controller->list(u"task"_s);
    ASSERT_FALSE(tasks.isEmpty());
    notified = tasks.first();
    workspace->notifiedChanged();
    // The workspace calls clearNotified, which resets this very member, so a later
    // notifiedChanged() does not open the same record again.
    EXPECT_FALSE(notified) << "taken";
    // A task has no page of its own: its sheet opens over the current tab.
    PanelHost *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = window->findChild<PanelHost *>(u"recordSheet"_s);
        return sheet && sheet->isVisible();
    }));
    EXPECT_EQ(sheet->findChild<QLabel *>(u"panelTitle"_s)->text(), titleText(*tasks.first()));
    // Nothing was pushed on the tab: the sheet stands over it and not in its stack.
    EXPECT_EQ(workspace->navigator(1)->count(), 1);
    toravel::test::person::dismiss(sheet);

    // A household brings the Accueil tab back to its root.
    notified = controller->find(controller->householdId());
    ASSERT_TRUE(notified);
    workspace->notifiedChanged();
    EXPECT_EQ(workspace->tab(), 0);
    EXPECT_EQ(workspace->navigator(0)->count(), 1);
}

TEST_F(ShellWorkspaceTest, TheInboxRefusesWhatCannotBeImportedAndHandsOnTheRest)
{
    open(false);
    struct Row {
        Received item;
        QString message; // empty: handed to the import
    };
    const QByteArray pdf = "%PDF-1.7";
    // An item gives its text, name, type, bytes and refusal, in that order. The refusals come from
    // the reader of the file, the type or the emptiness of the bytes: "vide.pdf" carries no
    // refusal but has no content, and is reported as unreadable. The link fails because "abc" is
    // too short a code.
    const QList<Row> rows {
        { { {}, u"gros.pdf"_s, u"application/pdf"_s, {}, documents::Refusal::tooLarge },
            u"« gros.pdf » dépasse 25 Mo\u00a0: il n’a pas été importé."_s },
        { { {}, u"notes.txt"_s, u"text/plain"_s, QByteArray("x"), {} },
            u"« notes.txt » n’est ni un PDF ni une image\u00a0: il n’a pas été importé."_s },
        { { {}, u"abime.pdf"_s, u"application/pdf"_s, {}, documents::Refusal::unreadable },
            u"« abime.pdf » n’a pas pu être lu."_s },
        { { {}, u"vide.pdf"_s, u"application/pdf"_s, {}, {} },
            u"« vide.pdf » n’a pas pu être lu."_s },
        { { u"voici le lien https://x/rejoindre#abc"_s, {}, {}, {}, {} },
            u"Ce lien d’invitation est incomplet."_s },
        { { {}, u"scan"_s, u"application/pdf"_s, pdf, {} }, {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.item.name.toStdString());
        imported.clear();
        SystemBridge::receive(row.item);
        if (row.message.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return !imported.isEmpty(); }));
            // The name came without an extension, and ".pdf" was added from the type so that the
            // document keeps a usable name.
            EXPECT_EQ(imported.first().first, u"scan.pdf"_s);
            EXPECT_EQ(imported.first().second, pdf);
            // An accepted document also brings its own tab forward.
            EXPECT_EQ(workspace->tab(), 3);
        } else {
            // The messages all differ, if only by the file's name, so one left over from the row
            // before cannot satisfy this wait.
            ASSERT_TRUE(waitUntil([&] { return lastMessage() == row.message; }))
                << lastMessage().toStdString();
            EXPECT_TRUE(imported.isEmpty());
        }
        // An item leaves the inbox whether it was accepted or refused, so it is not treated twice.
        EXPECT_TRUE(SystemBridge::inbox().isEmpty());
    }

    // A reader of the household imports nothing.
    Json memberships = Json::array();
    // Makes the current user a reader by writing the membership straight into the vault. The
    // controller learns of it only by reading the vault again, hence the refresh before reader()
    // is checked.
    memberships.push_back(Json { { "householdId", controller->householdId()->toStdString() },
        { "userId", controller->userId().toStdString() }, { "role", "reader" } });
    await(
        controller->vault().put(bucket::meta, u"memberships"_s, Json { { "value", memberships } }));
    await(controller->refresh(true).result());
    ASSERT_TRUE(controller->reader());
    // The last row above left its document here, which would spoil the check that nothing is
    // imported.
    imported.clear();
    SystemBridge::receive({ {}, u"scan.pdf"_s, u"application/pdf"_s, pdf, {} });
    ASSERT_TRUE(waitUntil([&] {
        return lastMessage()
            == u"Vous avez accès à ce foyer en lecture seule\u00a0: « scan.pdf » n’a pas été importé."_s;
    }));
    EXPECT_TRUE(imported.isEmpty());

    // An invitation goes to the join dialog whole, as it was given.
    const QString link = u"https://toravel.example/rejoindre#"_s + QString(48, u'a');
    SystemBridge::receive({ link, {}, {}, {}, {} });
    ASSERT_TRUE(waitUntil([&] { return !joined.isEmpty(); }));
    EXPECT_EQ(joined, QStringList { link });
}

// A bare code of 48 characters, without a link around it, is recognised as an invitation too. The
// demonstration answers with a message and never calls the join callback.
TEST_F(ShellWorkspaceTest, TheDemonstrationJoinsNoHousehold)
{
    open(true);
    SystemBridge::receive({ QString(48, u'b'), {}, {}, {}, {} });
    ASSERT_TRUE(waitUntil([&] {
        return lastMessage()
            == u"Quittez la démonstration et connectez-vous pour rejoindre ce foyer."_s;
    }));
    EXPECT_TRUE(joined.isEmpty());
}

} // namespace
} // namespace toravel

namespace toravel {
namespace {

TEST_F(ShellWorkspaceTest, TheSidebarScrollsOnAShortWindowRatherThanOverlap)
{
    open(true);
    // Still wider than 900, so the sidebar shows, but too low for all of its rows.
    window->resize(1000, 480);
    workspace->resize(1000, 480);
    QApplication::processEvents();
    auto *sidebar = workspace->findChild<Sidebar *>();
    auto *scroll = sidebar->findChild<QScrollArea *>(u"sidebarScroll"_s);
    ASSERT_TRUE(scroll);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    const auto *account = sidebar->findChild<QWidget *>(u"accountRow"_s);
    const auto *emergency = sidebar->findChild<QWidget *>(u"emergencyEntry"_s);
    ASSERT_TRUE(account && emergency);
    // Both positions are taken in the sidebar's coordinates, since rows may have different
    // parents. The account row must start no higher than the last pixel row of the emergency
    // entry.
    EXPECT_GE(account->mapTo(sidebar, QPoint(0, 0)).y(),
        emergency->mapTo(sidebar, QPoint(0, emergency->height() - 1)).y());
    EXPECT_EQ(account->height(), account->sizeHint().height()) << "not squeezed";
    // Scrolled to its end, the account row shows whole, beside the scroll bar rather than
    // under it.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // Measured against the viewport, which excludes the scroll bar: a row reaching under the bar
    // would stick out at the side and fail, just as one cut off at the bottom would.
    const QRect shown = QRect(account->mapTo(scroll->viewport(), QPoint(0, 0)), account->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
    EXPECT_TRUE(workspace->grab().save(
        QDir(test::screenshotFolder()).filePath(u"workspace-light-1000x480-scrolled.png"_s)));
}

TEST_F(ShellWorkspaceTest, ScreenshotsOfTheDemonstrationWideAndNarrow)
{
    open(true);
    const QString folder = test::screenshotFolder();
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        for (const QSize size : { QSize(1280, 800), QSize(600, 900) }) {
            window->resize(size);
            workspace->resize(size);
            // Laid out whole at the new size: the Accueil's later rows come on a turn of their
            // own, and the header places its buttons once the column's width is known.
            test::settle();
            const QPixmap shot = workspace->grab();
            // A grab is counted in device pixels: at a ratio of 2 the wide window gives 2560 by
            // 1600, which divided by 2 is the 1280 by 800 asked for.
            EXPECT_EQ(shot.size() / shot.devicePixelRatio(), size);
            const QString name = u"workspace-%1-%2x%3.png"_s.arg(dark ? u"dark"_s : u"light"_s)
                                     .arg(size.width())
                                     .arg(size.height());
            EXPECT_TRUE(shot.save(QDir(folder).filePath(name)));
            // The navigation stands on the surface colour: the sidebar at the left, the bar
            // at the bottom.
            const QImage image = shot.toImage();
            const Palette &palette = dark ? Palette::dark() : Palette::light();
            // The wide probe is close to the left edge at mid-height, inside the sidebar. The
            // narrow one is in the bottom left corner, inside the bar. Both stay near the edge,
            // away from icons and labels.
            const QPoint probe
                = size.width() >= 900 ? QPoint(4, size.height() / 2) : QPoint(2, size.height() - 2);
            EXPECT_EQ(image.pixel(probe), palette.surface) << name.toStdString();
        }
    }
    // The theme belongs to the whole application, so the light one is put back for the tests that
    // run afterwards.
    applyTheme(*qApp, false);
}

} // namespace
} // namespace toravel
