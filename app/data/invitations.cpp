/*
 * Finds invitation tokens in free text, builds the links that carry them, and keeps what the
 * system hands over until it is collected. The inbox belongs to the single SystemBridge: receive()
 * appends and signals, and takeAll() empties it for whoever reacts.
 */
#include "data/invitations.h"

#include "core/device_account.h"
#include "data/system.h"

#include <QUrl>

#include <algorithm>
#include <utility>

namespace toravel {

namespace {

constexpr qsizetype tokenLength = 48;

bool isTokenDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

} // namespace

std::optional<QString> invitationToken(const QString &text)
{
    const QString folded = text.trimmed().toLower();
    qsizetype run = 0;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        // Any other character restarts the count. A run that reaches 48 at index 59 gives the
        // characters from index 12 on.
        run = isTokenDigit(folded.at(i)) ? run + 1 : 0;
        if (run == tokenLength)
            return folded.mid(i + 1 - tokenLength, tokenLength);
    }
    return std::nullopt;
}

bool isInvitationToken(const QString &token)
{
    // Nothing is trimmed or lower-cased here, so a token with capitals fails, though
    // invitationToken would accept it.
    return token.size() == tokenLength && std::all_of(token.begin(), token.end(), isTokenDigit);
}

std::optional<QString> invitationLink(const QString &server, const QString &token)
{
    if (QUrl(server).scheme().compare(u"https", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const std::optional<QString> origin = DeviceAccount::originOf(server);
    if (!origin)
        return std::nullopt;
    // What follows "#" is a fragment, which browsers do not send in the request.
    return *origin + QStringLiteral("/rejoindre#") + token;
}

SystemBridge &SystemBridge::instance()
{
    static SystemBridge bridge;
    return bridge;
}

const QList<Received> &SystemBridge::inbox()
{
    return instance()._inbox;
}

void SystemBridge::receive(Received item)
{
    SystemBridge &bridge = instance();
    bridge._inbox.append(std::move(item));
    Q_EMIT bridge.changed();
}

QList<Received> SystemBridge::takeAll()
{
    SystemBridge &bridge = instance();
    // Emptied before the signal, so a listener that calls takeAll() again gets an empty list and
    // causes no further signal.
    QList<Received> taken = std::exchange(bridge._inbox, {});
    if (!taken.isEmpty())
        Q_EMIT bridge.changed();
    return taken;
}

QCoro::Task<Json> SystemBridge::device()
{
    Json description = Json::object();
    description["name"] = systemInfo::deviceName().toStdString();
    description["platform"] = systemInfo::platformName().toStdString();
    co_return description;
}

} // namespace toravel
