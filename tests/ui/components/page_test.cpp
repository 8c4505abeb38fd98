/*
 * Runs pages, panels and the full-screen stack inside a workspace over the sample household, and
 * checks when they refresh, what they show when their record is gone or malformed, and when they
 * close. A test emits the controller's changed signal or alters a record, then processes events,
 * because refreshes wait for a later turn of the event loop; counters tell how many took place.
 * Record changes are asynchronous and have to be awaited before the page is looked at. The last
 * test reads the application's sources instead, to keep the workspace's header inside the shell.
 */
#include "ui/components/page.h"

#include "core/data_values.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "support/async.h"
#include "support/person_dialogs.h"
#include "support/person_menus.h"
#include "support/workspace_fixture.h"
#include "ui/components/app_bar.h"
#include "ui/components/panel.h"
#include "ui/components/record_page.h"
#include "ui/scope.h"
#include "ui/settings/settings_page.h"
#include "ui/shell/navigator.h"
#include "ui/shell/routes.h"
#include "ui/shell/toravel_app.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::waitUntil;

// A page that only counts its refreshes.
class RefreshCountingPage : public Page {
public:
    using Page::Page;

protected:
    // Nothing to do here: Page itself keeps the count that refreshes() returns.
    void refresh() override { }
};

// A record page whose removal the test asks for, as its own button would.
class RemovableRecordPage : public RecordPage {
public:
    using RecordPage::RecordPage;
    using RecordPage::removeRecord;
    QString shownTitle;

protected:
    void refreshRecord(const Entity &record) override { shownTitle = titleText(record); }
};

// A record page built on a rule that throws on the record (an Entity reader that does not
// take every shape), as a screen may still be: it shows what it got to first.
class ThrowingRecordPage : public RecordPage {
public:
    using RecordPage::RecordPage;
    // Made once the base class is built, so content() can be its parent, and before any refresh
    // writes to it.
    QLabel *shown = new QLabel(content());

protected:
    void refreshRecord(const Entity &record) override
    {
        // The kind is written before the title is read. When title() throws, the label is left
        // with the kind, which is how the test knows how far the refresh went.
        shown->setText(record.kind());
        shown->setText(record.title());
    }
};

// What the screens log while it is kept.
class PageLogKept {
public:
    // Qt hands back the handler it replaces. It is kept so that the destructor can restore it,
    // even when a failed ASSERT leaves the test early.
    PageLogKept() { _previous = qInstallMessageHandler(&PageLogKept::keep); }
    ~PageLogKept() { qInstallMessageHandler(_previous); }
    static QStringList &lines()
    {
        // Qt takes a plain function as handler, with no object attached, so the lines live in a
        // static. They outlast the object, and a test clears them before it relies on them.
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        lines().append(text);
    }
    QtMessageHandler _previous;
};

// The workspace over the sample household of the demonstration.
class PageTest : public test::WorkspaceTest {
protected:
    PageTest()
        : WorkspaceTest(QDateTime::currentDateTime(), { .demo = true })
    {
    }

    // Builds a page with the workspace's context and opens it. With no page given as its origin it
    // goes on the current navigator, and the events processed afterwards let it be shown before
    // the test goes on.
    template <typename P, typename... Args> P *push(Args &&...args)
    {
        auto *page = new P(workspace->pageContext(), std::forward<Args>(args)...);
        workspace->push(nullptr, page);
        QApplication::processEvents();
        return page;
    }

    // No events are processed between the signals, so all three fall in the same turn of the event
    // loop.
    void notifyThrice()
    {
        for (int i = 0; i < 3; ++i)
            Q_EMIT controller->changed();
    }
};

TEST_F(PageTest, SeveralChangesInOneTurnRefreshOnceOnTheNextTurn)
{
    auto *page = push<RefreshCountingPage>();
    ASSERT_EQ(page->refreshes(), 1) << "built once before it was first shown";
    notifyThrice();
    EXPECT_EQ(page->refreshes(), 1) << "not while the change is still being told";
    QApplication::processEvents();
    EXPECT_EQ(page->refreshes(), 2);
    // A second turn with no new signal shows that the one refresh left nothing pending.
    QApplication::processEvents();
    EXPECT_EQ(page->refreshes(), 2);
}

