/*
 * Opens the real settings page inside a window and workspace, acts on it as a person would, and
 * checks the French text shown and the state left behind. Plain tests first pin the wording
 * functions, which need no window. The page tests then run on one of two fixtures: a demonstration
 * controller with no server, or a signed-in controller whose vault and fake server are filled
 * beforehand. SettingsWindow joins either controller to the page and records lock requests in a
 * list instead of locking. Answers to dialogs and file pickers are set up before the click that
 * asks for them, and results that arrive later are polled with waitUntil.
 */
#include "ui/settings/settings_page.h"

#include "core/data_values.h"
#include "data/controller_fixture.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "support/full_disk.h"
#include "support/looks.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/screenshots.h"
#include "support/shown_form.h"
#include "support/unzip.h"
#include "ui/components/components.h"
#include "ui/components/menu_button.h"
#include "ui/components/qr_code.h"
#include "ui/components/section.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft_inputs.h"
#include "ui/forms/entity_form.h"
#include "ui/forms/form_inputs.h"
#include "ui/scope.h"
#include "ui/settings/delete_account_dialog.h"
#include "ui/settings/device_sections.h"
#include "ui/settings/devices_section.h"
#include "ui/settings/google_section.h"
#include "ui/settings/household_section.h"
#include "ui/settings/member_tile.h"
#include "ui/settings/operation_issue.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace.h"
#include "ui/spaces/space.h"
#include "ui/spaces/space_figures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::waitUntil;
namespace person = test::person;

// Pins wording functions by direct calls, with neither a controller nor a widget, so a failure
// here points at the text itself and not at the page that shows it.
TEST(SettingsWords, LockDelaysDeletionWordAndHouseholds)
{
    using std::chrono::minutes;
    // Whole hours are worded in hours and anything else stays in minutes: 60 gives "1 heure" and
    // 120 gives "2 heures" with its plural, while 90 stays "90 minutes" and doesn't become an hour
    // and a half.
    const struct {
        int minutes;
        const char16_t *longForm;
        const char16_t *shortForm;
    } delays[] = {
        { 5, u"5 minutes", u"5 min" },
        { 15, u"15 minutes", u"15 min" },
        { 60, u"1 heure", u"1 h" },
        { 90, u"90 minutes", u"90 min" },
        { 120, u"2 heures", u"2 h" },
    };
    // Inside the loop, minutes(...) is the chrono duration and delay.minutes is the plain int of
    // the table. The second argument of lockDelayLabel picks the short form; left out, it gives
    // the long one.
    for (const auto &delay : delays) {
        EXPECT_EQ(lockDelayLabel(minutes(delay.minutes)), QString::fromUtf16(delay.longForm));
        EXPECT_EQ(
            lockDelayLabel(minutes(delay.minutes), true), QString::fromUtf16(delay.shortForm));
    }

    // Case and surrounding spaces are forgiven when the word is typed.
    for (const QString &typed : { u"SUPPRIMER"_s, u" supprimer "_s, u"Supprimer"_s })
        EXPECT_TRUE(deletionConfirmed(typed)) << typed.toStdString();
    // The whole word is still needed: a missing last letter, an empty field or an added
    // exclamation mark leaves the deletion unconfirmed.
    for (const QString &typed : { u"SUPPRIME"_s, QString(), u"SUPPRIMER!"_s })
        EXPECT_FALSE(deletionConfirmed(typed)) << typed.toStdString();

    // The first argument names the households that would be erased with the account, the second
    // counts those that live on with other members. Either side that has nothing to say yields an
    // empty string, so two names and a count of 0 give no shared sentence.
    const DeletionWords two = deletionWords({ u"Maison"_s, u"Chalet"_s }, 0);
    EXPECT_EQ(two.alone,
        u"Vous êtes la seule personne des foyers « Maison », « Chalet »\u00a0: ils seront effacés "
        u"du serveur avec tout ce qu’ils contiennent (maisons, véhicules, animaux, documents…)."_s);
    EXPECT_TRUE(two.shared.isEmpty());
    const DeletionWords none = deletionWords({}, 2);
    EXPECT_TRUE(none.alone.isEmpty());
    EXPECT_EQ(none.shared, u"Ce que vous aviez partagé reste à vos foyers."_s);
    EXPECT_EQ(deletionWords({}, 1).shared, u"Ce que vous aviez partagé reste à votre foyer."_s);
    // With both kinds present the shared sentence changes to "vos autres foyers", even for a count
    // of 1, because "votre foyer" alone could be taken for the household just announced as erased.
    const DeletionWords mixed = deletionWords({ u"Maison"_s }, 1);
    EXPECT_TRUE(mixed.alone.startsWith(u"Vous êtes la seule personne du foyer « Maison »"_s));
    EXPECT_EQ(mixed.shared,
        u"Dans vos autres foyers, ce que vous aviez partagé reste à leurs membres."_s);
}

