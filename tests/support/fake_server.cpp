#include "support/fake_server.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QCryptographicHash>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace toravel::test {

namespace {

// The library compresses an answer of the exact type "application/json" (brotli, when the client
// accepts it), which costs milliseconds per answer; with its charset the answer goes as it is.
const std::string jsonType = "application/json; charset=utf-8";

// One scripted disturbance, queued per endpoint and used up by one request. Which fields count
// depends on the kind: Fail, Raw and Redirect use the status, Delay and a timed Stall the
// duration, Pad the padding, Rewrite the function, and Redirect the location as well.
struct Fault {
    enum class Kind { Fail, Drop, Delay, Hold, Stall, Redirect, Raw, Rewrite, Pad, Through };
    Kind kind = Kind::Fail;
    std::uint64_t ticket = 0; // Hold, and Stall without a duration: the release it waits for
    qint64 padding = 0;
    int status = 0;
    std::string body;
    std::string contentType = jsonType;
    std::string location;
    std::chrono::milliseconds duration { 0 };
    std::function<QByteArray(const QByteArray &)> rewrite;
};

struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = jsonType;
    std::string location;
};

struct Code {
    std::string userId;
    std::string challenge;
    std::string redirectUri;
    bool calendar = false;
    bool used = false;
};

Answer jsonAnswer(int status, const Json &body)
{
    return Answer { status, body.dump(), jsonType, {} };
}

Answer failure(int status, const std::string &sentence)
{
    return jsonAnswer(status, Json { { "error", sentence } });
}

Answer ok(const Json &body = Json::object())
{
    return jsonAnswer(200, body);
}

// Gives the empty string when the value is not an object or the key is missing, null or not text,
// so callers can read unchecked input without a throw. Where absent and empty must differ, textIs
// is the test to use.
std::string text(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool textIs(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && object[key].is_string();
}

bool isIdentifier(const std::string &id)
{
    return !id.empty() && id.size() <= 80 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-';
    });
}

// True when the object has exactly these keys in this order. Lists such as entityKeys are not
// alphabetical, so this can pass only if Json keeps keys in the order received. Once it is true,
// callers may index the object by these keys, which on a const Json requires that the key exists.
bool keysInOrder(const Json &object, const std::vector<std::string> &keys)
{
    if (!object.is_object() || object.size() != keys.size())
        return false;
    std::size_t i = 0;
    for (auto it = object.begin(); it != object.end(); ++it, ++i) {
        if (it.key() != keys[i])
            return false;
    }
    return true;
}

bool containsText(const Json &list, const std::string &value)
{
    return list.is_array() && std::any_of(list.begin(), list.end(), [&](const Json &item) {
        return item.is_string() && item.get<std::string>() == value;
    });
}

const std::vector<std::string> entityKeys = { "id", "kind", "ownerId", "householdId", "data",
    "visibility", "revision", "deleted", "readers", "writers", "updatedAt" };

// A key and a certificate for 127.0.0.1 signed by that key alone, valid for a day.
struct SelfSigned {
    SelfSigned()
    {
        key = EVP_EC_gen("P-256");
        certificate = X509_new();
        if (!key || !certificate)
            throw std::runtime_error("fake server: no key for TLS");
        // X.509 counts versions from zero, so 2 stands for version 3.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME *name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
            reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        // The issuer is the subject itself, which makes the certificate self-signed. The name is
        // copied, so it must be filled in first; the signature comes last because it covers the
        // fields set above.
        X509_set_issuer_name(certificate, name);
        if (X509_sign(certificate, key, EVP_sha256()) <= 0)
            throw std::runtime_error("fake server: certificate not signed");
    }
    ~SelfSigned()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
    SelfSigned(const SelfSigned &) = delete;
    SelfSigned &operator=(const SelfSigned &) = delete;

    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;
};

std::unique_ptr<httplib::Server> serverFor(FakeServer::Transport transport)
{
    if (transport == FakeServer::Transport::plain)
        return std::make_unique<httplib::Server>();
    // The server takes its own references to both.
    const SelfSigned made;
    auto secure = std::make_unique<httplib::SSLServer>(made.certificate, made.key);
    if (!secure->is_valid())
        throw std::runtime_error("fake server: TLS not set up");
    return secure;
}

// The S256 challenge of PKCE: SHA-256 of the verifier in URL-safe base64 without padding. The 32
// bytes of the hash give 43 characters; a trailing "=" would make the comparison in grantUser fail
// against a challenge made by the standard.
std::string challengeOf(const std::string &verifier)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

} // namespace

// The logged names were lower-cased by State::handle, so only the name asked for is converted
// here. When a header came more than once, the first one logged is returned.
std::optional<std::string> LoggedRequest::header(const std::string &name) const
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto &[key, value] : headers) {
        if (key == lower)
            return value;
    }
    return std::nullopt;
}

Json LoggedRequest::json() const
{
    return Json::parse(body, nullptr, false);
}

// The data and threads behind FakeServer. The server, scheme and port are set before the listening
// thread starts and then stay as they are, so they are read without the mutex; the fields from
// stopping down to random are shared between threads and need it.
struct FakeServer::State {
    explicit State(Transport transport)
        : server(serverFor(transport))
        , scheme(transport == Transport::plain ? "http" : "https")
    {
    }

    std::unique_ptr<httplib::Server> server;
    const char *scheme;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::uint64_t holds = 0; // tickets given to held requests
    std::uint64_t released = 0; // tickets up to this one may go on

    std::vector<FakeUser> users;
    std::vector<FakeSession> sessions;
    std::vector<FakeMembership> memberships;
    std::vector<Json> records;
    std::map<std::string, std::string> files;
    std::vector<FakeInvitation> invitations;
    std::map<std::string, FakeGoogleLink> google;
    std::map<std::string, Code> codes;
    // Raised by bump() for changes a snapshot can show, and sent to clients as text. A client that
    // sends the same value back as "since" is told that nothing changed.
    long long version = 1;
    Json config = Json { { "google",
        { { "enabled", true }, { "desktopClientId", "test-client" },
            { "identityScopes", Json::array({ "openid", "email", "profile" }) },
            { "calendarScopes",
                Json::array({ "https://www.googleapis.com/auth/calendar.events" }) } } } };
    std::function<QDateTime()> clock;
    std::size_t syncLimit = 2 * 1024 * 1024;
    bool revokedAsReal = false;
    std::optional<std::string> googleSyncError;
    // Queues by endpoint, without the "/api/" prefix. A request takes the front entry of its
    // endpoint, so faults apply in the order they were set.
    std::map<std::string, std::deque<Fault>> faults;
    std::vector<LoggedRequest> log;
    int handling = 0;
    // The answer given to each operation applied, by "opId".
    std::map<std::string, Json> appliedOps;
    std::mt19937_64 random { std::random_device {}() };

    void handle(const httplib::Request &request, httplib::Response &response);
    void pause(std::chrono::milliseconds duration);
    void holdUntilReleased(std::uint64_t ticket);
    Answer route(
        const std::string &method, const std::string &endpoint, const httplib::Request &request);

