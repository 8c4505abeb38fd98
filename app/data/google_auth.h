#pragma once

#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace toravel {

class UrlOpener;

// The cancel signal of one browser grant: completes once, at the first complete().
class GrantCancel : public QObject {
    Q_OBJECT

public:
    bool isCompleted() const { return _completed; }
    void complete();

Q_SIGNALS:
    void completed();

private:
    bool _completed = false;
};

// How long the browser step waits for Google's answer once the browser has opened.
inline constexpr std::chrono::milliseconds browserGrantLimit = std::chrono::seconds(300);

// The browser step of a Google sign-in: the authorisation code flow with PKCE, answered on a
// one-shot listener on 127.0.0.1. Yields the grant {"code", "codeVerifier", "redirectUri",
// "client": "desktop"[, "calendar": true]}, which the server exchanges; the application never
// sees a Google token. The listener is closed on every way out.
// Fails (FormatError) when the browser does not open, on cancel, after `limit`, on an answer
// that does not carry this grant's state, and when Google refuses.
QCoro::Task<Json> browserGrant(bool calendar, std::shared_ptr<GrantCancel> cancelled,
    const QString &clientId, UrlOpener &open, const QStringList &scopes,
    std::chrono::milliseconds limit = browserGrantLimit);

// The browser sign-in service: one per sign-in dialog, one grant at a time.
class SystemGoogleAuth {
public:
    // The opener shows the address in the system's default browser; it must outlive every
    // grant.
    explicit SystemGoogleAuth(UrlOpener &opener);
    Q_DISABLE_COPY_MOVE(SystemGoogleAuth)

    // config is the server's Google configuration ("desktopClientId", "identityScopes",
    // "calendarScopes"); calendar adds the calendar scopes and asks for offline access.
    QCoro::Task<Json> grant(const Json &config, bool calendar);

    // Ends the grant under way, which then fails with "Connexion Google annulée."; does
    // nothing when no grant waits.
    void cancel();

    // A shorter wait for tests.
    void setTimeLimit(std::chrono::milliseconds limit) { _limit = limit; }

private:
    QCoro::Task<Json> doGrant(Json config, bool calendar);

    UrlOpener &_opener;
    std::shared_ptr<GrantCancel> _cancelled;
    std::chrono::milliseconds _limit = browserGrantLimit;
};

} // namespace toravel
