#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class OrvoController;

namespace capture {

// The largest file a document may keep: 25 MiB.
inline constexpr qint64 maxDocumentSize = 26'214'400;

// A file as chosen or handed over: its whole content and its name, without directory.
struct DocumentFile {
    QByteArray bytes;
    QString name;
};

// The sentences of a refused file.
QString tooLargeText();
QString unsupportedContentText();

// The type of a file a document may keep: the extension of its name tells the type ("pdf",
// "png", anything else a JPEG) and the leading bytes must be those of that type. A file
// larger than maxDocumentSize, or whose content does not match, is a FormatError carrying
// the sentence for the user.
QString acceptedMime(const QString &name, const QByteArray &bytes);

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
QString fingerprint(const QByteArray &bytes);

// What a document's data holds about its file, in this order: "name", "filename", "size",
// "mime", "sha256". Refuses the file as acceptedMime does.
Json documentData(const DocumentFile &file);

// Keeps a file handed to the application as a new document of the current household: asks
// its title (proposed from the file's name), then saves the record with the file. A refused
// file is told in a message at the bottom of the window and nothing is saved; so is a failure
// of the save.
QCoro::Task<void> importDocument(
    QWidget *context, OrvoController &controller, QString name, QByteArray bytes);

} // namespace capture

} // namespace toravel
