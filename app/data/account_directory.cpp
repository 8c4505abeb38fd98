/*
 * Turns an account identity into the file names and key name kept for it on this device, and reads
 * the remembered accounts back from the directory. Each path method goes through filePath, which
 * rejects a malformed identity before a name is built. Listing works the other way: accounts finds
 * profile files by suffix, and readProfile recovers the identity from the file name. The directory
 * path is the only state held, so a listing reflects the disk at that moment.
 */
#include "data/account_directory.h"

#include "core/entity.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/system.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

const QString profileSuffix = u".profile.json"_s;

// A profile larger than this is not one the application wrote.
constexpr qint64 profileLimit = 1'000'000;

FormatError unknownAccount()
{
    return FormatError(u"Ce compte n’est pas reconnu sur cet appareil."_s);
}

std::optional<DeviceAccount> readProfile(const QFileInfo &file)
{
    // The listing's pattern ensures the 13-character suffix is there to cut; a fitting name has 77
    // characters, 64 of identity and 13 of suffix.
    const QString identity = file.fileName().chopped(profileSuffix.size());
    if (!AccountDirectory::isIdentity(identity) || file.size() > profileLimit)
        return std::nullopt;
    QFile input(file.filePath());
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit is requested, so a file that grew after the size check arrives over
    // the limit instead of cut to fit it.
    const std::optional<Json> profile = readJson(input.read(profileLimit + 1), profileLimit);
    if (!profile)
        return std::nullopt;
    std::optional<DeviceAccount> account = DeviceAccount::fromProfile(identity, *profile);
    // An account without a user id could not be signed in again: it is no account of ours.
    if (account && account->userId().isEmpty())
        return std::nullopt;
    return account;
}

} // namespace

AccountDirectory::AccountDirectory()
    : _path(systemInfo::applicationSupportDirectory())
{
}

AccountDirectory::AccountDirectory(QString path)
    : _path(std::move(path))
{
}

void AccountDirectory::create() const
{
    if (_path.isEmpty() || !systemInfo::makePrivateDirectory(_path))
        throw StateError(u"Impossible de préparer les données de cet appareil."_s);
}

bool AccountDirectory::isIdentity(const QString &identity)
{
    return identity.size() == 64 && std::all_of(identity.begin(), identity.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

QString AccountDirectory::keyName(const QString &identity)
{
    if (!isIdentity(identity))
        throw unknownAccount();
    return u"orvo-keslin-"_s + identity;
}

QString AccountDirectory::filePath(const QString &identity, const QString &suffix) const
{
    // The identity becomes part of a path: 64 hexadecimal digits can hold no separator or dot, so
    // the result stays directly inside _path.
    if (!isIdentity(identity))
        throw unknownAccount();
    return QDir(_path).filePath(identity + suffix);
}

QString AccountDirectory::vaultPath(const QString &identity) const
{
    return filePath(identity, u".sqlite"_s);
}

QString AccountDirectory::asidePath(const QString &identity) const
{
    return filePath(identity, u".unreadable.sqlite"_s);
}

QString AccountDirectory::profilePath(const QString &identity) const
{
    return filePath(identity, profileSuffix);
}

QList<DeviceAccount> AccountDirectory::accounts(const QString &address) const
{
    QList<DeviceAccount> found;
    const std::optional<QString> origin = DeviceAccount::originOf(address);
    if (!origin || _path.isEmpty() || !QFileInfo(_path).isDir())
        return found;
    const QFileInfoList files
        = QDir(_path).entryInfoList({ u"*"_s + profileSuffix }, QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        std::optional<DeviceAccount> account = readProfile(file);
        // origin is set by now, so a profile whose endpoint yields no origin compares unequal and
        // is left out.
        if (account && DeviceAccount::originOf(account->endpoint()) == origin)
            found.append(std::move(*account));
    }
    // Code-unit order, as the names are written: no locale, no folding.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        // Users with the same name keep the order of the directory listing, because the sort is
        // stable.
        return QString::compare(a.userName(), b.userName(), Qt::CaseSensitive) < 0;
    });
    return found;
}

void AccountDirectory::writeProfile(const QString &identity, const Json &profile) const
{
    const std::string text = profile.dump();
    // profilePath throws FormatError for a malformed identity before anything is written; a
    // returned text means the write failed, and only the log receives it.
    if (const std::optional<QString> failure = writeWholeFile(profilePath(identity), text)) {
        qCWarning(lcAccounts) << "Profile not written:" << *failure;
        throw StateError(u"Le profil de ce compte n’a pas pu être enregistré sur cet appareil."_s);
    }
}

} // namespace toravel
