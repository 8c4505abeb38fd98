#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace toravel {

class LocalAuth;
class SecureStore;

// The key that the data needs is not stored on this device: a new key would not open it.
class DeviceKeyLost : public StateError {
public:
    DeviceKeyLost();
};

// Local authentication did not let the key out; message() says why, ready to show.
class DeviceKeyRefused : public FormatError {
public:
    using FormatError::FormatError;
};

// The keys that encipher each account's vault, kept by the desktop's key store under names
// chosen by the caller and handed out only once the user proved his presence (when the device
// can check it). One instance serves the whole application; it holds no state of its own.
class SystemDeviceKeys {
public:
    static constexpr qsizetype keySize = 32;

    // Both ports must outlive this object and every task it started.
    SystemDeviceKeys(SecureStore &store, LocalAuth &auth);

    // The key stored under name, made and stored first when there is none and `existing` is
    // false. The caller owns the bytes yielded and wipes them when done.
    // Fails with DeviceKeyRefused when the user was not recognised (nothing read or made),
    // with DeviceKeyLost when no key is stored and `existing` says data enciphered with one
    // exists or when the stored item is no key (not Base64, not 32 bytes), and with the store's own
    // failure (SecureStoreUnavailable, SecureStoreDenied, …) when the store cannot be read: the key
    // may well exist then, so it is never called lost.
    QCoro::Task<QByteArray> obtain(
        const QString &name, const QString &reason, bool existing = false) const;

    // Deletes the stored key; a name that holds nothing is no failure.
    QCoro::Task<> forget(const QString &name) const;

    // Whether a key is stored under name, asked of the store without handing the key out or
    // asking for the user's presence. Fails with the store's own failure when it does not
    // answer, so a caller learns before changing anything whether the store can be reached.
    QCoro::Task<bool> stored(const QString &name) const;

    // Absent until the first check; true after a local authentication succeeded, false when
    // the last check found that the device offers none (the data is then protected only by
    // the user's session on this computer).
    static std::optional<bool> presenceConfirmed() { return _presenceConfirmed; }

private:
    QCoro::Task<QByteArray> doObtain(QString name, QString reason, bool existing) const;
    QCoro::Task<> _confirmPresence(QString reason) const;
    QCoro::Task<bool> doStored(QString name) const;

    SecureStore &_store;
    LocalAuth &_auth;

    // Process-wide: every instance and every account shares the answer of the last check.
    static inline std::optional<bool> _presenceConfirmed;
};

} // namespace toravel