    // Everything below runs with `mutex` held.
    QDateTime now() const { return clock ? clock().toUTC() : QDateTime::currentDateTimeUtc(); }
    std::string nowText() const { return now().toString(Qt::ISODateWithMs).toStdString(); }
    std::string hex(int digits);
    void bump() { ++version; }
    FakeUser *user(const std::string &id);
    FakeSession *sessionOf(const httplib::Request &request);
    Json *storedRecord(const std::string &id);
    std::optional<std::string> roleIn(
        const std::string &householdId, const std::string &userId) const;
    int adminCount(const std::string &householdId) const;
    bool editable(const Json &record, const std::string &userId) const;
    bool visible(const Json &record, const std::string &userId) const;
    std::optional<std::string> grantUser(const Json &grant, bool calendar);
    Json googleStatus(const std::string &userId) const;
    void markDeleted(Json &record);

    Answer sync(const FakeSession &session, const httplib::Request &request);
    Answer applied(const std::string &opId, const Json &saved);
    Answer snapshot(const FakeSession &session, const httplib::Request &request);
    Answer putFile(
        const FakeSession &session, const std::string &id, const httplib::Request &request);
    Answer getFile(const FakeSession &session, const std::string &id);
    Answer authGoogle(const Json &body);
    Answer sessionsOf(const FakeSession &session);
    Answer revokeSession(const FakeSession &session, const Json &body);
    Answer accept(const FakeSession &session, const Json &body);
    Answer invite(const FakeSession &session, const Json &body);
    Answer revokeInvitations(const FakeSession &session, const Json &body);
    Answer setRole(const FakeSession &session, const Json &body);
    Answer removeMember(const FakeSession &session, const Json &body);
    Answer leave(const FakeSession &session, const Json &body);
    Answer logoutAll(const FakeSession &session, const Json &body);
    Answer deleteAccount(const FakeSession &session, const Json &body);
    Answer googleSync(const FakeSession &session);
    Answer googleLink(const FakeSession &session, const Json &body);
    Answer googleDisconnect(const FakeSession &session);
};

// Returns once the server is running, so a test can use origin() at once. Throws when the
// certificate cannot be made or no port can be bound.
FakeServer::FakeServer(Transport transport)
    : _state(std::make_unique<State>(transport))
{
    State *state = _state.get();
    httplib::Server &server = *state->server;
    // A held, delayed or stalled request blocks its worker thread, so there must be enough threads
    // for others to be answered meanwhile. The server owns the pool and deletes it.
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    // The headers and the body of an answer go out in two writes: with Nagle's algorithm the
    // body would wait for the client's delayed acknowledgement, some 40 ms per request.
    server.set_tcp_nodelay(true);
    const auto handler = [state](const httplib::Request &request, httplib::Response &response) {
        state->handle(request, response);
    };
    server.Get(R"(/.*)", handler);
    server.Post(R"(/.*)", handler);
    server.Put(R"(/.*)", handler);
    server.Delete(R"(/.*)", handler);
    // The system picks a free port, so servers of several tests can run side by side. Binding
    // happens before the thread starts because origin() needs the port.
    state->port = server.bind_to_any_port("127.0.0.1");
    if (state->port <= 0)
        throw std::runtime_error("fake server: no port on 127.0.0.1");
    state->thread = std::thread([state] { state->server->listen_after_bind(); });
    // stop() does nothing to a server that is not running yet, which would leave the
    // destructor waiting forever for the listening thread.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeServer::~FakeServer()
{
    {
        // Held and stalled requests wait for this flag or a release. It has to be set and notified
        // before stop and join, or the workers they block would keep the listening thread from
        // ending.
        std::lock_guard lock(_state->mutex);
        _state->stopping = true;
    }
    _state->wake.notify_all();
    _state->server->stop();
    if (_state->thread.joinable())
        _state->thread.join();
}

QString FakeServer::origin() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(QString::fromLatin1(_state->scheme))
        .arg(_state->port);
}

int FakeServer::port() const
{
    return _state->port;
}

// Waits on the condition variable rather than sleeping, so the destructor can cut the wait short.
// The mutex is let go during the wait, and other requests go on.
void FakeServer::State::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(mutex);
    wake.wait_for(lock, duration, [this] { return stopping; });
}

// Passes at once when the ticket is already released, so release() may come before the request it
// is meant for. Tickets are compared by order: releasing 2 lets 1 and 2 go and keeps 3.
void FakeServer::State::holdUntilReleased(std::uint64_t ticket)
{
    std::unique_lock lock(mutex);
    wake.wait(lock, [this, ticket] { return stopping || released >= ticket; });
}

