#include "data/orvo_controller.h"

#include "data/device_keys.h"
#include "data/invitations.h"

#include "controller_fixture.h"
#include "support/fake_platform.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace toravel::test {
namespace {

const std::string hex48 = "0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(InvitationToken, IsFoundInPastedTexts)
{
    struct Row {
        const char *name;
        QString text;
        std::optional<QString> token;
    };
    const QString token = QString::fromStdString(hex48);
    const Row rows[] = {
        { "link with spaces and capitals",
            u"  https://maison.example/rejoindre#"_s + token.toUpper() + u"  "_s, token },
        { "47 digits", token.left(47), std::nullopt },
        { "60 digits give their first 48", token + token.left(12), token },
        { "a run broken by a letter", token.left(20) + u"g"_s + token.left(30), std::nullopt },
        { "empty", QString(), std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(invitationToken(row.text), row.token);
    }
    EXPECT_TRUE(isInvitationToken(token));
    EXPECT_FALSE(isInvitationToken(token.toUpper()));
    EXPECT_FALSE(isInvitationToken(token.left(47)));
}

TEST(InvitationLink, OnlyForHttpsOnTheServersOrigin)
{
    const QString t = u"t"_s;
    EXPECT_EQ(invitationLink(u"https://Maison.example:443/api/"_s, t),
        u"https://maison.example/rejoindre#t"_s);
    EXPECT_EQ(invitationLink(u"https://maison.example:8443/x"_s, t),
        u"https://maison.example:8443/rejoindre#t"_s);
    EXPECT_EQ(invitationLink(u"http://127.0.0.1:8080"_s, t), std::nullopt);
    EXPECT_EQ(invitationLink(u"pas une adresse"_s, t), std::nullopt);
}

TEST(SystemBridge, TakeAllDrainsAndNotifies)
{
    QSignalSpy changed(&SystemBridge::instance(), &SystemBridge::changed);
    SystemBridge::receive(Received { QString::fromStdString(hex48), {}, {}, {}, {} });
    ASSERT_EQ(SystemBridge::inbox().size(), 1);
    const QList<Received> taken = SystemBridge::takeAll();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.front().token, QString::fromStdString(hex48));
    EXPECT_TRUE(SystemBridge::inbox().isEmpty());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(SystemBridge::takeAll().isEmpty());
    EXPECT_EQ(changed.count(), 2);

    const Json device = await(SystemBridge::device());
    ASSERT_EQ(device.size(), 2u);
    EXPECT_EQ(device.begin().key(), "name");
    EXPECT_EQ(device["platform"], "linux");
}

// Ana ("u1") admin of "h1" on the fake server, with her account remembered in the test
// directory; Bob ("u2") on a vault of his own when a test needs him.
class AdministrationTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        server.emplace();
        server->addUser("u1", "Ana");
        server->addUser("u2", "Bob");
        server->addHousehold("h1", "u1");
        anaToken = server->addSession("u1");
        ana = make(open(), "u1", "Ana", anaToken, /*remembered=*/true);
    }

    std::unique_ptr<OrvoController> make(std::unique_ptr<Vault> vault, const char *id,
        const char *name, const std::string &token, bool remembered = false)
    {
        auto api = std::make_unique<NativeApi>(server->origin());
        api->setToken(QString::fromStdString(token));
        ControllerOptions options;
        const Json user { { "id", id }, { "name", name } };
        if (remembered) {
            options.account
                = DeviceAccount(identity, server->origin(), user, QDateTime::currentDateTimeUtc());
            options.directory = path();
            options.keys = &keys;
        }
        auto made = std::make_unique<OrvoController>(
            std::move(vault), user, std::move(api), std::move(options));
        await(made->sync()->run().result());
        await(made->refresh(true).result());
        return made;
    }

    OrvoController &bob()
    {
        if (!_bob) {
            auto vault
                = std::make_unique<Vault>(Database::open(filePath(u"bob.sqlite"_s)), vaultCipher());
            await(vault->initialize());
            _bob = make(std::move(vault), "u2", "Bob", server->addSession("u2"));
        }
        return *_bob;
    }

    std::optional<std::string> role(const char *household, const char *user) const
    {
        for (const FakeMembership &m : server->memberships())
            if (m.householdId == household && m.userId == user)
                return m.role;
        return std::nullopt;
    }

    std::vector<std::string> endpoints() const
    {
        std::vector<std::string> list;
        for (const LoggedRequest &request : server->requests())
            if (request.endpoint != "snapshot" && request.endpoint != "sync")
                list.push_back(request.endpoint + " " + request.body);
        return list;
    }

    Json profile() const
    {
        QFile file(filePath(identity + u".profile.json"_s));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return Json::parse(file.readAll().toStdString(), nullptr, false);
    }

    void expectSignedOut(OrvoController &controller)
    {
        EXPECT_TRUE(controller.signedOut());
        EXPECT_EQ(controller.api()->token(), std::nullopt);
        EXPECT_EQ(controller.vault().get(u"meta"_s, u"session"_s), J(R"({"token": null})"));
        const Json expected { { "user", { { "id", "u1" }, { "name", "Ana" } } }, { "google", true },
            { "endpoint", server->origin().toStdString() }, { "signedOut", true } };
        EXPECT_EQ(profile().dump(), expected.dump());
    }

    // A Google confirmation the fake server accepts for the user.
    Json grant(const char *userId)
    {
        const QByteArray verifier(43, 'v');
        const QByteArray challenge
            = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        const std::string redirect = "http://127.0.0.1:1/";
        const std::string code = server->issueCode(userId, challenge.toStdString(), redirect);
        return Json { { "code", code }, { "codeVerifier", verifier.toStdString() },
            { "redirectUri", redirect }, { "client", "desktop" } };
    }

    const QString identity = QString(64, u'a');
    FakeSecureStore store;
    FakeLocalAuth localAuth;
    SystemDeviceKeys keys { store, localAuth };
    std::string anaToken;
    std::unique_ptr<OrvoController> ana;
    std::unique_ptr<OrvoController> _bob;
};

