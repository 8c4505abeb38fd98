#include "data/system.h"

#include <QDir>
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
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    return path;
}

} // namespace toravel::systemInfo
