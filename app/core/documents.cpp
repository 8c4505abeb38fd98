/*
 * Decides whether a file can be kept as a document and describes the accepted ones. The name sets
 * the expected type and the leading bytes must agree with it: refusalOf passes the result of
 * typeNamed to beginsAs, and documentData goes through refusalOf before it computes anything.
 * typeOfContent works from the bytes alone, and nameWithExtension makes a name announce a given
 * type.
 */
#include "core/documents.h"

#include "core/errors.h"

#include <QCryptographicHash>

#include <array>

namespace toravel::documents {

using namespace Qt::StringLiterals;

namespace {

// typeOfMime and typeOfContent search this list, so a new type must be added here as well as to
// the switches.
constexpr std::array types { DocumentType::pdf, DocumentType::png, DocumentType::jpeg };

bool beginsAs(DocumentType type, QByteArrayView bytes)
{
    switch (type) {
    case DocumentType::pdf:
        return bytes.startsWith("%PDF-");
    case DocumentType::png:
        return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8));
    case DocumentType::jpeg:
        // The marker alone is no image: at least one byte must follow it.
        return bytes.size() >= 4 && bytes.startsWith("\xFF\xD8\xFF");
    }
    return false;
}

// The text after the last ".", lower-cased; none without ".".
QString extensionOf(QStringView name)
{
    // "plan.v2.PDF" gives "pdf"; a name ending in "." gives an empty text, like a name without
    // one.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toString().toLower();
}

} // namespace

QString mimeType(DocumentType type)
{
    switch (type) {
    case DocumentType::pdf:
        return u"application/pdf"_s;
    case DocumentType::png:
        return u"image/png"_s;
    case DocumentType::jpeg:
        return u"image/jpeg"_s;
    }
    return {};
}

QString extension(DocumentType type)
{
    switch (type) {
    case DocumentType::pdf:
        return u"pdf"_s;
    case DocumentType::png:
        return u"png"_s;
    case DocumentType::jpeg:
        return u"jpg"_s;
    }
    return {};
}

std::optional<DocumentType> typeOfMime(QStringView mime)
{
    for (const DocumentType type : types) {
        // The match is exact: "IMAGE/PNG", or a type followed by parameters, finds nothing.
        if (mime == mimeType(type))
            return type;
    }
    return std::nullopt;
}

QStringList acceptedExtensions()
{
    return { u"pdf"_s, u"png"_s, u"jpg"_s, u"jpeg"_s };
}

DocumentType typeNamed(QStringView name)
{
    const QString announced = extensionOf(name);
    if (announced == u"pdf")
        return DocumentType::pdf;
    if (announced == u"png")
        return DocumentType::png;
    return DocumentType::jpeg;
}

std::optional<DocumentType> typeOfContent(QByteArrayView bytes)
{
    for (const DocumentType type : types) {
        if (beginsAs(type, bytes))
            return type;
    }
    return std::nullopt;
}

std::optional<Refusal> refusalOf(const DocumentFile &file)
{
    // Exactly 26,214,400 bytes still pass. The size comes first, so a file that is both too large
    // and of the wrong type is reported as too large.
    if (file.bytes.size() > maxSize)
        return Refusal::tooLarge;
    if (!beginsAs(typeNamed(file.name), file.bytes))
        return Refusal::mismatch;
    return std::nullopt;
}

QString refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::tooLarge:
        return u"Le fichier doit faire moins de 25 Mo."_s;
    case Refusal::unreadable:
        return u"Le fichier n’a pas pu être lu."_s;
    case Refusal::notADocument:
    case Refusal::mismatch:
        break;
    }
    return u"Le contenu ne correspond pas à un PDF ou une image prise en charge."_s;
}

QString nameWithExtension(const QString &name, DocumentType type)
{
    const QString announced = extensionOf(name);
    const QString wanted = extension(type);
    // "scan.PDF" stays as it is for a PDF, while a JPEG named "photo.png" becomes "photo.png.jpg":
    // the former extension is kept, not replaced.
    if (announced == wanted || (type == DocumentType::jpeg && announced == u"jpeg"))
        return name;
    return name + u'.' + wanted;
}

QString fingerprint(QByteArrayView bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

Json documentData(const DocumentFile &file)
{
    if (const std::optional<Refusal> refusal = refusalOf(file))
        throw FormatError(refusalText(*refusal));
    const std::string name = file.name.toStdString();
    // Each element is a pair that starts with a text, which is what makes the braces build a map
    // and not an array.
    return Json { { "name", name }, { "filename", name }, { "size", file.bytes.size() },
        { "mime", mimeType(typeNamed(file.name)).toStdString() },
        { "sha256", fingerprint(file.bytes).toStdString() } };
}

} // namespace toravel::documents