// Builds one copy of the equipment "r1" in the shape an operation carries under "entity" (this
// device) or "remote" (the server). The fixed id and kind leave the data and the deleted flag as
// the only things that vary between cases.
Json conflictSide(Json data, bool deleted = false)
{
    return Json { { "id", "r1" }, { "kind", "equipment" }, { "data", std::move(data) },
        { "deleted", deleted } };
}

TEST(OperationDifferences, ComparesTheTwoCopiesKeyByKey)
{
    // Stands in for the page's own naming of fields. A key it doesn't know comes back unchanged,
    // so a technical key that slipped into the result would be readable in the failure.
    const auto label = [](const QString &key) {
        if (key == u"title"_s)
            return u"Nom"_s;
        return key == u"brand"_s ? u"Marque"_s : key;
    };
    // Holds panelId and position besides the title so that the cases can show these two produce no
    // line. In "title changed" the panel goes from p1 to p2 and the position from 1 to 4, yet the
    // title's line is the only one expected.
    const Json mine
        = conflictSide({ { "title", "Chaudière" }, { "panelId", "p1" }, { "position", 1 } });
    // The cases go from whole-copy outcomes to single keys. No "remote" at all means the record is
    // gone from the server; a deleted flag on either side replaces the key comparison with one
    // sentence; otherwise there is a line per differing named key. A key missing on one side reads
    // as empty quotes, as "Marque" does here, and equal data gives an empty list.
    const struct {
        const char *name;
        Json operation;
        QStringList lines;
    } cases[] = {
        { "gone from the server", Json { { "entity", mine } }, { u"Supprimé sur le serveur."_s } },
        { "deleted here",
            Json { { "entity", conflictSide({ { "title", "Chaudière" } }, true) },
                { "remote", conflictSide({ { "title", "Chaudière gaz" } }) } },
            { u"Supprimé ici, modifié sur le serveur."_s } },
        { "deleted there",
            Json { { "entity", mine }, { "remote", conflictSide(mine["data"], true) } },
            { u"Modifié ici, supprimé sur le serveur."_s } },
        { "title changed",
            Json { { "entity", mine },
                { "remote",
                    conflictSide({ { "title", "Chaudière gaz" }, { "panelId", "p2" },
                        { "position", 4 } }) } },
            { u"Nom\u00a0: « Chaudière » ici, « Chaudière gaz » sur le serveur"_s } },
        { "a key only on the server, after the local ones",
            Json { { "entity", mine },
                { "remote", conflictSide({ { "brand", "Atlas" }, { "title", "Chaudière" } }) } },
            { u"Marque\u00a0: «  » ici, « Atlas » sur le serveur"_s } },
        { "equal data", Json { { "entity", mine }, { "remote", mine } }, {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(operationDifferences(c.operation, label), c.lines) << c.name;
}

TEST(DevicesSection, SubtitlesAndIcons)
{
    // A fixed clock keeps the relative words stable whatever day the test runs. Creation on 13
    // December at 9:00 and now on 16 December at 10:00 are three days apart, which is where "il y
    // a 3 jours" comes from below.
    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
    const qint64 created = QDateTime(QDate(2026, 12, 13), QTime(9, 0)).toMSecsSinceEpoch();
    // Merges the fields under test into a minimal session. Calling it with {} passes a null value,
    // not an empty object, and update() doesn't accept null, hence the is_object() check.
    const auto session = [created](Json extra) {
        Json map { { "id", "s" }, { "created", created } };
        if (extra.is_object())
            map.update(extra);
        return map;
    };
    // Being the current session wins over the dates: the subtitle is then just "Cet appareil",
    // although a creation date is present.
    EXPECT_EQ(DevicesSection::subtitle(session({ { "current", true } }), now), u"Cet appareil"_s);
    EXPECT_EQ(DevicesSection::subtitle(session({ { "lastUsed", now.toMSecsSinceEpoch() } }), now),
        u"Utilisé aujourd’hui · connecté le 13 déc. 2026"_s);
    EXPECT_EQ(DevicesSection::subtitle(
                  session({ { "lastUsed", now.addDays(-1).toMSecsSinceEpoch() } }), now),
        u"Utilisé hier · connecté le 13 déc. 2026"_s);
    // Without a last use, the creation stands for both.
    EXPECT_EQ(DevicesSection::subtitle(session({}), now),
        u"Utilisé il y a 3 jours · connecté le 13 déc. 2026"_s);
    EXPECT_EQ(DevicesSection::iconOf(u"android"_s), u"phone_android"_s);
    // An empty platform and one that isn't recognised share the generic icon, so a session from a
    // new kind of client still gets a picture.
    EXPECT_EQ(DevicesSection::iconOf(QString()), u"devices"_s);
    EXPECT_EQ(DevicesSection::iconOf(u"haiku"_s), u"devices"_s);
}

QString settingsLabelText(const QWidget &root, const QString &name)
{
    const auto *label = root.findChild<QLabel *>(name);
    return label ? label->text() : u"<none>"_s;
}

// A window with the scope the root view installs, plug-ins included, and the workspace that
// opens the settings as the account tile does.
struct SettingsWindow {
    explicit SettingsWindow(OrvoController &controller)
    {
        // The fakes are registered before the workspace exists, so whatever looks up a plug-in
        // while the page is being built already finds them.
        plugins.registerFilePicker(picker);
        plugins.registerUrlOpener(std::make_shared<test::FakeUrlOpener>());
        scope = new Scope(&window);
        scope->setPlugins(&plugins);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        Workspace::Fields fields;
        fields.controller = &controller;
        // Lock requests end in the locks list, and nothing is really locked. Tests can therefore
        // count the requests and read their reason while the page stays in place.
        fields.lock = [this](LockReason reason) { locks.append(reason); };
        // One hour on both delays keeps an automatic lock from firing during a test, which would
        // add an entry to locks. The signed-in test also reads these values back as "1 heure" in
        // the page's text, so changing them changes that expectation.
        fields.backgroundDelay = std::chrono::minutes(60);
        fields.idleDelay = std::chrono::minutes(60);
        workspace = new Workspace(std::move(fields), &window);
        column->addWidget(workspace);
        window.resize(1000, 1400);
        window.show();
        QApplication::processEvents();
        workspace->push(nullptr, Route::settings());
        // The cast gives null if the top page is of another type. The tests dereference page
        // without checking, so the settings must be on top once the push returns.
        page = qobject_cast<SettingsPage *>(workspace->currentNavigator()->top());
        QApplication::processEvents();
    }
    // The workspace goes first, by hand, because its lock callback writes into locks, and members
    // are destroyed in reverse order: locks would be gone before window deleted its children.
    // Sending the deferred deletions then lets objects waiting on deleteLater() go while the
    // window, the plug-ins and the picker still exist.
    ~SettingsWindow()
    {
        delete workspace;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Null when the page has no such button, which several tests use to prove an action isn't
    // offered. It looks inside the settings page as first opened, so buttons of a dialog are
    // looked up from the dialog instead.
    QPushButton *button(const QString &name) const { return page->findChild<QPushButton *>(name); }

    // The page light and dark, on a narrow window and on a wide one, tall enough for most of
    // its sections.
    void screenshots(const QString &name)
    {
        test::forEachLook([&](const test::Look &look) {
            // Twice: the sidebar's width holds the first resize back until it goes.
            for (int twice = 0; twice < 2; ++twice) {
                window.resize(look.size.width(), 1400);
                QApplication::processEvents();
            }
            EXPECT_FALSE(test::shoot(&window, name, look.dark).isEmpty());
        });
        // Back to the constructor's size, so that clicks made after the screenshots meet the same
        // layout as those made before.
        window.resize(1000, 1400);
        QApplication::processEvents();
    }

    std::shared_ptr<test::FakeFilePicker> picker = std::make_shared<test::FakeFilePicker>();
    // Declared before window on purpose of lifetime: the scope, a child of window, keeps a pointer
    // to this registry, and reverse destruction removes the window and its scope first.
    PluginRegistry plugins;
    QWidget window;
    Scope *scope;
    Workspace *workspace;
    SettingsPage *page = nullptr;
    QList<LockReason> locks;
};

// Each test gets its own demonstration, opened at the current time. Opening and shutdown are
// asynchronous, so both are awaited; the controller must have finished shutting down before its
// unique_ptr is released.
class DemoSettingsTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        test::TempDirTest::SetUp();
        demo = await(openDemonstration(QDateTime::currentDateTime()));
    }
    void TearDown() override { await(demo->shutdown().result()); }
    std::unique_ptr<OrvoController> demo;
};

TEST_F(DemoSettingsTest, TheDemonstrationShowsNoServerAndExportsAnArchive)
{
    SettingsWindow shown(*demo);
    SettingsPage &page = *shown.page;
    EXPECT_EQ(settingsLabelText(page, u"settingsAccount"_s),
        u"Démonstration\u00a0: rien n’est conservé"_s);
    EXPECT_EQ(
        settingsLabelText(page, u"syncState"_s), u"La démonstration fonctionne sans serveur."_s);
    // These parts are absent, not merely disabled: with no server there is nothing to sync with
    // and no other device to list.
    EXPECT_EQ(shown.button(u"syncNow"_s), nullptr);
    EXPECT_EQ(page.findChild<DevicesSection *>(), nullptr);
    auto *security = page.findChild<Section *>(u"securitySection"_s);
    ASSERT_NE(security, nullptr);
    EXPECT_EQ(security->title(), u"Démonstration"_s);
    // Collecting every button's text and comparing the whole list also catches an extra one, such
    // as a sign-out or account deletion button, which a search for the expected button would miss.
    QStringList buttons;
    for (const QPushButton *button : security->findChildren<QPushButton *>())
        buttons.append(button->text());
    EXPECT_EQ(buttons, QStringList { u"Quitter la démonstration"_s });
    EXPECT_EQ(settingsLabelText(page, u"versionLine"_s), u"Toravel 1.4.0"_s);

    person::click(shown.button(u"lockButton"_s));
    EXPECT_EQ(shown.locks, QList<LockReason> { LockReason::manual });

    EXPECT_NE(shown.button(u"exportButton"_s), nullptr);

    shown.screenshots(u"settings-demo"_s);
}

// A signed-in user "u1" who administers household "h1", which holds one piece of equipment and one
// document. The records go into the vault before read(), and a test that changes the vault
// afterwards calls read() again so that the controller takes it in.
class SignedInSettingsTest : public test::ControllerTest {
protected:
    void SetUp() override
    {
        test::ControllerTest::SetUp();
        build(true);
        put(record("h1", "household", { { "title", "Maison Martin" } }, "u1", "household", ""));
        put(record("r1", "equipment", { { "title", "Chaudière" } }));
        // The document's recorded hash is computed from the very bytes stored as its file, so the
        // export test can compare the archive's content with the manifest and expect a match.
        const QByteArray bytes = QByteArrayLiteral("%PDF-1.4 facture");
        put(record("d1", "document",
            { { "title", "Facture" }, { "name", "facture.pdf" },
                { "sha256",
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString() } }));
        await(vault().putFile(u"d1"_s, bytes));
        members({ { "h1", "u1", "admin" } });
        read();
        // Taken after read(), since find() is dereferenced unchecked and "r1" has to be loaded.
        // This copy later serves as the local side of each turned-back operation.
        stored = find("r1")->toJson();
    }
    void TearDown() override { await(controller->shutdown().result()); }

    // An operation the server turned back, as the sync engine leaves it.
    void turnedBack(const char *id, const char *status, Json remote = nullptr)
    {
        Json operation { { "id", id }, { "opId", std::string("op-") + id }, { "status", status },
            { "entity", stored }, { "baseRevision", 1 } };
        if (!remote.is_null())
            operation["remote"] = std::move(remote);
        await(vault().put(u"ops"_s, QString::fromUtf8(id), std::move(operation)));
        read();
    }

    Json stored; // the equipment as first saved
};

TEST_F(SignedInSettingsTest, TheExportIsSavedWhereTheUserChoseWithEveryDocument)
{
    SettingsWindow shown(*controller);
    // The export: saved where the user chose, whole, with every document's own bytes.
    const QString path = filePath(u"export.zip"_s);
    // The path must be set before the click, because the picker is asked as soon as the export
    // starts.
    shown.picker->setNextSavePath(path);
    test::person::scrollTo(shown.button(u"exportButton"_s));
    test::person::click(shown.button(u"exportButton"_s));
    // The file can exist before its last byte is written. The success message is the sign that the
    // export is done, so the archive is read after the second wait and not after the first.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }));
    ASSERT_TRUE(waitUntil([&] {
        return shown.scope->messenger()->text()
            == u"Export enregistré. Conservez-le en lieu sûr."_s;
    }));
    // value(0) gives an empty string if no name was proposed, which fails the check without
    // reading past the end of the list.
    EXPECT_TRUE(shown.picker->proposedNames().value(0).startsWith(u"toravel-"_s));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every record and document in the clear: for the user's eyes only.
    EXPECT_EQ(file.permissions() & test::othersMayUse, QFileDevice::Permissions());
    const auto entries = test::unzip(file.readAll());
    ASSERT_FALSE(entries.empty());
    const auto manifestEntry = std::find_if(entries.begin(), entries.end(),
        [](const auto &entry) { return entry.first == u"manifest.json"_s; });
    ASSERT_NE(manifestEntry, entries.end());
    const Json manifest = Json::parse(manifestEntry->second.toStdString());
    ASSERT_FALSE(manifest["documents"].empty());
    // The loops below pass without comparing anything if no entry bears a name given in the
    // manifest. The counter makes that case fail at the end.
    int checked = 0;
    for (const Json &document : manifest["documents"]) {
        const QString entry = dataText(document, "file");
        for (const auto &[name, bytes] : entries) {
            if (name != entry)
                continue;
            // Hashes the bytes actually unpacked and compares them in hexadecimal with the
            // manifest, so a truncated or mixed-up document is caught even when its name is right.
            EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
                dataText(document, "sha256").toLatin1())
                << entry.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The disk fills up while the archive is written: the user reads that it failed, never that
// it was saved, and the export saved before keeps all it held.
TEST_F(SignedInSettingsTest, AnExportOnAFullDiskSaysSoAndKeepsTheLastOne)
{
    test::FullDisk disk;
    const QString path = disk.filePath(u"export.zip"_s);
    {
        QFile last(path);
        ASSERT_TRUE(last.open(QIODevice::WriteOnly));
        last.write("PK l’export de la semaine dernière");
    }
    const QByteArray before = test::FullDisk::contentOf(path);
    // Room has to run out after last week's export is in place and before the new one starts.
    // Filled earlier, the disk couldn't take the first file; filled later, the export might
    // succeed.
    disk.fill();
    SettingsWindow shown(*controller);
    shown.picker->setNextSavePath(path);
    test::person::scrollTo(shown.button(u"exportButton"_s));
    test::person::click(shown.button(u"exportButton"_s));
    ASSERT_TRUE(waitUntil(
        [&] { return shown.scope->messenger()->text() == components::saveFailureText(); }));
    EXPECT_EQ(test::FullDisk::contentOf(path), before);
}

TEST_F(SignedInSettingsTest, DevicesAreListedAndAnotherOneSignedOut)
{
    // Added before the page opens, so the first list already holds two rows: the current session
    // and this one.
    server->addSession("u1", "Pixel de Ana", "android");
    SettingsWindow shown(*controller);
    auto *devices = shown.page->findChild<DevicesSection *>();
    ASSERT_NE(devices, nullptr);
    ASSERT_TRUE(waitUntil([&] { return devices->findChildren<ItemTile *>().size() == 2; }));
    EXPECT_EQ(settingsLabelText(*shown.page, u"syncState"_s), u"Tout est à jour sur le serveur."_s);
    QStringList titles;
    for (const ItemTile *tile : devices->findChildren<ItemTile *>())
        titles.append(tile->title());
    EXPECT_TRUE(titles.contains(u"Pixel de Ana"_s));
    // The rows just made show on the next turn: a person sees the screen before clicking.
    test::settle();
    // Buttons are picked by their text across the whole section. Finding exactly one proves that
    // the current device can't be signed out from here and makes outs.front() the other device's
    // button.
    QList<QPushButton *> outs;
    for (QPushButton *button : devices->findChildren<QPushButton *>()) {
        if (button->text() == u"Déconnecter"_s)
            outs.append(button);
    }
    ASSERT_EQ(outs.size(), 1) << "the current device has none";
    QString asked;
    // The answer is registered before the click that opens the dialog. The title is copied while
    // the dialog lives and checked at the end, once the row is gone.
    person::whenDialogOpens([&asked](QDialog &dialog) {
        asked = dialog.windowTitle();
        person::clickButton(dialog, u"Déconnecter"_s);
    });
    person::click(outs.front());
    ASSERT_TRUE(waitUntil([&] { return devices->findChildren<ItemTile *>().size() == 1; }));
    EXPECT_EQ(asked, u"Déconnecter « Pixel de Ana »\u00a0?"_s);
}

TEST_F(SignedInSettingsTest, TurnedBackChangesAreSettledFromTheirRow)
{
    // The server's copy starts from the local one and differs in its title and revision: 3 against
    // the base revision of 1 that turnedBack() writes. The title is thus the one difference the
    // row has to explain.
    Json remote = stored;
    remote["data"]["title"] = "Chaudière gaz";
    remote["revision"] = 3;
    // The server holds the version it sent back: keeping it pulls the server's records again,
    // and a record it did not hold would go.
    server->putRecord(remote);
    turnedBack("r1", "conflict", remote);
    SettingsWindow shown(*controller);
    auto *issue = shown.page->findChild<OperationIssue *>();
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(
        settingsLabelText(*issue, u"issueHeading"_s), u"Chaudière · modifié sur deux appareils"_s);
    EXPECT_EQ(settingsLabelText(*issue, u"issueLine"_s),
        u"Nom\u00a0: « Chaudière » ici, « Chaudière gaz » sur le serveur"_s);
    EXPECT_EQ(settingsLabelText(*shown.page, u"syncState"_s), u"Action requise"_s);
    // The server's version, without a question.
    person::click(issue->findChild<QPushButton *>(u"keepServer"_s));
    ASSERT_TRUE(waitUntil([&] { return controller->operations().isEmpty(); }));
    EXPECT_EQ(find("r1")->title(), u"Chaudière gaz"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown.page->findChild<OperationIssue *>(); }));

    // A change refused as invalid: dropping it asks first.
    turnedBack("r1", "blocked");
    // The row is looked up again on each poll, since the earlier one was removed with its
    // operation and its pointer no longer leads anywhere. The heading is checked in the same
    // condition, so the wait ends on the row for the new status.
    ASSERT_TRUE(waitUntil([&] {
        issue = shown.page->findChild<OperationIssue *>();
        return issue
            && settingsLabelText(*issue, u"issueHeading"_s).endsWith(u"refusé par le serveur"_s);
    }));
    EXPECT_EQ(settingsLabelText(*issue, u"issueLine"_s), u"Une information est à corriger."_s);
    EXPECT_NE(issue->findChild<QPushButton *>(u"correct"_s), nullptr);
    // First the refusal: dismissing the question must leave the operation in place. Events are
    // processed before counting, so a removal queued by mistake would have had its chance to show.
    person::whenDialogOpens([](QDialog &dialog) { person::dismiss(&dialog); });
    person::click(issue->findChild<QPushButton *>(u"drop"_s));
    ASSERT_TRUE(person::dialogsAnswered());
    QApplication::processEvents();
    EXPECT_EQ(controller->operations().size(), 1) << "nothing dropped without consent";
    person::whenDialogOpens([](QDialog &dialog) { person::clickButton(dialog, u"Abandonner"_s); });
    // Finds the row again instead of reusing issue, which may have been rebuilt since the first
    // question.
    person::click(shown.page->findChild<OperationIssue *>()->findChild<QPushButton *>(u"drop"_s));
    ASSERT_TRUE(waitUntil([&] { return controller->operations().isEmpty(); }));

    turnedBack("r1", "forbidden");
    ASSERT_TRUE(waitUntil([&] {
        issue = shown.page->findChild<OperationIssue *>();
        return issue && settingsLabelText(*issue, u"issueHeading"_s).endsWith(u"accès refusé"_s);
    }));
    // Correcting makes sense for a change refused as invalid, where the button was present above.
    // When access is refused no new value would be accepted, so dropping is what remains.
    EXPECT_EQ(issue->findChild<QPushButton *>(u"correct"_s), nullptr);
    EXPECT_NE(issue->findChild<QPushButton *>(u"drop"_s), nullptr);
}

TEST_F(SignedInSettingsTest, SigningOutLocksOnceTheSessionIsDropped)
{
    SettingsWindow shown(*controller);
    EXPECT_EQ(settingsLabelText(*shown.page, u"lockDelays"_s),
        u"Toravel se verrouille après 1 heure en arrière-plan ou 1 heure sans utilisation, et "
        u"redemande alors le déverrouillage de l’appareil."_s);
    auto *google = shown.page->findChild<GoogleSection *>();
    ASSERT_NE(google, nullptr);
    // The Google section fills in asynchronously. Waiting for it gives screenshots of its final
    // state, not of its loading one.
    ASSERT_TRUE(waitUntil([google] { return !google->loading(); }));
    shown.screenshots(u"settings-signed-in"_s);

    // Dismissing the question must change nothing, so no lock may have been asked for when events
    // have run. The same button is then pressed again with consent.
    person::whenDialogOpens([](QDialog &dialog) { person::dismiss(&dialog); });
    person::click(shown.button(u"logoutButton"_s));
    ASSERT_TRUE(person::dialogsAnswered());
    QApplication::processEvents();
    EXPECT_TRUE(shown.locks.isEmpty());

    person::whenDialogOpens(
        [](QDialog &dialog) { person::clickButton(dialog, u"Se déconnecter"_s); });
    person::click(shown.button(u"logoutButton"_s));
    ASSERT_TRUE(waitUntil([&] { return !shown.locks.isEmpty(); }));
    EXPECT_EQ(shown.locks, QList<LockReason> { LockReason::manual });
    // Read as soon as the lock has been asked for, with no further wait: the sessions must already
    // be revoked by then, which is the order the test's name promises.
    const auto sessions = server->sessions();
    EXPECT_TRUE(
        std::all_of(sessions.begin(), sessions.end(), [](const auto &s) { return s.revoked; }));
}

TEST_F(SignedInSettingsTest, TheDeletionDialogNamesTheHouseholdsErased)
{
    SettingsWindow shown(*controller);
    QString alone;
    // Both flags start at the opposite of what is expected, so a handler that never reached the
    // button fails the test instead of passing on its initial values.
    bool enabledBefore = true;
    bool enabledAfter = false;
    person::whenDialogOpens([&](QDialog &dialog) {
        alone = settingsLabelText(dialog, u"deleteAloneText"_s);
        auto *accept = dialog.findChild<QPushButton *>(u"deleteAccept"_s);
        enabledBefore = accept->isEnabled();
        person::click(dialog.findChild<QLineEdit *>(u"field0"_s));
        // Typed in lower case with spaces around it, to show that the dialog's button follows the
        // tolerant rule of deletionConfirmed(). The dialog is then dismissed, so the account isn't
        // deleted and no lock is expected.
        person::type(u" supprimer "_s);
        enabledAfter = accept->isEnabled();
        person::dismiss(&dialog);
    });
    person::click(shown.button(u"deleteAccountButton"_s));
    ASSERT_TRUE(person::dialogsAnswered());
    QApplication::processEvents();
    // The pass before the dialog brought the server's copy of the household.
    const EntityPtr household = find("h1");
    ASSERT_TRUE(household);
    EXPECT_TRUE(alone.startsWith(
        u"Vous êtes la seule personne du foyer « "_s + titleText(*household) + u" »"_s))
        << alone.toStdString();
    EXPECT_FALSE(enabledBefore);
    EXPECT_TRUE(enabledAfter);
    EXPECT_TRUE(shown.locks.isEmpty());
}

} // namespace
} // namespace toravel

