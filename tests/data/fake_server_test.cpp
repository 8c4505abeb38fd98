// The fake household server is what the client, the sync engine and the account operations are
// tested against: these tests pin the rules that those tests rely on.
#include "support/fake_server.h"

#include "data/api.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using test::await;
using test::FakeServer;

// Builds a record with the full set of keys; the server answers 400 when one of them is absent.
// Without a household the key stays, with a null value.
Json record(const std::string &id, const std::string &kind, const std::string &owner,
    const std::optional<std::string> &household, const std::string &visibility = "household")
{
    return Json { { "id", id }, { "kind", kind }, { "ownerId", owner },
        { "householdId", household ? Json(*household) : Json(nullptr) },
        { "data", { { "title", "Chaudière" } } }, { "visibility", visibility }, { "revision", 0 },
        { "deleted", false }, { "readers", Json::array() }, { "writers", Json::array() },
        { "updatedAt", "2025-03-01T08:04:05.120Z" } };
}

// The opId is derived from the record's id and the base revision, so the same arguments give the
// same operation: home-1 at base 0 is always "op-home-1-0". A test that wants a different
// operation on the same base has to replace the opId.
Json operation(const Json &entity, long long baseRevision)
{
    return Json { { "id", entity["id"] },
        { "opId", "op-" + entity["id"].get<std::string>() + "-" + std::to_string(baseRevision) },
        { "baseRevision", baseRevision }, { "entity", entity }, { "status", "pending" },
        { "createdAt", 1 } };
}

class FakeServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.addUser("u-alice", "Alice");
        server.addUser("u-bob", "Bob");
        // Alice starts as the admin of h1. Bob has a session but no membership until a test gives
        // him one.
        server.addHousehold("h1", "u-alice");
        alice.setToken(QString::fromStdString(server.addSession("u-alice")));
        bob.setToken(QString::fromStdString(server.addSession("u-bob")));
    }

    // Turns the outcome into a number that can be compared: the status of an ApiException, or 200
    // when the task ends normally. Any other exception passes through and fails the test.
    int statusOf(QCoro::Task<Json> &&task)
    {
        try {
            await(std::move(task));
        } catch (const ApiException &error) {
            return error.status();
        }
        return 200;
    }

    // Declared before the clients, which take its address when they are built and are destroyed
    // before it.
    FakeServer server;
    NativeApi alice { server.origin() };
    NativeApi bob { server.origin() };
};

TEST_F(FakeServerTest, SyncJudgesRevisionsAndRightsOnTheStoredRecord)
{
    const Json home = record("home-1", "home", "u-alice", "h1");
    // Base revision 0 stands for a creation; once accepted, the record is at revision 1.
    const Json applied = await(alice.sync(operation(home, 0)));
    EXPECT_EQ(applied["status"], "applied");
    EXPECT_EQ(applied["entity"]["revision"], 1);
    EXPECT_EQ(server.record("home-1")->at("revision"), 1);

    // The same operation again (its answer was lost) gets the same answer; another creation
    // of the record is a conflict.
    EXPECT_EQ(await(alice.sync(operation(home, 0))), applied);
    EXPECT_EQ(server.record("home-1")->at("revision"), 1);
    // Same content and same base, but a new opId, so it cannot pass for a repeat. Its base 0 no
    // longer matches the stored revision 1.
    Json again = operation(home, 0);
    again["opId"] = "op-home-1-again";
    EXPECT_EQ(await(alice.sync(again))["status"], "conflict");

    // Bob is not a member yet, then only a reader: both are refused.
    EXPECT_EQ(await(bob.sync(operation(home, 1)))["status"], "forbidden");
    server.addMember("h1", "u-bob", "reader");
    const Json refused = await(bob.sync(operation(home, 1)));
    EXPECT_EQ(refused["status"], "forbidden");
    // The refusal carries the stored record, still at revision 1: the rejected change left no
    // trace.
    EXPECT_EQ(refused["entity"]["revision"], 1);

    // A member edits what is shared with the household, never another's private record.
    server.addMember("h1", "u-bob", "member");
    server.putRecord(record("secret", "note", "u-alice", "h1", "private"));
    EXPECT_EQ(server.memberships().size(), 3u);
    EXPECT_EQ(await(bob.sync(
                  operation(record("secret", "note", "u-alice", "h1", "private"), 1)))["status"],
        "forbidden");
}

