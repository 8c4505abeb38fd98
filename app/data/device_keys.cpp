#include "data/device_keys.h"

#include "core/logging.h"
#include "data/secure_random.h"
#include "platform/local_auth.h"
#include "platform/secure_store.h"

#include <QScopeGuard>

namespace toravel {

namespace {

QString unlockCancelledText()
{
    return QStringLiteral("Déverrouillage annulé.");
}

// The stored text of a key: standard Base64 with padding, 44 characters for 32 bytes.
QByteArray decodeStored(QString &stored)
{
    QByteArray encoded = stored.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    auto wipeCopies = qScopeGuard([&] {
        wipe(encoded);
        wipe(stored);
    });
    if (!decoded || decoded.decoded.size() != SystemDeviceKeys::keySize) {
        wipe(decoded.decoded);
        // A damaged item opens nothing, now or after any retry: it is as lost as no item at
        // all, so that a sign-in can start again from the server.
        qCWarning(lcAccounts) << "the stored device key is damaged";
        throw DeviceKeyLost();
    }
    return std::move(decoded.decoded);
}

} // namespace

DeviceKeyLost::DeviceKeyLost()
    : StateError(QStringLiteral("La clé de cet appareil est perdue."))
{
}

SystemDeviceKeys::SystemDeviceKeys(SecureStore &store, LocalAuth &auth)
    : _store(store)
    , _auth(auth)
{
}

QCoro::Task<QByteArray> SystemDeviceKeys::obtain(
    const QString &name, const QString &reason, bool existing) const
{
    return doObtain(name, reason, existing);
}

QCoro::Task<QByteArray> SystemDeviceKeys::doObtain(
    QString name, QString reason, bool existing) const
{
    QCoro::Task<void> confirming = _confirmPresence(std::move(reason));
    co_await std::move(confirming);

    // A store that is locked, unreachable or refuses us fails here with its own sentence:
    // the key may still be there, so nothing may be set aside or forgotten on that account.
    auto reading = _store.read(name);
    std::optional<QString> stored = co_await std::move(reading);
    if (stored)
        co_return decodeStored(*stored);
    if (existing)
        throw DeviceKeyLost();

    QByteArray key = secureRandomBytes(keySize);
    QByteArray encoded = key.toBase64();
    QString text = QString::fromLatin1(encoded);
    wipe(encoded);
    auto wipeText = qScopeGuard([&] { wipe(text); });
    try {
        QCoro::Task<void> writing = _store.write(name, text);
        co_await std::move(writing);
    } catch (...) {
        wipe(key);
        throw;
    }
    co_return key;
}

QCoro::Task<> SystemDeviceKeys::forget(const QString &name) const
{
    return _store.remove(name);
}

QCoro::Task<bool> SystemDeviceKeys::stored(const QString &name) const
{
    return doStored(name);
}

QCoro::Task<bool> SystemDeviceKeys::doStored(QString name) const
{
    QCoro::Task<std::optional<QString>> reading = _store.read(std::move(name));
    std::optional<QString> found = co_await std::move(reading);
    if (!found)
        co_return false;
    wipe(*found);
    co_return true;
}

QCoro::Task<> SystemDeviceKeys::_confirmPresence(QString reason) const
{
    // Each awaited answer goes to a variable first: g++ 12 leaks the awaited task of a
    // co_await written inside an if or switch condition.
    QCoro::Task<bool> asking = _auth.supported();
    const bool supported = co_await std::move(asking);
    if (!supported) {
        _presenceConfirmed = false;
        co_return;
    }
    // A failure of the call itself (not an answer of the check) is passed on unchanged.
    QCoro::Task<AuthOutcome> authenticating = _auth.authenticate(std::move(reason));
    const AuthOutcome outcome = co_await std::move(authenticating);
    switch (outcome) {
    case AuthOutcome::Succeeded:
        _presenceConfirmed = true;
        co_return;
    case AuthOutcome::NoPasswordSet:
    case AuthOutcome::NoBiometricsEnrolled:
    case AuthOutcome::NoBiometricHardware:
        // Nothing to check the user against: the key goes out without a prompt.
        _presenceConfirmed = false;
        co_return;
    case AuthOutcome::NotAuthenticated:
    case AuthOutcome::CancelledByUser:
    case AuthOutcome::CancelledBySystem:
        throw DeviceKeyRefused(unlockCancelledText());
    case AuthOutcome::LockedOut:
        throw DeviceKeyRefused(QStringLiteral("Trop d’essais : réessayez dans quelques instants."));
    case AuthOutcome::OtherFailure:
        break;
    }
    throw DeviceKeyRefused(QStringLiteral("L’appareil n’a pas pu confirmer votre identité."));
}

} // namespace toravel
