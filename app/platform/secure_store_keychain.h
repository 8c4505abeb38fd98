#pragma once

#include "platform/secure_store.h"

#include <qt6keychain/keychain.h>

namespace toravel {

// What a finished key-store job means for the caller.
enum class KeychainOutcome {
    Done,
    NoItem, // nothing stored under that name
    Unavailable, // the store cannot be reached or is locked: the item may exist
    Denied, // the store refused access
    Failed, // anything else
};

// The one place that reads QtKeychain's error codes.
KeychainOutcome keychainOutcome(QKeychain::Error error);

// The desktop's key store (Secret Service or KWallet) through QtKeychain, never with its
// plain-text fallback: a secret that cannot go to the store is refused, not written to disk.
class KeychainSecureStore final : public SecureStore {
public:
    // The service under which every item of the application is filed.
    static QString defaultService();

    explicit KeychainSecureStore(QString service = defaultService());

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> write(QString name, QString secret) override;
    QCoro::Task<void> remove(QString name) override;

private:
    // Whether the running Secret Service holds a locked item under that name.
    static QCoro::Task<bool> lockedItemExists(QString service, QString name);

    QString _service;
};

} // namespace toravel
