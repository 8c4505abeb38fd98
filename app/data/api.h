#pragma once

#include "core/documents.h"
#include "core/errors.h"
#include "core/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <optional>
#include <utility>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;

namespace toravel {

// The server refused a request: `error` is the sentence shown to the user, `status` the HTTP
// status of the answer.
class ApiException : public UserError {
public:
    ApiException(const QString &error, int status);

    QString error() const { return message(); }
    int status() const { return _status; }

private:
    int _status;
};

// The server could not be reached: refused, lost or reset connection, a time-out, a broken
// HTTP exchange, a closed client. The sync engine reads it as being offline.
class NetworkError : public UserError {
public:
    using UserError::UserError;
};

// The server's TLS certificate was refused: nothing was sent. Not a network failure, so that
// it is never mistaken for being offline.
class UntrustedServerError : public UserError {
public:
    using UserError::UserError;
};

// The body of a request: none, raw bytes (sent as application/octet-stream) or a JSON value.
using ApiBody = std::variant<std::monostate, QByteArray, Json>;

struct RequestOptions {
    QByteArray method = QByteArrayLiteral("GET");
    ApiBody body;
    std::optional<QMap<QString, QString>> query;
};

struct ApiResponse {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// The one client of the household server for an open account. Every request goes to
// "/api/<path>" of the server's origin with the API version header and, once signed in, the
// session's bearer token; redirects are never followed.
class NativeApi : public QObject {
    Q_OBJECT

public:
    // Fails with a FormatError when the address is not one this client may talk to.
    explicit NativeApi(const QString &endpoint, QObject *parent = nullptr);
    ~NativeApi() override;
    Q_DISABLE_COPY_MOVE(NativeApi)

    // The largest answers read, by kind: a document file, the snapshot (every record of the
    // account), any other answer (one record at most). A longer one is cut off as it arrives.
    static constexpr qint64 maxFileBytes = documents::maxSize;
    static constexpr qint64 maxSnapshotBytes = 64 * 1024 * 1024;
    static constexpr qint64 maxAnswerBytes = 8 * 1024 * 1024;

    const QUrl &base() const { return _base; }
    const std::optional<QString> &token() const { return _token; }
    void setToken(std::optional<QString> token) { _token = std::move(token); }

    // An answer longer than its kind allows (a document file, the snapshot, any other answer)
    // is cut off and fails with a FormatError.
    QCoro::Task<ApiResponse> request(const QString &path, RequestOptions options = {});
    // The answer's body read as a JSON object; any other body, or one nested deeper than
    // maxJsonDepth, fails with a FormatError.
    QCoro::Task<Json> json(const QString &path, RequestOptions options = {});

    // The endpoints, each under "/api/", with their bodies in the key order the server reads.
    QCoro::Task<Json> sync(const Json &operation);
    QCoro::Task<Json> snapshot(const std::optional<QString> &since);
    QCoro::Task<> upload(const QString &id, const QByteArray &bytes);
    QCoro::Task<QByteArray> download(const QString &id);
    QCoro::Task<Json> authGoogle(const Json &body);
    QCoro::Task<Json> config();
    QCoro::Task<Json> google();
    QCoro::Task<Json> googleSync();
    QCoro::Task<Json> googleLink(const Json &body);
    QCoro::Task<Json> googleCalendarDisconnect();
    QCoro::Task<Json> sessions();
    QCoro::Task<Json> revokeSession(const QString &sessionId);
    QCoro::Task<Json> accept(const QString &invitationToken);
    QCoro::Task<Json> invite(const std::optional<QString> &householdId, const QString &role);
    QCoro::Task<Json> revokeInvitations(const std::optional<QString> &householdId);
    QCoro::Task<Json> setRole(
        const std::optional<QString> &householdId, const QString &userId, const QString &role);
    QCoro::Task<Json> removeMember(
        const std::optional<QString> &householdId, const QString &userId);
    QCoro::Task<Json> leave(const std::optional<QString> &householdId);
    QCoro::Task<Json> logout();
    QCoro::Task<Json> logoutAll(const Json &grant);
    QCoro::Task<Json> deleteAccount(const Json &grant);

    // Aborts every request under way; this client is not used afterwards.
    void close();

    // Time allowed until the answer's headers for a body of `length` bytes.
    static std::chrono::seconds allowance(qint64 length);
    // True for a failure to reach the server (never for an answer of the server).
    static bool networkUnavailable(const std::exception &error);
    static bool networkUnavailable(const std::exception_ptr &error);
    static QString outdatedMessage();

    // Shorter limits for tests: a fixed wait for the headers in place of `allowance`, and the
    // longest silence allowed between two chunks of the body; for the requests to `path`
    // only, or to every path when it is empty.
    void setTimeLimits(std::optional<std::chrono::milliseconds> headers,
        std::chrono::milliseconds silence, QString path = {});

private:
    // An answer longer than `maxBody` bytes fails with a FormatError saying `overLimit`.
    QCoro::Task<ApiResponse> doRequest(
        QString path, RequestOptions options, qint64 maxBody, QString overLimit);
    // `recordLevel`: where the answer carries records, each bounded on its own (see
    // readJsonOfRecords); 0 for an answer without records.
    QCoro::Task<Json> doJson(
        QString path, RequestOptions options, qint64 maxBody, int recordLevel = 0);
    QCoro::Task<> doUpload(QString id, QByteArray bytes);
    QCoro::Task<QByteArray> doDownload(QString id);
    QUrl addressOf(const QString &path, const std::optional<QMap<QString, QString>> &query) const;
    static QString filePath(const QString &id);

    QUrl _base;
    QNetworkAccessManager *_client;
    std::optional<QString> _token;
    QSet<QNetworkReply *> _inFlight;
    bool _closed = false;
    std::optional<std::chrono::milliseconds> _headersLimit;
    static constexpr std::chrono::milliseconds defaultSilence = std::chrono::seconds(30);
    std::chrono::milliseconds _silenceLimit = defaultSilence;
    QString _limitedPath;
};

// The sentence to show for any failure, the one place where failures are worded: a failure to
// reach the server in one sentence, our own French sentence unchanged, and for a failure of a
// library (whose text is English and technical) a sentence of ours in its place.
QString failureText(const std::exception &error);

// The sentences of failures met around the server, one place each.
QString unexpectedAnswerText(); // an answer of the wrong form
QString damagedFileText(); // a downloaded file cut short or not matching its hash
QString unexpectedFailureText(); // a failure that carries no sentence of ours

} // namespace toravel