// Logging comes first, so that a request is visible to the test even when its fault drops or holds
// it. Fail, Raw, Redirect and Drop replace routing, and the server's data stays as it was; Delay
// and Hold act before routing; Rewrite, Stall and Pad act on the answer, when the change has been
// made.
void FakeServer::State::handle(const httplib::Request &request, httplib::Response &response)
{
    // Counted for `idle`, from the moment the request is read until its answer is made.
    struct Handling {
        explicit Handling(State *owner)
            : state(owner)
        {
            std::lock_guard lock(state->mutex);
            ++state->handling;
        }
        ~Handling()
        {
            std::lock_guard lock(state->mutex);
            --state->handling;
        }
        Handling(const Handling &) = delete;
        Handling &operator=(const Handling &) = delete;
        State *state;
    };
    // Its destructor lowers the count on each path out, the early returns included. A Stall or Pad
    // body is sent after handle returns, so idle() can be true while it is still going out.
    const Handling counted(this);

    LoggedRequest logged;
    logged.method = request.method;
    logged.target = request.target;
    const std::string prefix = "/api/";
    // "/api/files/a1" becomes "files/a1". A path without the prefix is kept whole; it can still
    // match a fault, but route is not called for it.
    logged.endpoint
        = request.path.rfind(prefix, 0) == 0 ? request.path.substr(prefix.size()) : request.path;
    for (const auto &[key, value] : request.params)
        logged.query.emplace_back(key, value);
    for (const auto &[key, value] : request.headers) {
        std::string lower = key;
        std::transform(lower.begin(), lower.end(), lower.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        logged.headers.emplace_back(lower, value);
    }
    logged.body = request.body;

    std::optional<Fault> fault;
    {
        // The log entry and the fault are taken under one lock, so two requests at the same time
        // cannot take the same fault. The lock ends here because the waits and route take the
        // mutex themselves.
        std::lock_guard lock(mutex);
        log.push_back(logged);
        auto found = faults.find(logged.endpoint);
        if (found != faults.end() && !found->second.empty()) {
            fault = found->second.front();
            found->second.pop_front();
        }
    }

    Answer answer;
    bool answered = false;
    if (fault) {
        switch (fault->kind) {
        // Answered without route, so a sync that fails this way was not applied and can be sent
        // again as new.
        case Fault::Kind::Fail:
        case Fault::Kind::Raw:
            answer = Answer { fault->status, fault->body, fault->contentType, {} };
            answered = true;
            break;
        case Fault::Kind::Redirect:
            answer = Answer { fault->status, Json { { "error", "Ailleurs." } }.dump(), jsonType,
                fault->location };
            answered = true;
            break;
        case Fault::Kind::Drop: {
            // Promise a body, then close the connection without sending it.
            response.status = 200;
            response.set_content_provider(
                64, jsonType, [](std::size_t, std::size_t, httplib::DataSink &) { return false; });
            return;
        }
        case Fault::Kind::Delay:
            // The wait is before route, so the answer shows the state at its end, with whatever
            // other requests or the test changed meanwhile.
            pause(fault->duration);
            break;
        case Fault::Kind::Hold:
            holdUntilReleased(fault->ticket);
            break;
        case Fault::Kind::Stall:
        case Fault::Kind::Rewrite:
        case Fault::Kind::Pad:
        case Fault::Kind::Through:
            break;
        }
    }
    if (!answered) {
        if (request.path.rfind(prefix, 0) != 0)
            answer = failure(404, "Adresse inconnue.");
        else
            answer = route(request.method, logged.endpoint, request);
    }

    // Called without the mutex, so the function may use the FakeServer. It runs on a worker thread
    // and sees error answers as well.
    if (fault && fault->kind == Fault::Kind::Rewrite)
        answer.body = fault->rewrite(QByteArray::fromStdString(answer.body)).toStdString();
    response.status = answer.status;
    if (!answer.location.empty())
        response.set_header("Location", answer.location);
    if (fault && fault->kind == Fault::Kind::Stall) {
        // Shared because the provider runs after handle has returned, when its locals are gone.
        auto body = std::make_shared<std::string>(std::move(answer.body));
        const auto pauseFor = fault->duration;
        const std::uint64_t ticket = fault->ticket;
        response.set_content_provider(body->size(), answer.contentType,
            [this, body, pauseFor, ticket](
                std::size_t offset, std::size_t, httplib::DataSink &sink) {
                // The library calls again from the offset reached. For 101 bytes, half is 50: the
                // first call at offset 0 sends 50, the second at 50 waits and then sends the
                // remaining 51.
                const std::size_t half = body->size() / 2;
                if (offset < half)
                    return sink.write(body->data(), half);
                if (ticket > 0)
                    holdUntilReleased(ticket);
                else
                    pause(pauseFor);
                return sink.write(body->data() + offset, body->size() - offset);
            });
        return;
    }
    if (fault && fault->kind == Fault::Kind::Pad) {
        auto body = std::make_shared<std::string>(std::move(answer.body));
        const std::size_t total = body->size() + static_cast<std::size_t>(fault->padding);
        response.set_content_provider(total, answer.contentType,
            [body, total](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                // The body goes first, then spaces, which JSON allows after a value. With 100
                // bytes and a padding of 100000 the total is 100100: writes of 100, then 65536,
                // then the last 34464.
                if (offset < body->size())
                    return sink.write(body->data() + offset, body->size() - offset);
                static const std::string spaces(64 * 1024, ' ');
                return sink.write(spaces.data(), std::min(spaces.size(), total - offset));
            });
        return;
    }
    response.set_content(answer.body, answer.contentType);
}

// Turns a request into an answer with the mutex held from start to end, so requests change the
// data one at a time. std::mutex is not recursive: methods called from here must not lock it.
Answer FakeServer::State::route(
    const std::string &method, const std::string &endpoint, const httplib::Request &request)
{
    std::lock_guard lock(mutex);
    if (request.get_header_value("X-Orvo-Keslin-Api") != "4")
        return failure(426, "Cette version de l’application n’est plus acceptée.");

    // Text that does not parse gives a discarded value, which is not an object, so a POST with it
    // gets 400. A POST without a body does too: even logout has to send "{}".
    const Json body = request.body.empty() ? Json() : Json::parse(request.body, nullptr, false);
    const bool post = method == "POST";
    if (post && !body.is_object())
        return failure(400, "Requête invalide.");

    // This and the sign-in below come before the session check, because a client needs them when
    // it has no session yet.
    if (method == "GET" && endpoint == "config")
        return ok(config);
    if (post && endpoint == "auth/google")
        return authGoogle(body);

    FakeSession *session = sessionOf(request);
    if (!session)
        return failure(401, "Session expirée.");
    session->lastUsed = now().toMSecsSinceEpoch();
    // A copy, because the methods below keep a reference to it while they change the sessions:
    // deleteAccount erases them and uses the user id afterwards. From here on the pointer serves
    // only logout, where nothing has moved the vector since the lookup.
    const FakeSession caller = *session;

    const std::string files = "files/";
    if (endpoint.rfind(files, 0) == 0) {
        const std::string id = endpoint.substr(files.size());
        if (method == "PUT")
            return putFile(caller, id, request);
        if (method == "GET")
            return getFile(caller, id);
    }
    if (method == "GET") {
        if (endpoint == "snapshot")
            return snapshot(caller, request);
        if (endpoint == "sessions")
            return sessionsOf(caller);
        if (endpoint == "google")
            return ok(googleStatus(caller.userId));
    }
    if (post) {
        if (endpoint == "sync")
            return sync(caller, request);
        if (endpoint == "session/revoke")
            return revokeSession(caller, body);
        if (endpoint == "accept")
            return accept(caller, body);
        if (endpoint == "invite")
            return invite(caller, body);
        if (endpoint == "invitations/revoke")
            return revokeInvitations(caller, body);
        if (endpoint == "role")
            return setRole(caller, body);
        if (endpoint == "member/remove")
            return removeMember(caller, body);
        if (endpoint == "leave")
            return leave(caller, body);
        if (endpoint == "logout") {
            session->revoked = true;
            return ok();
        }
        if (endpoint == "logout-all")
            return logoutAll(caller, body);
        if (endpoint == "account/delete")
            return deleteAccount(caller, body);
        if (endpoint == "google/sync")
            return googleSync(caller);
        if (endpoint == "google/link")
            return googleLink(caller, body);
        if (endpoint == "google/calendar/disconnect")
            return googleDisconnect(caller);
    }
    return failure(404, "Adresse inconnue.");
}

// The length is in characters, not bytes: hex(48) makes the 48-character token that accept asks
// for.
std::string FakeServer::State::hex(int digits)
{
    static const char alphabet[] = "0123456789abcdef";
    std::string result;
    for (int i = 0; i < digits; ++i)
        result += alphabet[random() % 16];
    return result;
}

FakeUser *FakeServer::State::user(const std::string &id)
{
    auto found
        = std::find_if(users.begin(), users.end(), [&](const auto &u) { return u.id == id; });
    return found == users.end() ? nullptr : &*found;
}

// Gives null for a missing header, another scheme, an unknown token and a revoked session alike;
// route answers 401 to each of them.
FakeSession *FakeServer::State::sessionOf(const httplib::Request &request)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string bearer = "Bearer ";
    if (header.rfind(bearer, 0) != 0)
        return nullptr;
    const std::string token = header.substr(bearer.size());
    auto found = std::find_if(sessions.begin(), sessions.end(),
        [&](const auto &s) { return s.token == token && !s.revoked; });
    return found == sessions.end() ? nullptr : &*found;
}

