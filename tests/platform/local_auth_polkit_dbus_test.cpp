/*
 * Runs the D-Bus polkit client against a fake authority and checks both directions of the
 * exchange. The fake owns polkit's service name on a connection of its own, while the client uses
 * the default session bus connection, so requests and replies are marshalled as they would be with
 * another process. A test scripts `result` or `errorName`, awaits the client and then reads the
 * recorded calls. The last test builds no fake and looks at a bus where nobody answers.
 */
#include "platform/local_auth_polkit.h"

#include "support/async.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QFile>

#include <unistd.h>

namespace toravel {
namespace {

struct AuthorizationResult {
    bool authorized = false;
    bool challenge = false;
    QMap<QString, QString> details;
};

} // namespace
} // namespace toravel

// Needs global scope and a complete type, hence the namespaces closed above and opened again
// below. It must also come before the first use in QVariant::fromValue.
Q_DECLARE_METATYPE(toravel::AuthorizationResult)

namespace toravel {
namespace {

using test::await;

// Writes one D-Bus structure of two booleans and a string map, (bba{ss}). The order is the wire
// format, so swapping the booleans would turn a challenge into an authorization.
QDBusArgument &operator<<(QDBusArgument &argument, const AuthorizationResult &result)
{
    argument.beginStructure();
    argument << result.authorized << result.challenge << result.details;
    argument.endStructure();
    return argument;
}

// The fake only sends this type, but qDBusRegisterMetaType needs both operators to compile.
const QDBusArgument &operator>>(const QDBusArgument &argument, AuthorizationResult &result)
{
    argument.beginStructure();
    argument >> result.authorized >> result.challenge >> result.details;
    argument.endStructure();
    return argument;
}

// org.freedesktop.PolicyKit1.Authority as polkitd exposes it, on its own connection to the
// private session bus, answering CheckAuthorization with what the test scripted.
class FakePolkit final : public QDBusVirtualObject {
public:
    // A request as it arrived. With a count of arguments other than five, only the signature is
    // filled in and the rest keeps its defaults.
    struct Call {
        QString signature;
        QString subjectKind;
        QVariantMap subject;
        QString actionId;
        QMap<QString, QString> details;
        quint32 flags = 0;
        QString cancellationId;
    };

    // The types are registered before a reply can need them, and the object is exported before the
    // name is taken, so whoever sees the name finds the object. registerService fails when the
    // name already has an owner; the fixture asserts on that.
    FakePolkit()
        : _bus(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("fake-polkit")))
    {
        qDBusRegisterMetaType<AuthorizationResult>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        _bus.registerVirtualObject(QStringLiteral("/org/freedesktop/PolicyKit1/Authority"), this);
        _registered = _bus.registerService(QStringLiteral("org.freedesktop.PolicyKit1"));
    }

    ~FakePolkit() override
    {
        _bus.unregisterService(QStringLiteral("org.freedesktop.PolicyKit1"));
        _bus.unregisterObject(QStringLiteral("/org/freedesktop/PolicyKit1/Authority"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-polkit"));
    }

    bool registered() const { return _registered; }

    QString introspect(const QString &) const override { return {}; }

    // Returning false leaves the error reply to QtDBus; returning true promises that a reply was
    // sent here.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.PolicyKit1.Authority")
            || message.member() != QLatin1String("CheckAuthorization"))
            return false;
        Call call;
        call.signature = message.signature();
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() == 5) {
            // Structures and maps arrive still marshalled and are read in wire order. The const
            // picks the reading overload of beginStructure; on a non-const argument it would be
            // the writing one.
            const auto subject = arguments[0].value<QDBusArgument>();
            subject.beginStructure();
            subject >> call.subjectKind >> call.subject;
            subject.endStructure();
            call.actionId = arguments[1].toString();
            arguments[2].value<QDBusArgument>() >> call.details;
            call.flags = arguments[3].toUInt();
            call.cancellationId = arguments[4].toString();
        }
        // Recorded before the reply goes out, so a test whose await has returned finds the call in
        // the list.
        calls.append(call);
        // A scripted error wins over `result`, whatever that holds.
        if (!errorName.isEmpty())
            connection.send(
                message.createErrorReply(errorName, QStringLiteral("scripted failure")));
        else
            connection.send(message.createReply(QVariant::fromValue(result)));
        return true;
    }

    AuthorizationResult result;
    QString errorName;
    QList<Call> calls;

private:
    QDBusConnection _bus;
    bool _registered = false;
};

class PolkitOverDBus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_polkit.registered()); }

    PolkitLocalAuth auth() const
    {
        return PolkitLocalAuth(
            std::make_shared<DBusPolkitAuthority>(QDBusConnection::sessionBus()));
    }

    FakePolkit _polkit;
};

TEST_F(PolkitOverDBus, AsksForThisProcessWithInteraction)
{
    _polkit.result = { true, false, {} };

    EXPECT_EQ(await(auth().authenticate(QStringLiteral("Déverrouiller"))), AuthOutcome::Succeeded);

    ASSERT_EQ(_polkit.calls.size(), 1);
    const FakePolkit::Call &call = _polkit.calls[0];
    EXPECT_EQ(call.signature, QStringLiteral("(sa{sv})sa{ss}us"));
    EXPECT_EQ(call.subjectKind, QStringLiteral("unix-process"));
    EXPECT_EQ(call.subject.value(QStringLiteral("pid")).toUInt(),
        quint32(QCoreApplication::applicationPid()));
    EXPECT_EQ(call.subject.value(QStringLiteral("uid")).toInt(), qint32(::getuid()));
    // The start time pins the pid to this very process.
    QFile stat(QStringLiteral("/proc/self/stat"));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray line = stat.readAll();
    // The process name may itself contain spaces and parentheses, so splitting starts after the
    // last ')' and its blank. Index 0 is then the third field of the file, and index 19 the
    // twenty-second, the start time.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    EXPECT_EQ(call.subject.value(QStringLiteral("start-time")).toULongLong(),
        fields.at(19).toULongLong());
    EXPECT_EQ(call.actionId, QStringLiteral("fr.toravel.Toravel.unlock"));
    EXPECT_EQ(
        call.details.value(QStringLiteral("polkit.message")), QStringLiteral("Déverrouiller"));
    EXPECT_EQ(call.flags, 1u);
    EXPECT_EQ(call.cancellationId, QString());
}

TEST_F(PolkitOverDBus, ReadsTheAnswerPolkitGives)
{
    _polkit.result
        = { false, false, { { QStringLiteral("polkit.dismissed"), QStringLiteral("true") } } };
    EXPECT_EQ(await(auth().authenticate(QStringLiteral("raison"))), AuthOutcome::CancelledByUser);

    _polkit.result = { false, true, {} };
    EXPECT_TRUE(await(auth().supported()));
    EXPECT_EQ(_polkit.calls.last().flags, 0u) << "the probe never brings up a dialog";

    // `result` still holds the challenge that has just counted as supported, so the false below
    // can only come from the error.
    _polkit.errorName = QStringLiteral("org.freedesktop.PolicyKit1.Error.Failed");
    EXPECT_FALSE(await(auth().supported())) << "action not registered";
}

// A plain TEST, so no FakePolkit is built and the name has no owner unless the bus already has a
// real one.
TEST(PolkitAbsentFromBus, OffersNoAuthentication)
{
    PolkitLocalAuth auth(std::make_shared<DBusPolkitAuthority>(QDBusConnection::sessionBus()));
    EXPECT_FALSE(await(auth.supported()));
}

} // namespace
} // namespace toravel
