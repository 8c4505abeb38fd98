/*
 * Authenticates the user by asking polkit, over D-Bus, whether this process may perform an action.
 * DBusPolkitAuthority describes the process, sends CheckAuthorization and turns the answer or the
 * D-Bus error into a PolkitReply. PolkitLocalAuth calls it without interaction to learn whether
 * authentication is possible, and with interaction to carry it out; two free functions then
 * translate the reply. The custom D-Bus types must be registered before a call is sent, which the
 * DBusPolkitAuthority constructor sees to.
 */
#include "platform/local_auth_polkit.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QCoro/QCoroDBus>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>

#include <limits>
#include <optional>

#include <unistd.h>

namespace toravel {

namespace {

using Details = QMap<QString, QString>;

// polkit's "unix-process" subject: the process asking, named so that a recycled pid can
// never stand in for it.
struct PolkitSubject {
    QString kind;
    QVariantMap details;
};

} // namespace
} // namespace toravel

// This macro has to stand outside any namespace, which is why the namespaces close above and
// reopen below.
Q_DECLARE_METATYPE(toravel::PolkitSubject)

namespace toravel {
namespace {

const QString polkitErrorNotAuthorized
    = QStringLiteral("org.freedesktop.PolicyKit1.Error.NotAuthorized");
const QString polkitErrorCancelled = QStringLiteral("org.freedesktop.PolicyKit1.Error.Cancelled");
constexpr quint32 allowUserInteraction = 0x1;

// The start time of this process in clock ticks since boot (field 22 of /proc/self/stat).
std::optional<quint64> processStartTime()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name (field 2) is in parentheses and may itself hold spaces or ')'.
    const qsizetype end = line.lastIndexOf(')');
    if (end < 0)
        return std::nullopt;
    // Skips the parenthesis and the space after it, so the list starts at field 3. In "123 (a) b)
    // S 1 ..." the last ')' is the one before S, and S becomes element 0.
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    // Field 22 is therefore element 19, and the list needs at least 20 elements.
    constexpr qsizetype startTimeIndex = 22 - 3; // fields after the name start at field 3
    if (fields.size() <= startTimeIndex)
        return std::nullopt;
    bool ok = false;
    const quint64 ticks = fields.at(startTimeIndex).toULongLong(&ok);
    return ok ? std::optional<quint64>(ticks) : std::nullopt;
}

// The variants carry exact integer types because D-Bus transmits the type with the value: uint32
// for pid, int32 for uid, uint64 for start-time. When the start time cannot be read, the entry is
// left out rather than sent as zero.
PolkitSubject thisProcess()
{
    PolkitSubject subject { QStringLiteral("unix-process"), {} };
    subject.details.insert(QStringLiteral("pid"),
        QVariant::fromValue<quint32>(quint32(QCoreApplication::applicationPid())));
    subject.details.insert(QStringLiteral("uid"), QVariant::fromValue<qint32>(qint32(::getuid())));
    if (const auto start = processStartTime())
        subject.details.insert(QStringLiteral("start-time"), QVariant::fromValue<quint64>(*start));
    return subject;
}

// Writes the subject as the D-Bus structure (sa{sv}). The order of the members is the wire order,
// so the reading operator below must match it.
QDBusArgument &operator<<(QDBusArgument &argument, const PolkitSubject &subject)
{
    argument.beginStructure();
    argument << subject.kind << subject.details;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PolkitSubject &subject)
{
    argument.beginStructure();
    argument >> subject.kind >> subject.details;
    argument.endStructure();
    return argument;
}

// The static makes registration run once, however many authorities are constructed.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PolkitSubject>();
        qDBusRegisterMetaType<Details>();
        return true;
    }();
    Q_UNUSED(registered)
}

// The result (bba{ss}): authorized, challenge, details.
PolkitReply readResult(const QDBusMessage &reply)
{
    PolkitReply result;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // answered() tests only for an empty errorName, so a failed call must never leave it
        // empty; a general D-Bus error name fills the gap.
        result.errorName = reply.errorName().isEmpty()
            ? QStringLiteral("org.freedesktop.DBus.Error.Failed")
            : reply.errorName();
        result.errorMessage = reply.errorMessage();
        return result;
    }
    // The signature is checked before anything is extracted, since the reads below rely on exactly
    // two booleans and a string map. A mismatch is reported like a failed call.
    if (reply.signature() != QLatin1String("(bba{ss})") || reply.arguments().size() != 1) {
        result.errorName = QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature");
        result.errorMessage = QStringLiteral("unexpected answer of signature ") + reply.signature();
        return result;
    }
    const auto argument = reply.arguments().at(0).value<QDBusArgument>();
    argument.beginStructure();
    argument >> result.authorized >> result.challenge >> result.details;
    argument.endStructure();
    return result;
}

} // namespace

