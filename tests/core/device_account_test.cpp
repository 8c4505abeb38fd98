/*
 * Checks how a device account gets its identity, which account of a list is reopened, and how an
 * account is written to a JSON profile and read back. An address is first reduced to its origin,
 * and the identity is a SHA-256 of that origin and the user id, so two spellings of one server
 * lead to one account. The profile tests write with toProfile, read with fromProfile, then break
 * one key of a good profile per check to separate faults that lose the account from faults that
 * lose one field. The tests share the two small builders below and no state.
 */
#include "core/device_account.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

QDateTime at(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

// Endpoint and name are fixed and the identity doubles as the user id, so the reopening rows
// differ only in what decides them: identity, opening moment and signed-out flag.
DeviceAccount account(
    const QString &identity, std::optional<QDateTime> opened, bool signedOut = false)
{
    return DeviceAccount(identity, u"https://toravel.example"_s,
        Json { { "id", identity.toStdString() }, { "name", "Léa" } }, opened, signedOut);
}

TEST(DeviceAccountTest, identityIsTheHashOfOriginAndUser)
{
    const QString identity = DeviceAccount::identityOf(u"https://toravel.example"_s, u"u1"_s);
    // The anchors \A and \z leave no room for a trailing newline. A SHA-256 digest is 32 bytes,
    // hence 64 hexadecimal digits, in lower case.
    EXPECT_TRUE(QRegularExpression(u"\\A[0-9a-f]{64}\\z"_s).match(identity).hasMatch());
    // The digest is computed from a literal rather than through originOf, so this pins the exact
    // hashed text: origin, a bar, "user:" and the id. Another spelling would give existing
    // accounts new identities.
    const QByteArray expected
        = QCryptographicHash::hash("https://toravel.example|user:u1", QCryptographicHash::Sha256)
              .toHex();
    EXPECT_EQ(identity, QString::fromLatin1(expected));
}

TEST(DeviceAccountTest, originOf)
{
    // An origin is scheme, host and port, in lower case. A port is dropped only when it is the
    // default of its own scheme: 443 disappears from https but stays on http. An address with
    // another scheme or without a host has no origin.
    const struct {
        const char *name;
        QString address;
        std::optional<QString> origin;
    } cases[] {
        { "plain", u"https://toravel.example"_s, u"https://toravel.example"_s },
        { "trailing slash", u"https://toravel.example/"_s, u"https://toravel.example"_s },
        { "path, query and fragment", u"https://toravel.example/api/v1?x=1#y"_s,
            u"https://toravel.example"_s },
        { "case", u"HTTPS://Toravel.EXAMPLE/"_s, u"https://toravel.example"_s },
        { "explicit default port", u"https://toravel.example:443/"_s,
            u"https://toravel.example"_s },
        { "explicit http default port", u"http://localhost:80"_s, u"http://localhost"_s },
        { "other port", u"https://toravel.example:8443/x"_s, u"https://toravel.example:8443"_s },
        { "https port on http", u"http://localhost:443"_s, u"http://localhost:443"_s },
        { "user information dropped", u"https://me:pw@toravel.example"_s,
            u"https://toravel.example"_s },
        { "ipv6", u"http://[::1]:8080/"_s, u"http://[::1]:8080"_s },
        { "other scheme", u"ftp://toravel.example"_s, std::nullopt },
        { "no host", u"https:///path"_s, std::nullopt },
        { "relative", u"toravel.example"_s, std::nullopt },
        { "empty", QString(), std::nullopt },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DeviceAccount::originOf(row.address), row.origin);
    }
}

TEST(DeviceAccountTest, identityFollowsTheOriginOnly)
{
    // The first two addresses below differ from this one by a slash, a default port or a path and
    // share its hash. A change of port, scheme, host or user gives another.
    const QString base = DeviceAccount::identityOf(u"https://toravel.example"_s, u"u1"_s);
    EXPECT_EQ(DeviceAccount::identityOf(u"https://toravel.example/"_s, u"u1"_s), base);
    EXPECT_EQ(DeviceAccount::identityOf(u"https://toravel.example:443/app"_s, u"u1"_s), base);
    EXPECT_NE(DeviceAccount::identityOf(u"https://toravel.example:8443"_s, u"u1"_s), base);
    EXPECT_NE(DeviceAccount::identityOf(u"http://toravel.example"_s, u"u1"_s), base);
    EXPECT_NE(DeviceAccount::identityOf(u"https://other.example"_s, u"u1"_s), base);
    EXPECT_NE(DeviceAccount::identityOf(u"https://toravel.example"_s, u"u2"_s), base);
    // An address without an origin throws, so no identity is made from it.
    EXPECT_THROW(DeviceAccount::identityOf(u"ftp://toravel.example"_s, u"u1"_s), FormatError);
}

TEST(DeviceAccountTest, toReopenTakesTheLastOpenedAccount)
{
    const QDateTime early = at(u"2025-03-01T08:00:00.000Z"_s);
    const QDateTime late = at(u"2025-03-02T08:00:00.000Z"_s);
    // An absent account becomes an empty string, which lets each row compare plain identities. No
    // row uses an empty identity, so the two cannot be confused.
    const auto reopen = [](const QList<DeviceAccount> &accounts) {
        const std::optional<DeviceAccount> held = DeviceAccount::toReopen(accounts);
        return held ? held->identity() : QString();
    };

    EXPECT_EQ(reopen({}), QString());
    // Signed-out accounts are passed over even when they have an opening moment.
    EXPECT_EQ(reopen({ account(u"a"_s, late, true), account(u"b"_s, early, true) }), QString());
    EXPECT_EQ(reopen({ account(u"a"_s, std::nullopt), account(u"b"_s, std::nullopt) }), QString());
    // On equal moments the first account of the list wins.
    EXPECT_EQ(reopen({ account(u"a"_s, early), account(u"b"_s, early) }), u"a"_s);
    // "b" was opened a day later but is signed out, so the earlier "a" is taken.
    EXPECT_EQ(reopen({ account(u"a"_s, early), account(u"b"_s, late, true) }), u"a"_s);
    EXPECT_EQ(
        reopen({ account(u"a"_s, early), account(u"b"_s, std::nullopt), account(u"c"_s, late) }),
        u"c"_s);
    EXPECT_EQ(reopen({ account(u"a"_s, late), account(u"b"_s, early) }), u"a"_s);
    EXPECT_EQ(reopen({ account(u"a"_s, QDateTime()) }), QString())
        << "an invalid moment counts as no opening";
}

