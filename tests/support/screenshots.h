#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace toravel::test {

// Where tests write their screenshots: $TORAVEL_SCREENSHOTS, else "screenshots" beside the
// test executable in the build folder. Created when missing.
inline QString screenshotFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("TORAVEL_SCREENSHOTS");
    const QString folder = fromEnvironment.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"))
        : fromEnvironment;
    QDir().mkpath(folder);
    return folder;
}

} // namespace toravel::test
