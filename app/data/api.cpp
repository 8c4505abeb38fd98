/*
 * Carries the exchanges with the server and turns each into a JSON object, raw bytes or a typed
 * exception. The endpoint methods only choose a path and a body; doJson adds the parsing, and
 * doRequest does the sending, the time and size limits and the sorting of failures. Requests share
 * the token, the time limits, the closed flag and the set of running replies, through which
 * close() can end them all. At the other end, failureText turns any exception into a sentence for
 * the user.
 */
#include "data/api.h"

#include "core/entity.h"
#include "core/logging.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

// Sent with each request. A 426 in return becomes outdatedMessage(), which asks the user to
// install a newer application.
const QByteArray versionHeader = QByteArrayLiteral("X-Orvo-Keslin-Api");
const QByteArray apiVersion = QByteArrayLiteral("4");

const QString invalidAddress = u"Adresse du serveur invalide."_s;
const QString httpsRequired = u"Utilisez une adresse HTTPS pour ce serveur."_s;
const QString redirected
    = u"Le serveur redirige la connexion. Configurez son adresse HTTPS définitive."_s;
const QString unavailable = u"Service indisponible."_s;
const QString noAnswer = u"Le serveur ne répond pas. Vérifiez votre connexion."_s;
const QString tooSlow = u"Le serveur met trop de temps à répondre."_s;
const QString clientClosed = u"La connexion au serveur est fermée."_s;
const QString badId = u"Identifiant de document invalide."_s;
const QString untrusted = u"La connexion sécurisée au serveur a été refusée : son certificat n’est "
                          u"pas valide. Vos modifications restent enregistrées sur cet appareil."_s;
// Every failure to reach the server reads the same to the user, whatever the socket said.
const QString serverUnreachable
    = u"Le serveur de Toravel ne répond pas. Vérifiez la connexion à internet, puis réessayez."_s;

// Qt reports an HTTP error status as a reply error as well; only these say that the exchange
// itself broke (the answer's headers may have arrived before the body was cut).
bool transportFailed(QNetworkReply::NetworkError error)
{
    // Qt keeps 1 to 99 for the network layer and 101 to 199 for proxies. A refused connection is 1
    // and counts as broken; a 404 is reported as 203 and does not, so its status and body are
    // still examined.
    const int code = error;
    return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolUnknownError
        || error == QNetworkReply::ProtocolFailure;
}

QString serverMessage(const QByteArray &body)
{
    // A body that is not a JSON object with a text "error", such as an HTML page from a proxy,
    // gives the general sentence instead.
    const std::optional<Json> parsed = readJson(body, NativeApi::maxAnswerBytes);
    if (parsed && parsed->is_object()) {
        const auto found = parsed->find("error");
        if (found != parsed->end() && found->is_string())
            return QString::fromStdString(found->get<std::string>());
    }
    return unavailable;
}

Json bodyOf(std::initializer_list<std::pair<const char *, Json>> fields)
{
    // Starting from an object makes an empty list give {} and not null.
    Json body = Json::object();
    for (const auto &[key, value] : fields)
        body[key] = value;
    return body;
}

Json optionalText(const std::optional<QString> &text)
{
    // Absent text is sent as null, so the key is present in the body either way.
    return text ? Json(text->toStdString()) : Json(nullptr);
}

RequestOptions post(Json body)
{
    return RequestOptions { QByteArrayLiteral("POST"), std::move(body), std::nullopt };
}

} // namespace

// The status is kept beside the message so that callers can tell refusals apart, as
// OrvoController::logout does with 401.
ApiException::ApiException(const QString &error, int status)
    : UserError(error)
    , _status(status)
{
}