TEST_F(PageTest, ACoveredOrHiddenPageCatchesUpOnlyWhenShownAgain)
{
    auto *below = push<RefreshCountingPage>();
    auto *above = push<RefreshCountingPage>();
    notifyThrice();
    QApplication::processEvents();
    EXPECT_EQ(below->refreshes(), 1) << "covered";
    EXPECT_EQ(above->refreshes(), 2);

    // No events are processed between the pop and the count, so the page below must have refreshed
    // during the pop itself.
    ASSERT_TRUE(workspace->pop(above));
    EXPECT_EQ(below->refreshes(), 2) << "before its first paint";
    EXPECT_FALSE(below->refreshPending());

    // A hidden window's pages wait as well.
    window->hide();
    notifyThrice();
    QApplication::processEvents();
    EXPECT_EQ(below->refreshes(), 2);
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(below->refreshes(), 3);

    // Nothing is refreshed once the account is closed.
    // With no deferred write to run first, the shutdown marks the controller closed at once.
    SharedResult<void> closing = controller->shutdown();
    Q_EMIT controller->changed();
    QApplication::processEvents();
    EXPECT_EQ(below->refreshes(), 3);
}

// A refresh that fails on a record of a shape no rule expected never reaches the event loop:
// the page keeps what it could show, the log names the page and the record, and the next
// change refreshes it again.
TEST_F(PageTest, ARefreshThatFailsShowsWhatItCouldAndIsLogged)
{
    const EntityPtr person = controller->list(u"person"_s).value(0);
    // value(0) gives a null pointer when the list is empty, so the record is checked before it is
    // used.
    ASSERT_TRUE(person);
    Json form = person->toJson();
    // A list where a text is expected is what makes title() throw.
    form["data"]["title"] = Json::array({ 1, 2 });
    // Written straight to the vault rather than through the controller; the controller's refresh
    // further down is what has the page meet the malformed record.
    await(controller->vault().put(u"records"_s, person->id(), form));
    const PageLogKept log;
    PageLogKept::lines().clear();
    auto *page = push<ThrowingRecordPage>(person->id());
    await(controller->refresh(true).result());
    QApplication::processEvents();
    EXPECT_EQ(page->shown->text(), u"person"_s);
    EXPECT_TRUE(page->isVisible());
    // Has to stop the test when nothing was logged, since last() needs a list that is not empty.
    ASSERT_FALSE(PageLogKept::lines().isEmpty());
    EXPECT_TRUE(PageLogKept::lines().last().contains(u"person "_s + person->id()))
        << PageLogKept::lines().last().toStdString();
    EXPECT_TRUE(PageLogKept::lines().last().contains(u"« title »"_s));
    // The record is still malformed, so the next refresh fails as well, but it is tried and
    // counted: one failure does not cut the page off from later changes.
    const int refreshed = page->refreshes();
    Q_EMIT controller->changed();
    QApplication::processEvents();
    EXPECT_EQ(page->refreshes(), refreshed + 1);
}

TEST_F(PageTest, ARecordPageSaysWhenItsRecordIsRemovedElsewhere)
{
    const EntityPtr person = controller->list(u"person"_s).value(0);
    ASSERT_TRUE(person);
    auto *page = push<RemovableRecordPage>(person->id());
    EXPECT_FALSE(page->gone());
    EXPECT_EQ(page->shownTitle, titleText(*person));
    // The sentence's label exists from the start and stays hidden while the record is there.
    auto *gone = page->findChild<QLabel *>(u"recordGone"_s);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->isVisible());

    auto removing = controller->remove(*person);
    await(std::move(removing));
    QApplication::processEvents();
    EXPECT_TRUE(page->gone());
    EXPECT_TRUE(gone->isVisible());
    EXPECT_EQ(gone->text(), u"Cette fiche n’existe plus."_s);
    EXPECT_TRUE(page->bar()->isVisible()) << "the way back stays";

    // A record the household never had, and the vehicles' own sentence.
    auto *unknown = push<RemovableRecordPage>(u"nothing-here"_s, u"Ce véhicule n’existe plus."_s);
    // An id that was never known is treated like a removed record, from the page's first refresh
    // on.
    EXPECT_TRUE(unknown->gone());
    EXPECT_EQ(
        unknown->findChild<QLabel *>(u"recordGone"_s)->text(), u"Ce véhicule n’existe plus."_s);
}

