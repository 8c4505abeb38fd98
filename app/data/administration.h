#pragma once

#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace toravel {

// Writes an account's profile file "<identity>.profile.json" in the account directory:
// compact JSON, replacing the previous file only once the new one is whole on disk.
// Fails with a StateError when it cannot be written.
QCoro::Task<void> writeProfileFile(QString directory, QString identity, Json profile);

// The profile of an account signed out on this device: "user", "google", "endpoint" and
// "signedOut", without the last opening.
Json signedOutProfile(const Json &user, const QString &endpoint);

} // namespace toravel