TEST_F(FakeServerTest, NewHouseholdMakesItsCreatorAdmin)
{
    // The household is itself a record, with a null householdId, and accepting it creates the
    // membership as a side effect.
    EXPECT_EQ(
        await(bob.sync(operation(record("h2", "household", "u-bob", std::nullopt), 0)))["status"],
        "applied");
    const auto members = server.memberships();
    EXPECT_TRUE(std::any_of(members.begin(), members.end(), [](const auto &m) {
        return m.householdId == "h2" && m.userId == "u-bob" && m.role == "admin";
    }));
}

TEST_F(FakeServerTest, SyncRefusesMalformedAndOversizedOperations)
{
    Json withBase = operation(record("r1", "home", "u-alice", "h1"), 0);
    // A key the server does not know is refused even when its value is null.
    withBase["base"] = nullptr;
    EXPECT_EQ(statusOf(alice.sync(withBase)), 400);
    Json missingKey = operation(record("r1", "home", "u-alice", "h1"), 0);
    missingKey["entity"].erase("writers");
    EXPECT_EQ(statusOf(alice.sync(missingKey)), 400);
    // Set last, because the limit of 100 bytes would also catch the two operations above and hide
    // their 400 behind a 413.
    server.setSyncBodyLimit(100);
    EXPECT_EQ(statusOf(alice.sync(operation(record("r1", "home", "u-alice", "h1"), 0))), 413);
}

TEST_F(FakeServerTest, SnapshotIsCompleteOrUnchanged)
{
    // Private to Alice, so it must be absent from Bob's snapshot although he belongs to the same
    // household.
    server.putRecord(record("mine", "note", "u-alice", "h1", "private"));
    server.putRecord(record("doc-1", "document", "u-alice", "h1"));
    server.addMember("h1", "u-bob", "member");

    const Json full = await(bob.snapshot(std::nullopt));
    std::vector<std::string> ids;
    for (const Json &entity : full["entities"])
        ids.push_back(entity["id"]);
    // The household's own record, created in SetUp, comes first, followed by the shared document.
    EXPECT_EQ(ids, (std::vector<std::string> { "h1", "doc-1" }));
    EXPECT_EQ(full["memberships"].size(), 2u);
    // The document's record exists, but its file has not been uploaded yet.
    EXPECT_TRUE(full["fileIds"].empty());

    await(bob.upload(u"doc-1"_s, "contenu"));
    // Asks with the version from before the upload. A full answer shows that a new file changes
    // the version even though no record was sent.
    const Json after = await(bob.snapshot(QString::fromStdString(full["version"])));
    EXPECT_EQ(after["fileIds"], Json::array({ "doc-1" }));
    EXPECT_EQ(await(bob.snapshot(QString::fromStdString(after["version"]))),
        (Json { { "unchanged", true } }));
    // Bob uploaded the file and Alice downloads it: the content is shared through the record, not
    // tied to the sender.
    EXPECT_EQ(await(alice.download(u"doc-1"_s)), "contenu");
    // No file was ever uploaded for this note, so even its owner gets 404.
    EXPECT_EQ(statusOf(alice.json(u"files/mine"_s)), 404);
}