TEST_F(PageTest, ARecordPageClosesItselfOnlyAfterAConfirmedRemoval)
{
    const EntityPtr person = controller->list(u"person"_s).value(0);
    ASSERT_TRUE(person);
    Navigator *stack = workspace->currentNavigator();
    // The page closes itself at the end of the test, so it is held by a pointer that Qt clears if
    // the page is deleted.
    QPointer<RemovableRecordPage> page = push<RemovableRecordPage>(person->id());
    ASSERT_EQ(stack->count(), 2);

    QString asked;
    // The answer is set up before the removal is asked for, so that it is ready when the dialog
    // opens.
    test::person::whenDialogOpens([&asked](QDialog &dialog) {
        asked = dialog.findChild<QLabel *>(u"confirmTitle"_s)->text();
        test::person::dismiss(&dialog);
    });
    page->removeRecord();
    ASSERT_TRUE(test::person::dialogsAnswered());
    QApplication::processEvents();
    EXPECT_EQ(asked, u"Supprimer « "_s + titleText(*person) + u" »\u00a0?"_s);
    // Refusing leaves both the page and the record as they were.
    EXPECT_EQ(stack->count(), 2);
    EXPECT_FALSE(controller->find(person->id())->deleted());

    test::person::whenDialogOpens(
        [](QDialog &dialog) { test::person::clickButton(dialog, u"Supprimer"_s); });
    page->removeRecord();
    // The page closes only after the removal has run, which takes several turns of the event loop,
    // so the test waits for the stack to go from 2 to 1.
    ASSERT_TRUE(waitUntil([&] { return stack->count() == 1; }));
    // find() still returns a removed record, marked as deleted, so the mark is checked rather than
    // a null result.
    EXPECT_TRUE(controller->find(person->id())->deleted());
}

TEST_F(PageTest, RoutesBuildTheirPagesAndOnlyThose)
{
    workspace->push(nullptr, Route::settings());
    auto *settings = qobject_cast<SettingsPage *>(workspace->currentNavigator()->top());
    ASSERT_TRUE(settings);
    EXPECT_TRUE(workspace->currentNavigator()->routes().last().as<Route::Settings>());
    QApplication::processEvents();
    auto *leave = settings->findChild<QPushButton *>(u"lockButton"_s);
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->text(), u"Quitter la démonstration"_s);
    EXPECT_TRUE(settings->findChild<QWidget *>(u"backButton"_s)->isVisible());

    const PageContext context = workspace->pageContext();
    // An empty route, a space and a tab have no page of their own here; the answer is null, which
    // a caller has to expect.
    EXPECT_EQ(routes::pageFor(Route(), context), nullptr);
    EXPECT_EQ(routes::pageFor(Route::space(u"Grenier"_s), context), nullptr);
    EXPECT_EQ(routes::pageFor(Route::tab(4), context), nullptr);
    // This page is never pushed, so nothing else owns it and the test has to delete it.
    std::unique_ptr<QWidget> vehicle(
        routes::pageFor(Route::record(controller->list(u"vehicle"_s).value(0)->id()), context));
    ASSERT_TRUE(qobject_cast<RecordPage *>(vehicle.get()));
    auto removing = controller->remove(*controller->list(u"vehicle"_s).value(0));
    await(std::move(removing));
    // The page was never shown, and a page out of sight puts its refresh off, so it is asked for
    // directly.
    static_cast<Page *>(vehicle.get())->ensureRefreshed();
    EXPECT_EQ(
        vehicle->findChild<QLabel *>(u"recordGone"_s)->text(), u"Ce véhicule n’existe plus."_s);
}

