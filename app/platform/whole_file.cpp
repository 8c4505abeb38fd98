#include "platform/whole_file.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace toravel {

std::optional<QString> writeWholeFile(
    const QString &path, QByteArrayView bytes, FileReaders readers)
{
    QSaveFile file(path);
    // Unbuffered, so that each write reaches the system here and its failure is seen here. A
    // buffered write that fits the buffer only "succeeds": the flush inside commit() then meets
    // the full disk, and this Qt still renames the incomplete file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    const auto failed = [&file] {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    };
    if (readers == FileReaders::ownerOnly
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failed();
    if (file.write(bytes.data(), bytes.size()) != bytes.size())
        return failed();
    // commit() syncs too but ignores the answer; a file system that reports a lack of space
    // only when the data is forced to disk (a network share, a quota) says it here. One that
    // cannot sync at all is no failure.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace toravel
