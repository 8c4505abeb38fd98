/*
 * Checks which files are accepted as documents and what is recorded about them. One table of cases
 * drives refusalOf, typeOfContent and documentData together, so the refusal announced beforehand
 * and the error thrown while building the data cannot drift apart. The remaining tests fix the
 * size limit, the refusal sentences, the recorded keys and the links between type, MIME name and
 * extension. The byte prefixes below are shared constants, which bytesOf copies before padding.
 */
#include "core/documents.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <optional>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using documents::DocumentType;
using documents::Refusal;

// Ten bytes, the size expected in the recorded data further down.
const QByteArray pdf("%PDF-1.7\n%");
// The length is given because the header holds zero bytes: read as a C string it would stop after
// the eight signature bytes.
const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
// A case below cuts this to three bytes and expects no type, so the fourth byte is needed.
const QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);

// The prefix, filled with zeros up to `size` bytes when given.
QByteArray bytesOf(const QByteArray &prefix, qsizetype size = -1)
{
    QByteArray bytes = prefix;
    // The default of -1, like a size below the prefix length, adds nothing and does not shorten
    // the prefix.
    if (size > bytes.size())
        bytes.append(size - bytes.size(), '\0');
    return bytes;
}

// Refusal and content are separate expectations: a PDF named as a JPEG is refused as a mismatch
// although its bytes are recognised as a PDF.
struct FileCase {
    const char *name;
    QString fileName;
    QByteArray prefix;
    qsizetype size; // -1: the prefix alone
    std::optional<Refusal> refusal; // none: kept
    QString mime; // as kept in the document's data
    std::optional<DocumentType> content; // what the leading bytes alone say
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FileCase. Failures then show the case name instead of raw bytes.
void PrintTo(const FileCase &c, std::ostream *out)
{
    *out << c.name;
}

class DocumentFiles : public ::testing::TestWithParam<FileCase> { };

// A chosen file is typed by its name and must begin as that type; a file handed over is typed
// by its content alone. Both read the same table of leading bytes.
TEST_P(DocumentFiles, TypedByNameCheckedByLeadingBytes)
{
    const FileCase &c = GetParam();
    const documents::DocumentFile file { bytesOf(c.prefix, c.size), c.fileName };
    EXPECT_EQ(documents::refusalOf(file), c.refusal);
    EXPECT_EQ(documents::typeOfContent(file.bytes), c.content);
    // A refused file must make documentData throw the sentence of the very refusal that refusalOf
    // gave. Reaching ADD_FAILURE means it returned data instead.
    if (c.refusal) {
        try {
            documents::documentData(file);
            ADD_FAILURE() << "kept";
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(), documents::refusalText(*c.refusal));
        }
    } else {
        EXPECT_EQ(
            QString::fromStdString(documents::documentData(file).at("mime").get<std::string>()),
            c.mime);
    }
}

