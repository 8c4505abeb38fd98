#include "received_file.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace toravel {

namespace {

Received refused(const QFileInfo &info, const QString &reason)
{
    Received item;
    item.name = info.fileName();
    // Only the name is looked at: the content is not to be read.
    item.mimeType = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
    item.error = reason;
    return item;
}

} // namespace

Received receivedFile(const QString &path)
{
    const QFileInfo info(path);
    // A pipe or a device would block the window or never end: only regular files are read.
    if (!info.isFile())
        return refused(info, QStringLiteral("unreadable"));
    if (info.size() > receivedFileLimit)
        return refused(info, QStringLiteral("tooLarge"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(info, QStringLiteral("unreadable"));
    // The file may have grown since its size was checked: never read past the limit.
    QByteArray bytes = file.read(receivedFileLimit + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(info, QStringLiteral("unreadable"));
    if (bytes.size() > receivedFileLimit)
        return refused(info, QStringLiteral("tooLarge"));

    Received item;
    item.name = info.fileName();
    item.mimeType = QMimeDatabase().mimeTypeForFileNameAndData(item.name, bytes).name();
    item.bytes = std::move(bytes);
    return item;
}

} // namespace toravel
