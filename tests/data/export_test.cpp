/*
 * Tests the export of an account as a zip archive. Document names are first cleaned and made
 * unique, then the documents are written, followed by manifest.json as the last entry. The naming
 * functions are checked on their own with tables; the fixture then fills a vault with records and
 * files, exports it and unzips the result. A document whose file is not in the vault stays in the
 * manifest with a reason, and its title goes to the callback.
 */
#include "data/export.h"

#include "controller_fixture.h"
#include "support/unzip.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace toravel::test {
namespace {

TEST(ArchiveFilename, MakesSafeNames)
{
    const QString id = u"d1"_s;
    const QString letters181(181, u'x');
    // 139 letters, then an emoji that takes two UTF-16 units, the 140th and 141st. A cut after 140
    // units would keep half of it, so the expected name keeps 139.
    QString withPair(139, u'a');
    withPair += u"😀"_s + QString(60, u'b');
    struct Row {
        const char *name;
        QString input;
        QString id;
        QString expected;
    };
    // Up to 180 units a name is kept whole; from 181 it is cut to 140 and the id is appended,
    // which keeps long names with the same beginning apart. The id goes through the same cleaning,
    // since it too can hold slashes. Spaces and dots are dropped at the end, while leading dots
    // survive when something follows them: "../../.ssh/id" becomes ".._.._.ssh_id", but ".."
    // leaves nothing and falls back to the id.
    const Row rows[] = {
        { "reserved with extension", u"CON.txt"_s, id, u"_CON.txt"_s },
        { "reserved alone, any case", u"com1"_s, id, u"_com1"_s },
        { "COM10 is not reserved", u"COM10"_s, id, u"COM10"_s },
        { "a reserved prefix only", u"CONTRAT.pdf"_s, id, u"CONTRAT.pdf"_s },
        { "refused characters", u"a:b?.pdf"_s, id, u"a_b_.pdf"_s },
        { "control characters", u"a\tb\x01.pdf"_s, id, u"a_b_.pdf"_s },
        { "spaces and dots around", u"  rapport. . "_s, id, u"rapport"_s },
        { "nothing left", QString(), id, u"d1.document"_s },
        { "181 units are cut", letters181, id, QString(140, u'x') + u"-d1"_s },
        { "180 units stay whole", QString(180, u'x'), id, QString(180, u'x') },
        { "a cut never splits a pair", withPair, id, QString(139, u'a') + u"-d1"_s },
        { "directory parts in the name", u"../../.ssh/id"_s, id, u".._.._.ssh_id"_s },
        { "only dots", u".."_s, id, u"d1.document"_s },
        { "an id with directory parts", QString(), u"../../x"_s, u".._.._x.document"_s },
        { "an id with directory parts after a cut", letters181, u"a/../b"_s,
            QString(140, u'x') + u"-a_.._b"_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(archiveFilename(row.input, row.id), row.expected);
    }
}

TEST(ArchiveFilename, EntriesAreUniqueWithoutRegardToCase)
{
    // The set is carried from call to call and remembers what was given out. Names differing only
    // in case would overwrite each other when unpacked on a file system that ignores case.
    QSet<QString> taken;
    EXPECT_EQ(uniqueDocumentEntry(u"Facture.pdf"_s, taken), u"documents/Facture.pdf"_s);
    EXPECT_EQ(uniqueDocumentEntry(u"facture.PDF"_s, taken), u"documents/facture (2).PDF"_s);
    EXPECT_EQ(uniqueDocumentEntry(u"FACTURE.pdf"_s, taken), u"documents/FACTURE (3).pdf"_s);
    // A leading dot does not start an extension, so the number for the next one goes at the very
    // end and not before ".PROFILE".
    EXPECT_EQ(uniqueDocumentEntry(u".profile"_s, taken), u"documents/.profile"_s);
    EXPECT_EQ(uniqueDocumentEntry(u".PROFILE"_s, taken), u"documents/.PROFILE (2)"_s);
}

TEST(ExportFile, NameAndMoment)
{
    EXPECT_EQ(exportFileName(QDate(2026, 3, 1)), u"toravel-2026-03-01.zip"_s);
    // The zone is one hour ahead of UTC, so 09:04:05.120 is written as 08:04:05.120Z, with its
    // milliseconds.
    EXPECT_EQ(exportMoment(QDateTime(QDate(2025, 3, 1), QTime(9, 4, 5, 120), QTimeZone(3600))),
        u"2025-03-01T08:04:05.120Z"_s);
}

class ExportTest : public ControllerTest {
protected:
    static Entity documentRecord(
        const char *id, const char *name, const QByteArray &bytes, const char *title = nullptr)
    {
        // A null title gives a default such as "Titre d3", while an empty string is kept as a
        // title that is really empty.
        Json data { { "title", title ? std::string(title) : std::string("Titre ") + id },
            { "name", name } };
        // Tests for null and not for empty: an empty but non-null array still gets a hash.
        if (!bytes.isNull())
            data["sha256"]
                = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
        return record(id, "document", data);
    }

    void addDocument(
        const char *id, const char *name, const QByteArray &bytes, const char *title = nullptr)
    {
        // Stores both the record and its file. A test that wants a missing file puts
        // documentRecord() alone.
        put(documentRecord(id, name, bytes, title));
        await(vault().putFile(QString::fromUtf8(id), bytes));
    }

    QByteArray exportAll(QStringList &missing)
    {
        int calls = 0;
        const QByteArray archive = await(controller->exportArchive([&](QStringList titles) {
            ++calls;
            missing = std::move(titles);
        }));
        // The callback must run exactly once, even with nothing missing, or the caller's list
        // would keep its old content.
        EXPECT_EQ(calls, 1);
        return archive;
    }
};

TEST_F(ExportTest, DocumentsThenTheManifest)
{
    build();
    members({ { "h1", "u1", "admin" } });
    put(record("h1", "household"));
    addDocument("d1", "Facture.pdf", "un");
    addDocument("d2", "facture.PDF", "deux");
    // This record announces a hash but its file was never stored, so it is the one reported as
    // missing.
    put(documentRecord("d3", "absent.pdf", "jamais reçu"));
    // With an empty name the entry is called after the id, which here contains directory parts of
    // its own.
    addDocument("../../evil", "", "trois", "");
    addDocument("d5", "../../../etc/passwd", "quatre");
    Json deleted = documentRecord("d6", "efface.pdf", "x").toJson();
    deleted["deleted"] = true;
    putRaw("d6", deleted);
    read();

    QStringList missing;
    const auto entries = unzip(exportAll(missing));
    EXPECT_EQ(missing, QStringList { u"Titre d3"_s });

    std::vector<QString> names;
    for (const auto &[name, bytes] : entries) {
        names.push_back(name);
        EXPECT_TRUE(name == u"manifest.json" || name.startsWith(u"documents/"))
            << name.toStdString();
        // One slash, the one after "documents": no name may add a further folder level.
        EXPECT_EQ(name.count(u'/'), name.startsWith(u"documents/") ? 1 : 0) << name.toStdString();
    }
    const std::vector<QString> expected { u"documents/Facture.pdf"_s,
        u"documents/facture (2).PDF"_s, u"documents/.._.._evil.document"_s,
        u"documents/.._.._.._etc_passwd"_s, u"manifest.json"_s };
    ASSERT_EQ(names, expected);
    // The renamed entry must hold the bytes of d2, not those of the d1 whose name it resembles.
    EXPECT_EQ(entries[1].second, QByteArrayLiteral("deux"));

    const QByteArray text = entries.back().second;
    // Compared as text, because parsing would hide the indentation and the version's place near
    // the top.
    EXPECT_TRUE(text.startsWith("{\n  \"format\": \"orvo-keslin-export\",\n  \"version\": 2,"));
    const Json manifest = Json::parse(text.toStdString());
    std::vector<std::string> keys;
    for (const auto &[key, value] : manifest.items())
        keys.push_back(key);
    // The keys are compared as a sequence, so their order in the manifest is part of what is fixed
    // here.
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "format", "version", "exportedAt", "user", "memberships", "records", "documents" }));
    EXPECT_EQ(manifest["user"], J(R"({"id": "u1", "name": "Ana"})"));
    EXPECT_EQ(manifest["memberships"],
        J(R"([{"householdId": "h1", "userId": "u1", "name": "u1", "role": "admin"}])"));
    // The household and five documents; d6 is deleted and left out.
    EXPECT_EQ(manifest["records"].size(), 6u);
    for (const Json &recorded : manifest["records"])
        EXPECT_EQ(recorded["deleted"], false);

    const Json &documents = manifest["documents"];
    ASSERT_EQ(documents.size(), 5u);
    const Json first = documents[0];
    EXPECT_EQ(first["id"], "d1");
    EXPECT_EQ(first["sha256"],
        QCryptographicHash::hash("un", QCryptographicHash::Sha256).toHex().toStdString());
    EXPECT_EQ(first["file"], "documents/Facture.pdf");
    EXPECT_FALSE(first.contains("missing"));
    const Json absent = documents[2];
    EXPECT_EQ(absent["id"], "d3");
    EXPECT_EQ(absent["missing"], "Ce document n’est pas disponible sur cet appareil.");
    EXPECT_FALSE(absent.contains("file"));
    // back() is the last value, so the reason must come at the end of the entry.
    EXPECT_EQ(absent.back(), absent["missing"]);
}