// Accepts an absolute http or https address with a host, and without user info, query or fragment;
// a port is allowed. _base is set only once every check has passed.
NativeApi::NativeApi(const QString &endpoint, QObject *parent)
    : QObject(parent)
    , _client(new QNetworkAccessManager(this))
{
    const QUrl url(endpoint, QUrl::StrictMode);
    if (!url.isValid())
        throw FormatError(invalidAddress);
    const QString scheme = url.scheme();
    if ((scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        throw FormatError(invalidAddress);
    if (scheme == u"http"_s) {
        const QString host = url.host();
        if (host != u"localhost"_s && host != u"127.0.0.1"_s && host != u"10.0.2.2"_s)
            throw FormatError(httpsRequired);
    }
    _base = url;
    // With redirects left to the caller, a 3xx answer ends as an ApiException in doRequest, and
    // the bearer token is not carried on to another address.
    _client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

NativeApi::~NativeApi()
{
    close();
}

// 20 seconds plus one for each full 32768 bytes to send: an empty body gets 20, 1 MiB (1048576
// bytes) gets 20 + 32 = 52. A negative length counts as zero.
std::chrono::seconds NativeApi::allowance(qint64 length)
{
    return std::chrono::seconds(20 + std::max<qint64>(length, 0) / 32768);
}

QString NativeApi::outdatedMessage()
{
    return u"Une nouvelle version de Toravel est nécessaire : téléchargez-la sur "_s
        + QStringLiteral(TORAVEL_DOWNLOAD_PAGE)
        + u", puis remplacez celle du dossier Applications."_s;
}

bool NativeApi::networkUnavailable(const std::exception &error)
{
    return dynamic_cast<const NetworkError *>(&error) != nullptr;
}

bool NativeApi::networkUnavailable(const std::exception_ptr &error)
{
    // An exception_ptr cannot be inspected directly, so it is thrown again to learn its type. A
    // null pointer gives false.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const NetworkError &) {
        return true;
    } catch (...) {
    }
    return false;
}

// An empty path applies the limits to every request; otherwise they apply to the request whose
// path matches exactly, as passed to request() ("sync", without "/api/"). Without a header limit,
// allowance() decides. Requests already under way keep the limits they started with.
void NativeApi::setTimeLimits(std::optional<std::chrono::milliseconds> headers,
    std::chrono::milliseconds silence, QString path)
{
    _headersLimit = headers;
    _silenceLimit = silence;
    _limitedPath = std::move(path);
}

void NativeApi::close()
{
    // Set before any abort, because a request resumed by its abort reads this flag to report a
    // closed client and not a silent server. Nothing here sets it back.
    _closed = true;
    // Aborting finishes each reply at once; its awaiting request then fails.
    const QSet<QNetworkReply *> running = _inFlight;
    // The loop walks a copy, since a resumed request removes its reply from _inFlight. The test
    // skips a reply that was let go while an earlier one was being aborted.
    for (QNetworkReply *reply : running) {
        if (_inFlight.contains(reply))
            reply->abort();
    }
    _client->clearConnectionCache();
}

QUrl NativeApi::addressOf(
    const QString &path, const std::optional<QMap<QString, QString>> &query) const
{
    QUrl url = _base;
    // The base's own path plays no part; setPath (unlike resolved) keeps every segment as
    // given, so nothing in `path` is reinterpreted.
    url.setPath(u"/api/"_s + path, QUrl::TolerantMode);
    // The pairs are encoded by hand and joined: since = "a+b" becomes since=a%2Bb. Without a query
    // none is set, and the constructor has already refused a base that has one.
    if (query) {
        QStringList pairs;
        for (auto it = query->cbegin(); it != query->cend(); ++it) {
            // QUrlQuery would leave "+" as is, which servers read as a space.
            pairs << QString::fromLatin1(
                QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value()));
        }
        url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    }
    return url;
}

QString NativeApi::filePath(const QString &id)
{
    // Record ids come from the server too: one that is not an identifier must never become
    // part of a request path.
    if (!isIdentifier(id))
        throw FormatError(badId);
    return u"files/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<ApiResponse> NativeApi::request(const QString &path, RequestOptions options)
{
    // This wrapper takes references but is no coroutine; doRequest takes its arguments by value,
    // because a coroutine would keep a reference that may dangle once the caller has moved on. The
    // other pairs, such as upload and doUpload, follow the same pattern.
    return doRequest(path, std::move(options), maxAnswerBytes, unexpectedAnswerText());
}

QCoro::Task<ApiResponse> NativeApi::doRequest(
    QString path, RequestOptions options, qint64 maxBody, QString overLimit)
{
    // Thrown inside the coroutine, so the caller receives it on awaiting the task, not at the
    // call.
    if (_closed)
        throw NetworkError(clientClosed);

    QNetworkRequest request(addressOf(path, options.query));
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader(versionHeader, apiVersion);
    if (_token)
        request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + _token->toUtf8());

    QByteArray payload;
    // Kept apart from the payload's size: empty bytes are still sent as a body with a content
    // type, whereas options without a body send neither.
    bool hasBody = true;
    if (const auto *bytes = std::get_if<QByteArray>(&options.body)) {
        payload = *bytes;
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    } else if (const auto *value = std::get_if<Json>(&options.body)) {
        payload = QByteArray::fromStdString(value->dump());
        request.setHeader(QNetworkRequest::ContentTypeHeader,
            QByteArrayLiteral("application/json; charset=utf-8"));
    } else {
        hasBody = false;
    }

    // The object may be destroyed during the wait, so members are touched after it only once this
    // pointer has been tested.
    QPointer<NativeApi> self(this);
    // The cast picks the overload that takes a device; a bare nullptr would be ambiguous among the
    // pointer overloads.
    QNetworkReply *reply = hasBody
        ? _client->sendCustomRequest(request, options.method, payload)
        : _client->sendCustomRequest(request, options.method, static_cast<QIODevice *>(nullptr));
    // Registered before the wait, so close() can abort it from the first moment.
    _inFlight.insert(reply);
    qCDebug(lcApi) << options.method << path << "sent," << payload.size() << "bytes";

    // Remembers why the exchange was cut from this side, as Qt reports each abort as the same
    // cancellation.
    enum class Cut { None, Headers, Silence, TooLarge };
    Cut cut = Cut::None;
    QByteArray received;

    // The first timer covers the time from sending to the answer's headers, so the upload falls
    // under it. The second starts again with each piece received: a long download may take any
    // time in total, as long as it never stays silent for the whole interval.
    QTimer headersTimer;
    headersTimer.setSingleShot(true);
    QTimer silenceTimer;
    silenceTimer.setSingleShot(true);
    // The abort is queued: finishing the reply resumes this coroutine, which must not happen
    // inside a signal of one of its own local timers.
    const auto stop = [reply, &cut](Cut why) {
        // The first reason stands; a later timeout neither replaces it nor queues a second abort.
        if (cut != Cut::None)
            return;
        cut = why;
        // The reply is the context object, so the queued abort is dropped if the reply is
        // destroyed first.
        QTimer::singleShot(0, reply, &QNetworkReply::abort);
    };
    QObject::connect(
        &headersTimer, &QTimer::timeout, &headersTimer, [stop] { stop(Cut::Headers); });
    QObject::connect(
        &silenceTimer, &QTimer::timeout, &silenceTimer, [stop] { stop(Cut::Silence); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &headersTimer,
        [reply, &headersTimer, &silenceTimer, stop, maxBody] {
            headersTimer.stop();
            // An answer that announces more than it may hold is cut before it is received.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            // A length equal to maxBody is still accepted.
            if (length.isValid() && length.toLongLong() > maxBody)
                stop(Cut::TooLarge);
            else
                silenceTimer.start();
        });
    QObject::connect(reply, &QNetworkReply::readyRead, &silenceTimer,
        [reply, &received, &silenceTimer, &cut, stop, maxBody] {
            // Data can still arrive between the decision to cut and the queued abort; it is
            // ignored, so received grows past maxBody by one read at most.
            if (cut != Cut::None)
                return;
            received += reply->readAll();
            if (received.size() > maxBody)
                stop(Cut::TooLarge);
            else
                silenceTimer.start();
        });
    const bool limited = _limitedPath.isEmpty() || _limitedPath == path;
    headersTimer.start(limited && _headersLimit
            ? *_headersLimit
            : std::chrono::milliseconds(allowance(payload.size())));
    // Only the interval is set here; the timer starts when the headers come.
    silenceTimer.setInterval(limited ? _silenceLimit : defaultSilence);

    co_await reply;

    // The reply lives on until deleteLater takes effect, and its handlers write to locals of this
    // coroutine, so they are disconnected before the answer is gathered.
    headersTimer.stop();
    silenceTimer.stop();
    QObject::disconnect(reply, nullptr, &headersTimer, nullptr);
    QObject::disconnect(reply, nullptr, &silenceTimer, nullptr);
    // Picks up what came without a further readyRead. An aborted reply is closed and its data
    // unwanted, hence both conditions.
    if (cut == Cut::None && reply->isOpen())
        received += reply->readAll();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The bytes that had to come; none is known of an answer Qt unpacked.
    const QByteArray encoding = reply->rawHeader(QByteArrayLiteral("Content-Encoding"));
    const QVariant announced = encoding.isEmpty() || encoding == "identity"
        ? reply->header(QNetworkRequest::ContentLengthHeader)
        : QVariant();
    const QNetworkReply::NetworkError error = reply->error();
    ApiResponse response;
    response.status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    response.headers = reply->rawHeaderPairs();
    response.body = std::move(received);
    const QString errorString = reply->errorString();
    // Everything needed from the reply has been copied by now. Disposing of it comes before the
    // test on self so that it happens even when the object is gone, while _inFlight is touched
    // only after that test.
    reply->deleteLater();
    if (!self)
        throw NetworkError(clientClosed);
    _inFlight.remove(reply);

    // Examined before Qt's error, since an abort made here would otherwise read as a server that
    // did not answer.
    switch (cut) {
    case Cut::Headers:
    case Cut::Silence:
        qCInfo(lcApi) << options.method << path << "timed out";
        throw NetworkError(tooSlow);
    case Cut::TooLarge:
        qCWarning(lcApi) << options.method << path << "answer over" << maxBody << "bytes";
        throw FormatError(overLimit);
    case Cut::None:
        break;
    }
    if (_closed)
        throw NetworkError(clientClosed);
    // Must come before transportFailed: a failed handshake has code 6, within 1 to 199, and would
    // otherwise pass for an ordinary network failure.
    if (error == QNetworkReply::SslHandshakeFailedError) {
        // Never a reason to fall back to plain offline work: someone may be in the way.
        qCWarning(lcApi) << options.method << path << "TLS refused:" << errorString;
        throw UntrustedServerError(untrusted);
    }
    // An answer with a 4xx or 5xx status passes this test unless the transport broke as well, and
    // is sorted by its status below.
    if (!statusAttribute.isValid() || transportFailed(error)) {
        qCInfo(lcApi) << options.method << path << "failed:" << error << errorString;
        throw NetworkError(noAnswer);
    }
    // A connection closed before the end it announced is a cut one, even when Qt, closing
    // at the same moment as the headers came, reports the reply as complete.
    if (announced.isValid() && response.body.size() < announced.toLongLong()) {
        qCInfo(lcApi) << options.method << path << "cut after" << response.body.size() << "of"
                      << announced.toLongLong() << "bytes";
        throw NetworkError(noAnswer);
    }

    qCDebug(lcApi) << options.method << path << "answered" << response.status;
    // Every 3xx is refused, whatever it means. 426 is tested before the general case so that its
    // own message replaces the server's.
    if (response.status >= 300 && response.status <= 399)
        throw ApiException(redirected, response.status);
    if (response.status == 426)
        throw ApiException(outdatedMessage(), 426);
    if (response.status >= 400)
        throw ApiException(serverMessage(response.body), response.status);
    co_return response;
}

QCoro::Task<Json> NativeApi::json(const QString &path, RequestOptions options)
{
    return doJson(path, std::move(options), maxAnswerBytes);
}

QCoro::Task<Json> NativeApi::doJson(
    QString path, RequestOptions options, qint64 maxBody, int recordLevel)
{
    // The same bound limits what is received and what is parsed, so a larger maxBody for snapshots
    // holds for both.
    auto requesting = doRequest(path, std::move(options), maxBody, unexpectedAnswerText());
    const ApiResponse response = co_await requesting;
    // A positive level selects the reader meant for answers that contain records; 0 reads plain
    // JSON.
    std::optional<Json> parsed = recordLevel > 0
        ? readJsonOfRecords(response.body, maxBody, recordLevel)
        : readJson(response.body, maxBody);
    // The status was already a success here. OrvoController's acknowledged relies on this
    // FormatError being distinct from a refusal or a network failure.
    if (!parsed || !parsed->is_object()) {
        qCWarning(lcApi) << "answer of" << path << "is not a JSON object within bounds";
        throw FormatError(unexpectedAnswerText());
    }
    co_return std::move(*parsed);
}

QCoro::Task<Json> NativeApi::sync(const Json &operation)
{
    // The answer's "entity" is a record of the server's, maybe of another device.
    return doJson(u"sync"_s, post(operation), maxAnswerBytes, 1);
}

QCoro::Task<Json> NativeApi::snapshot(const std::optional<QString> &since)
{
    // Without since no query is sent; with it the address ends in ?since= and the encoded value.
    RequestOptions options;
    if (since)
        options.query = QMap<QString, QString> { { u"since"_s, *since } };
    // Its records are in the list "entities".
    return doJson(u"snapshot"_s, std::move(options), maxSnapshotBytes, 2);
}

QCoro::Task<> NativeApi::upload(const QString &id, const QByteArray &bytes)
{
    return doUpload(id, bytes);
}

QCoro::Task<> NativeApi::doUpload(QString id, QByteArray bytes)
{
    // An id that is not an identifier throws here, before anything is sent, and the failure
    // appears when the task is awaited.
    const QString path = filePath(id);
    RequestOptions options { QByteArrayLiteral("PUT"), std::move(bytes), {} };
    auto sending = doRequest(path, std::move(options), maxAnswerBytes, unexpectedAnswerText());
    // Success is the absence of an exception; the answer's body is not looked at.
    co_await sending;
}

QCoro::Task<QByteArray> NativeApi::download(const QString &id)
{
    return doDownload(id);
}

QCoro::Task<QByteArray> NativeApi::doDownload(QString id)
{
    const QString path = filePath(id);
    // The larger file bound comes with its own sentence, so a file over it reads as damaged and
    // not as an unexpected answer. The bytes are returned as they came, without parsing.
    auto receiving = doRequest(path, RequestOptions {}, maxFileBytes, damagedFileText());
    ApiResponse response = co_await receiving;
    co_return std::move(response.body);
}

QCoro::Task<Json> NativeApi::authGoogle(const Json &body)
{
    return json(u"auth/google"_s, post(body));
}

QCoro::Task<Json> NativeApi::config()
{
    return json(u"config"_s);
}

QCoro::Task<Json> NativeApi::google()
{
    return json(u"google"_s);
}

QCoro::Task<Json> NativeApi::googleSync()
{
    // Sends {} as a JSON body, not a request without one.
    return json(u"google/sync"_s, post(Json::object()));
}

QCoro::Task<Json> NativeApi::googleLink(const Json &body)
{
    return json(u"google/link"_s, post(body));
}

QCoro::Task<Json> NativeApi::googleCalendarDisconnect()
{
    return json(u"google/calendar/disconnect"_s, post(Json::object()));
}

QCoro::Task<Json> NativeApi::sessions()
{
    return json(u"sessions"_s);
}

QCoro::Task<Json> NativeApi::revokeSession(const QString &sessionId)
{
    // The id travels in the body and not in the path, so it does not go through the check in
    // filePath.
    return json(u"session/revoke"_s, post(bodyOf({ { "id", sessionId.toStdString() } })));
}

QCoro::Task<Json> NativeApi::accept(const QString &invitationToken)
{
    return json(u"accept"_s, post(bodyOf({ { "token", invitationToken.toStdString() } })));
}

QCoro::Task<Json> NativeApi::invite(const std::optional<QString> &householdId, const QString &role)
{
    return json(u"invite"_s,
        post(bodyOf(
            { { "householdId", optionalText(householdId) }, { "role", role.toStdString() } })));
}

QCoro::Task<Json> NativeApi::revokeInvitations(const std::optional<QString> &householdId)
{
    return json(
        u"invitations/revoke"_s, post(bodyOf({ { "householdId", optionalText(householdId) } })));
}

QCoro::Task<Json> NativeApi::setRole(
    const std::optional<QString> &householdId, const QString &userId, const QString &role)
{
    return json(u"role"_s,
        post(bodyOf({ { "householdId", optionalText(householdId) },
            { "userId", userId.toStdString() }, { "role", role.toStdString() } })));
}

QCoro::Task<Json> NativeApi::removeMember(
    const std::optional<QString> &householdId, const QString &userId)
{
    return json(u"member/remove"_s,
        post(bodyOf(
            { { "householdId", optionalText(householdId) }, { "userId", userId.toStdString() } })));
}

QCoro::Task<Json> NativeApi::leave(const std::optional<QString> &householdId)
{
    return json(u"leave"_s, post(bodyOf({ { "householdId", optionalText(householdId) } })));
}

QCoro::Task<Json> NativeApi::logout()
{
    // The body is empty: the Authorization header is what ties the call to a session, so the token
    // must still be set when this is called.
    return json(u"logout"_s, post(Json::object()));
}

QCoro::Task<Json> NativeApi::logoutAll(const Json &grant)
{
    // The grant is nested unchanged under "google", as it is for deleteAccount.
    return json(u"logout-all"_s, post(bodyOf({ { "google", grant } })));
}

QCoro::Task<Json> NativeApi::deleteAccount(const Json &grant)
{
    return json(u"account/delete"_s, post(bodyOf({ { "google", grant } })));
}

QString failureText(const std::exception &error)
{
    // Tested first, so a timeout, a cut connection and a closed client all give the same sentence,
    // whatever message the NetworkError carries.
    if (NativeApi::networkUnavailable(error))
        return serverUnreachable;
    if (const auto *ours = dynamic_cast<const UserError *>(&error))
        return ours->message();
    // A library's own text is English and technical: keep it for the log only.
    qCWarning(lcApi) << "unexpected failure:" << error.what();
    // A JSON exception that reaches this point is worded as an unexpected answer from the server;
    // anything else unknown gets the general sentence.
    if (dynamic_cast<const Json::exception *>(&error))
        return unexpectedAnswerText();
    return unexpectedFailureText();
}

QString unexpectedAnswerText()
{
    return u"Réponse inattendue du serveur."_s;
}

QString damagedFileText()
{
    return u"Le fichier reçu est incomplet. Réessayez."_s;
}

QString unexpectedFailureText()
{
    return u"Une erreur inattendue est survenue. Réessayez."_s;
}

} // namespace toravel
