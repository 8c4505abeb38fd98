/*
 * Makes writes in a temporary directory fail for lack of room until told otherwise. Whether the
 * constructor could mount its tmpfs decides how fill() works: it writes a filler file until
 * ENOSPC, or drops the process's file size limit to zero. free() undoes either, and the destructor
 * calls it first.
 */
#include "support/full_disk.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace toravel::test {

FullDisk::FullDisk()
{
    if (!_dir.isValid())
        throw std::runtime_error("no temporary directory");
    // A few pages: enough for the files a test writes first, quick to fill.
    _mounted = ::mount("tmpfs", QFile::encodeName(_dir.path()).constData(), "tmpfs",
                   MS_NOSUID | MS_NODEV, "size=256k,mode=0700")
        == 0;
}

FullDisk::~FullDisk()
{
    free();
    // _dir is destroyed after this body, so the mount is gone before the directory is removed.
    if (_mounted)
        ::umount2(QFile::encodeName(_dir.path()).constData(), MNT_DETACH);
}

void FullDisk::free()
{
    if (_limited) {
        ::setrlimit(RLIMIT_FSIZE, &_limit);
        // Only after the limit is back: under a zero limit, the default action would let a write
        // end the process.
        std::signal(SIGXFSZ, _onLimit);
        _limited = false;
    }
    if (_mounted)
        QFile::remove(filePath(QStringLiteral(".filler")));
}

QString FullDisk::filePath(const QString &name) const
{
    return QDir(_dir.path()).filePath(name);
}

void FullDisk::fill()
{
    if (_mounted) {
        const QByteArray filler = QFile::encodeName(filePath(QStringLiteral(".filler")));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            throw std::runtime_error("the filler cannot be made");
        const QByteArray block(4096, 'f');
        // Page by page, then byte by byte into the last page.
        for (qsizetype size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.constData(), size_t(size)) == size) { }
        }
        // Kept before close(), which may change errno.
        const int lastError = errno;
        ::close(fd);
        if (lastError != ENOSPC)
            throw std::runtime_error("the disk did not fill up");
        return;
    }
    // A second call would save the zero limit as the one free() restores.
    if (_limited)
        return;
    // Without the signal ignored, the first refused write would end the process.
    _onLimit = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &_limit);
    // The hard limit is kept, as an unprivileged process could not raise it again.
    const rlimit none { 0, _limit.rlim_max };
    if (::setrlimit(RLIMIT_FSIZE, &none) != 0) {
        std::signal(SIGXFSZ, _onLimit);
        throw std::runtime_error("the file size limit cannot be lowered");
    }
    _limited = true;
}

QByteArray FullDisk::contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace toravel::test
