/*
 * Drives PortalColorScheme over a session bus against a fake settings portal living in the same
 * process. The fake answers the first read through its exported slot and sends later changes as
 * SettingChanged signals, both on a second, named connection. Replies and signals arrive through
 * the event loop, so the tests wait for a state instead of checking it at once.
 */
#include "data/color_scheme.h"

#include "support/async.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace toravel {
namespace {

const auto portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const auto portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const auto settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The desktop portal's settings, offered on the private test bus by a connection of its own,
// as another process would.
QDBusConnection portalBus()
{
    // Qt returns the existing connection for a name already in use, so registering, announcing and
    // cleaning up all act on the same one.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
}

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;

public Q_SLOTS:
    // Like the real portal, the value comes wrapped in one more variant.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group != u"org.freedesktop.appearance" || key != u"color-scheme")
            return QDBusVariant(QVariant());
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }

public:
    // A plain public method, not a slot, so ExportAllSlots leaves it off the bus. The signal
    // carries the value in a single extra variant, one less than Read returns.
    void announce(const QString &group, const QString &key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        portalBus().send(signal);
    }
};

class PortalColorSchemeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The object and name must go after each test: the connection outlives the fixture, and
        // the test without a portal needs the name free.
        QDBusConnection bus = portalBus();
        bus.unregisterObject(portalPath);
        bus.unregisterService(portalService);
    }
    void offerPortal()
    {
        QDBusConnection bus = portalBus();
        // The object is registered before the name, so whoever sees the service appear can already
        // call it.
        ASSERT_TRUE(bus.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(portalService));
    }

    FakePortal portal;
};

TEST_F(PortalColorSchemeTest, ReadsTheDesktopPreferenceAndFollowsItsChanges)
{
    portal.scheme = 1;
    offerPortal();
    PortalColorScheme scheme;
    // The spy is in place before the event loop delivers the first answer, so the initial switch
    // to dark is counted.
    QSignalSpy changes(&scheme, &ColorScheme::changed);
    ASSERT_TRUE(test::waitUntil([&] { return scheme.dark(); }));

    portal.announce(
        QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2);
    ASSERT_TRUE(test::waitUntil([&] { return !scheme.dark(); }));
    // Another group with the same key must be ignored. If it counted, the scheme would go dark
    // here and light again at the 0, giving five changes instead of three.
    portal.announce(QStringLiteral("org.freedesktop.other"), QStringLiteral("color-scheme"), 1);
    portal.announce(
        QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0);
    portal.announce(
        QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
    ASSERT_TRUE(test::waitUntil([&] { return scheme.dark(); }));
    EXPECT_EQ(changes.count(), 3) << "dark, light, dark: no preference stays light";
}

TEST_F(PortalColorSchemeTest, IsLightWhenNoPortalAnswers)
{
    PortalColorScheme scheme;
    QSignalSpy changes(&scheme, &ColorScheme::changed);
    EXPECT_FALSE(changes.wait(300));
    EXPECT_FALSE(scheme.dark());
}

} // namespace
} // namespace toravel

#include "color_scheme_dbus_test.moc"
