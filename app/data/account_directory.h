#pragma once

#include "core/device_account.h"
#include "core/json.h"

#include <QList>
#include <QString>

namespace toravel {

// Where the accounts remembered on this computer keep their files, and how each file is named.
// Every name comes from the account's identity (64 lower-case hexadecimal characters), never
// from a text the server sent.
class AccountDirectory {
public:
    // The user's application-support directory for this application; empty when the system
    // gives none.
    AccountDirectory();
    // A directory chosen by the caller (tests).
    explicit AccountDirectory(QString path);

    const QString &path() const { return _path; }
    // Creates the directory with its parents; StateError when that fails.
    void create() const;

    // True for the text that names an account's files.
    static bool isIdentity(const QString &identity);
    // The key store's item holding the account's vault key. FormatError for a text that is
    // not an identity, as for the paths below.
    static QString keyName(const QString &identity);
    QString vaultPath(const QString &identity) const;
    QString asidePath(const QString &identity) const;
    QString profilePath(const QString &identity) const;

    // The accounts remembered for the server at `address` (its origin, not its text), sorted by
    // the user's name in code-unit order. Profiles that cannot be read or do not fit are left
    // out without a word.
    QList<DeviceAccount> accounts(const QString &address) const;

    // Replaces the profile file whole, flushed to disk before the new one takes the old one's
    // place. StateError when it cannot be written; the old file is then left as it was.
    void writeProfile(const QString &identity, const Json &profile) const;

private:
    QString filePath(const QString &identity, const QString &suffix) const;

    QString _path;
};

} // namespace toravel
