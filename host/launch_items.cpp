#include "launch_items.h"

#include "received_file.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace toravel {

namespace {

QString fileItem(const QString &absolutePath)
{
    return QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded);
}

// A text a user can hand over to join a household: anything holding a token, or a joining
// link whose token got cut (the workspace then says the link is incomplete).
bool isInvitation(const QString &text)
{
    if (invitationToken(text))
        return true;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"https" || scheme == u"http")
        && url.path() == u"/rejoindre";
}

} // namespace

QStringList launchItems(
    const QStringList &arguments, const QString &workingDirectory, bool textNamesFiles)
{
    const QDir base(workingDirectory);
    QStringList items;
    for (const QString &argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(u'-'))
            continue;
        const QFileInfo asPath(base, argument);
        if (asPath.isFile()) {
            items.append(fileItem(asPath.absoluteFilePath()));
            continue;
        }
        const QUrl url(argument);
        if (url.isLocalFile()) {
            // Named as a file: handed over even when missing, so the user hears it was not read.
            const QString local = url.toLocalFile();
            if (!local.isEmpty())
                items.append(fileItem(QDir::cleanPath(base.absoluteFilePath(local))));
            continue;
        }
        if (isInvitation(argument)) {
            items.append(argument);
            continue;
        }
        // Any other argument without a scheme names a file: a missing one or a folder is
        // handed over too, so the user hears that it was not read rather than nothing.
        if (textNamesFiles && url.scheme().isEmpty())
            items.append(fileItem(QDir::cleanPath(base.absoluteFilePath(argument))));
    }
    return items;
}

std::optional<Received> receivedItem(const QString &item)
{
    const QUrl url(item);
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        if (!QDir::isAbsolutePath(path))
            return std::nullopt;
        return receivedFile(path);
    }
    if (!isInvitation(item))
        return std::nullopt;
    Received invitation;
    invitation.token = item;
    return invitation;
}

void handOver(const QStringList &items)
{
    for (const QString &item : items) {
        if (std::optional<Received> received = receivedItem(item))
            SystemBridge::receive(std::move(*received));
    }
}

} // namespace toravel
