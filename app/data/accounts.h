#pragma once

#include "core/device_account.h"
#include "core/errors.h"
#include "core/json.h"
#include "data/account_directory.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace toravel {

class NativeApi;
class OrvoController;
class SystemDeviceKeys;
class SystemGoogleAuth;
class Vault;

// A vault file that cannot open whatever the key: damaged, or written by a newer version of the
// application. message() tells the user what happened and that signing in again sets the file
// aside and fetches the household from the server; a sign-in does exactly that, keeping the key.
class VaultFileUnusable : public FormatError {
public:
    enum class Cause { Damaged, Newer };
    explicit VaultFileUnusable(Cause cause);
    Cause cause() const { return _cause; }

private:
    Cause _cause;
};

// Forgetting an account deleted its files, but the key store did not delete its key: the account
// is gone from this device all the same.
class AccountKeyKept : public StateError {
public:
    AccountKeyKept();
};

// Opens the accounts remembered on this computer: a Google sign-in, a reopening without the
// server, and what happens when the device key no longer opens the account's vault. Each
// opening yields a started controller that the caller owns and shuts down.
class Accounts {
public:
    // How long an opening waits for the last vault of the same file to close.
    static constexpr std::chrono::seconds closeWait { 30 };

    // The keys must outlive every controller opened here.
    explicit Accounts(SystemDeviceKeys &keys, AccountDirectory directory = {});

    const AccountDirectory &directory() const { return _directory; }
    SystemDeviceKeys &keys() const { return _keys; }

    // The accounts remembered for the server at `address`, sorted by name.
    QList<DeviceAccount> deviceAccounts(const QString &address) const;

    // The browser sign-in, the server's session, then the account opened with its device key.
    QCoro::Task<std::unique_ptr<OrvoController>> loginWithGoogle(
        QString address, SystemGoogleAuth &auth);
    // Reopens a remembered account without asking the server; SignedOutAccount after a
    // sign-out.
    QCoro::Task<std::unique_ptr<OrvoController>> unlockDevice(DeviceAccount account);
    // Opens the account's vault with its device key, writes its profile and starts its
    // controller. With a session (a fresh sign-in) a vault that the key opens nowhere is set
    // aside and the key replaced, and a damaged or newer file is set aside with the key kept; a
    // new vault is made either way. Without a session, both are refused with their sentence.
    QCoro::Task<std::unique_ptr<OrvoController>> openWithDeviceKey(std::unique_ptr<NativeApi> api,
        QString identity, Json user, std::optional<QString> session = std::nullopt);

    // Deletes the account's vault, its set-aside copy, its profile and its key. Asks the key
    // store first: when it does not answer, nothing is deleted. When the files are gone but the
    // key could not be deleted, fails with AccountKeyKept.
    QCoro::Task<void> forgetDevice(DeviceAccount account);

    // The vault at `path` opened and initialised with `key`, once the last vault opened on the
    // same file has closed (or `closeWait` has passed); nothing when the key opens no row of
    // it. A damaged or newer file fails with VaultFileUnusable; any other failure is a
    // FormatError worded by `notOpened`.
    static QCoro::Task<std::unique_ptr<Vault>> openLocal(QString path, QByteArray key);
    static QString notOpened(const std::exception &failure);
    // Moves the vault file and its journal to `aside` (replacing the last copy set aside);
    // yields the number of sync operations it held, none when they cannot be counted.
    static std::optional<qint64> setAside(const QString &path, const QString &aside);
    // What the user is told once about `count` (at least 1) changes lost with a vault whose key
    // was lost, or with a file that could not be opened; without a count, that changes may
    // have been lost.
    static QString setAsideNotice(std::optional<qint64> count);
    static QString setAsideNotice(std::optional<qint64> count, VaultFileUnusable::Cause cause);
    // What the user is told once when an account opened before on this device finds its vault
    // empty or gone: changes not yet sent may have gone with it.
    static QString emptiedNotice();

private:
    QCoro::Task<std::unique_ptr<OrvoController>> doLogin(QString address, SystemGoogleAuth *auth);
    QCoro::Task<std::unique_ptr<OrvoController>> doUnlock(DeviceAccount account);
    QCoro::Task<std::unique_ptr<Vault>> openVault(
        QString identity, QString reason, bool signingIn, std::optional<QString> *notice);
    QCoro::Task<QByteArray> obtainKey(QString name, QString reason, bool existing);
    QCoro::Task<void> doForget(DeviceAccount account);

    SystemDeviceKeys &_keys;
    AccountDirectory _directory;
};

} // namespace toravel
