/*
 * Checks what a person is told about syncing, first as the text and colour that
 * SyncStatus::describe gives for a controller, then as the rows of a sidebar inside a real
 * workspace. The first tests write operation and upload records straight into a vault in memory,
 * have the controller refresh, and compare the description. The sidebar tests build a Workspace
 * over a controller and find its widgets by object name. A workspace is given a bare pointer to
 * its controller, so it is deleted before the controller is shut down.
 */
#include "ui/components/sync_status.h"

#include "core/queries.h"
#include "data/api.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "data/sqlite.h"
#include "data/sync_engine.h"
#include "data/vault.h"
#include "data/vault_cipher.h"
#include "platform/cipher_openssl.h"
#include "support/async.h"
#include "support/fake_server.h"
#include "support/person.h"
#include "ui/components/controls.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace toravel {
namespace {

namespace person = toravel::test::person;

using namespace Qt::StringLiterals;
using test::await;
using test::waitUntil;

// An account in memory signed in as a user without a name, with a server client when an
// origin is given; its opening pass has ended.
std::unique_ptr<OrvoController> syncAccount(const QString &origin = {}, const QString &token = {})
{
    auto vault = std::make_unique<Vault>(Database::openInMemory(),
        std::make_unique<VaultCipher>(std::make_shared<OpenSslCipher>(), QByteArray(32, 'k')));
    // Done before the vault moves into the controller, as the local pointer is empty from then on.
    await(vault->initialize());
    std::unique_ptr<NativeApi> api;
    // Without an origin the client stays null and is handed over as such, which gives an account
    // that has no server.
    if (!origin.isEmpty()) {
        api = std::make_unique<NativeApi>(origin);
        api->setToken(token);
    }
    auto controller = std::make_unique<OrvoController>(
        std::move(vault), Json { { "id", "u1" } }, std::move(api));
    await(controller->start());
    // sync() can be null, hence the test. Where there is one, its pass may still be running when
    // start() ends; reading error() or unauthorized() before running() turns false could find a
    // state that is not yet settled.
    if (controller->sync()) {
        EXPECT_TRUE(waitUntil([&] { return !controller->sync()->running(); }));
    }
    return controller;
}

// Writes the record under the controller's feet, without a save. The tests await refresh(true)
// afterwards so that the controller takes it into account.
void putSyncOperation(OrvoController &controller, const char *id, const char *status)
{
    await(controller.vault().put(bucket::ops, QString::fromUtf8(id),
        Json { { "opId", id }, { "id", id }, { "status", status } }));
}

// The error is Json so that a call can give a text for a refused upload or null for none. A second
// call with the same id takes the place of the first record, which is how a refusal is withdrawn.
void putSyncUpload(OrvoController &controller, const char *id, Json error)
{
    await(controller.vault().put(
        bucket::uploads, QString::fromUtf8(id), Json { { "id", id }, { "error", error } }));
}

// The colour is a pointer to a member of Palette: a case names the role, and the check reads it
// from the same palette that describe() was given. It may stay null when the text is empty.
struct ExpectedSyncState {
    QString text; // empty: nothing shown
    QString compact;
    QRgb Palette::*color = nullptr;
};

// Returns void because ASSERT_TRUE needs it; a failed assertion leaves this function, and the
// calling test goes on.
void expectSyncDescribed(const OrvoController &controller, const ExpectedSyncState &expected)
{
    const Palette &palette = Palette::light();
    const auto described = SyncStatus::describe(controller, palette);
    // Leaves before the colour is used, since a case with nothing to show has a null member
    // pointer.
    if (expected.text.isEmpty()) {
        EXPECT_FALSE(described);
        return;
    }
    ASSERT_TRUE(described);
    EXPECT_EQ(described->text, expected.text);
    // The short form is made from the full text, so one case covers both: "Action requise"
    // shortens to "À traiter", while "Hors connexion" stays as it is.
    EXPECT_EQ(SyncStatus::compact(described->text), expected.compact);
    EXPECT_EQ(described->color, palette.color(palette.*expected.color));
}

// The cases after the demonstration share one controller and build on each other's records, so
// their order matters: "a" is still pending when the upload is refused, and still counts among the
// three at the end.
TEST(SyncStatusDescribe, FirstRuleThatHoldsDecides)
{
    {
        SCOPED_TRACE("demonstration, even with pending changes");
        ControllerOptions options;
        options.demo = true;
        auto demo = await(openSampleHousehold(QDateTime::currentDateTime(), options));
        // The same record gives "1 en attente" on an account; here the demonstration has to win
        // over it.
        putSyncOperation(*demo, "a", "pending");
        await(demo->refresh(true).result());
        expectSyncDescribed(*demo, { u"Démonstration"_s, u"Démo"_s, &Palette::muted });
        await(demo->shutdown().result());
    }
    auto controller = syncAccount();
    {
        SCOPED_TRACE("nothing pending");
        expectSyncDescribed(*controller, {});
    }
    {
        SCOPED_TRACE("one pending: the same words for one");
        putSyncOperation(*controller, "a", "pending");
        await(controller->refresh(true).result());
        expectSyncDescribed(*controller, { u"1 en attente"_s, u"1 en attente"_s, &Palette::muted });
    }
    {
        SCOPED_TRACE("an upload refused while every operation is pending");
        putSyncUpload(*controller, "d1", "Fichier refusé.");
        await(controller->refresh(true).result());
        expectSyncDescribed(
            *controller, { u"Action requise"_s, u"À traiter"_s, &Palette::warning });
        // With its error gone the upload stays in the vault, yet the count is 1 again: the warning
        // came from the error, and the upload itself is not counted.
        putSyncUpload(*controller, "d1", nullptr);
        await(controller->refresh(true).result());
        expectSyncDescribed(*controller, { u"1 en attente"_s, u"1 en attente"_s, &Palette::muted });
    }
    {
        SCOPED_TRACE("one conflict and three pending");
        putSyncOperation(*controller, "b", "pending");
        putSyncOperation(*controller, "c", "pending");
        // "a", "b" and "c" are pending and "d" is in conflict. The conflict decides, so the text
        // is not "3 en attente".
        putSyncOperation(*controller, "d", "conflict");
        await(controller->refresh(true).result());
        expectSyncDescribed(
            *controller, { u"Action requise"_s, u"À traiter"_s, &Palette::warning });
    }
    await(controller->shutdown().result());
}

// What is described here comes from the opening pass, which syncAccount() has waited for.
TEST(SyncStatusDescribe, ServerStateAfterAPass)
{
    {
        SCOPED_TRACE("no network, with pending changes");
        // Nothing listens on the discard port.
        auto offline = syncAccount(u"http://127.0.0.1:9"_s, u"t"_s);
        ASSERT_TRUE(offline->sync() && offline->sync()->error());
        // The lost connection has to hide this count.
        putSyncOperation(*offline, "a", "pending");
        await(offline->refresh(true).result());
        expectSyncDescribed(
            *offline, { u"Hors connexion"_s, u"Hors connexion"_s, &Palette::muted });
        await(offline->shutdown().result());
    }
    {
        SCOPED_TRACE("a session the server refuses");
        // Declared before the controller, so it is destroyed after it.
        test::FakeServer server;
        auto refused = syncAccount(server.origin(), u"not-a-session"_s);
        ASSERT_TRUE(refused->sync() && refused->sync()->unauthorized());
        expectSyncDescribed(*refused, { u"Action requise"_s, u"À traiter"_s, &Palette::warning });
        await(refused->shutdown().result());
    }
}

TEST(Sidebar, AccountRowAndEmergencyEntryFollowTheHousehold)
{
    // A user without a name, a household without a home.
    auto controller = syncAccount();
    QWidget window;
    new Scope(&window);
    Workspace::Fields fields;
    fields.controller = controller.get();
    auto *workspace = new Workspace(std::move(fields), &window);
    workspace->resize(1280, 800);
    auto *sidebar = workspace->findChild<Sidebar *>();
    ASSERT_TRUE(sidebar);
    // The window has not been shown yet, so isVisible() would be false throughout; isVisibleTo()
    // tells whether a row would show along with the sidebar. A missing widget counts as not shown.
    const auto shown = [&sidebar](const QString &name) {
        const auto *widget = sidebar->findChild<QWidget *>(name);
        return widget && widget->isVisibleTo(sidebar);
    };
    EXPECT_EQ(sidebar->findChild<Avatar *>(u"accountAvatar"_s)->initial(), u"?"_s);
    EXPECT_EQ(sidebar->findChild<ElidedLabel *>(u"accountName"_s)->text(), u"Vous"_s);
    EXPECT_FALSE(shown(u"emergencyEntry"_s));
    EXPECT_FALSE(shown(u"emergencyDivider"_s));
    EXPECT_FALSE(sidebar->findChild<SyncStatus *>(u"syncStatus"_s)->isVisibleTo(sidebar))
        << "all sent";

    // A household and its first home come into the rows in place.
    const auto *firstTab = sidebar->findChild<SidebarEntry *>(u"tab0"_s);
    // The household has to exist first, as its id goes into the home saved next.
    await(ensureHousehold(*controller));
    NewEntity inHousehold;
    inHousehold.householdId = controller->householdId();
    inHousehold.visibility = u"household"_s;
    await(controller->save(Entity::create(
        u"home"_s, controller->userId(), Json { { "title", "Maison" } }, inHousehold)));
    EXPECT_EQ(sidebar->findChild<ElidedLabel *>(u"accountHousehold"_s)->text(), u"Mon foyer"_s);
    EXPECT_TRUE(shown(u"emergencyEntry"_s));
    EXPECT_TRUE(shown(u"emergencyDivider"_s));
    // The same pointer as before the save: the row was kept, not built again.
    EXPECT_EQ(sidebar->findChild<SidebarEntry *>(u"tab0"_s), firstTab);
    delete workspace;
    await(controller->shutdown().result());

    ControllerOptions options;
    options.demo = true;
    auto demo = await(openSampleHousehold(QDateTime::currentDateTime(), options));
    // The fields were moved from above, so they are reset before they are filled again.
    fields = {};
    fields.controller = demo.get();
    workspace = new Workspace(std::move(fields), &window);
    sidebar = workspace->findChild<Sidebar *>();
    ASSERT_FALSE(demo->list(u"home"_s).isEmpty());
    auto *emergency = sidebar->findChild<SidebarEntry *>(u"emergencyEntry"_s);
    ASSERT_TRUE(emergency);
    EXPECT_EQ(emergency->text(), u"En cas d’urgence"_s);
    // In line with the tabs above it: the same label start, the same row height.
    const auto *today = sidebar->findChild<SidebarEntry *>(u"tab0"_s);
    EXPECT_EQ(emergency->labelLeft(), today->labelLeft());
    EXPECT_EQ(emergency->sizeHint().height(), today->sizeHint().height());
    // On screen, for the mouse to reach it; the sidebar lets go of its rows as it shows, so
    // the entry is looked for again.
    window.resize(1280, 800);
    workspace->resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(waitUntil([&] {
        // Cleared on each turn so that a row deleted meanwhile is not kept. Old and new rows can
        // bear the same name for a while, hence the search for one that is visible.
        emergency = nullptr;
        for (auto *entry : sidebar->findChildren<SidebarEntry *>(u"emergencyEntry"_s)) {
            if (entry->isVisible())
                emergency = entry;
        }
        return emergency != nullptr;
    }));
    person::click(emergency);
    // The entry opens a page within tab 0, so the tab stays and its navigator gets the route on
    // top.
    EXPECT_EQ(workspace->tab(), 0);
    EXPECT_TRUE(workspace->navigator(0)->routes().last().as<Route::Emergency>());
    EXPECT_EQ(sidebar->findChild<SyncStatus *>(u"syncStatus"_s)->text(), u"Démonstration"_s);
    delete workspace;
    await(demo->shutdown().result());
}

// The sidebar lets go of its rows at each change and deletes them on a later turn: a status
// let go of never shows as a window of its own, which would take the keyboard from the field
// being typed in.
TEST(Sidebar, AStatusLetGoOfNeverShowsAsAWindow)
{
    ControllerOptions options;
    options.demo = true;
    auto demo = await(openSampleHousehold(QDateTime::currentDateTime(), options));
    QWidget window;
    new Scope(&window);
    Workspace::Fields fields;
    fields.controller = demo.get();
    auto *workspace = new Workspace(std::move(fields), &window);
    window.resize(1280, 800);
    workspace->resize(1280, 800);
    window.show();
    QApplication::processEvents();
    // The status has to be on screen first, or the check after the two changes would prove
    // nothing.
    ASSERT_TRUE(workspace->findChild<SyncStatus *>(u"syncStatus"_s)->isVisible());
    // Two changes told in one turn, before the first one's rows are deleted.
    Q_EMIT demo->changed();
    Q_EMIT demo->changed();
    // In Qt a widget without a parent is a top-level one, so a detached status would turn up in
    // this list; it fails the test if it is visible too.
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<SyncStatus *>(top) && top->isVisible());
    // Runs the deletions still waiting, so that the lookup by name below finds a status that
    // stays.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(workspace->findChild<SyncStatus *>(u"syncStatus"_s)->isVisible());
    delete workspace;
    await(demo->shutdown().result());
}

} // namespace
} // namespace toravel
