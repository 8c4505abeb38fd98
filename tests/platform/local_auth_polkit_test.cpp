/*
 * Checks how polkit's answers are read and when a second question is asked, with no polkit
 * involved. A table feeds hand-made replies to the two functions that interpret them. A scripted
 * authority then hands replies to PolkitLocalAuth in order and records each check, so the tests
 * can count the questions and compare their arguments. The last test goes through the D-Bus
 * authority on a connection that never opened.
 */
#include "platform/local_auth_polkit.h"

#include "support/async.h"

#include <gtest/gtest.h>

#include <QList>

namespace toravel {
namespace {

using test::await;

const QString notAuthorized = QStringLiteral("org.freedesktop.PolicyKit1.Error.NotAuthorized");

// Leaves the error fields untouched, which is what tells an answer from a failure() in these
// scripts.
PolkitReply answer(bool authorized, bool challenge, QMap<QString, QString> details = {})
{
    PolkitReply reply;
    reply.authorized = authorized;
    reply.challenge = challenge;
    reply.details = std::move(details);
    return reply;
}

PolkitReply failure(const QString &name)
{
    PolkitReply reply;
    reply.errorName = name;
    reply.errorMessage = QStringLiteral("scripted");
    return reply;
}

// The value counts as well as the key: a row below carries the same key with "false" and is read
// as a plain refusal.
const QMap<QString, QString> dismissed { { QStringLiteral("polkit.dismissed"),
    QStringLiteral("true") } };

// One reply with both of its readings, as the outcome of an authentication and as the result of a
// probe.
struct OutcomeRow {
    const char *name;
    PolkitReply reply;
    AuthOutcome outcome;
    bool offers; // what the same answer means for a check without interaction
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OutcomeRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const OutcomeRow &row, std::ostream *os)
{
    *os << row.name;
}

class PolkitReading : public ::testing::TestWithParam<OutcomeRow> { };

TEST_P(PolkitReading, MapsTheAnswer)
{
    EXPECT_EQ(polkitOutcome(GetParam().reply), GetParam().outcome);
    EXPECT_EQ(polkitOffersAuthentication(GetParam().reply), GetParam().offers);
}

// The challenge row is where the readings part: after an authentication it means NoPasswordSet,
// while for a probe it means that polkit would ask, so it offers authentication. Among the errors
// only Cancelled has an outcome of its own. The row names become part of the test names, so they
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Answers, PolkitReading,
    ::testing::Values(
        OutcomeRow { "authorized", answer(true, false), AuthOutcome::Succeeded, true },
        OutcomeRow {
            "challengeWithoutAgent", answer(false, true), AuthOutcome::NoPasswordSet, true },
        OutcomeRow {
            "dismissed", answer(false, false, dismissed), AuthOutcome::CancelledByUser, false },
        OutcomeRow { "wrongPassword", answer(false, false), AuthOutcome::NotAuthenticated, false },
        OutcomeRow { "dismissedOnlyWhenTrue",
            answer(
                false, false, { { QStringLiteral("polkit.dismissed"), QStringLiteral("false") } }),
            AuthOutcome::NotAuthenticated, false },
        OutcomeRow { "cancelledCheck",
            failure(QStringLiteral("org.freedesktop.PolicyKit1.Error.Cancelled")),
            AuthOutcome::CancelledBySystem, false },
        OutcomeRow { "actionNotRegistered",
            failure(QStringLiteral("org.freedesktop.PolicyKit1.Error.Failed")),
            AuthOutcome::OtherFailure, false },
        OutcomeRow { "noPolkitOnTheBus",
            failure(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")),
            AuthOutcome::OtherFailure, false },
        OutcomeRow { "noSystemBus",
            failure(QStringLiteral("org.freedesktop.DBus.Error.Disconnected")),
            AuthOutcome::OtherFailure, false }),
    [](const auto &info) { return std::string(info.param.name); });

// Answers in turn what the test scripted and remembers every check.
class ScriptedAuthority final : public PolkitAuthority {
public:
    struct Check {
        QString actionId;
        QMap<QString, QString> details;
        bool interactive;
    };

    // The arguments are taken by value, so they live in the coroutine's frame and do not depend on
    // the caller's variables.
    QCoro::Task<PolkitReply> check(
        QString actionId, QMap<QString, QString> details, bool allowInteraction) override
    {
        checks.append({ actionId, details, allowInteraction });
        // A check beyond the script gets a failure, since takeFirst must not be called on an empty
        // list. An unexpected question therefore shows up in the outcome or in the size of
        // `checks`.
        co_return replies.isEmpty() ? failure(QStringLiteral("org.freedesktop.DBus.Error.NoReply"))
                                    : replies.takeFirst();
    }

