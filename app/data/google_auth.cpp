/*
 * Runs one browser sign-in as a coroutine. doGrant turns the server's configuration into a client
 * id and scopes; doBrowserGrant then makes the one-time secrets, opens the listener, sends the
 * browser to the authorisation address and waits. The redirect, a cancel and the time limit all
 * report to the same PendingGrant, which keeps whichever comes first and wakes the coroutine. The
 * listener has to run before the address is built, because its port is part of the redirect.
 */
#include "data/google_auth.h"

#include "core/errors.h"
#include "data/loopback_listener.h"
#include "data/secure_random.h"
#include "platform/url_opener.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace toravel {

namespace {

const QString authorisationHost = QStringLiteral("accounts.google.com");

QString googleCancelledText()
{
    return QStringLiteral("Connexion Google annulée.");
}

// `count` secure random bytes in URL-safe Base64 without "=": 48 bytes give 64 characters.
QString _random(qsizetype count)
{
    return QString::fromLatin1(secureRandomBytes(count).toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Both texts are constants, so nothing from the request enters the markup and no escaping is
// needed; a value taken from the query would need it.
QString _page(bool ok)
{
    const QString heading
        = ok ? QStringLiteral("Connexion réussie") : QStringLiteral("Connexion interrompue");
    const QString text = ok
        ? QStringLiteral("Vous pouvez fermer cet onglet et revenir dans Toravel.")
        : QStringLiteral("Revenez dans Toravel pour réessayer.");
    return QStringLiteral("<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\">"
                          "<title>Toravel</title>\n<style>"
                          "body{font-family:system-ui,sans-serif;background:#f4f6f4;"
                          "color:#1c2b27;display:grid;place-items:center;height:100vh;margin:0}"
                          "main{background:#fff;padding:32px 40px;border-radius:16px;"
                          "max-width:420px}h1{font-size:22px;margin:0 0 8px;color:#146958}"
                          "</style></head>\n<body><main><h1>")
        + heading + QStringLiteral("</h1><p>") + text + QStringLiteral("</p></main></body></html>");
}

// A value of the configuration in its text form.
QString textOf(const Json &value)
{
    // A string is taken as it is, since dump() would put quotes around it; any other type becomes
    // its JSON text, so the number 42 gives "42".
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// Adds to what the list already holds, so identity and calendar scopes can be gathered by two
// calls. A missing key or a value that is not an array adds nothing.
void appendTexts(QStringList &into, const Json &config, const char *key)
{
    const auto found = config.find(key);
    if (found == config.end() || !found->is_array())
        return;
    for (const Json &item : *found)
        into.append(textOf(item));
}

// Query parameters in the standard form encoding, in which a space is "+".
QByteArray formPair(const QString &key, const QString &value)
{
    // The replacement cannot be confused with a real plus sign, which is already "%2B" by then: "a
    // b+c" becomes "a+b%2Bc".
    return QUrl::toPercentEncoding(key).replace("%20", "+") + '='
        + QUrl::toPercentEncoding(value).replace("%20", "+");
}

QUrl authorisationAddress(bool calendar, const QString &clientId, const QString &redirect,
    const QStringList &scopes, const QString &challenge, const QString &state)
{
    QList<QByteArray> pairs {
        formPair(QStringLiteral("client_id"), clientId),
        formPair(QStringLiteral("redirect_uri"), redirect),
        formPair(QStringLiteral("response_type"), QStringLiteral("code")),
        formPair(QStringLiteral("scope"), scopes.join(u' ')),
        formPair(QStringLiteral("code_challenge"), challenge),
        formPair(QStringLiteral("code_challenge_method"), QStringLiteral("S256")),
        formPair(QStringLiteral("state"), state),
    };
    if (calendar) {
        // Offline access asks Google for a refresh token, and the consent prompt makes it issue
        // one even when the user has agreed before.
        pairs.append(formPair(QStringLiteral("access_type"), QStringLiteral("offline")));
        pairs.append(formPair(QStringLiteral("prompt"), QStringLiteral("consent")));
    } else {
        pairs.append(formPair(QStringLiteral("prompt"), QStringLiteral("select_account")));
    }
    // The pairs are already percent-encoded, so the text is parsed as encoded; encoding it again
    // would turn each "%" into "%25".
    return QUrl::fromEncoded(
        "https://" + authorisationHost.toLatin1() + "/o/oauth2/v2/auth?" + pairs.join('&'),
        QUrl::StrictMode);
}

// The one result of a grant: the first outcome wins, later ones are dropped.
class PendingGrant : public QObject {
    Q_OBJECT

public:
    bool isSettled() const { return _settled; }

    void succeed(Json grant)
    {
        if (_settled)
            return;
        _grant = std::move(grant);
        settle();
    }
    void fail(const QString &message)
    {
        if (_settled)
            return;
        _failure = message;
        settle();
    }
    // To be called once, after settling: a recorded failure is thrown, otherwise the grant is
    // moved out and is no longer held here.
    Json take()
    {
        if (_failure)
            throw FormatError(*_failure);
        return std::move(_grant);
    }

Q_SIGNALS:
    // Resumes the waiting grant from the event loop (QCoro queues it), never from inside the
    // request handler or the cancel call that settled it.
    void settled();

private:
    void settle()
    {
        // Set before the signal, so whatever the signal runs already finds the grant settled.
        _settled = true;
        Q_EMIT settled();
    }

    bool _settled = false;
    Json _grant;
    std::optional<QString> _failure;
};

// Strings, scopes and the cancel signal are taken by value because the coroutine outlives the call
// that started it, and references could dangle across a wait. `open` is a plain pointer: its
// object must live until the browser step has been awaited.
QCoro::Task<Json> doBrowserGrant(bool calendar, std::shared_ptr<GrantCancel> cancelled,
    QString clientId, UrlOpener *open, QStringList scopes, std::chrono::milliseconds limit)
{
    PendingGrant pending;
    // The verifier stays in this process until the grant is returned; only its SHA-256 travels in
    // the address. Its 64 characters lie within the 43 to 128 that PKCE allows.
    const QString verifier = _random(48);
    const QString state = _random(24);
    // The hash covers the verifier's text, not the random bytes behind it, as the S256 method
    // requires.
    const QString challenge = QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // Empty until the listener has its port. The handler reads it by reference, so it sees the
    // final value, which the grant must repeat exactly for the code exchange.
    QString redirect;

    // Declared after what it reads, so it closes (on every way out of here) before they go.
    LoopbackListener listener([&](const QString &path, const QUrlQuery &query) -> HttpAnswer {
        // Browsers also ask for paths such as /favicon.ico; those, and requests after the first
        // outcome, get a default answer and leave the grant alone.
        if (path != u"/" || pending.isSettled())
            return {};
        // Decoding restores the code as Google issued it: "4%2Fabc" becomes "4/abc".
        const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        const bool stateMatches = query.hasQueryItem(QStringLiteral("state"))
            && query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == state;
        const bool hasCode = query.hasQueryItem(QStringLiteral("code"));
        HttpAnswer page { 200, QByteArrayLiteral("text/html; charset=utf-8"),
            _page(stateMatches && hasCode).toUtf8() };
        // Anything on this computer can reach the port: a request without this grant's state
        // did not come from Google's page, so it is refused and the grant waits on.
        if (!stateMatches) {
            page.status = 400;
            return page;
        }
        // The page is written before the grant resumes: settling only queues its wake-up.
        if (!query.hasQueryItem(QStringLiteral("error")) && hasCode) {
            Json grant = Json::object();
            grant["code"] = code.toStdString();
            grant["codeVerifier"] = verifier.toStdString();
            grant["redirectUri"] = redirect.toStdString();
            grant["client"] = "desktop";
            if (calendar)
                grant["calendar"] = true;
            pending.succeed(std::move(grant));
        } else if (error == u"access_denied") {
            // Google sends this error when the user declines on its page, so it reads the same as
            // a cancel in the application.
            pending.fail(googleCancelledText());
        } else {
            pending.fail(
                QStringLiteral("Google a refusé la connexion (") + error + QStringLiteral(")."));
        }
        return page;
    });
    listener.listen();
    redirect = QStringLiteral("http://127.0.0.1:") + QString::number(listener.port());

    // `pending` is the context object, so the connection ends with this coroutine even if the
    // cancel signal lives longer.
    QObject::connect(cancelled.get(), &GrantCancel::completed, &pending,
        [&pending] { pending.fail(googleCancelledText()); });
    const QUrl address
        = authorisationAddress(calendar, clientId, redirect, scopes, challenge, state);
    QCoro::Task<bool> opening = open->open(address);
    const bool opened = co_await std::move(opening);
    if (!opened)
        throw FormatError(QStringLiteral("Le navigateur n’a pas pu s’ouvrir."));

    // A cancel completed before the connection above was made has emitted its signal unheard, so
    // the flag is checked too. If the grant is already settled, this changes nothing.
    if (cancelled->isCompleted())
        pending.fail(googleCancelledText());
    // Started only now, so the time taken to open the browser does not count against the limit.
    QTimer timeLimit;
    timeLimit.setSingleShot(true);
    QObject::connect(&timeLimit, &QTimer::timeout, &pending,
        [&pending] { pending.fail(QStringLiteral("La connexion Google a expiré. Réessayez.")); });
    timeLimit.start(limit);
    // The answer may have come while the browser was opening. Its signal is then already past, and
    // waiting for it would never end.
    if (!pending.isSettled()) {
        auto settled = qCoro(&pending, &PendingGrant::settled);
        co_await std::move(settled);
    }
    listener.close();
    co_return pending.take();
}

} // namespace

// The flag is set before the signal, so a slot that calls complete() again returns at once.
void GrantCancel::complete()
{
    if (_completed)
        return;
    _completed = true;
    Q_EMIT completed();
}

QCoro::Task<Json> browserGrant(bool calendar, std::shared_ptr<GrantCancel> cancelled,
    const QString &clientId, UrlOpener &open, const QStringList &scopes,
    std::chrono::milliseconds limit)
{
    // The references are copied into the coroutine's own parameters here, while the caller's
    // objects still exist.
    return doBrowserGrant(calendar, std::move(cancelled), clientId, &open, scopes, limit);
}

SystemGoogleAuth::SystemGoogleAuth(UrlOpener &opener)
    : _opener(opener)
{
}

QCoro::Task<Json> SystemGoogleAuth::grant(const Json &config, bool calendar)
{
    return doGrant(config, calendar);
}

QCoro::Task<Json> SystemGoogleAuth::doGrant(Json config, bool calendar)
{
    // Anything but an object counts as an empty configuration and so ends in the "not configured"
    // failure below.
    if (!config.is_object())
        config = Json::object();
    QStringList scopes;
    appendTexts(scopes, config, "identityScopes");
    if (calendar)
        appendTexts(scopes, config, "calendarScopes");
    const auto clientId = config.find("desktopClientId");
    // Null is treated as missing; textOf would otherwise turn it into a client id reading "null".
    if (clientId == config.end() || clientId->is_null())
        throw FormatError(QStringLiteral(
            "La connexion Google n’est pas configurée pour les ordinateurs sur ce serveur."));
    // A GrantCancel completes only once, so each grant needs a new one; a used one would make the
    // next grant fail at once.
    _cancelled = std::make_shared<GrantCancel>();
    // Only values from here on: the dialog that owns this object may close during the wait.
    auto granting = browserGrant(calendar, _cancelled, textOf(*clientId), _opener, scopes, _limit);
    co_return co_await std::move(granting);
}

// The signal stays here after its grant has ended. Completing it then reaches no grant, because
// the connection went with that grant's PendingGrant.
void SystemGoogleAuth::cancel()
{
    if (_cancelled)
        _cancelled->complete();
}

} // namespace toravel

#include "google_auth.moc"