namespace toravel {
namespace {

TEST(HouseholdWords, WithdrawalsAndCalendarLines)
{
    // Zero, one and several each have their own sentence; 3 is the case that puts the number in
    // the text.
    EXPECT_EQ(household_section::revokedText(0), u"Aucune invitation en cours."_s);
    EXPECT_EQ(household_section::revokedText(1), u"Une invitation a été retirée."_s);
    EXPECT_EQ(household_section::revokedText(3), u"3 invitations ont été retirées."_s);

    const QDateTime now(QDate(2026, 12, 16), QTime(15, 0));
    // A date that is missing and a date that can't be read are treated alike, as a first
    // synchronisation still under way, so a malformed value never reaches the user.
    EXPECT_EQ(GoogleSection::calendarText(Json { { "calendar", true } }, now),
        u"Relié, première synchronisation en cours."_s);
    EXPECT_EQ(GoogleSection::calendarText(
                  Json { { "calendar", true }, { "lastSync", "pas une date" } }, now),
        u"Relié, première synchronisation en cours."_s);
    // Starts as 9:30 local time and is written in UTC, as a timestamp from a server would be.
    // Expecting "09:30" back proves the conversion to local time in whatever zone the test runs.
    const QString today
        = QDateTime(QDate(2026, 12, 16), QTime(9, 30)).toUTC().toString(Qt::ISODate);
    EXPECT_TRUE(GoogleSection::calendarText(
        Json { { "calendar", true }, { "lastSync", today.toStdString() } }, now)
                    .startsWith(u"Relié. Dernière synchronisation\u00a0: aujourd’hui à 09:30."_s));
    // An account that is linked but whose calendar isn't connected gets the text explaining what
    // connecting does, not a synchronisation state.
    EXPECT_TRUE(GoogleSection::calendarText(Json { { "linked", true } }, now)
                    .startsWith(u"Vos rendez-vous vont dans les deux sens"_s));
}

TEST_F(DemoSettingsTest, TheDemonstrationOffersOnlyANewHousehold)
{
    SettingsWindow shown(*demo);
    auto *household = shown.page->findChild<HouseholdSection *>();
    ASSERT_NE(household, nullptr);
    // Inviting and joining stay visible but disabled, while withdrawing invitations and leaving
    // aren't shown at all. The tests tell the two apart: isEnabled() needs the button to exist,
    // nullptr means it doesn't.
    EXPECT_FALSE(shown.button(u"inviteButton"_s)->isEnabled());
    EXPECT_EQ(shown.button(u"revokeButton"_s), nullptr);
    EXPECT_EQ(shown.button(u"leaveButton"_s), nullptr);
    EXPECT_FALSE(shown.button(u"joinButton"_s)->isEnabled());
    EXPECT_TRUE(shown.button(u"createHousehold"_s)->isEnabled());
    EXPECT_EQ(shown.page->findChild<GoogleSection *>(), nullptr);
    // No member row offers a menu in the demonstration, and the user's own says so.
    EXPECT_TRUE(household->findChildren<MenuButton *>().isEmpty());
    bool self = false;
    for (const QLabel *name : household->findChildren<QLabel *>(u"memberName"_s))
        self = self || name->text().endsWith(u" (vous)"_s);
    EXPECT_TRUE(self);
}

// A household created here lists its creator among its members at once, in the demonstration
// too (which never reaches the server that would list him), and its Famille space counts him.
TEST_F(DemoSettingsTest, ANewHouseholdListsItsCreatorAsItsAdministrator)
{
    SettingsWindow shown(*demo);
    QPushButton *create = shown.button(u"createHousehold"_s);
    ASSERT_TRUE(create);
    person::scrollTo(create);
    person::click(create);
    EntityForm *form = test::shownForm();
    ASSERT_TRUE(form);
    person::click(form->control(u"title"_s)->findChild<QLineEdit *>(u"fieldEdit"_s));
    person::type(u"Chalet"_s);
    person::click(form->findChild<QPushButton *>(u"formSave"_s));
    ASSERT_TRUE(waitUntil([&] {
        // householdId() is read again on each poll because saving the form switches to the new
        // household. The id held before the click would keep finding the old one.
        const EntityPtr current = demo->find(demo->householdId());
        return current && current->title() == u"Chalet"_s;
    }));

    // The pages of the other household are gone: the settings are opened again from the
    // account's row.
    QWidget *account = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        account = shown.workspace->findChild<QWidget *>(u"accountRow"_s);
        return account && account->isVisible();
    }));
    person::click(account);
    SettingsPage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        page = qobject_cast<SettingsPage *>(shown.workspace->currentNavigator()->top());
        return page && page->isVisible();
    }));
    QStringList rows;
    ASSERT_TRUE(waitUntil([&] {
        // Emptied on each poll, or rows from an earlier attempt would add up and the size would
        // pass 1. Hidden tiles are skipped so that just the members on screen count.
        rows.clear();
        auto *household = page->findChild<HouseholdSection *>();
        for (const QWidget *tile : household->findChildren<MemberTile *>()) {
            if (tile->isVisible())
                rows.append(settingsLabelText(*tile, u"memberName"_s) + u" · "_s
                    + settingsLabelText(*tile, u"memberRole"_s));
        }
        return rows.size() == 1;
    }));
    EXPECT_EQ(rows, QStringList { demo->name() + u" (vous) · Administrateur"_s });
    EXPECT_EQ(Space::named(u"Famille"_s)->figures(*demo, QDate::currentDate()).first().text,
        u"1 personne"_s);
}

