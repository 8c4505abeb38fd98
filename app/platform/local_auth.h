#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace toravel {

// What the system answered to a request to prove the user's presence.
enum class AuthOutcome {
    Succeeded,
    NotAuthenticated, // the check ran and the user was not recognised
    NoPasswordSet, // the device offers no local authentication
    NoBiometricsEnrolled,
    NoBiometricHardware,
    CancelledByUser,
    CancelledBySystem,
    LockedOut, // too many attempts
    OtherFailure,
};

// Local authentication by the device password (or biometrics where the device has them).
class LocalAuth {
public:
    virtual ~LocalAuth() = default;

    // Whether this device can authenticate the user at all.
    virtual QCoro::Task<bool> supported() = 0;
    // Asks the user to authenticate, showing reason.
    virtual QCoro::Task<AuthOutcome> authenticate(QString reason) = 0;
};

} // namespace toravel
