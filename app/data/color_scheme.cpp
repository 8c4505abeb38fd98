/*
 * Follows the desktop's colour preference over the session bus. The constructor subscribes to the
 * change signal first and only then asks for the current value, so that a change between the two
 * is not missed. Both answers end in take(), which signals only when dark() flips. Without a
 * session bus neither is set up and the preference stays light.
 */
#include "data/color_scheme.h"

#include "core/logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace toravel {

namespace {
const auto service = QStringLiteral("org.freedesktop.portal.Desktop");
const auto path = QStringLiteral("/org/freedesktop/portal/desktop");
const auto interface = QStringLiteral("org.freedesktop.portal.Settings");
const auto group = QStringLiteral("org.freedesktop.appearance");
const auto key = QStringLiteral("color-scheme");
constexpr int readTimeoutMs = 3000;

// The portal's Read wraps the value in one more variant than SettingChanged does.
QVariant unwrapped(QVariant value)
{
    // A loop rather than a single step, so that both depths of wrapping end in the same bare
    // value.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}
} // namespace

PortalColorScheme::PortalColorScheme(QObject *parent)
    : ColorScheme(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The whole message is taken: a slot with a variant parameter may not resolve on a fresh
    // connection, before QtDBus has met that type.
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
        SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read
        = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << group << key;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *finished;
            if (reply.isError()) {
                qCDebug(lcPlatform)
                    << "no colour scheme from the portal:" << reply.error().message();
                return;
            }
            // The reply arrives later, from the event loop. If a signal came first, its value is
            // kept and this one, possibly older, is dropped.
            if (!_heard)
                take(reply.argumentAt(0));
        });
}

void PortalColorScheme::settingChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    // The signal serves other settings too. The size is tested first because the indexing after it
    // relies on three arguments.
    if (arguments.size() != 3 || arguments[0].toString() != group || arguments[1].toString() != key)
        return;
    _heard = true;
    take(arguments[2]);
}

void PortalColorScheme::take(const QVariant &value)
{
    const QVariant scheme = unwrapped(value);
    bool known = false;
    const uint number = scheme.toUInt(&known);
    // A value that is not a number leaves `known` false and counts as light. A move from 0 to 2 is
    // light both times, so it signals nothing.
    const bool dark = known && number == 1;
    if (dark == _dark)
        return;
    _dark = dark;
    Q_EMIT changed();
}

} // namespace toravel