TEST_F(FakeServerTest, InvitationsAndRolesKeepOneAdmin)
{
    const QString token = QString::fromStdString(
        await(alice.invite(u"h1"_s, u"member"_s))["token"].get<std::string>());
    EXPECT_EQ(token.size(), 48);
    // Bob is not a member of h1 at this point, so he may not invite.
    EXPECT_EQ(statusOf(bob.invite(u"h1"_s, u"member"_s)), 403);
    EXPECT_EQ(await(bob.accept(token))["householdId"], "h1");

    // A hand-over sent in the wrong order is refused; in the right order it goes through.
    EXPECT_EQ(statusOf(alice.setRole(u"h1"_s, u"u-alice"_s, u"member"_s)), 409);
    // Bob has to become admin first: with the two steps reversed, as tried above, the household
    // would be left without one.
    await(alice.setRole(u"h1"_s, u"u-bob"_s, u"admin"_s));
    await(alice.setRole(u"h1"_s, u"u-alice"_s, u"member"_s));
    // Alice has just become an ordinary member, so removing someone is no longer hers to do.
    EXPECT_EQ(statusOf(alice.removeMember(u"h1"_s, u"u-bob"_s)), 403);

    // An invitation serves until it is revoked.
    EXPECT_EQ(await(bob.revokeInvitations(u"h1"_s))["revoked"], 1);
    EXPECT_EQ(statusOf(alice.accept(token)), 404);
    await(alice.leave(u"h1"_s));
    // Bob is then the last one there. His leaving deletes the household, whose record remains,
    // marked as deleted.
    await(bob.leave(u"h1"_s));
    EXPECT_EQ(server.record("h1")->at("deleted"), true);
}

TEST_F(FakeServerTest, SignInWithAGrantThenLogOut)
{
    // The proof of PKCE: the code is issued against the hash of this verifier in unpadded URL-safe
    // Base64, and the exchange must later present the verifier itself.
    const std::string verifier(64, 'v');
    const std::string challenge
        = QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
              .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
              .toStdString();
    const std::string code = server.issueCode("u-carol", challenge, "http://127.0.0.1:5000");
    // The redirect address must repeat the one the code was issued for.
    Json body { { "code", code }, { "codeVerifier", verifier },
        { "redirectUri", "http://127.0.0.1:5000" }, { "client", "desktop" },
        { "device", { { "name", "poste" }, { "platform", "linux" } } } };
    NativeApi carol(server.origin());
    const Json answer = await(carol.authGoogle(body));
    EXPECT_EQ(answer["user"]["id"], "u-carol");
    // The session token is set by hand from the answer; the calls that follow depend on it.
    carol.setToken(QString::fromStdString(answer["sessionToken"].get<std::string>()));
    const Json sessions = await(carol.sessions())["sessions"];
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]["device"], "poste");
    EXPECT_EQ(sessions[0]["current"], true);

    EXPECT_EQ(statusOf(carol.authGoogle(body)), 400); // a code serves once
    await(carol.logout());
    // Ending the session makes a further request answer 401.
    EXPECT_EQ(statusOf(carol.sessions()), 401);
}

TEST_F(FakeServerTest, CalendarLinkImportsAndRemovesItsEvent)
{
    const std::string verifier(64, 'w');
    const std::string challenge
        = QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
              .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
              .toStdString();
    const std::string code = server.issueCode("u-alice", challenge, "http://127.0.0.1:5001", true);
    // Unlike a sign-in, linking is done by a client that already has a session; the grant is added
    // to Alice's account and names the household for the calendar.
    const Json status = await(alice.googleLink(Json { { "code", code },
        { "codeVerifier", verifier }, { "redirectUri", "http://127.0.0.1:5001" },
        { "client", "desktop" }, { "calendar", true }, { "householdId", "h1" } }));
    EXPECT_EQ(status["calendar"], true);
    EXPECT_TRUE(await(alice.googleSync()).contains("lastSync"));
    // The id contains the user's, so the test can look the imported event up directly.
    const auto event = server.record("google-event-u-alice");
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->at("data")["source"], "google");
    EXPECT_EQ(await(alice.googleCalendarDisconnect())["calendar"], false);
    // Disconnecting keeps the record and marks it deleted, so other devices can learn of the
    // removal by synchronising.
    EXPECT_EQ(server.record("google-event-u-alice")->at("deleted"), true);
}

TEST_F(FakeServerTest, WrongVersionHeaderGets426)
{
    // A bare HTTP client is used because it does not add the headers that NativeApi sends with its
    // own requests.
    httplib::Client client("127.0.0.1", server.port());
    const auto answer = client.Get("/api/config");
    // False when no answer came at all; the status below can only be read if there was one.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 426);
    EXPECT_TRUE(Json::parse(answer->body).contains("error"));
}

} // namespace
} // namespace toravel