TEST_F(PageTest, ALivePanelFollowsTheControllerWhileOpen)
{
    int built = 0;
    LivePanelContent content;
    // Reads the counter that the body raises, so the "Fiche 2" expected after one rebuild also
    // shows that the title is asked for after the body is built.
    content.title = [&built] { return u"Fiche %1"_s.arg(built); };
    content.body = [&built] {
        ++built;
        auto *label = new QLabel(u"Version %1"_s.arg(built));
        label->setObjectName(u"liveBody"_s);
        return QList<QWidget *> { label };
    };
    auto showing = showPanel(workspace->currentNavigator(), *controller, std::move(content));
    PanelHost *host = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        host = window->findChild<PanelHost *>();
        if (!host) {
            // The panel may be a window of its own rather than a child of the main one, so the
            // top-level widgets are searched as well; the first host found is kept.
            for (QWidget *top : QApplication::topLevelWidgets())
                host = host ? host : qobject_cast<PanelHost *>(top);
        }
        return host && host->isVisible();
    }));
    EXPECT_EQ(built, 1);
    notifyThrice();
    QApplication::processEvents();
    QApplication::processEvents();
    // Three signals in one turn make a single rebuild. The first build is not a rebuild, so the
    // body has been built twice in all.
    EXPECT_EQ(host->rebuilds(), 1);
    EXPECT_EQ(built, 2);
    // processEvents does not carry out deleteLater, so the deletions are sent by hand; otherwise
    // the old body could still be found next to the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QLabel *> bodies = host->findChildren<QLabel *>(u"liveBody"_s);
    ASSERT_EQ(bodies.size(), 1) << "the old body goes";
    EXPECT_EQ(bodies.first()->text(), u"Version 2"_s);
    EXPECT_EQ(host->findChild<QLabel *>(u"panelTitle"_s)->text(), u"Fiche 2"_s);

    toravel::test::person::dismiss(host);
    // Awaiting the result makes sure the panel has really closed before the next change is told. A
    // dismissed panel answers false.
    EXPECT_FALSE(await(std::move(showing)));
    Q_EMIT controller->changed();
    QApplication::processEvents();
    EXPECT_EQ(built, 2) << "nothing is built once closed";
}

// The full-screen stack of the root view, above the workspace.
TEST(FullScreen, PagesStandAboveTheWorkspaceAndGoWithIt)
{
    QWidget window;
    // Owned by the window, and put in place before the app is added to it.
    new Scope(&window);
    auto *layout = new QVBoxLayout(&window);
    WelcomeServices services;
    services.accounts = [] { return QList<DeviceAccount> {}; };
    auto *app = new ToravelApp(std::move(services));
    layout->addWidget(app);
    window.resize(600, 900);
    window.show();
    ControllerOptions options;
    options.demo = true;
    app->open(await(openSampleHousehold(QDateTime::currentDateTime(), options)));
    auto *workspace = qobject_cast<Workspace *>(app->page());
    ASSERT_TRUE(workspace && app->fullScreen());
    QApplication::processEvents();

    // A guarded pointer, because the test later checks that locking deletes the page.
    QPointer<Page> wizard = new RefreshCountingPage(workspace->pageContext());
    workspace->pushFullScreen(wizard);
    QApplication::processEvents();
    EXPECT_EQ(app->fullScreen()->top(), wizard.data());
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(workspace->isVisible());
    EXPECT_TRUE(workspace->canPop(wizard));

    // A page opened from it stays above everything too; the back key closes the one in front.
    workspace->push(wizard, Route::settings());
    // The wizard, the settings opened from it, and one entry beneath them. Giving the wizard as
    // origin is what puts the settings on this stack rather than on the workspace's navigator.
    EXPECT_EQ(app->fullScreen()->count(), 3);
    // Alt+Left is sent to the page in front, the settings, and closes that one alone.
    QTest::keyClick(app->fullScreen()->top(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(app->fullScreen()->top(), wizard.data());
    ASSERT_TRUE(workspace->pop(wizard));
    EXPECT_TRUE(workspace->isVisible());

    // Locking drops them with the workspace.
    workspace->pushFullScreen(wizard = new RefreshCountingPage(workspace->pageContext()));
    await(app->lock(LockReason::manual));
    // Deletions put off with deleteLater are carried out here, so that the guarded pointer can
    // turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(wizard);
    EXPECT_EQ(app->fullScreen(), nullptr);
}

// Pages reach the workspace only through their navigation: no file of the application but
// the shell's includes the workspace's header.
TEST(Layers, OnlyTheShellIncludesTheWorkspace)
{
    const QString app = QStringLiteral(TORAVEL_SOURCE_DIR "/app");
    // Any amount of blank space may follow the directive, but the path has to be written in full.
    const QRegularExpression include(uR"(#include\s+"ui/shell/workspace\.h")"_s);
    QStringList offenders;
    QDirIterator files(app, { u"*.h"_s, u"*.cpp"_s }, QDir::Files, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++read;
        if (!QString::fromUtf8(file.readAll()).contains(include))
            continue;
        // The closing slash matters: a folder whose name merely begins with "shell" is not exempt.
        if (!path.startsWith(app + u"/ui/shell/"_s))
            offenders.append(path.mid(app.size() + 1));
    }
    // Without this, a wrong source folder would give no file, hence no offender, and the test
    // would pass without having read anything.
    EXPECT_GT(read, 100) << "the sources were not found";
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u", "_s).toStdString();
}

} // namespace
} // namespace toravel