TEST_F(AdministrationTest, TwoUsersInviteJoinRemoveHandOverAndLeave)
{
    ASSERT_EQ(ana->householdId(), u"h1"_s);

    // Over plain http the invitation is its code alone.
    const Invitation asReader = await(ana->invite(u"reader"_s));
    EXPECT_EQ(asReader.link, std::nullopt);
    ASSERT_TRUE(isInvitationToken(asReader.token));

    await(bob().join(u"  https://maison.example/rejoindre#"_s + asReader.token.toUpper()));
    EXPECT_EQ(bob().householdId(), u"h1"_s);
    EXPECT_TRUE(bob().reader());
    EXPECT_EQ(failureOf(bob().invite(u"member"_s)), u"Seul un administrateur peut inviter."_s);

    await(ana->removeMember(u"u2"_s));
    EXPECT_EQ(role("h1", "u2"), std::nullopt);
    await(bob().sync()->run().result());
    await(bob().refresh(true).result());
    EXPECT_TRUE(bob().memberships().isEmpty());

    const Invitation asMember = await(ana->invite(u"member"_s));
    await(bob().join(asMember.token));
    EXPECT_EQ(role("h1", "u2"), "member");

    server->clearRequests();
    await(ana->setRole(u"u2"_s, u"admin"_s, /*handOver=*/true));
    const std::vector<std::string> expected {
        R"(role {"householdId":"h1","userId":"u2","role":"admin"})",
        R"(role {"householdId":"h1","userId":"u1","role":"member"})",
    };
    EXPECT_EQ(endpoints(), expected);
    EXPECT_EQ(role("h1", "u2"), "admin");
    EXPECT_EQ(role("h1", "u1"), "member");
    await(ana->refresh(true).result());
    EXPECT_FALSE(ana->isAdmin());

    server->clearRequests();
    await(ana->leaveHousehold());
    EXPECT_EQ(endpoints(), std::vector<std::string> { R"(leave {"householdId":"h1"})" });
    EXPECT_EQ(role("h1", "u1"), std::nullopt);
    EXPECT_EQ(ana->householdId(), std::nullopt);
}

