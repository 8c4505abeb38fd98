#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace toravel {

// What a document may keep, in one place: the size limit, the accepted types with their
// extensions, how a content is recognised by its leading bytes, the fingerprint of a file and
// the reasons a file is refused.
namespace documents {

// The largest file a document may keep: 25 MiB.
inline constexpr qint64 maxSize = 25 * 1024 * 1024;

enum class DocumentType { pdf, png, jpeg };

// Why a file does not become a document.
enum class Refusal {
    tooLarge, // more than maxSize bytes; a file handed over is then never read
    unreadable, // the file could not be read
    notADocument, // a file handed over whose content is of none of the accepted types
    mismatch, // the content does not begin as the type its name announces
};

// A file as chosen or handed over: its whole content and its name, without directory.
struct DocumentFile {
    QByteArray bytes;
    QString name;
};

// "application/pdf", "image/png", "image/jpeg".
QString mimeType(DocumentType type);
// The extension a file of the type is given: "pdf", "png", "jpg".
QString extension(DocumentType type);
// The accepted type of a MIME type; none for any other.
std::optional<DocumentType> typeOfMime(QStringView mime);
// The extensions the open dialog offers: "pdf", "png", "jpg", "jpeg".
QStringList acceptedExtensions();

// The type a name announces by the text after its last ".", whatever its case: "pdf" and
// "png" name theirs, anything else (a name without "." too) is taken for a JPEG.
DocumentType typeNamed(QStringView name);
// The type whose leading bytes begin the content: "%PDF-", the eight-byte PNG signature, or
// FF D8 FF followed by at least one byte; none otherwise.
std::optional<DocumentType> typeOfContent(QByteArrayView bytes);

// Why the file cannot be kept as it is named (tooLarge or mismatch); none when it can.
std::optional<Refusal> refusalOf(const DocumentFile &file);
// The sentence telling the user why a chosen file was refused.
QString refusalText(Refusal refusal);

// The name a file handed over is kept under, so that its name announces its content: the
// type's extension is appended unless the name already ends with it (".jpeg" counts for a
// JPEG), whatever its case.
QString nameWithExtension(const QString &name, DocumentType type);

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
QString fingerprint(QByteArrayView bytes);

// What a document's data holds about its file, in this order: "name", "filename", "size",
// "mime", "sha256". A refused file is a FormatError carrying refusalText.
Json documentData(const DocumentFile &file);

} // namespace documents

} // namespace toravel
