/*
 * Exports the household as a zip built wholly in memory: the document files under "documents/" and
 * a manifest.json describing the records, the memberships and the user. exportArchive() takes its
 * list of records before the first await, fetches the documents one by one, and gives each a
 * usable, unique entry name through archiveFilename() and uniqueDocumentEntry(). A document that
 * cannot be fetched is noted as missing and the rest goes on. encodeZip() then writes all entries
 * through libzip and reads the finished bytes back.
 */
#include "data/export.h"

#include "core/data_values.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/orvo_controller.h"

#include <QPointer>

#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

const QString archiveFailed = u"L’archive d’export n’a pas pu être créée."_s;

// Characters refused in file names by common file systems, and every one that separates a
// directory: each becomes "_".
QString replaceUnsafe(QString text)
{
    static const QString unsafe = u"\\/:*?\"<>|"_s;
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || unsafe.contains(c))
            c = u'_';
    }
    return text;
}

bool reservedDeviceName(const QString &name)
{
    static const std::array<QString, 4> plain { u"CON"_s, u"PRN"_s, u"AUX"_s, u"NUL"_s };
    // Only the part before the first dot counts, in any case: "nul.tar.gz" gives "NUL" and is
    // reserved. Below, "com3.pdf" gives "COM3" and is reserved too, while "com10" has five
    // characters and is not.
    const QString stem = name.section(u'.', 0, 0).toUpper();
    if (std::find(plain.begin(), plain.end(), stem) != plain.end())
        return true;
    return stem.size() == 4 && (stem.startsWith(u"COM") || stem.startsWith(u"LPT"))
        && stem.at(3) >= u'1' && stem.at(3) <= u'9';
}

// Drops one reference to a libzip source; the source itself goes with the last one.
struct ZipDeleter {
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, ZipDeleter>;

// The libzip reason goes to the log only; the user gets one general sentence whatever the step.
[[noreturn]] void zipFailed(const char *step, const char *why)
{
    qCWarning(lcVault) << "export archive:" << step << why;
    throw StateError(archiveFailed);
}

// Expects a source whose archive has been closed, since zip_close is what writes the content.
// Reads pieces of up to 65536 bytes until a read returns 0.
QByteArray readBack(zip_source_t *source)
{
    if (zip_source_open(source) < 0)
        zipFailed("open", zip_error_strerror(zip_source_error(source)));
    QByteArray bytes;
    std::array<char, 65536> chunk {};
    for (;;) {
        const zip_int64_t read = zip_source_read(source, chunk.data(), chunk.size());
        if (read < 0) {
            zip_source_close(source);
            zipFailed("read", zip_error_strerror(zip_source_error(source)));
        }
        if (read == 0)
            break;
        bytes.append(chunk.data(), qsizetype(read));
    }
    zip_source_close(source);
    return bytes;
}

} // namespace

QString archiveFilename(const QString &name, const QString &id)
{
    // Ids come from the server unchecked: they get the same treatment as names.
    const QString safeId = replaceUnsafe(id);
    // Unsafe characters are replaced before trimming, so a leading tab becomes "_" and stays.
    // "a/b. " turns into "a_b. ", then "a_b." and finally "a_b".
    QString result = replaceUnsafe(name).trimmed();
    while (!result.isEmpty() && (result.back() == u'.' || result.back() == u' '))
        result.chop(1);
    // A name made only of dots and spaces, such as "..", ends up empty and takes the id instead.
    if (result.isEmpty())
        return safeId + u".document"_s;
    // Tested after the trimming, which can uncover a reserved name: "con." becomes "con", then
    // "_con".
    if (reservedDeviceName(result))
        result.prepend(u'_');
    if (result.size() > 180) {
        qsizetype cut = 140;
        // Lengths are in UTF-16 units. If the 140th unit opens a surrogate pair, the cut moves to
        // 139 so that no half character is left.
        if (result.at(cut - 1).isHighSurrogate())
            --cut;
        return result.left(cut) + u'-' + safeId;
    }
    return result;
}

// The caller passes the same set for the whole archive; it holds lower-case entries, so names
// differing only by case count as equal. After "Plan.pdf", "plan.pdf" becomes "documents/plan
// (2).pdf".
QString uniqueDocumentEntry(const QString &fileName, QSet<QString> &taken)
{
    QString entry = u"documents/"_s + fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot in first place starts no extension: a second ".env" becomes ".env (2)". Only the last
    // dot splits, so "a.tar.gz" gives "a.tar (2).gz".
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2; taken.contains(entry.toLower()); ++n)
        entry = u"documents/"_s + stem + u" ("_s + QString::number(n) + u')' + extension;
    taken.insert(entry.toLower());
    return entry;
}