// A name without an extension is taken for a JPEG: "scan" passes over JPEG bytes and is a mismatch
// over PDF bytes. The size limit is inclusive, so exactly maxSize is kept and one byte more is too
// large, even with a valid beginning. The last argument names each instance after its case, so
// case names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Documents, DocumentFiles,
    ::testing::Values(FileCase { "pdfWhateverTheCase", u"Facture.PDF"_s, pdf, -1, {},
                          u"application/pdf"_s, DocumentType::pdf },
        FileCase { "png", u"plan.png"_s, png, -1, {}, u"image/png"_s, DocumentType::png },
        FileCase { "jpg", u"photo.jpg"_s, jpeg, -1, {}, u"image/jpeg"_s, DocumentType::jpeg },
        FileCase { "jpeg", u"photo.JPEG"_s, jpeg, 2000, {}, u"image/jpeg"_s, DocumentType::jpeg },
        FileCase {
            "noExtensionReadAsJpeg", u"scan"_s, jpeg, -1, {}, u"image/jpeg"_s, DocumentType::jpeg },
        FileCase {
            "noExtensionOverPdf", u"scan"_s, pdf, -1, Refusal::mismatch, {}, DocumentType::pdf },
        FileCase { "pdfNameOverJpeg", u"Facture.pdf"_s, jpeg, -1, Refusal::mismatch, {},
            DocumentType::jpeg },
        FileCase {
            "pdfWithoutItsDash", u"Facture.pdf"_s, "%PDF1.7", -1, Refusal::mismatch, {}, {} },
        FileCase { "pngEighthByteWrong", u"plan.png"_s, png.left(7) + '\x0B', -1, Refusal::mismatch,
            {}, {} },
        FileCase {
            "jpegOfThreeBytes", u"photo.jpg"_s, jpeg.left(3), -1, Refusal::mismatch, {}, {} },
        FileCase { "empty", u"vide.pdf"_s, {}, -1, Refusal::mismatch, {}, {} },
        FileCase { "exactly25MiB", u"grand.jpg"_s, jpeg, documents::maxSize, {}, u"image/jpeg"_s,
            DocumentType::jpeg },
        FileCase { "oneByteMore", u"grand.jpg"_s, jpeg, documents::maxSize + 1, Refusal::tooLarge,
            {}, DocumentType::jpeg }),
    [](const ::testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

TEST(Documents, TheLimitIs25MiBAndEachRefusalHasItsSentence)
{
    // 25 × 1024 × 1024 bytes.
    EXPECT_EQ(documents::maxSize, 26'214'400);
    EXPECT_EQ(
        documents::refusalText(Refusal::tooLarge), u"Le fichier doit faire moins de 25 Mo."_s);
    EXPECT_EQ(documents::refusalText(Refusal::mismatch),
        u"Le contenu ne correspond pas à un PDF ou une image prise en charge."_s);
}

TEST(Documents, DataHoldsTheFiveKeysInOrderWithTheFingerprint)
{
    // A known digest of a short text checks the algorithm and the lower-case form apart from any
    // document.
    EXPECT_EQ(documents::fingerprint("abc"),
        u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    // Both name keys keep the full file name with its extension, and the size is the ten bytes of
    // the prefix.
    const Json data = documents::documentData({ pdf, u"Facture EDF.pdf"_s });
    const Json expected { { "name", "Facture EDF.pdf" }, { "filename", "Facture EDF.pdf" },
        { "size", 10 }, { "mime", "application/pdf" },
        { "sha256", "1c16ba68c66cdd134a8c6893e5e43744b14bbeff6c7d23f2ad018d93d2503e24" } };
    // Comparing the dumps makes the key order count as well as the values.
    EXPECT_EQ(data.dump(), expected.dump());
}

TEST(Documents, TypesByMimeAndExtension)
{
    for (const DocumentType type : { DocumentType::pdf, DocumentType::png, DocumentType::jpeg }) {
        // Each type must survive the trip through its MIME name, and through its extension two
        // lines below. A new type belongs in this list.
        EXPECT_EQ(documents::typeOfMime(documents::mimeType(type)), type);
        EXPECT_TRUE(documents::acceptedExtensions().contains(documents::extension(type)));
        EXPECT_EQ(documents::typeNamed(u"x."_s + documents::extension(type)), type);
    }
    EXPECT_FALSE(documents::typeOfMime(u"text/plain"_s));
    // The common misspelling of image/jpeg is not taken as an alias.
    EXPECT_FALSE(documents::typeOfMime(u"image/jpg"_s));
}

TEST(Documents, AFileHandedOverIsNamedWithItsTypesExtension)
{
    struct Row {
        QString name;
        DocumentType type;
        QString kept;
    };
    // The extension is added only when the name does not already announce the type, whatever its
    // case. Only the last extension counts: "facture.pdf.png" holding a PDF becomes
    // "facture.pdf.png.pdf", and nothing is ever cut from the name.
    for (const Row &row : { Row { u"photo.JPEG"_s, DocumentType::jpeg, u"photo.JPEG"_s },
             Row { u"scan"_s, DocumentType::pdf, u"scan.pdf"_s },
             Row { u"image.png"_s, DocumentType::jpeg, u"image.png.jpg"_s },
             Row { u"plan.PNG"_s, DocumentType::png, u"plan.PNG"_s },
             Row { u"photo.jpg"_s, DocumentType::jpeg, u"photo.jpg"_s },
             Row { u"facture.pdf.png"_s, DocumentType::pdf, u"facture.pdf.png.pdf"_s } }) {
        SCOPED_TRACE(row.name.toStdString());
        const QString kept = documents::nameWithExtension(row.name, row.type);
        EXPECT_EQ(kept, row.kept);
        EXPECT_EQ(documents::typeNamed(kept), row.type) << "the kept name announces its content";
    }
}

} // namespace
} // namespace toravel
