/*
 * Tests how SystemDeviceKeys hands out the key kept under a name. Local authentication comes
 * first, then the secure store is read, and a new 32-byte key is made only when the store holds
 * none and the caller does not say that data already exists. The fakes count their calls, which
 * shows where an attempt stopped. Whether the user's presence was confirmed is shared by the whole
 * process, so tests that check it set a known value beforehand. A refusal, a lost key and a
 * failing store must stay distinct errors.
 */
#include "data/device_keys.h"

#include "support/async.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace toravel {
namespace {

using test::await;
using test::FakeLocalAuth;
using test::FakeSecureStore;

const QString name = QStringLiteral("orvo-keslin-alice");
const QString reason = QStringLiteral("Ouvrir les données de Toravel");

class DeviceKeysTest : public ::testing::Test {
protected:
    // With `existing` true the caller already has data under this key, so a missing key is
    // reported as lost and not replaced by a new one.
    QByteArray obtain(bool existing = false) { return await(keys.obtain(name, reason, existing)); }
    // Leaves the process-wide flag as a known earlier check left it.
    void checkedBefore(bool confirmed)
    {
        // Separate fakes keep this preparation out of the call counts and items of the fixture's
        // own store and auth.
        FakeSecureStore otherStore;
        FakeLocalAuth otherAuth;
        // The flag has no setter used here, so it is driven by a real obtain(): unsupported
        // authentication leaves it false, while the fake's default answer leaves it true.
        otherAuth.setSupported(confirmed);
        await(SystemDeviceKeys(otherStore, otherAuth).obtain(name, reason));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(SystemDeviceKeys::presenceConfirmed(), confirmed);
    }