    QList<PolkitReply> replies;
    QList<Check> checks;
};

TEST(PolkitLocalAuth, ProbesWithoutInteractionForOurAction)
{
    auto authority = std::make_shared<ScriptedAuthority>();
    // One reply for each probe below: a challenge is support, a bare refusal is not, and neither
    // is an error. The last error is the one that makes authenticate ask twice; a probe must not,
    // or the count would be above three.
    authority->replies = { answer(false, true), answer(false, false), failure(notAuthorized) };
    PolkitLocalAuth auth(authority);

    EXPECT_TRUE(await(auth.supported()));
    EXPECT_FALSE(await(auth.supported())) << "an action the user can never obtain";
    EXPECT_FALSE(await(auth.supported()));
    ASSERT_EQ(authority->checks.size(), 3);
    EXPECT_EQ(authority->checks[0].actionId, QStringLiteral("fr.toravel.Toravel.unlock"));
    EXPECT_FALSE(authority->checks[0].interactive);
    EXPECT_TRUE(authority->checks[0].details.isEmpty());
}

TEST(PolkitLocalAuth, ShowsTheReasonWherePolkitTakesIt)
{
    auto authority = std::make_shared<ScriptedAuthority>();
    authority->replies = { answer(true, false) };
    // The second argument replaces the action id that the probe test sees by default.
    PolkitLocalAuth auth(authority, QStringLiteral("test.action"));

    EXPECT_EQ(await(auth.authenticate(QStringLiteral("Déverrouiller les données Toravel de Léa"))),
        AuthOutcome::Succeeded);
    ASSERT_EQ(authority->checks.size(), 1);
    EXPECT_TRUE(authority->checks[0].interactive);
    EXPECT_EQ(authority->checks[0].actionId, QStringLiteral("test.action"));
    EXPECT_EQ(authority->checks[0].details.value(QStringLiteral("polkit.message")),
        QStringLiteral("Déverrouiller les données Toravel de Léa"));
}

TEST(PolkitLocalAuth, AsksAgainWithoutTheReasonWhenPolkitRefusesDetails)
{
    auto authority = std::make_shared<ScriptedAuthority>();
    // The first check carries the reason and is refused with NotAuthorized; the second leaves it
    // out and stays interactive. The outcome comes from the second reply alone, here a dismissal.
    authority->replies = { failure(notAuthorized), answer(false, false, dismissed) };
    PolkitLocalAuth auth(authority);

    EXPECT_EQ(await(auth.authenticate(QStringLiteral("raison"))), AuthOutcome::CancelledByUser);
    ASSERT_EQ(authority->checks.size(), 2);
    EXPECT_FALSE(authority->checks[0].details.isEmpty());
    EXPECT_TRUE(authority->checks[1].details.isEmpty());
    EXPECT_TRUE(authority->checks[1].interactive);
}

TEST(PolkitLocalAuth, OtherFailuresAreNotRetried)
{
    auto authority = std::make_shared<ScriptedAuthority>();
    // The second reply is there to give a retry away: with one, the outcome would be Succeeded and
    // two checks would be recorded.
    authority->replies = { failure(QStringLiteral("org.freedesktop.PolicyKit1.Error.Failed")),
        answer(true, false) };
    PolkitLocalAuth auth(authority);

    EXPECT_EQ(await(auth.authenticate(QStringLiteral("raison"))), AuthOutcome::OtherFailure);
    EXPECT_EQ(authority->checks.size(), 1);
}

TEST(DBusPolkitAuthority, ABusThatCannotBeReachedOffersNoAuthentication)
{
    // The socket path does not exist, so Qt returns a connection object that is not connected. The
    // assertion below makes sure of that, as the test would prove nothing on a live bus.
    const QDBusConnection nowhere
        = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/toravel-test-bus"),
            QStringLiteral("toravel-no-bus"));
    ASSERT_FALSE(nowhere.isConnected());
    PolkitLocalAuth auth(std::make_shared<DBusPolkitAuthority>(nowhere));

    EXPECT_FALSE(await(auth.supported()));
    EXPECT_EQ(await(auth.authenticate(QStringLiteral("raison"))), AuthOutcome::OtherFailure);
    // Qt keeps a named connection in its own table until it is removed by name, even one that
    // never opened.
    QDBusConnection::disconnectFromBus(QStringLiteral("toravel-no-bus"));
}

} // namespace
} // namespace toravel
