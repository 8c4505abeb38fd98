#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace toravel::test {

// One request as the fake server received it.
struct LoggedRequest {
    std::string method;
    std::string endpoint; // the path after "/api/", e.g. "sync" or "files/d1"
    std::string target; // path and query exactly as sent
    std::vector<std::pair<std::string, std::string>> query;
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case
    std::string body;

    std::optional<std::string> header(const std::string &name) const;
    Json json() const; // the body parsed, or a discarded value
};

struct FakeUser {
    std::string id;
    std::string name;
    std::string email;
};

struct FakeSession {
    std::string id;
    std::string token;
    std::string userId;
    std::string device;
    std::string platform;
    qint64 created = 0; // milliseconds since 1970, UTC
    qint64 lastUsed = 0; // the same
    bool revoked = false;
};

struct FakeMembership {
    std::string householdId;
    std::string userId;
    std::string name;
    std::string role;
};

struct FakeInvitation {
    std::string token;
    std::string householdId;
    std::string role;
    bool revoked = false;
};

struct FakeGoogleLink {
    std::string email;
    bool calendar = false;
    std::string householdId;
    std::optional<std::string> lastSync;
    std::optional<std::string> error;
};

// A real HTTP/1.1 server on 127.0.0.1 that plays the household server for every endpoint under
// "/api/". It runs in its own thread (the library's), so every call below is safe from the
// test's thread; state is kept in memory and read back for assertions.
//
// Every request is logged. The version header must be "4" (426 otherwise) and, except for
// "config" and "auth/google", the bearer token must name a live session (401 otherwise).
// An operation sent again with an "opId" the server has already applied gets the answer it got
// the first time, as a client that lost that answer needs.
// Failures answer {"error": <French sentence>}; successes always answer a JSON object.
class FakeServer {
public:
    // `selfSigned`: HTTPS with a certificate made for this server alone, which no client
    // trusts; origin() then starts with "https".
    enum class Transport { plain, selfSigned };

    explicit FakeServer(Transport transport = Transport::plain);
    ~FakeServer();
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    QString origin() const; // "http://127.0.0.1:<port>" (or "https://…")
    int port() const;

    // --- Seeding -------------------------------------------------------------------------
    void addUser(const std::string &id, const std::string &name, const std::string &email = {});
    // A live session for the user; answers its bearer token.
    std::string addSession(const std::string &userId, const std::string &device = "Test",
        const std::string &platform = "linux");
    // A household record (revision 1) with the user as its admin.
    void addHousehold(const std::string &householdId, const std::string &adminId,
        const std::string &name = "Maison");
    void addMember(
        const std::string &householdId, const std::string &userId, const std::string &role);
    // Stores a record as the server's copy (a revision of 0 becomes 1).
    void putRecord(Json entity);
    void putFile(const std::string &id, QByteArray bytes);
    // An invitation to the household; answers its token.
    std::string addInvitation(const std::string &householdId, const std::string &role);
    // A code as the fake Google gives it for that user, PKCE challenge and redirect address.
    std::string issueCode(const std::string &userId, const std::string &challenge,
        const std::string &redirectUri, bool calendar = false);
    void linkGoogle(const std::string &userId, const FakeGoogleLink &link);

    // --- Switches ------------------------------------------------------------------------
    void setConfig(Json answer); // the whole answer of "config"
    void setClock(std::function<QDateTime()> now);
    void setSyncBodyLimit(std::size_t bytes); // larger "sync" bodies get 413
    void setRevokedAsReal(bool on); // "revoked": n.0 in place of n
    void setGoogleSyncError(std::optional<std::string> error);

    // --- Faults, each used by the next request to that endpoint --------------------------
    void failNext(const std::string &endpoint, int status, Json body);
    void dropNext(const std::string &endpoint); // the headers, then the connection closes
    void delayNext(const std::string &endpoint, std::chrono::milliseconds delay);
    // The request waits, before it is handled, until release(): the client gives up first
    // whatever the machine's speed, and the server works on once released.
    void holdNext(const std::string &endpoint);
    // The headers and the first half of the body, a pause, then the rest.
    void stallNext(const std::string &endpoint, std::chrono::milliseconds pause);
    // The same, the pause lasting until release().
    void stallNext(const std::string &endpoint);
    // Lets every request held so far go on (one held later waits for the next release).
    void release();
    // The next `count` requests to the endpoint are handled as usual; a fault added afterwards
    // strikes the one after them.
    void letThrough(const std::string &endpoint, int count);
    // The request is handled as usual, then `bytes` spaces follow its answer's body, made as
    // they are sent (an answer announced larger than the client accepts costs nothing).
    void padNext(const std::string &endpoint, qint64 bytes);
    void redirectNext(const std::string &endpoint, const std::string &location, int status = 302);
    void rawNext(const std::string &endpoint, int status, QByteArray body,
        const std::string &contentType = "application/json; charset=utf-8");
    // The request is handled as usual, then its answer's body is replaced by what `rewrite`
    // makes of it: the server did the work but the answer was damaged on its way back.
    void rewriteNext(
        const std::string &endpoint, std::function<QByteArray(const QByteArray &)> rewrite);

    // --- Reading the state ---------------------------------------------------------------
    std::vector<LoggedRequest> requests() const;
    std::vector<LoggedRequest> requestsTo(const std::string &endpoint) const;
    void clearRequests();
    std::optional<Json> record(const std::string &id) const;
    std::vector<Json> records() const;
    std::vector<FakeMembership> memberships() const;
    std::optional<QByteArray> file(const std::string &id) const;
    std::vector<FakeSession> sessions() const;
    std::vector<FakeInvitation> invitations() const;
    std::optional<FakeGoogleLink> googleLink(const std::string &userId) const;
    std::vector<FakeUser> users() const;
    std::string version() const;
    // No request is being handled (a delayed one has finished its work).
    bool idle() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace toravel::test
