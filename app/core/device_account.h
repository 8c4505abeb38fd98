#pragma once

#include "core/errors.h"
#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace toravel {

// An account remembered on this computer: its profile, vault and keychain item are all named
// after its identity.
class DeviceAccount {
public:
    DeviceAccount(QString identity, QString endpoint, Json user,
        std::optional<QDateTime> opened = std::nullopt, bool signedOut = false);

    // 64 lower-case hexadecimal characters; the stem of the account's file names.
    const QString &identity() const { return _identity; }
    // The server's address as the profile remembers it.
    const QString &endpoint() const { return _endpoint; }
    // The user map the server gave at sign-in (always a map).
    const Json &user() const { return _user; }
    // The user's "id" and "name" as text; empty when missing or not text.
    QString userId() const;
    QString userName() const;
    const std::optional<QDateTime> &opened() const { return _opened; }
    bool signedOut() const { return _signedOut; }

    // The identity of user `userId` on the server at `address`: the SHA-256 of the server's
    // origin, "|user:" and the id. Throws FormatError for an address without an origin.
    static QString identityOf(const QString &address, const QString &userId);
    // "scheme://host[:port]" in lower case, the port only when it is not the scheme's default;
    // nothing unless the address is http or https with a host.
    static std::optional<QString> originOf(const QString &address);
    // The account to reopen at start: the one opened last, signed-out accounts left out.
    static std::optional<DeviceAccount> toReopen(const QList<DeviceAccount> &accounts);

    // The account a profile file describes, or nothing when the profile does not fit (not a
    // map, "google" not true, "endpoint" not text, "user" not a map).
    static std::optional<DeviceAccount> fromProfile(const QString &identity, const Json &profile);
    // The profile file's map: "user", "google", "endpoint", then "opened" (UTC ISO 8601) when
    // known and "signedOut" only when true.
    Json toProfile() const;

private:
    QString _identity;
    QString _endpoint;
    Json _user;
    std::optional<QDateTime> _opened;
    bool _signedOut = false;
};

// Opening an account the user signed out of on this device needs a new sign-in.
class SignedOutAccount : public UserError {
public:
    SignedOutAccount();
};

} // namespace toravel
