#include "received_file.h"

#include "core/documents.h"

#include <QFile>
#include <QFileInfo>

namespace toravel {

namespace {

Received refused(const QFileInfo &info, documents::Refusal reason)
{
    Received item;
    item.name = info.fileName();
    item.error = reason;
    return item;
}

} // namespace

Received receivedFile(const QString &path)
{
    using documents::Refusal;
    const QFileInfo info(path);
    // A pipe or a device would block the window or never end: only regular files are read.
    if (!info.isFile())
        return refused(info, Refusal::unreadable);
    if (info.size() > documents::maxSize)
        return refused(info, Refusal::tooLarge);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(info, Refusal::unreadable);
    // The file may have grown since its size was checked: never read past the limit.
    QByteArray bytes = file.read(documents::maxSize + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(info, Refusal::unreadable);
    if (bytes.size() > documents::maxSize)
        return refused(info, Refusal::tooLarge);

    Received item;
    item.name = info.fileName();
    // The content decides: the name is given the type's extension when it is kept.
    if (const auto type = documents::typeOfContent(bytes))
        item.mimeType = documents::mimeType(*type);
    item.bytes = std::move(bytes);
    return item;
}

} // namespace toravel