// Finds deleted records too, since deletion is a flag. The pointer is good until records grows, so
// it must not be kept over a push_back.
Json *FakeServer::State::storedRecord(const std::string &id)
{
    auto found = std::find_if(
        records.begin(), records.end(), [&](const Json &r) { return text(r, "id") == id; });
    return found == records.end() ? nullptr : &*found;
}

// An empty result means no membership. Compared with a role name it is unequal, so checks such as
// roleIn(...) != "admin" turn strangers away as well.
std::optional<std::string> FakeServer::State::roleIn(
    const std::string &householdId, const std::string &userId) const
{
    for (const auto &m : memberships) {
        if (m.householdId == householdId && m.userId == userId)
            return m.role;
    }
    return std::nullopt;
}

int FakeServer::State::adminCount(const std::string &householdId) const
{
    return static_cast<int>(std::count_if(memberships.begin(), memberships.end(),
        [&](const auto &m) { return m.householdId == householdId && m.role == "admin"; }));
}

// The household's rule of who may change a record, judged on the server's copy.
bool FakeServer::State::editable(const Json &record, const std::string &userId) const
{
    const std::string kind = text(record, "kind");
    const std::string owner = text(record, "ownerId");
    if (kind == "household") {
        const Json revision = record.value("revision", Json(0));
        if (revision == Json(0) && owner == userId)
            return true;
        return roleIn(text(record, "id"), userId) == "admin";
    }
    // The reader test comes first, so a reader cannot change even a record they own. An owner
    // without a role passes, as do members and admins for records shared with the household, and
    // users named as writers.
    const auto role = roleIn(text(record, "householdId"), userId);
    if (role == "reader")
        return false;
    if (owner == userId)
        return true;
    if (text(record, "visibility") == "household" && role)
        return true;
    return record.is_object() && containsText(record.value("writers", Json()), userId);
}

// A household shows to its members, and owners see their own records even without a role.
// Otherwise a role in the record's household is needed first, so the readers and writers lists
// mean nothing to someone outside it; a private record stays with its owner. Deleted records pass
// like others, which is how clients learn of a deletion.
bool FakeServer::State::visible(const Json &record, const std::string &userId) const
{
    if (text(record, "kind") == "household")
        return roleIn(text(record, "id"), userId).has_value();
    if (text(record, "ownerId") == userId)
        return true;
    if (!roleIn(text(record, "householdId"), userId))
        return false;
    const std::string visibility = text(record, "visibility");
    if (visibility == "household")
        return true;
    if (visibility == "selected")
        return containsText(record.value("readers", Json()), userId)
            || containsText(record.value("writers", Json()), userId);
    return false;
}

// Exchanges a code for its user, or gives nothing. The code is marked used only when the checks
// pass, so a wrong verifier or redirect address does not use it up. A calendar code also serves
// where calendar is not asked for; a plain code fails where it is.
std::optional<std::string> FakeServer::State::grantUser(const Json &grant, bool calendar)
{
    auto found = codes.find(text(grant, "code"));
    if (found == codes.end() || found->second.used)
        return std::nullopt;
    Code &code = found->second;
    if (text(grant, "client") != "desktop" || text(grant, "redirectUri") != code.redirectUri
        || challengeOf(text(grant, "codeVerifier")) != code.challenge
        || (calendar && !code.calendar))
        return std::nullopt;
    code.used = true;
    return code.userId;
}

Json FakeServer::State::googleStatus(const std::string &userId) const
{
    auto found = google.find(userId);
    if (found == google.end())
        return Json { { "linked", false }, { "calendar", false } };
    const FakeGoogleLink &link = found->second;
    Json status { { "linked", true }, { "email", link.email }, { "calendar", link.calendar } };
    if (link.lastSync)
        status["lastSync"] = *link.lastSync;
    if (link.error)
        status["error"] = *link.error;
    return status;
}

// A deletion is a change like another: revision 4 becomes 5, and a sync still based on 4 gets a
// conflict. The data stays in the record. The version is left to the caller, so several records
// can go with one bump.
void FakeServer::State::markDeleted(Json &record)
{
    record["deleted"] = true;
    record["revision"] = record.value("revision", Json(0)).get<long long>() + 1;
    record["updatedAt"] = nowText();
}

// Applies one change to one record. Badly formed requests get an HTTP error, whereas forbidden and
// conflict come as 200 with a status, so the client can tell a refused change from a failed
// request. For a stored record the order is form, replay, rights, then revision: someone without
// rights is told forbidden even when their base is old.
Answer FakeServer::State::sync(const FakeSession &session, const httplib::Request &request)
{
    if (request.body.size() > syncLimit)
        return failure(413, "Fiche trop volumineuse.");
    const Json op = Json::parse(request.body, nullptr, false);
    const std::vector<std::string> required
        = { "id", "opId", "baseRevision", "entity", "status", "createdAt" };
    // std::all_of has to come first: op["baseRevision"] on a const Json needs the key to be there.
    // A "base" key makes the operation invalid.
    const bool wellFormed = std::all_of(required.begin(), required.end(),
                                [&](const auto &key) { return op.contains(key); })
        && !op.contains("base") && textIs(op, "id") && op["baseRevision"].is_number_integer();
    if (!wellFormed)
        return failure(400, "Opération invalide.");
    const Json &entity = op["entity"];
    const std::string id = text(op, "id");
    // keysInOrder guards the indexing after it, so it must stay first. The entity's id must equal
    // the operation's id, which is the one used for the lookup.
    const bool validEntity = keysInOrder(entity, entityKeys) && text(entity, "id") == id
        && isIdentifier(id) && textIs(entity, "kind") && textIs(entity, "ownerId")
        && entity["data"].is_object() && entity["deleted"].is_boolean()
        && (entity["householdId"].is_null() || entity["householdId"].is_string());
    if (!validEntity)
        return failure(400, "Fiche invalide.");

    const std::string opId = text(op, "opId");
    // A repeated opId gets the first answer again without a second change, so a client that lost
    // the answer may resend. With its old base revision it would otherwise be told conflict.
    // Refusals are not kept, so those are judged afresh.
    if (const auto replay = appliedOps.find(opId); !opId.empty() && replay != appliedOps.end())
        return jsonAnswer(200, replay->second);

    const long long base = op["baseRevision"].get<long long>();
    const std::string kind = text(entity, "kind");
    const std::string householdId = text(entity, "householdId");
    const auto mayWriteIn = [&](const std::string &hid) {
        const auto role = roleIn(hid, session.userId);
        return role == "admin" || role == "member";
    };
    Json *stored = storedRecord(id);
    if (!stored) {
        // Base 0 means the client has not seen the record on the server. Another base with nothing
        // stored gets a conflict with a null entity.
        if (base != 0)
            return jsonAnswer(200,
                Json { { "status", "conflict" }, { "entity", nullptr },
                    { "error", "La fiche n’existe plus sur le serveur." } });
        // A signed-in user may create a household, whose own householdId has to be null. Other
        // kinds need the role of admin or member in theirs; a null householdId reads as "" and
        // finds no role.
        if (kind == "household" ? !entity["householdId"].is_null() : !mayWriteIn(householdId))
            return jsonAnswer(200,
                Json { { "status", "forbidden" }, { "entity", nullptr },
                    { "error", "Vous ne pouvez pas modifier ce foyer." } });
        Json saved = entity;
        saved["revision"] = 1;
        saved["updatedAt"] = nowText();
        records.push_back(saved);
        // The creator becomes admin in the same step. Without the membership, visible and editable
        // would refuse the household to its creator too.
        if (kind == "household") {
            const FakeUser *caller = user(session.userId);
            memberships.push_back(
                { id, session.userId, caller ? caller->name : session.userId, "admin" });
        }
        bump();
        return applied(opId, saved);
    }
    // Moving a record needs rights on both sides: editable judges the stored copy, mayWriteIn the
    // new household. Households are left out, as they have no household of their own.
    const bool moved = kind != "household" && householdId != text(*stored, "householdId");
    if (!editable(*stored, session.userId) || (moved && !mayWriteIn(householdId)))
        return jsonAnswer(200,
            Json { { "status", "forbidden" }, { "entity", *stored },
                { "error", "Vous ne pouvez pas modifier cette fiche." } });
    const long long current = stored->value("revision", Json(0)).get<long long>();
    if (base != current)
        return jsonAnswer(200,
            Json { { "status", "conflict" }, { "entity", *stored },
                { "error", "La fiche a été modifiée sur le serveur." } });
    // The client's revision is ignored and counted from the stored one: a sync based on 3 saves 4,
    // and a second one based on 3 gets a conflict.
    Json saved = entity;
    saved["revision"] = current + 1;
    saved["updatedAt"] = nowText();
    *stored = saved;
    bump();
    return applied(opId, saved);
}