TEST_F(SignedInSettingsTest, AManagerInvitesWithACodeOverPlainHttp)
{
    // A second member gives the list a row that isn't the user's own. The single menu expected
    // below then shows that an administrator manages the others from it, but not himself.
    members({ { "h1", "u1", "admin" }, { "h1", "u2", "reader" } });
    read();
    SettingsWindow shown(*controller);
    auto *household = shown.page->findChild<HouseholdSection *>();
    ASSERT_NE(household, nullptr);
    EXPECT_EQ(household->findChildren<MenuButton *>().size(), 1)
        << "a menu for the other member only";
    EXPECT_NE(shown.button(u"revokeButton"_s), nullptr);
    ASSERT_TRUE(shown.button(u"inviteButton"_s)->isEnabled());

    QString terms;
    QString copy;
    int modules = 0;
    // A failed ASSERT inside the handler leaves the handler alone, not the test. This flag is set
    // after the last check on the dialog, so an early exit keeps it false and the wait after the
    // click fails.
    bool inspected = false;
    person::whenDialogOpens([&](QDialog &dialog) {
        auto *roles = dialog.findChild<RadioChoices *>();
        ASSERT_NE(roles, nullptr);
        // The choices scroll on a short window: a person brings them into view. Their
        // descriptions wrap: the choices are never wider than the dialog.
        QAbstractButton *reader = roles->button(u"reader"_s);
        person::scrollTo(reader);
        EXPECT_LE(roles->minimumSizeHint().width(), roles->width());
        person::click(reader);
        person::click(dialog.findChild<QPushButton *>(u"invitationCreate"_s));
        // The QR code appears once the invitation has been created, which takes a round trip to
        // the server, so the texts and the code's size are read after this wait.
        ASSERT_TRUE(waitUntil([&] { return dialog.findChild<QrCode *>() != nullptr; }));
        modules = dialog.findChild<QrCode *>()->modules();
        terms = settingsLabelText(dialog, u"invitationTerms"_s);
        copy = dialog.findChild<QPushButton *>(u"invitationCopy"_s)->text();
        QApplication::processEvents();
        // The code is drawn whole: the dialog is as tall as its content needs.
        const QWidget *box = dialog.findChild<QrCode *>()->parentWidget();
        EXPECT_TRUE(waitUntil([box] { return box->height() >= box->minimumSizeHint().height(); }));
        EXPECT_TRUE(
            dialog.grab().save(QDir(test::screenshotFolder()).filePath(u"invitation-light.png"_s)));
        inspected = true;
        person::clickButton(dialog, u"Terminé"_s);
    });
    person::click(shown.button(u"inviteButton"_s));
    ASSERT_TRUE(waitUntil([&] { return inspected; }));
    EXPECT_GT(modules, 0);
    // The terms name the role picked in the dialog: choosing "reader" must come out as "Lecture
    // seule", along with single use and seven days.
    EXPECT_EQ(terms, u"Lecture seule · une seule utilisation · valable 7 jours"_s);
    EXPECT_EQ(copy, u"Copier le code"_s) << "the fake server speaks plain HTTP: no link";
}

} // namespace
} // namespace toravel
