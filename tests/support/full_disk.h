#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>

namespace toravel::test {

// What anyone but the user may do with a file: none of it for a file of personal data.
inline constexpr QFileDevice::Permissions othersMayUse = QFileDevice::ReadGroup
    | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A directory on a disk that fills up on demand. As root, a small file system in memory is
// mounted there and `fill()` fills it, so writes fail as on a real full disk. Where mounting is
// not allowed, `fill()` lowers the process's file size limit to nothing instead: the system
// refuses every write that would grow a file, the same failure through the same calls.
// Files written before `fill()` are there as written; everything is undone at destruction.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    QString path() const { return _dir.path(); }
    QString filePath(const QString &name) const;
    // True when the file system in memory is mounted.
    bool mounted() const { return _mounted; }

    // From now on no file in the directory can grow.
    void fill();
    // Room again, as when the user deleted something.
    void free();

    // The whole content of a file, or a null array when it cannot be read.
    static QByteArray contentOf(const QString &path);

private:
    QTemporaryDir _dir;
    bool _mounted = false;
    bool _limited = false;
    rlimit _limit {};
    void (*_onLimit)(int) = SIG_DFL;
};

} // namespace toravel::test