// Keeps the answer for replays before sending it. An empty opId is not kept, since unrelated
// operations without one would then get each other's answer.
Answer FakeServer::State::applied(const std::string &opId, const Json &saved)
{
    Json answer { { "status", "applied" }, { "entity", saved } };
    if (!opId.empty())
        appliedOps[opId] = answer;
    return jsonAnswer(200, answer);
}

// Gives what the caller may see, or just "unchanged". "since" is compared as text for equality, so
// a value that is higher or not a number gets the full answer.
Answer FakeServer::State::snapshot(const FakeSession &session, const httplib::Request &request)
{
    const std::string current = std::to_string(version);
    if (request.has_param("since") && request.get_param_value("since") == current)
        return ok(Json { { "unchanged", true } });
    Json entities = Json::array();
    Json fileIds = Json::array();
    for (const Json &record : records) {
        if (!visible(record, session.userId))
            continue;
        entities.push_back(record);
        const std::string id = text(record, "id");
        // Lists the documents whose bytes have arrived, so a client knows which ones it can
        // download.
        if (text(record, "kind") == "document" && files.count(id))
            fileIds.push_back(id);
    }
    Json members = Json::array();
    for (const auto &m : memberships) {
        if (roleIn(m.householdId, session.userId))
            members.push_back(Json { { "householdId", m.householdId }, { "userId", m.userId },
                { "name", m.name }, { "role", m.role } });
    }
    return ok(Json { { "entities", entities }, { "memberships", members }, { "version", current },
        { "fileIds", fileIds } });
}

// The document's record has to be stored before its bytes, or this is a 404. The version rises
// because fileIds in the snapshot may change.
Answer FakeServer::State::putFile(
    const FakeSession &session, const std::string &id, const httplib::Request &request)
{
    if (request.get_header_value("Content-Type") != "application/octet-stream")
        return failure(400, "Type de contenu invalide.");
    const Json *record = storedRecord(id);
    if (!record || text(*record, "kind") != "document" || !visible(*record, session.userId))
        return failure(404, "Document inconnu.");
    files[id] = request.body;
    bump();
    return ok();
}

Answer FakeServer::State::getFile(const FakeSession &session, const std::string &id)
{
    const Json *record = storedRecord(id);
    auto found = files.find(id);
    if (!record || !visible(*record, session.userId) || found == files.end())
        return failure(404, "Fichier introuvable.");
    return Answer { 200, found->second, "application/octet-stream", {} };
}

// Signs in with a code and opens a new session each time. The outer key check comes before
// body["device"] is read, and an unknown user is created on the spot with the id as name.
Answer FakeServer::State::authGoogle(const Json &body)
{
    if (!keysInOrder(body, { "code", "codeVerifier", "redirectUri", "client", "device" })
        || !keysInOrder(body["device"], { "name", "platform" }))
        return failure(400, "Requête invalide.");
    const auto userId = grantUser(body, false);
    if (!userId)
        return failure(400, "Autorisation Google invalide.");
    if (!user(*userId))
        users.push_back({ *userId, *userId, *userId + "@example.com" });
    // Looked up again after the push_back, which may have moved the accounts.
    const FakeUser &account = *user(*userId);
    const qint64 at = now().toMSecsSinceEpoch();
    FakeSession session { hex(16), hex(32), *userId, text(body["device"], "name"),
        text(body["device"], "platform"), at, at, false };
    sessions.push_back(session);
    return ok(Json {
        { "user", { { "id", account.id }, { "name", account.name }, { "email", account.email } } },
        { "sessionToken", session.token } });
}

Answer FakeServer::State::sessionsOf(const FakeSession &session)
{
    Json list = Json::array();
    for (const auto &s : sessions) {
        if (s.userId != session.userId || s.revoked)
            continue;
        list.push_back(Json { { "id", s.id }, { "device", s.device }, { "platform", s.platform },
            { "current", s.id == session.id }, { "lastUsed", s.lastUsed },
            { "created", s.created } });
    }
    return ok(Json { { "sessions", list } });
}

Answer FakeServer::State::revokeSession(const FakeSession &session, const Json &body)
{
    const std::string id = text(body, "id");
    for (auto &s : sessions) {
        if (s.id == id && s.userId == session.userId && !s.revoked) {
            s.revoked = true;
            return ok();
        }
    }
    return failure(404, "Appareil inconnu.");
}

// The length matches the tokens made by hex(48). An invitation is not used up, and a member who
// accepts one keeps the role they have: an admin opening an invitation for a reader stays admin,
// and the version does not rise.
Answer FakeServer::State::accept(const FakeSession &session, const Json &body)
{
    const std::string token = text(body, "token");
    auto found = std::find_if(invitations.begin(), invitations.end(),
        [&](const auto &i) { return i.token == token && !i.revoked; });
    if (token.size() != 48 || found == invitations.end())
        return failure(404, "Invitation introuvable ou retirée.");
    if (!roleIn(found->householdId, session.userId)) {
        const FakeUser *caller = user(session.userId);
        memberships.push_back({ found->householdId, session.userId,
            caller ? caller->name : session.userId, found->role });
        bump();
    }
    return ok(Json { { "householdId", found->householdId } });
}