TEST_F(ExportTest, WithoutDocumentsOnlyTheManifest)
{
    build();
    // Filled beforehand, so that an empty list afterwards can only come from the callback.
    QStringList missing { u"pas vide"_s };
    const auto entries = unzip(exportAll(missing));
    EXPECT_TRUE(missing.isEmpty());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, u"manifest.json"_s);
    const Json manifest = Json::parse(entries[0].second.toStdString());
    EXPECT_EQ(manifest["documents"], Json::array());
    EXPECT_EQ(manifest["user"]["name"], "Ana");
}

// Another device stored titles that are not text: the export still holds every record, and
// names what it could not fetch by the title's text form.
TEST_F(ExportTest, TitlesOfAnotherTypeStopNothing)
{
    build();
    const auto withTitle = [](const char *id, Json title, bool stored) {
        Json data { { "title", std::move(title) }, { "name", std::string(id) + ".pdf" } };
        // Only a document with a stored file gets a hash; the other two are the ones expected in
        // the missing list.
        if (stored)
            data["sha256"]
                = QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().toStdString();
        return record(id, "document", data);
    };
    put(withTitle("number", 12, true));
    await(vault().putFile(u"number"_s, "number"));
    put(withTitle("map", Json { { "a", 1 } }, false));
    put(withTitle("list", Json::array({ "x", 2 }), false));
    put(record("note", "note", Json { { "title", false } }));
    read();

    QStringList missing;
    const auto entries = unzip(exportAll(missing));
    // Titles that are not text are written out in a readable form: the map becomes {a: 1} and the
    // list [x, 2], without JSON quotes.
    EXPECT_EQ(missing, (QStringList { u"{a: 1}"_s, u"[x, 2]"_s }));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, u"documents/number.pdf"_s);
    const Json manifest = Json::parse(entries[1].second.toStdString());
    // The note counts among the four records but not among the three documents below.
    EXPECT_EQ(manifest["records"].size(), 4u);
    ASSERT_EQ(manifest["documents"].size(), 3u);
    EXPECT_EQ(manifest["documents"][0]["title"], "12");
    EXPECT_EQ(manifest["documents"][0]["file"], "documents/number.pdf");
    EXPECT_EQ(manifest["documents"][2]["title"], "[x, 2]");
}

} // namespace
} // namespace toravel::test