DBusPolkitAuthority::DBusPolkitAuthority(QDBusConnection bus)
    : _bus(std::move(bus))
{
    registerTypes();
}

QCoro::Task<PolkitReply> DBusPolkitAuthority::check(
    QString actionId, Details details, bool allowInteraction)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.PolicyKit1"),
        QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
        QStringLiteral("org.freedesktop.PolicyKit1.Authority"),
        QStringLiteral("CheckAuthorization"));
    call << QVariant::fromValue(thisProcess()) << actionId << QVariant::fromValue(details)
         << quint32(allowInteraction ? allowUserInteraction : 0) << QString();
    // The user takes the time he needs in front of the agent's dialog.
    const int timeout = allowInteraction ? std::numeric_limits<int>::max() : -1;
    // A copy held by the coroutine: nothing after the wait touches this object.
    QDBusConnection bus = _bus;
    QDBusPendingCall pending = bus.asyncCall(call, timeout);
    const QDBusMessage reply = co_await pending;
    co_return readResult(reply);
}

bool polkitOffersAuthentication(const PolkitReply &probe)
{
    return probe.answered() && (probe.authorized || probe.challenge);
}

// The order of the tests matters: the flags mean something only when polkit answered, and a
// standing challenge must be ruled out before a refusal is read as dismissed or not recognised.
AuthOutcome polkitOutcome(const PolkitReply &reply)
{
    if (!reply.answered())
        return reply.errorName == polkitErrorCancelled ? AuthOutcome::CancelledBySystem
                                                       : AuthOutcome::OtherFailure;
    if (reply.authorized)
        return AuthOutcome::Succeeded;
    // After an interactive check, a challenge left standing means no agent could ask the
    // user: the desktop offers no way to authenticate.
    if (reply.challenge)
        return AuthOutcome::NoPasswordSet;
    if (reply.details.value(QStringLiteral("polkit.dismissed")) == QLatin1String("true"))
        return AuthOutcome::CancelledByUser;
    return AuthOutcome::NotAuthenticated;
}

QString PolkitLocalAuth::defaultAction()
{
    return QStringLiteral(TORAVEL_POLKIT_ACTION);
}

PolkitLocalAuth::PolkitLocalAuth(std::shared_ptr<PolkitAuthority> authority, QString actionId)
    : _authority(std::move(authority))
    , _actionId(std::move(actionId))
{
}

QCoro::Task<bool> PolkitLocalAuth::supported()
{
    // The local shared pointer keeps the authority alive while the check is pending, even if this
    // object is destroyed meanwhile.
    const std::shared_ptr<PolkitAuthority> authority = _authority;
    QCoro::Task<PolkitReply> checking = authority->check(_actionId, {}, false);
    const PolkitReply probe = co_await std::move(checking);
    if (!probe.answered())
        qCInfo(lcPlatform) << "no local authentication through polkit:" << probe.errorName
                           << probe.errorMessage;
    co_return polkitOffersAuthentication(probe);
}

QCoro::Task<AuthOutcome> PolkitLocalAuth::authenticate(QString reason)
{
    const std::shared_ptr<PolkitAuthority> authority = _authority;
    // Copied for the same reason as the authority: the second check below starts after a
    // suspension and must not read members.
    const QString actionId = _actionId;
    // polkit shows the reason in its dialog only for callers it trusts with details; it
    // refuses the whole check from the others, which then get the action's own message.
    Details withReason;
    withReason.insert(QStringLiteral("polkit.message"), reason);
    QCoro::Task<PolkitReply> checking = authority->check(actionId, withReason, true);
    PolkitReply reply = co_await std::move(checking);
    // Only this error leads to another attempt, made once and without details. If it is refused
    // too, the outcome is OtherFailure.
    if (reply.errorName == polkitErrorNotAuthorized) {
        QCoro::Task<PolkitReply> again = authority->check(actionId, {}, true);
        reply = co_await std::move(again);
    }
    // Failures are logged with the D-Bus names here because the returned outcome no longer carries
    // them.
    if (!reply.answered())
        qCWarning(lcPlatform) << "polkit check failed:" << reply.errorName << reply.errorMessage;
    co_return polkitOutcome(reply);
}

} // namespace toravel