// The household is checked before the role, so an unknown or deleted one gives 404 and a known one
// 403 to non-admins. Admin cannot be given by invitation; setRole does that.
Answer FakeServer::State::invite(const FakeSession &session, const Json &body)
{
    const std::string householdId = text(body, "householdId");
    const Json *household = storedRecord(householdId);
    if (!household || text(*household, "kind") != "household"
        || household->value("deleted", Json(false)) == Json(true))
        return failure(404, "Foyer inconnu.");
    if (roleIn(householdId, session.userId) != "admin")
        return failure(403, "Seul un administrateur peut inviter.");
    const std::string role = text(body, "role");
    if (role != "member" && role != "reader")
        return failure(400, "Rôle invalide.");
    FakeInvitation invitation { hex(48), householdId, role, false };
    invitations.push_back(invitation);
    return ok(Json { { "token", invitation.token } });
}

Answer FakeServer::State::revokeInvitations(const FakeSession &session, const Json &body)
{
    const std::string householdId = text(body, "householdId");
    if (roleIn(householdId, session.userId) != "admin")
        return failure(403, "Seul un administrateur peut retirer les invitations.");
    int revoked = 0;
    for (auto &i : invitations) {
        if (i.householdId == householdId && !i.revoked) {
            i.revoked = true;
            ++revoked;
        }
    }
    // After setRevokedAsReal(true) a count of 2 goes out as 2.0, so a test can see how a client
    // copes with a number that is not written as an integer.
    return ok(Json { { "revoked", revokedAsReal ? Json(double(revoked)) : Json(revoked) } });
}

Answer FakeServer::State::setRole(const FakeSession &session, const Json &body)
{
    const std::string householdId = text(body, "householdId");
    if (roleIn(householdId, session.userId) != "admin")
        return failure(403, "Seul un administrateur peut changer les rôles.");
    const std::string role = text(body, "role");
    if (role != "admin" && role != "member" && role != "reader")
        return failure(400, "Rôle invalide.");
    const std::string target = text(body, "userId");
    auto found = std::find_if(memberships.begin(), memberships.end(),
        [&](const auto &m) { return m.householdId == householdId && m.userId == target; });
    if (found == memberships.end())
        return failure(404, "Membre inconnu.");
    // The last admin cannot step down, which would leave nobody able to invite or change roles.
    // Setting admin on an admin passes and still raises the version.
    if (found->role == "admin" && role != "admin" && adminCount(householdId) <= 1)
        return failure(409, "Le foyer doit garder un administrateur.");
    found->role = role;
    bump();
    return ok();
}

Answer FakeServer::State::removeMember(const FakeSession &session, const Json &body)
{
    const std::string householdId = text(body, "householdId");
    if (roleIn(householdId, session.userId) != "admin")
        return failure(403, "Seul un administrateur peut retirer un membre.");
    const std::string target = text(body, "userId");
    auto found = std::find_if(memberships.begin(), memberships.end(),
        [&](const auto &m) { return m.householdId == householdId && m.userId == target; });
    if (found == memberships.end())
        return failure(404, "Membre inconnu.");
    // Admins may remove themselves while another admin remains. A last admin gets 409 even when
    // alone; leave is the way out for them.
    if (found->role == "admin" && adminCount(householdId) <= 1)
        return failure(409, "Le foyer doit garder un administrateur.");
    memberships.erase(found);
    bump();
    return ok();
}

Answer FakeServer::State::leave(const FakeSession &session, const Json &body)
{
    const std::string householdId = text(body, "householdId");
    auto found = std::find_if(memberships.begin(), memberships.end(),
        [&](const auto &m) { return m.householdId == householdId && m.userId == session.userId; });
    if (found == memberships.end())
        return failure(404, "Vous n’êtes pas membre de ce foyer.");
    // Counted before the erase. An only admin with one other member gets 409; alone, members is 1,
    // so they may go and the household is marked deleted.
    const auto members = std::count_if(memberships.begin(), memberships.end(),
        [&](const auto &m) { return m.householdId == householdId; });
    if (found->role == "admin" && adminCount(householdId) <= 1 && members > 1)
        return failure(409, "Le foyer doit garder un administrateur.");
    memberships.erase(found);
    if (members == 1) {
        if (Json *household = storedRecord(householdId))
            markDeleted(*household);
    }
    bump();
    return ok();
}

Answer FakeServer::State::logoutAll(const FakeSession &session, const Json &body)
{
    // A fresh Google code of the same user is asked for. Without one grantUser gives nothing,
    // which differs from the user id, hence 403; a missing "google" reads as null and ends the
    // same way. The caller's session is revoked with the others.
    const auto userId = grantUser(body.value("google", Json()), false);
    if (userId != session.userId)
        return failure(403, "Confirmation Google invalide.");
    for (auto &s : sessions) {
        if (s.userId == session.userId)
            s.revoked = true;
    }
    return ok();
}

Answer FakeServer::State::deleteAccount(const FakeSession &session, const Json &body)
{
    const auto userId = grantUser(body.value("google", Json()), false);
    if (userId != session.userId)
        return failure(403, "Confirmation Google invalide.");
    // Households where the user is the last member. They have to be gathered before the
    // memberships are erased, or none would be found.
    std::vector<std::string> alone;
    for (const auto &m : memberships) {
        if (m.userId != session.userId)
            continue;
        const auto members = std::count_if(memberships.begin(), memberships.end(),
            [&](const auto &o) { return o.householdId == m.householdId; });
        if (members == 1)
            alone.push_back(m.householdId);
    }
    // The sessions are erased while session is still read below, which works because it refers to
    // route's copy.
    std::erase_if(memberships, [&](const auto &m) { return m.userId == session.userId; });
    std::erase_if(sessions, [&](const auto &s) { return s.userId == session.userId; });
    google.erase(session.userId);
    for (Json &record : records) {
        // A household record has a null householdId, so it is matched by its own id; the records
        // in it are matched by householdId.
        const bool inAlone
            = std::find(alone.begin(), alone.end(), text(record, "householdId")) != alone.end()
            || (text(record, "kind") == "household"
                && std::find(alone.begin(), alone.end(), text(record, "id")) != alone.end());
        const bool privateOwn
            = text(record, "ownerId") == session.userId && text(record, "visibility") == "private";
        // Already deleted records are skipped, so their revision does not rise again.
        if ((inAlone || privateOwn) && record.value("deleted", Json(false)) != Json(true))
            markDeleted(record);
    }
    bump();
    return ok();
}