TEST(DeviceAccountTest, profileRoundTrip)
{
    // The opening is given at +01:00 on purpose: the profile must hold the same moment in UTC,
    // 09:04:05.120 becoming 08:04:05.120Z.
    const DeviceAccount opened(u"id1"_s, u"https://toravel.example"_s,
        Json { { "id", "u1" }, { "name", "Léa" } }, at(u"2025-03-01T09:04:05.120+01:00"_s));
    // Comparing the dumped text fixes the key order too. The signed-out flag is false here and its
    // key is left out.
    EXPECT_EQ(opened.toProfile().dump(),
        R"({"user":{"id":"u1","name":"Léa"},"google":true,"endpoint":"https://toravel.example",)"
        R"("opened":"2025-03-01T08:04:05.120Z"})");

    const std::optional<DeviceAccount> read
        = DeviceAccount::fromProfile(u"id1"_s, opened.toProfile());
    // Stops the test here if nothing was read, as the lines below dereference the result.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->identity(), u"id1"_s);
    EXPECT_EQ(read->endpoint(), u"https://toravel.example"_s);
    EXPECT_EQ(read->userId(), u"u1"_s);
    EXPECT_EQ(read->userName(), u"Léa"_s);
    // QDateTime compares moments, so the offset lost in the UTC text does not matter.
    EXPECT_EQ(read->opened(), opened.opened());
    EXPECT_FALSE(read->signedOut());

    const DeviceAccount signedOut(
        u"id1"_s, u"https://toravel.example"_s, Json { { "id", "u1" } }, std::nullopt, true);
    // Without an opening moment the "opened" key is omitted rather than written as null.
    EXPECT_EQ(signedOut.toProfile().dump(),
        R"({"user":{"id":"u1"},"google":true,"endpoint":"https://toravel.example",)"
        R"("signedOut":true})");
}

TEST(DeviceAccountTest, fromProfileReadsDefensively)
{
    // The opening has six fraction digits, while QDateTime holds milliseconds: .120417 is expected
    // back as .120.
    const Json good = Json::parse(R"({"user":{"id":"u1","name":"Léa"},"google":true,)"
                                  R"("endpoint":"https://toravel.example",)"
                                  R"("opened":"2025-03-01T08:04:05.120417Z","signedOut":true})");
    const std::optional<DeviceAccount> account = DeviceAccount::fromProfile(u"x"_s, good);
    ASSERT_TRUE(account);
    ASSERT_TRUE(account->opened());
    EXPECT_EQ(*account->opened(), at(u"2025-03-01T08:04:05.120Z"_s));
    EXPECT_TRUE(account->signedOut());

    // Each call changes a fresh copy of the good profile, so one row's fault cannot reach the
    // next.
    const auto with = [&good](const char *key, const Json &value) {
        Json changed = good;
        changed[key] = value;
        return DeviceAccount::fromProfile(u"x"_s, changed);
    };
    const auto without = [&good](const char *key) {
        Json changed = good;
        changed.erase(key);
        return DeviceAccount::fromProfile(u"x"_s, changed);
    };
    // From here to the blank line the fault costs the whole account: a profile that is not an
    // object, or a missing or mistyped "google", "endpoint" or "user". The text "true" and the
    // number 1 do not pass for the boolean.
    EXPECT_FALSE(DeviceAccount::fromProfile(u"x"_s, Json::array()));
    EXPECT_FALSE(DeviceAccount::fromProfile(u"x"_s, Json()));
    EXPECT_FALSE(without("google"));
    EXPECT_FALSE(with("google", "true"));
    EXPECT_FALSE(with("google", 1));
    EXPECT_FALSE(without("endpoint"));
    EXPECT_FALSE(with("endpoint", 42));
    EXPECT_FALSE(with("user", "u1"));
    EXPECT_FALSE(without("user"));

    // These faults cost only their own field. The account is still returned, which the arrow
    // relies on, with no opening or not signed out.
    EXPECT_FALSE(with("opened", "hier")->opened());
    EXPECT_FALSE(with("opened", 1700000000)->opened());
    EXPECT_FALSE(without("opened")->opened());
    EXPECT_FALSE(with("signedOut", "true")->signedOut());
    EXPECT_FALSE(without("signedOut")->signedOut());
    // A user object whose id is a number is still accepted, and the id reads as empty text.
    EXPECT_EQ(with("user", Json { { "id", 7 }, { "name", nullptr } })->userId(), QString());
}

TEST(DeviceAccountTest, signedOutAccountSentence)
{
    // The sentence is compared character for character, including the typographic apostrophe of
    // "l’ouvrir".
    EXPECT_EQ(SignedOutAccount().message(),
        u"Vous vous êtes déconnecté de ce compte sur cet appareil : reconnectez-vous avec "
        u"Google pour l’ouvrir."_s);
}

} // namespace
} // namespace toravel
