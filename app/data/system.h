#pragma once

#include <QString>

namespace toravel {

// Facts about this computer that the server and the account files need.
namespace systemInfo {

// The computer's host name, sent as the device's name at sign-in.
QString deviceName();

// The platform name sent to the server.
QString platformName();

// The user's application-support directory (created when missing, readable by the user only);
// empty when it cannot be found. The application and organisation names must be set before
// the first call.
QString applicationSupportDirectory();

// Creates the directory when missing and makes it readable by the user only (the vaults,
// profiles and settings of the household live there); false when that fails.
bool makePrivateDirectory(const QString &path);

} // namespace systemInfo
} // namespace toravel
