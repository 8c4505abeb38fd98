/*
 * Asks Qt for the host name and data directory, handing the directory out only once it is private.
 */
#include "data/system.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

namespace toravel::systemInfo {

QString deviceName()
{
    return QSysInfo::machineHostName();
}

QString platformName()
{
    return QStringLiteral("linux");
}

QString applicationSupportDirectory()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty() || !makePrivateDirectory(path))
        return {};
    return path;
}

bool makePrivateDirectory(const QString &path)
{
    // mkpath also succeeds on an existing directory, so its mode is reset to 0700 each time;
    // parents created on the way keep default permissions.
    return QDir().mkpath(path)
        && QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace toravel::systemInfo
