/*
 * Remembers accounts as profile maps and derives the identity that names them. identityOf first
 * reduces the address to its origin through originOf, so letter case, path and a written default
 * port do not change the digest. fromProfile takes the identity as given and does not check it
 * against the profile, while toReopen chooses among accounts that are already built. A profile
 * lacking an essential member yields nothing, but an unreadable moment is merely dropped.
 */
#include "core/device_account.h"

#include <QCryptographicHash>
#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

// A missing key, a value of another type and a stored empty text all come back empty, so callers
// cannot tell them apart.
QString textOf(const Json &map, const char *key)
{
    if (!map.is_object())
        return {};
    const auto found = map.find(key);
    if (found == map.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

// Settles what the getters promise: the user is a map, if only an empty one, and a moment that is
// present is valid.
DeviceAccount::DeviceAccount(
    QString identity, QString endpoint, Json user, std::optional<QDateTime> opened, bool signedOut)
    : _identity(std::move(identity))
    , _endpoint(std::move(endpoint))
    , _user(user.is_object() ? std::move(user) : Json::object())
    , _opened(opened && opened->isValid() ? std::move(opened) : std::nullopt)
    , _signedOut(signedOut)
{
}

QString DeviceAccount::userId() const
{
    return textOf(_user, "id");
}

QString DeviceAccount::userName() const
{
    return textOf(_user, "name");
}

std::optional<QString> DeviceAccount::originOf(const QString &address)
{
    const QUrl url(address);
    // An address typed without its scheme parses as a path, so its host is empty and it ends here.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    int defaultPort = 0;
    if (scheme == u"https"_s)
        defaultPort = 443;
    else if (scheme == u"http"_s)
        defaultPort = 80;
    else
        return std::nullopt;

    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(url.host().toLower());
    // QUrl keeps a port that was written out even when it is the scheme's default.
    const int port = url.port();
    // After https, 443 is dropped while 8443 stays, and so does 80, which is the default of the
    // other scheme only.
    if (port != -1 && port != defaultPort)
        origin.setPort(port);
    return origin.toString(QUrl::FullyEncoded);
}

QString DeviceAccount::identityOf(const QString &address, const QString &userId)
{
    const std::optional<QString> origin = originOf(address);
    if (!origin)
        throw FormatError(u"Adresse du serveur invalide."_s);
    // The digest covers this exact text: another separator or origin format would give known
    // accounts a new identity, and their files would no longer be found under it.
    const QByteArray digest = QCryptographicHash::hash(
        (*origin + u"|user:"_s + userId).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

std::optional<DeviceAccount> DeviceAccount::toReopen(const QList<DeviceAccount> &accounts)
{
    const DeviceAccount *held = nullptr;
    for (const DeviceAccount &account : accounts) {
        // An account without a known moment is passed over too, so a list of such accounts reopens
        // nothing.
        if (account.signedOut() || !account.opened())
            continue;
        // At an equal moment the earlier account stays.
        if (!held || *account.opened() > *held->opened())
            held = &account;
    }
    if (!held)
        return std::nullopt;
    return *held;
}

std::optional<DeviceAccount> DeviceAccount::fromProfile(
    const QString &identity, const Json &profile)
{
    if (!profile.is_object())
        return std::nullopt;
    const auto google = profile.find("google");
    const auto endpoint = profile.find("endpoint");
    const auto user = profile.find("user");
    // The comparison is with the boolean: a text "true" or a number 1 does not pass.
    if (google == profile.end() || *google != true || endpoint == profile.end()
        || !endpoint->is_string() || user == profile.end() || !user->is_object())
        return std::nullopt;

    std::optional<QDateTime> opened;
    const QString openedText = textOf(profile, "opened");
    if (!openedText.isEmpty()) {
        const QDateTime moment = QDateTime::fromString(openedText, Qt::ISODateWithMs);
        if (moment.isValid())
            opened = moment;
    }
    const auto signedOut = profile.find("signedOut");
    return DeviceAccount(identity, QString::fromStdString(endpoint->get<std::string>()), *user,
        opened, signedOut != profile.end() && *signedOut == true);
}

Json DeviceAccount::toProfile() const
{
    Json profile = Json::object();
    profile["user"] = _user;
    profile["google"] = true;
    profile["endpoint"] = _endpoint.toStdString();
    // In UTC the text reads back as the same moment even if the device has changed time zone.
    if (_opened)
        profile["opened"] = _opened->toUTC().toString(Qt::ISODateWithMs).toStdString();
    if (_signedOut)
        profile["signedOut"] = true;
    return profile;
}

SignedOutAccount::SignedOutAccount()
    : UserError(u"Vous vous êtes déconnecté de ce compte sur cet appareil : reconnectez-vous "
                u"avec Google pour l’ouvrir."_s)
{
}

} // namespace toravel