TEST_F(AdministrationTest, NothingIsSentWithoutAToken)
{
    server->clearRequests();
    EXPECT_EQ(failureOf(ana->join(
                  u"https://maison.example/rejoindre#"_s + QString::fromStdString(hex48).left(47))),
        u"Ce code d’invitation est incomplet."_s);
    ana->setHouseholdSilently(std::nullopt);
    await(ana->leaveHousehold());
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(AdministrationTest, AHandOverWhoseSecondStepFailsLeavesTwoAdmins)
{
    server->addMember("h1", "u2", "member");
    server->rewriteNext("role", [this](const QByteArray &body) {
        server->failNext("role", 500, Json { { "error", "Erreur du serveur." } });
        return body;
    });
    EXPECT_EQ(failureOf(ana->setRole(u"u2"_s, u"admin"_s, true)), u"Erreur du serveur."_s);
    EXPECT_EQ(role("h1", "u2"), "admin");
    EXPECT_EQ(role("h1", "u1"), "admin");
}

TEST_F(AdministrationTest, RevokedCountSessionsAndAnswersNotRead)
{
    server->addInvitation("h1", "member");
    server->addInvitation("h1", "reader");
    server->addInvitation("h1", "reader");
    server->setRevokedAsReal(true);
    EXPECT_EQ(await(ana->revokeInvitations()), 3);

    const std::string other = server->addSession("u1", "Portable", "windows");
    const QList<Json> devices = await(ana->devices());
    ASSERT_EQ(devices.size(), 2);
    const auto otherDevice = std::find_if(devices.begin(), devices.end(),
        [](const Json &session) { return session.value("device", "") == "Portable"; });
    ASSERT_NE(otherDevice, devices.end());
    EXPECT_FALSE(otherDevice->value("current", true));
    // The server acted; an answer that is not a JSON object changes nothing to that.
    server->rewriteNext("session/revoke", [](const QByteArray &) { return QByteArray(); });
    const Json &id = otherDevice->at("id");
    await(ana->signOutDevice(
        QString::fromStdString(id.is_string() ? id.get<std::string>() : id.dump())));
    EXPECT_EQ(await(ana->devices()).size(), 1);

    server->rawNext("invite", 200, QByteArrayLiteral("{}"));
    EXPECT_EQ(failureOf(ana->invite(u"member"_s)), u"Réponse inattendue du serveur."_s);
}

struct LogoutCase {
    const char *name;
    std::function<void(FakeServer &)> fault;
    bool told;
};

class LogoutTest : public AdministrationTest, public ::testing::WithParamInterface<LogoutCase> { };

TEST_P(LogoutTest, SignsOutHereWhateverTheServerSaid)
{
    GetParam().fault(*server);
    EXPECT_EQ(await(ana->logout()), GetParam().told);
    expectSignedOut(*ana);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, LogoutTest,
    ::testing::Values(LogoutCase { "accepted", [](FakeServer &) {}, true },
        LogoutCase { "emptyBody",
            [](FakeServer &s) {
                s.rewriteNext("logout", [](const QByteArray &) { return QByteArray(); });
            },
            true },
        LogoutCase { "alreadyRefused",
            [](FakeServer &s) {
                s.failNext("logout", 401, Json { { "error", "Session expirée." } });
            },
            true },
        LogoutCase { "serverError",
            [](FakeServer &s) {
                s.failNext("logout", 500, Json { { "error", "Panne." } });
            },
            false },
        LogoutCase { "noNetwork", [](FakeServer &s) { s.dropNext("logout"); }, false }),
    [](const ::testing::TestParamInfo<LogoutCase> &info) { return info.param.name; });

TEST_F(AdministrationTest, LogoutEverywhereNeedsTheGoogleConfirmation)
{
    server->addSession("u1", "Portable");
    EXPECT_EQ(failureOf(ana->logoutEverywhere(grant("u2"))), u"Confirmation Google invalide."_s);
    EXPECT_FALSE(ana->signedOut());
    EXPECT_EQ(ana->api()->token(), QString::fromStdString(anaToken));

    await(ana->logoutEverywhere(grant("u1")));
    for (const FakeSession &session : server->sessions())
        EXPECT_TRUE(session.userId != "u1" || session.revoked) << session.device;
    expectSignedOut(*ana);
}

QCoro::Task<void> shutDown(std::vector<std::string> *steps)
{
    steps->emplace_back("shutdown");
    co_return;
}

QCoro::Task<void> forgetFails(std::vector<std::string> *steps, DeviceAccount account)
{
    steps->push_back("forget " + account.userId().toStdString());
    throw StateError(u"Fichier occupé."_s);
    co_return;
}

QCoro::Task<void> forgetRecorded(std::vector<std::string> *steps, DeviceAccount account)
{
    steps->push_back("forget " + account.userId().toStdString());
    co_return;
}

TEST_F(AdministrationTest, AnAccountNotRememberedHereIsOnlyShutDown)
{
    std::vector<std::string> steps;
    bob().setAccountEnd([&steps] { return shutDown(&steps); },
        [&steps](DeviceAccount account, std::optional<QString>) {
            return forgetRecorded(&steps, std::move(account));
        });
    await(bob().deleteAccount(grant("u2")));
    EXPECT_EQ(steps, std::vector<std::string> { "shutdown" });
    EXPECT_TRUE(bob().signedOut());
    EXPECT_EQ(bob().vault().get(u"meta"_s, u"session"_s), J(R"({"token": null})"));
}

TEST_F(AdministrationTest, DeletingTheAccountSignsOutBeforeTheCleanUp)
{
    std::vector<std::string> steps;
    ana->setAccountEnd([&steps] { return shutDown(&steps); },
        [&steps](DeviceAccount account, std::optional<QString>) {
            return forgetFails(&steps, std::move(account));
        });

    EXPECT_EQ(failureOf(ana->deleteAccount(grant("u2"))), u"Confirmation Google invalide."_s);
    EXPECT_FALSE(ana->signedOut());
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(profile().is_null());

    // Forgetting the files fails: the account still reads as signed out, never as live.
    EXPECT_EQ(failureOf(ana->deleteAccount(grant("u1"))), u"Fichier occupé."_s);
    EXPECT_EQ(steps, (std::vector<std::string> { "shutdown", "forget u1" }));
    expectSignedOut(*ana);
    EXPECT_EQ(role("h1", "u1"), std::nullopt);
}

} // namespace
} // namespace toravel::test