    FakeSecureStore store;
    FakeLocalAuth auth;
    // Built from the two fakes, so it is declared after them: members are initialised in this
    // order and destroyed in reverse.
    SystemDeviceKeys keys { store, auth };
};

// What each answer of local authentication does; nullopt in `presence` means unchanged and
// in `refusal` that the key is released.
struct PresenceRow {
    // Also becomes the suffix of the test's name, where GoogleTest accepts only letters, digits
    // and underscores.
    const char *name;
    AuthOutcome outcome;
    std::optional<bool> presence;
    std::optional<QString> refusal;
};

class PresenceTable : public DeviceKeysTest, public ::testing::WithParamInterface<PresenceRow> { };

TEST_P(PresenceTable, DecidesWhetherTheKeyGoesOut)
{
    const PresenceRow &row = GetParam();
    auth.setOutcome(row.outcome);
    // Both starting values are needed to tell "unchanged" from "set". A cancelled prompt must
    // leave true as true and false as false, whereas Succeeded must turn false into true.
    for (bool before : { true, false }) {
        SCOPED_TRACE(before);
        checkedBefore(before);
        // Otherwise the second pass would find the key made by the first.
        store.items().clear();
        const int storeCalls = store.calls();
        if (row.refusal) {
            try {
                obtain();
                ADD_FAILURE() << "the key went out";
            } catch (const DeviceKeyRefused &refused) {
                EXPECT_EQ(refused.message(), *row.refusal);
            }
            // Compared with the count before the attempt: a refusal must come before the store is
            // even read.
            EXPECT_EQ(store.calls(), storeCalls) << "the key store was touched";
            EXPECT_TRUE(store.items().isEmpty());
        } else {
            EXPECT_EQ(obtain().size(), 32);
            EXPECT_TRUE(store.items().contains(name));
        }
        // A row without a presence value expects the flag as it was before: value_or gives back
        // `before`.
        EXPECT_EQ(SystemDeviceKeys::presenceConfirmed(), row.presence.value_or(before));
        EXPECT_EQ(auth.reasons().last(), reason);
    }
}

// The outcomes fall into three groups. Success releases the key and confirms presence. A device
// with no password, no enrolled biometrics or no biometric hardware releases it too, but sets
// presence to false. The others refuse, leave the flag alone and differ only in the message.
INSTANTIATE_TEST_SUITE_P(Outcomes, PresenceTable,
    ::testing::Values(PresenceRow { "Succeeded", AuthOutcome::Succeeded, true, std::nullopt },
        PresenceRow { "NotAuthenticated", AuthOutcome::NotAuthenticated, std::nullopt,
            QStringLiteral("Déverrouillage annulé.") },
        PresenceRow { "NoPasswordSet", AuthOutcome::NoPasswordSet, false, std::nullopt },
        PresenceRow {
            "NoBiometricsEnrolled", AuthOutcome::NoBiometricsEnrolled, false, std::nullopt },
        PresenceRow {
            "NoBiometricHardware", AuthOutcome::NoBiometricHardware, false, std::nullopt },
        PresenceRow { "CancelledByUser", AuthOutcome::CancelledByUser, std::nullopt,
            QStringLiteral("Déverrouillage annulé.") },
        PresenceRow { "CancelledBySystem", AuthOutcome::CancelledBySystem, std::nullopt,
            QStringLiteral("Déverrouillage annulé.") },
        PresenceRow { "LockedOut", AuthOutcome::LockedOut, std::nullopt,
            QStringLiteral("Trop d’essais : réessayez dans quelques instants.") },
        PresenceRow { "OtherFailure", AuthOutcome::OtherFailure, std::nullopt,
            QStringLiteral("L’appareil n’a pas pu confirmer votre identité.") }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DeviceKeysTest, WithoutLocalAuthenticationTheKeyGoesOutWithoutAPrompt)
{
    // Starting from true makes the false at the end a change made by this very call.
    checkedBefore(true);
    auth.setSupported(false);
    EXPECT_EQ(obtain().size(), 32);
    EXPECT_EQ(auth.authenticateCalls(), 0);
    EXPECT_EQ(SystemDeviceKeys::presenceConfirmed(), false);
}

TEST_F(DeviceKeysTest, AFailureOutsideTheCheckIsPassedOnUnchanged)
{
    checkedBefore(true);
    // An exception thrown by the check itself, as opposed to an outcome it returns, so it must not
    // be turned into DeviceKeyRefused.
    auth.failWith(std::make_exception_ptr(std::runtime_error("bus gone")));
    // The inner handler checks the text and rethrows, so that both the message and the type are
    // verified.
    EXPECT_THROW(
        {
            try {
                obtain();
            } catch (const std::runtime_error &failure) {
                EXPECT_STREQ(failure.what(), "bus gone");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(store.calls(), 0);
    EXPECT_EQ(SystemDeviceKeys::presenceConfirmed(), true);
}

TEST_F(DeviceKeysTest, ANewNameGetsAKeyStoredAsPaddedBase64AndTheSameBytesAfterwards)
{
    const QByteArray key = obtain();
    ASSERT_EQ(key.size(), 32);
    const QString stored = store.items().value(name);
    // Base64 turns each 3 bytes into 4 characters: 32 bytes make 11 groups, so 44 characters, and
    // the last group holds only 2 bytes, hence the single "=".
    EXPECT_EQ(stored.size(), 44);
    EXPECT_TRUE(stored.endsWith(u'='));
    EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()), key);

    EXPECT_EQ(obtain(), key);
    EXPECT_EQ(obtain(/*existing=*/true), key);
    // Three calls, one write: the later two read the stored key back.
    EXPECT_EQ(store.writes(), 1);

    // Each name has its own key.
    const QByteArray other = await(keys.obtain(QStringLiteral("orvo-keslin-bob"), reason));
    EXPECT_EQ(other.size(), 32);
    EXPECT_NE(other, key);
}

TEST_F(DeviceKeysTest, AStoredKeyIsDecodedAndNothingIsWritten)
{
    const QByteArray key
        = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    // The item is placed by hand, so decoding is checked against a value that the class did not
    // write itself.
    store.items().insert(name, QString::fromLatin1(key.toBase64()));
    EXPECT_EQ(obtain(/*existing=*/true), key);
    EXPECT_EQ(obtain(), key);
    EXPECT_EQ(store.writes(), 0);
}

TEST_F(DeviceKeysTest, NoKeyForExistingDataIsALostKeyAndNoneIsMade)
{
    try {
        obtain(/*existing=*/true);
        ADD_FAILURE() << "a key came out";
    } catch (const DeviceKeyLost &lost) {
        EXPECT_EQ(lost.message(), QStringLiteral("La clé de cet appareil est perdue."));
    }
    EXPECT_EQ(store.writes(), 0);
    EXPECT_TRUE(store.items().isEmpty());
}

TEST_F(DeviceKeysTest, AStoreThatCannotBeReadIsNotALostKeyAndKeepsEverything)
{
    struct Row {
        FakeSecureStore::Failure failure;
        QString message;
    };
    const QString kept = QString::fromLatin1(QByteArray(32, 'k').toBase64());
    for (const Row &row :
        { Row { FakeSecureStore::Failure::Unavailable, SecureStoreUnavailable().message() },
            Row { FakeSecureStore::Failure::Denied, SecureStoreDenied().message() },
            Row { FakeSecureStore::Failure::Other,
                QStringLiteral("Le trousseau de clés a échoué.") } }) {
        for (bool existing : { true, false }) {
            SCOPED_TRACE(row.message.toStdString() + (existing ? " existing" : " new"));
            // Each pass starts with a good key in place, so any loss or overwriting caused by the
            // failure would show.
            store.items() = { { name, kept } };
            const int writes = store.writes();
            const int removes = store.removes();
            // Only the next call to the store fails, which lets the last obtain() of the pass
            // succeed without resetting anything.
            store.failNext(row.failure);
            // The lost key is caught ahead of StateError, so that it is reported as such however
            // the two types are related. That distinction matters because a lost key may lead to a
            // replacement, while a locked store still holds the right one.
            try {
                obtain(existing);
                ADD_FAILURE() << "a key came out";
            } catch (const DeviceKeyLost &) {
                ADD_FAILURE() << "a store failure was taken for a lost key";
            } catch (const StateError &failure) {
                EXPECT_EQ(failure.message(), row.message);
            }
            EXPECT_EQ(store.writes(), writes);
            EXPECT_EQ(store.removes(), removes);
            EXPECT_EQ(store.items().value(name), kept);
            // Once the store answers again, the same key comes out.
            EXPECT_EQ(obtain(existing), QByteArray(32, 'k'));
        }
    }
}

TEST_F(DeviceKeysTest, ANewKeyThatCouldNotBeStoredIsNotHandedOut)
{
    // A key handed out but never stored would encipher data that nothing can open later.
    struct RefusingWrites final : SecureStore {
        // Answering that there is no item sends obtain() on to make a key and try to write it.
        QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
        QCoro::Task<void> write(QString, QString) override
        {
            throw SecureStoreDenied();
            // Never reached, but it makes the function a coroutine: the exception then travels in
            // the task and appears when it is awaited, not at the call.
            co_return;
        }
        QCoro::Task<void> remove(QString) override { co_return; }
    } refusingWrites;
    SystemDeviceKeys writeless(refusingWrites, auth);
    EXPECT_THROW(await(writeless.obtain(name, reason)), SecureStoreDenied);
}

// A damaged item opens nothing whatever is tried: it is a lost key, for the opening to replace.
// Deciding that is the opening's: the item stays as it is, and no key is made here.
TEST_F(DeviceKeysTest, AStoredValueThatIsNoKeyIsALostKey)
{
    // The value of 33 bytes also encodes to 44 characters, as a real key does, so the length of
    // the text proves nothing: the decoded size must be exactly 32.
    for (const QString &damaged :
        { QStringLiteral("pas une clé !"), QString::fromLatin1(QByteArray(16, 'k').toBase64()),
            QString::fromLatin1(QByteArray(33, 'k').toBase64()), QString() }) {
        for (bool existing : { true, false }) {
            SCOPED_TRACE(damaged.toStdString() + (existing ? " existing" : " new"));
            store.items() = { { name, damaged } };
            EXPECT_THROW(obtain(existing), DeviceKeyLost);
            EXPECT_EQ(store.items().value(name), damaged);
        }
    }
    // Checked once after the loops, as totals over all passes; the items themselves were set
    // directly and do not count as writes.
    EXPECT_EQ(store.writes(), 0);
    EXPECT_EQ(store.removes(), 0);
}

TEST_F(DeviceKeysTest, ForgetDeletesTheKeyAndANameWithoutOneIsNoFailure)
{
    const QByteArray key = obtain();
    await(keys.forget(name));
    EXPECT_FALSE(store.items().contains(name));
    await(keys.forget(name));
    // Without its key, existing data is lost; a fresh start gets another key.
    EXPECT_THROW(obtain(/*existing=*/true), DeviceKeyLost);
    // Comes after the check for existing data, because this call stores a new key and would make
    // that check succeed.
    EXPECT_NE(obtain(), key);
}

} // namespace
} // namespace toravel
