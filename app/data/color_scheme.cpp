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
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(service, path, interface,
                                                       QStringLiteral("Read"));
    read << group << key;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (reply.isError()) {
                    qCDebug(lcPlatform) << "no colour scheme from the portal:" << reply.error().message();
                    return;
                }
                if (!_heard)
                    take(reply.argumentAt(0));
            });
}

void PortalColorScheme::settingChanged(const QString &changedGroup, const QString &changedKey,
                                       const QDBusVariant &value)
{
    if (changedGroup != group || changedKey != key)
        return;
    _heard = true;
    take(value.variant());
}

void PortalColorScheme::take(const QVariant &value)
{
    const QVariant scheme = unwrapped(value);
    bool known = false;
    const uint number = scheme.toUInt(&known);
    const bool dark = known && number == 1;
    if (dark == _dark)
        return;
    _dark = dark;
    Q_EMIT changed();
}

} // namespace toravel