QString exportFileName(const QDate &day)
{
    return u"toravel-"_s + day.toString(Qt::ISODate) + u".zip"_s;
}

QString exportMoment(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

QByteArray encodeZip(const std::vector<std::pair<QString, QByteArray>> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    // Starts empty and grows as the archive is written. If opening fails the archive has not taken
    // the source, and this pointer frees it.
    SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        zipFailed("buffer", zip_error_strerror(&error));
    zip_t *archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (!archive)
        zipFailed("open", zip_error_strerror(&error));
    // The archive owns the buffer once opened; keep it alive past zip_close to read it back.
    zip_source_keep(buffer.get());

    for (const auto &[name, bytes] : entries) {
        // `bytes` outlives zip_close, which is when libzip reads it.
        zip_source_t *data
            = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const QByteArray utf8 = name.toUtf8();
        if (!data || zip_file_add(archive, utf8.constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
            // libzip takes over the data source only when the add succeeds; after a failure it is
            // still ours to free.
            if (data)
                zip_source_free(data);
            // Copied first, because the message belongs to the archive that zip_discard frees.
            const QByteArray why = zip_strerror(archive);
            zip_discard(archive);
            zipFailed("add", why.constData());
        }
    }
    if (zip_close(archive) < 0) {
        const QByteArray why = zip_strerror(archive);
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(archive);
        zipFailed("close", why.constData());
    }
    return readBack(buffer.get());
}

QCoro::Task<QByteArray> OrvoController::exportArchive(std::function<void(QStringList)> onMissing)
{
    const QPointer<OrvoController> self(this);
    const QString exportedAt = exportMoment(QDateTime::currentDateTimeUtc());
    // A list of its own: records may change during the awaits below, yet the manifest's records
    // and documents must come from the same selection.
    QList<EntityPtr> records;
    for (const EntityPtr &record : _entities)
        if (!record->deleted())
            records.append(record);
    Json memberships = Json::array();
    for (const Json &membership : _memberships)
        memberships.push_back(membership);
    Json user = Json::object();
    // Of the account, only the id and the name are exported; an absent id is written as null.
    user["id"] = _user.value("id", Json(nullptr));
    user["name"] = name().toStdString();

    std::vector<std::pair<QString, QByteArray>> entries;
    QSet<QString> taken;
    QStringList missing;
    Json documents = Json::array();
    for (const EntityPtr &record : records) {
        if (record->kind() != u"document")
            continue;
        // A title another device stored as something else than text is written as text: one
        // odd record never stops the export of the rest.
        const QString title = titleText(*record);
        Json described = Json::object();
        described["id"] = record->id().toStdString();
        described["title"] = title.toStdString();
        described["sha256"] = record->text("sha256").toStdString();
        // Checked for each document, because the previous fetch may have outlived the controller
        // and document() needs it. After the loop only local values are used.
        if (!self)
            throw StateError(u"Espace verrouillé."_s);
        std::optional<QByteArray> bytes;
        try {
            QCoro::Task<QByteArray> fetch = document(*record);
            bytes = co_await std::move(fetch);
        } catch (const std::exception &error) {
            // The title goes to the caller's list and the reason to the manifest, where the
            // document then has "missing" in place of "file".
            missing.append(title);
            described["missing"] = failureText(error).toStdString();
        }
        if (bytes) {
            const QString shown = record->text("name");
            // Falls back from the file name to the title, and inside archiveFilename() to the id.
            const QString entry = uniqueDocumentEntry(
                archiveFilename(shown.isEmpty() ? title : shown, record->id()), taken);
            described["file"] = entry.toStdString();
            entries.emplace_back(entry, std::move(*bytes));
        }
        documents.push_back(std::move(described));
    }

    Json manifest = Json::object();
    manifest["format"] = "orvo-keslin-export";
    manifest["version"] = 2;
    manifest["exportedAt"] = exportedAt.toStdString();
    manifest["user"] = std::move(user);
    manifest["memberships"] = std::move(memberships);
    Json list = Json::array();
    for (const EntityPtr &record : records)
        list.push_back(record->toJson());
    manifest["records"] = std::move(list);
    manifest["documents"] = std::move(documents);
    // Invalid UTF-8 in a record is written as the replacement character; the default handler would
    // throw and lose the whole export.
    const std::string text = manifest.dump(2, ' ', false, Json::error_handler_t::replace);
    // Added last, once the entry names it lists are known. It cannot clash with a document, as
    // those all sit under "documents/".
    entries.emplace_back(u"manifest.json"_s, QByteArray::fromStdString(text));

    // Called even when nothing is missing, with an empty list, and before the archive is encoded:
    // a failure there comes after this report.
    if (onMissing)
        onMissing(missing);
    co_return encodeZip(entries);
}

} // namespace toravel