// Plays one calendar import: a single event per user, under a fixed id, so a second sync updates
// it rather than adding another. Without a calendar link nothing changes and the status is
// returned.
Answer FakeServer::State::googleSync(const FakeSession &session)
{
    auto found = google.find(session.userId);
    if (found != google.end() && found->second.calendar) {
        FakeGoogleLink &link = found->second;
        const std::string id = "google-event-" + session.userId;
        Json data { { "title", "Rendez-vous importé" },
            { "date", now().toLocalTime().date().toString(Qt::ISODate).toStdString() },
            { "source", "google" } };
        Json *event = storedRecord(id);
        // The higher revision makes a sync based on the old copy conflict, and clearing deleted
        // brings back an event removed by googleDisconnect.
        if (event) {
            (*event)["data"] = data;
            (*event)["householdId"] = link.householdId;
            (*event)["deleted"] = false;
            (*event)["revision"] = event->value("revision", Json(0)).get<long long>() + 1;
            (*event)["updatedAt"] = nowText();
        } else {
            records.push_back(Json { { "id", id }, { "kind", "event" },
                { "ownerId", session.userId }, { "householdId", link.householdId },
                { "data", data }, { "visibility", "household" }, { "revision", 1 },
                { "deleted", false }, { "readers", Json::array() }, { "writers", Json::array() },
                { "updatedAt", nowText() } });
        }
        link.lastSync = now().toString(Qt::ISODate).toStdString();
        // An error set by the test is reported next to an import that still took place; with none
        // set, an earlier error is cleared.
        link.error = googleSyncError;
        bump();
    }
    return ok(googleStatus(session.userId));
}

Answer FakeServer::State::googleLink(const FakeSession &session, const Json &body)
{
    if (!keysInOrder(
            body, { "code", "codeVerifier", "redirectUri", "client", "calendar", "householdId" })
        || body["calendar"] != Json(true))
        return failure(400, "Requête invalide.");
    const std::string householdId = text(body, "householdId");
    auto codeFound = codes.find(text(body, "code"));
    // Another user's code is refused before grantUser, which would mark it used.
    if (codeFound != codes.end() && codeFound->second.userId != session.userId)
        return failure(403, "Autorisation Google invalide.");
    if (!grantUser(body, true) || !roleIn(householdId, session.userId))
        return failure(403, "Autorisation Google invalide.");
    FakeGoogleLink &link = google[session.userId];
    if (link.email.empty()) {
        const FakeUser *caller = user(session.userId);
        link.email
            = caller && !caller->email.empty() ? caller->email : session.userId + "@example.com";
    }
    link.calendar = true;
    link.householdId = householdId;
    return ok(googleStatus(session.userId));
}

// The link itself stays, with calendar off, so the status still says linked. Imported events are
// recognised by the source in their data and by their owner; records without that source stay.
Answer FakeServer::State::googleDisconnect(const FakeSession &session)
{
    auto found = google.find(session.userId);
    if (found != google.end()) {
        found->second.calendar = false;
        for (Json &record : records) {
            if (text(record.value("data", Json()), "source") == "google"
                && text(record, "ownerId") == session.userId
                && record.value("deleted", Json(false)) != Json(true))
                markDeleted(record);
        }
        bump();
    }
    return ok(googleStatus(session.userId));
}

// --- Seeding -------------------------------------------------------------------------------

void FakeServer::addUser(const std::string &id, const std::string &name, const std::string &email)
{
    std::lock_guard lock(_state->mutex);
    _state->users.push_back({ id, name, email.empty() ? id + "@example.com" : email });
}

std::string FakeServer::addSession(
    const std::string &userId, const std::string &device, const std::string &platform)
{
    std::lock_guard lock(_state->mutex);
    const qint64 at = _state->now().toMSecsSinceEpoch();
    FakeSession session { _state->hex(16), _state->hex(32), userId, device, platform, at, at,
        false };
    _state->sessions.push_back(session);
    return session.token;
}

// Add the user first if the name matters: the membership copies it now, and falls back to the id.
// The household starts at revision 1, as if a first sync had saved it.
void FakeServer::addHousehold(
    const std::string &householdId, const std::string &adminId, const std::string &name)
{
    std::lock_guard lock(_state->mutex);
    _state->records.push_back(Json { { "id", householdId }, { "kind", "household" },
        { "ownerId", adminId }, { "householdId", nullptr }, { "data", { { "name", name } } },
        { "visibility", "household" }, { "revision", 1 }, { "deleted", false },
        { "readers", Json::array() }, { "writers", Json::array() },
        { "updatedAt", _state->nowText() } });
    const FakeUser *admin = _state->user(adminId);
    _state->memberships.push_back({ householdId, adminId, admin ? admin->name : adminId, "admin" });
    _state->bump();
}

void FakeServer::addMember(
    const std::string &householdId, const std::string &userId, const std::string &role)
{
    std::lock_guard lock(_state->mutex);
    const FakeUser *member = _state->user(userId);
    _state->memberships.push_back({ householdId, userId, member ? member->name : userId, role });
    _state->bump();
}

// Stores the entity as given, without the checks of sync and with no membership for a household. A
// missing revision or 0 becomes 1, because 0 means not yet on the server; a record with the same
// id is replaced whole.
void FakeServer::putRecord(Json entity)
{
    std::lock_guard lock(_state->mutex);
    if (entity.value("revision", Json(0)) == Json(0))
        entity["revision"] = 1;
    if (Json *stored = _state->storedRecord(text(entity, "id")))
        *stored = std::move(entity);
    else
        _state->records.push_back(std::move(entity));
    _state->bump();
}

void FakeServer::putFile(const std::string &id, QByteArray bytes)
{
    std::lock_guard lock(_state->mutex);
    _state->files[id] = bytes.toStdString();
    _state->bump();
}

std::string FakeServer::addInvitation(const std::string &householdId, const std::string &role)
{
    std::lock_guard lock(_state->mutex);
    FakeInvitation invitation { _state->hex(48), householdId, role, false };
    _state->invitations.push_back(invitation);
    return invitation.token;
}

// The challenge must be what challengeOf gives for the verifier sent later, and the redirect
// address must match to the letter.
std::string FakeServer::issueCode(const std::string &userId, const std::string &challenge,
    const std::string &redirectUri, bool calendar)
{
    std::lock_guard lock(_state->mutex);
    // A "/" in the code checks that it travels decoded through the redirect.
    const std::string code = "4/" + _state->hex(24);
    _state->codes[code] = Code { userId, challenge, redirectUri, calendar, false };
    return code;
}

void FakeServer::linkGoogle(const std::string &userId, const FakeGoogleLink &link)
{
    std::lock_guard lock(_state->mutex);
    _state->google[userId] = link;
}

// --- Switches ------------------------------------------------------------------------------

void FakeServer::setConfig(Json answer)
{
    std::lock_guard lock(_state->mutex);
    _state->config = std::move(answer);
}

// The function is called with the mutex held, also from worker threads, so it must not call a
// FakeServer method that locks. An empty function brings back the system clock.
void FakeServer::setClock(std::function<QDateTime()> now)
{
    std::lock_guard lock(_state->mutex);
    _state->clock = std::move(now);
}

void FakeServer::setSyncBodyLimit(std::size_t bytes)
{
    std::lock_guard lock(_state->mutex);
    _state->syncLimit = bytes;
}

