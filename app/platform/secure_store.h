#pragma once

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace toravel {

// The store cannot be reached or is locked: the key may well exist, so this is never a lost key.
class SecureStoreUnavailable : public StateError {
public:
    SecureStoreUnavailable();
};

// The store answered but refused access to the item.
class SecureStoreDenied : public StateError {
public:
    SecureStoreDenied();
};

// Small secrets kept by the desktop's key store, each under a name chosen by the caller.
// Failures are SecureStoreUnavailable, SecureStoreDenied, or another StateError.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // The stored text; absent when no item of that name exists.
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    // Stores (or replaces) the text; returns once the store confirmed.
    virtual QCoro::Task<void> write(QString name, QString secret) = 0;
    // Deletes the item; a name that holds nothing is no failure.
    virtual QCoro::Task<void> remove(QString name) = 0;
};

} // namespace toravel