void FakeServer::setRevokedAsReal(bool on)
{
    std::lock_guard lock(_state->mutex);
    _state->revokedAsReal = on;
}

void FakeServer::setGoogleSyncError(std::optional<std::string> error)
{
    std::lock_guard lock(_state->mutex);
    _state->googleSyncError = std::move(error);
}

// --- Faults --------------------------------------------------------------------------------

void FakeServer::failNext(const std::string &endpoint, int status, Json body)
{
    std::lock_guard lock(_state->mutex);
    Fault fault;
    fault.kind = Fault::Kind::Fail;
    fault.status = status;
    fault.body = body.dump();
    _state->faults[endpoint].push_back(fault);
}

void FakeServer::dropNext(const std::string &endpoint)
{
    std::lock_guard lock(_state->mutex);
    Fault fault;
    fault.kind = Fault::Kind::Drop;
    _state->faults[endpoint].push_back(fault);
}

void FakeServer::delayNext(const std::string &endpoint, std::chrono::milliseconds delay)
{
    std::lock_guard lock(_state->mutex);
    Fault fault;
    fault.kind = Fault::Kind::Delay;
    fault.duration = delay;
    _state->faults[endpoint].push_back(fault);
}

// The ticket is drawn now, not when the request arrives. On a new server two holds get 1 and 2,
// release() lets both go, and a hold set later gets 3 and waits for the next release.
void FakeServer::holdNext(const std::string &endpoint)
{
    std::lock_guard lock(_state->mutex);
    Fault fault;
    fault.kind = Fault::Kind::Hold;
    fault.ticket = ++_state->holds;
    _state->faults[endpoint].push_back(fault);
}

// Sends half the body and waits for release(). Tickets start at 1, so 0 is left to mean a stall
// with a duration.
void FakeServer::stallNext(const std::string &endpoint)
{
    std::lock_guard lock(_state->mutex);
    Fault fault;
    fault.kind = Fault::Kind::Stall;
    fault.ticket = ++_state->holds;
    _state->faults[endpoint].push_back(fault);
}

void FakeServer::release()
{
    {
        // Covers faults still in their queues: a held request that arrives later goes straight
        // through. The lock keeps a waiter from missing the change between its test and its wait.
        std::lock_guard lock(_state->mutex);
        _state->released = _state->holds;
    }
    _state->wake.notify_all();
}

// Queues entries that change nothing ahead of the next fault: letThrough("sync", 2) and then
// failNext on sync make the third request fail.
void FakeServer::letThrough(const std::string &endpoint, int count)
{
    std::lock_guard lock(_state->mutex);
    Fault fault;
    fault.kind = Fault::Kind::Through;
    for (int i = 0; i < count; ++i)
        _state->faults[endpoint].push_back(fault);
}

void FakeServer::padNext(const std::string &endpoint, qint64 bytes)
{
    std::lock_guard lock(_state->mutex);
    Fault fault;
    fault.kind = Fault::Kind::Pad;
    fault.padding = bytes;
    _state->faults[endpoint].push_back(fault);
}

void FakeServer::stallNext(const std::string &endpoint, std::chrono::milliseconds pause)
{
    std::lock_guard lock(_state->mutex);
    Fault fault;
    fault.kind = Fault::Kind::Stall;
    fault.duration = pause;
    _state->faults[endpoint].push_back(fault);
}

void FakeServer::redirectNext(const std::string &endpoint, const std::string &location, int status)
{
    std::lock_guard lock(_state->mutex);
    Fault fault;
    fault.kind = Fault::Kind::Redirect;
    fault.status = status;
    fault.location = location;
    _state->faults[endpoint].push_back(fault);
}

void FakeServer::rawNext(
    const std::string &endpoint, int status, QByteArray body, const std::string &contentType)
{
    std::lock_guard lock(_state->mutex);
    Fault fault;
    fault.kind = Fault::Kind::Raw;
    fault.status = status;
    fault.body = body.toStdString();
    fault.contentType = contentType;
    _state->faults[endpoint].push_back(fault);
}

// The answer is rewritten after the server has handled the request, so a test can show the client
// an altered answer to a change that was made.
void FakeServer::rewriteNext(
    const std::string &endpoint, std::function<QByteArray(const QByteArray &)> rewrite)
{
    std::lock_guard lock(_state->mutex);
    Fault fault;
    fault.kind = Fault::Kind::Rewrite;
    fault.rewrite = std::move(rewrite);
    _state->faults[endpoint].push_back(fault);
}

// --- Reading the state ---------------------------------------------------------------------

std::vector<LoggedRequest> FakeServer::requests() const
{
    // A copy, since worker threads may add to the log while the test reads it; the readers below
    // return copies for the same reason.
    std::lock_guard lock(_state->mutex);
    return _state->log;
}

std::vector<LoggedRequest> FakeServer::requestsTo(const std::string &endpoint) const
{
    std::lock_guard lock(_state->mutex);
    std::vector<LoggedRequest> result;
    std::copy_if(_state->log.begin(), _state->log.end(), std::back_inserter(result),
        [&](const auto &r) { return r.endpoint == endpoint; });
    return result;
}

void FakeServer::clearRequests()
{
    std::lock_guard lock(_state->mutex);
    _state->log.clear();
}

std::optional<Json> FakeServer::record(const std::string &id) const
{
    std::lock_guard lock(_state->mutex);
    const Json *stored = _state->storedRecord(id);
    return stored ? std::optional<Json>(*stored) : std::nullopt;
}

std::vector<Json> FakeServer::records() const
{
    std::lock_guard lock(_state->mutex);
    return _state->records;
}

std::vector<FakeMembership> FakeServer::memberships() const
{
    std::lock_guard lock(_state->mutex);
    return _state->memberships;
}

std::optional<QByteArray> FakeServer::file(const std::string &id) const
{
    std::lock_guard lock(_state->mutex);
    auto found = _state->files.find(id);
    return found == _state->files.end()
        ? std::nullopt
        : std::optional<QByteArray>(QByteArray::fromStdString(found->second));
}

std::vector<FakeSession> FakeServer::sessions() const
{
    std::lock_guard lock(_state->mutex);
    return _state->sessions;
}

std::vector<FakeInvitation> FakeServer::invitations() const
{
    std::lock_guard lock(_state->mutex);
    return _state->invitations;
}

std::optional<FakeGoogleLink> FakeServer::googleLink(const std::string &userId) const
{
    std::lock_guard lock(_state->mutex);
    auto found = _state->google.find(userId);
    return found == _state->google.end() ? std::nullopt
                                         : std::optional<FakeGoogleLink>(found->second);
}

std::vector<FakeUser> FakeServer::users() const
{
    std::lock_guard lock(_state->mutex);
    return _state->users;
}

std::string FakeServer::version() const
{
    std::lock_guard lock(_state->mutex);
    return std::to_string(_state->version);
}

// False while a request is held, delayed or being answered. A request still on its way to the
// server is not counted.
bool FakeServer::idle() const
{
    std::lock_guard lock(_state->mutex);
    return _state->handling == 0;
}

} // namespace toravel::test
