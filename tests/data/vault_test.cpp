/*
 * Exercises an encrypted row store kept in SQLite: creation, migration from an older layout,
 * damaged rows, key checks, queueing, closing and upload bookkeeping. The tests reach the same
 * file from two sides: through the vault that open() gives, whose tasks are waited for with await,
 * and through raw(), which alters or inspects rows behind the vault's back. Many tests keep the
 * first vault in an inner block, so that it is gone before the file is changed or opened again.
 * Comparing payload bytes before and after tells whether a row was rewritten, since a fresh
 * encryption would give other bytes.
 */
#include "data/vault.h"

#include "support/record_helpers.h"
#include "vault_fixture.h"

#include <QCoro/QCoroTimer>
#include <QFileInfo>

#include <cstring>
#include <sys/stat.h>

namespace toravel::test {
namespace {

using namespace std::chrono_literals;
using Rows = std::vector<std::pair<QString, QString>>;

// Gives the message of the expected error, so one comparison checks both its type and its text. An
// exception of another type passes through and fails the test, and an action that throws nothing
// gives a text that matches none of the expected messages.
template <typename Error> QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return QString::fromUtf8(error.what());
    }
    return s("(no failure)");
}

TEST_F(VaultTest, aNewFileEndsWithVersionTwoTheCheckAndTheUploadsMarker)
{
    {
        auto vault = open();
        EXPECT_EQ(vault->get(s("meta"), s("check")), J(R"({"value": "toravel-vault1"})"));
        EXPECT_EQ(vault->get(s("meta"), s("uploads")), J(R"({"version": 1})"));
        // Creating the file counts as two writes, matching the two rows found in it below.
        EXPECT_EQ(vault->writes(), 2);
    }
    // Read once the vault of the inner block is gone, so this checks what reached the file and not
    // what the vault holds in memory.
    EXPECT_EQ(raw().integer("PRAGMA user_version"), 2);
    EXPECT_EQ(rows(), (Rows { { s("meta"), s("check") }, { s("meta"), s("uploads") } }));
    Statement journal = raw().prepare("PRAGMA journal_mode");
    ASSERT_TRUE(journal.step());
    EXPECT_EQ(journal.text(0), s("wal"));
    // Changing the marker would make every existing vault unreadable.
    EXPECT_STREQ(Vault::checkMarker, "toravel-vault1");
    EXPECT_EQ(std::strlen(Vault::checkMarker), 14u);
}

TEST_F(VaultTest, anInMemoryDatabaseWorksTheSame)
{
    // Without the fixture's open() the two steps show: the constructor takes the connection and
    // the cipher, and initialize must be awaited before the vault is used, as it writes the two
    // meta rows checked below.
    Vault vault(Database::openInMemory(), vaultCipher());
    await(vault.initialize());
    await(vault.put(s("records"), s("a"), J(R"({"id": "a"})")));
    EXPECT_EQ(vault.all(s("records")), std::vector<Json> { J(R"({"id": "a"})") });
    EXPECT_EQ(vault.ids(s("meta")), (QStringList { s("check"), s("uploads") }));
}

TEST_F(VaultTest, theFilesAreReadableByTheUserOnly)
{
    auto vault = open();
    await(vault->put(s("records"), s("a"), J(R"({"id": "a"})")));
    // The vault stays open during the loop because SQLite normally removes the -wal and -shm files
    // when the last connection closes. The write just before gives the log something to hold.
    for (const QString &name :
        { databasePath(), databasePath() + s("-wal"), databasePath() + s("-shm") }) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QFileInfo::exists(name));
        struct stat status { };
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &status), 0);
        // The mask drops the file type bits from st_mode and keeps the permissions: 0600 is read
        // and write for the owner, nothing for group and others.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
}

TEST_F(VaultTest, aNewerLayoutIsRefusedBeforeAnythingIsTouched)
{
    raw().execute("PRAGMA user_version=3");
    // The refusal comes from the constructor, as initialize is never called here. The checks that
    // follow show that no table was created and that the version was not lowered to 2.
    EXPECT_EQ(failureOf<StateError>([&] { Vault(Database::open(databasePath()), vaultCipher()); }),
        s("Cette base nécessite une version plus récente de Toravel."));
    EXPECT_EQ(raw().integer("SELECT count(*) FROM sqlite_master"), 0);
    EXPECT_EQ(raw().integer("PRAGMA user_version"), 3);
}

// Fixture for files whose header says version 1. The rows are planted through raw(), either in an
// empty file or beside rows that a vault has already written.
class OlderLayoutTest : public VaultTest {
protected:
    // The older layout: the same table, payloads enciphered without associated data.
    void writeOlderVault(const std::vector<std::tuple<const char *, const char *, Json>> &content)
    {
        // IF NOT EXISTS lets the helper add older rows to a file where a vault has already created
        // the table. The header is then set to 1 in either case, so the next opening takes the
        // file for an older one.
        raw().execute("CREATE TABLE IF NOT EXISTS items(bucket TEXT NOT NULL,id TEXT NOT NULL,"
                      "payload BLOB NOT NULL,PRIMARY KEY(bucket,id))");
        raw().execute("PRAGMA user_version=1");
        const auto older = vaultCipher();
        for (const auto &[bucket, id, map] : content) {
            // The empty second argument of encode is the associated data. Nothing ties such a
            // payload to its bucket and id, whereas a migrated row only decodes with placeOf its
            // own position.
            raw()
                .prepare("INSERT INTO items VALUES(?,?,?)")
                .bind(1, s(bucket))
                .bind(2, s(id))
                .bindBlob(3, older->encode(map, {}))
                .run();
        }
    }
};

TEST_F(OlderLayoutTest, migratesOnceBindingEveryRowToItsPlace)
{
    // The two files differ on purpose: f still carries its content as base64 and is not uploaded,
    // g is uploaded and has no content. Only f may therefore appear in the upload plan, and its
    // bytes must read as "hello".
    writeOlderVault({ { "meta", "check", J(R"({"value": "toravel-vault1"})") },
        { "records", "a", J(R"({"id": "a", "n": 1})") },
        { "records", "b", J(R"({"id": "b", "n": 2})") },
        { "files", "f", J(R"({"id": "f", "bytes": "aGVsbG8=", "uploaded": false})") },
        { "files", "g", J(R"({"id": "g", "uploaded": true})") } });
    {
        auto vault = open();
        EXPECT_EQ(vault->writes(), 1) << "the migration is not counted; the upload plan is";
        EXPECT_EQ(vault->all(s("records")),
            (std::vector<Json> { J(R"({"id": "a", "n": 1})"), J(R"({"id": "b", "n": 2})") }));
        EXPECT_EQ(vault->fileBytes(s("f")), QByteArray("hello"));
        EXPECT_EQ(vault->all(s("uploads")), std::vector<Json> { J(R"({"id": "f"})") });
    }
    EXPECT_EQ(raw().integer("PRAGMA user_version"), 2);
    const auto check = vaultCipher();
    // Checks both directions for each row in the file: it decodes with its own place and no longer
    // decodes without one. The second check fails if the migration skips a row, since an older
    // payload opens without associated data.
    for (const auto &[bucket, id] : rows()) {
        SCOPED_TRACE((bucket + s("/") + id).toStdString());
        EXPECT_NO_THROW(check->decode(payload(bucket, id), placeOf(bucket, id)));
        EXPECT_THROW(check->decode(payload(bucket, id)), CipherAuthenticationError);
    }
    // A second opening leaves every payload as it is (a migration would draw fresh nonces).
    const QByteArray before = payload(s("records"), s("a"));
    open();
    EXPECT_EQ(payload(s("records"), s("a")), before);
}

TEST_F(OlderLayoutTest, aKeyThatOpensNoRowMigratesNothing)
{
    // There is no check record here, so the key can only be judged on these two records, and the
    // cipher made from 'z' opens neither.
    writeOlderVault(
        { { "records", "a", J(R"({"id": "a"})") }, { "records", "b", J(R"({"id": "b"})") } });
    const QByteArray before = payload(s("records"), s("a"));
    // Built by hand rather than with open(), so that the error is pinned to initialize: the
    // constructor accepts the file and only the migration step refuses the key.
    Vault vault(Database::open(databasePath()), vaultCipher('z'));
    EXPECT_THROW(await(vault.initialize()), CipherAuthenticationError);
    // The version must stay at 1 after the failure. Were it raised, a later opening with the right
    // key would take the older rows for new ones and not migrate them.
    EXPECT_EQ(raw().integer("PRAGMA user_version"), 1);
    EXPECT_EQ(payload(s("records"), s("a")), before);
}

// The header names the older layout while the rows are of the new one, some or all: the rows
// already bound stay as they are, the others are bound, and the key is this vault's.
TEST_F(OlderLayoutTest, aHeaderNamingTheOlderLayoutOverNewRowsMigratesOnlyTheOlderOnes)
{
    {
        auto vault = open();
        await(vault->put(s("records"), s("a"), J(R"({"id": "a"})")));
        await(vault->putFile(s("f"), "octets"));
    }
    // Adds one older row beside those the vault wrote, and sets the header back to 1. The file now
    // holds both kinds under the older version number.
    writeOlderVault({ { "records", "b", J(R"({"id": "b"})") } });
    const QByteArray boundBefore = payload(s("records"), s("a"));
    // The first pass finds b unbound among bound rows and migrates it. The second sets the header
    // back to 1 again, when b is bound too, so there is nothing left to convert.
    for (const char *pass : { "mixed", "all new" }) {
        SCOPED_TRACE(pass);
        raw().execute("PRAGMA user_version=1");
        auto vault = open();
        EXPECT_EQ(raw().integer("PRAGMA user_version"), 2);
        EXPECT_EQ(vault->all(s("records")),
            (std::vector<Json> { J(R"({"id": "a"})"), J(R"({"id": "b"})") }));
        EXPECT_EQ(vault->fileBytes(s("f")), QByteArray("octets"));
        EXPECT_TRUE(vault->damaged(s("records")).isEmpty());
        // Identical bytes in both passes prove that the row was skipped, not deciphered and
        // enciphered again under a fresh nonce.
        EXPECT_EQ(payload(s("records"), s("a")), boundBefore);
    }
}

// The header names the new layout over rows of the older one: nothing reads, but the key opens
// them, so it is this vault's and is never taken for a wrong one.
TEST_F(OlderLayoutTest, aHeaderNamingTheNewLayoutOverOlderRowsKeepsTheKey)
{
    writeOlderVault({ { "meta", "check", J(R"({"value": "toravel-vault1"})") },
        { "records", "a", J(R"({"id": "a"})") } });
    raw().execute("PRAGMA user_version=2");
    auto vault = open();
    // The check record planted above was not bound to its place, yet after the opening it reads
    // like any new row.
    EXPECT_EQ(vault->get(s("meta"), s("check")), J(R"({"value": "toravel-vault1"})"));
    // The other key opens these rows in neither form, so it is still refused. Accepting unbound
    // rows as proof of the key does not make every key fit.
    EXPECT_THROW(open('z'), CipherAuthenticationError);
}

TEST_F(OlderLayoutTest, aDamagedRowStaysAsItWasAndTheRestMigrates)
{
    writeOlderVault({ { "meta", "check", J(R"({"value": "toravel-vault1"})") },
        { "records", "a", J(R"({"id": "a"})") }, { "records", "b", J(R"({"id": "b"})") } });
    // Filler that was never enciphered, so the right key cannot open this row, with or without its
    // place.
    setPayload(s("records"), s("b"), QByteArray(40, 'x'));
    auto vault = open();
    // One unreadable row does not hold the version back. The rest is migrated, and the damaged row
    // is reported through damaged() while its bytes stay in the file.
    EXPECT_EQ(raw().integer("PRAGMA user_version"), 2);
    EXPECT_EQ(vault->all(s("records")), std::vector<Json> { J(R"({"id": "a"})") });
    EXPECT_EQ(payload(s("records"), s("b")), QByteArray(40, 'x'));
    EXPECT_EQ(vault->damaged(s("records")), QStringList { s("b") });
}

TEST_F(VaultTest, damagedRowsStayInTheFileAndOutOfTheReads)
{
    {
        auto vault = open();
        for (const char *id : { "a", "b", "c", "d" })
            await(vault->put(s("records"), s(id), Json { { "id", id } }));
    }
    setPayload(s("records"), s("b"), payload(s("records"), s("a"))); // moved to another row
    setPayload(s("records"), s("c"), QByteArray(27, 'x')); // shorter than nonce and tag
    // One flipped bit is enough: the payload is authenticated as a whole, so decoding fails
    // outright rather than giving slightly wrong content.
    QByteArray flipped = payload(s("records"), s("d"));
    flipped[20] = char(flipped[20] ^ 1);
    setPayload(s("records"), s("d"), flipped);
    // Confirms why b is unreadable: its payload is intact and enciphered with the right key, but
    // it was bound to a's place, not to b's.
    EXPECT_THROW(
        vaultCipher()->decode(payload(s("records"), s("b")), placeOf(s("records"), s("b"))),
        CipherAuthenticationError);
    const Rows stored = rows();

    auto vault = open();
    EXPECT_EQ(vault->get(s("records"), s("a")), J(R"({"id": "a"})"));
    for (const char *id : { "b", "c", "d" }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(vault->get(s("records"), s(id)), std::nullopt);
    }
    EXPECT_EQ(vault->all(s("records")), std::vector<Json> { J(R"({"id": "a"})") });
    // With no stamps from an earlier read, rows() lists the whole bucket. It keeps the damaged
    // rows, without a map, where all() leaves them out: four entries here against one.
    const std::vector<VaultRow> listed = vault->rows(s("records"), {});
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_TRUE(listed[0].map);
    EXPECT_FALSE(listed[1].map || listed[2].map || listed[3].map);
    EXPECT_EQ(vault->ids(s("records")), (QStringList { s("a"), s("b"), s("c"), s("d") }));
    EXPECT_EQ(vault->damaged(s("records")), (QStringList { s("b"), s("c"), s("d") }));
    // Opening and reading must not clean up: the same rows are still listed, and the flipped
    // payload is still there byte for byte.
    EXPECT_EQ(rows(), stored);
    EXPECT_EQ(payload(s("records"), s("d")), flipped);

    // Written again or deleted, a row is damaged no more.
    await(vault->put(s("records"), s("b"), J(R"({"id": "b"})")));
    // A snapshot without entities removes every record. Of the three damaged rows, b is cured by
    // being written again, and c and d go with the deletion.
    await(vault->merge(J(R"({"entities": [], "memberships": []})")));
    EXPECT_EQ(vault->damaged(s("records")), QStringList {});
    EXPECT_EQ(vault->ids(s("records")), QStringList {});
}

// A reader that keeps what `rows` left unchanged and takes the rest, as the controller does:
// after any change, by this vault or another connection, it holds what a full read gives.
TEST_F(VaultTest, rowsGiveWhatAFullReadGivesFetchingOnlyWhatChanged)
{
    auto vault = open();
    const QString bucket = s("uploads");
    std::vector<VaultStamp> stamps;
    std::vector<Json> maps;
    VaultMark mark;
    // Reads the bucket again from what the previous call kept and returns how many rows had to be
    // fetched. Each call also compares the result with a full read, so the counts below show the
    // economy and the inner check shows the correctness.
    const auto reread = [&] {
        int fetched = 0;
        std::vector<VaultStamp> nextStamps;
        std::vector<Json> nextMaps;
        for (VaultRow &row : vault->rows(bucket, stamps, mark)) {
            // A value of zero or more is an index into the stamps passed in, and maps runs
            // parallel to them. The new lists are built aside because these indexes refer to the
            // old ones until the loop ends.
            if (row.unchanged >= 0) {
                nextStamps.push_back(stamps[std::size_t(row.unchanged)]);
                nextMaps.push_back(maps[std::size_t(row.unchanged)]);
                continue;
            }
            ++fetched;
            nextStamps.push_back(row.stamp);
            // A damaged row has no map. A null takes its place, so that both lists keep the same
            // length and the indexes of the next call still fit.
            nextMaps.push_back(row.map.value_or(Json()));
        }
        stamps = std::move(nextStamps);
        maps = std::move(nextMaps);
        // Taken after the rows, with no write in between, so the next call only has to account for
        // what was written since this read.
        mark = vault->mark();
        // A damaged row is remembered without a map, and left out like any read leaves it.
        std::vector<Json> readable;
        std::copy_if(maps.cbegin(), maps.cend(), std::back_inserter(readable),
            [](const Json &map) { return !map.is_null(); });
        EXPECT_EQ(readable, vault->all(bucket));
        return fetched;
    };
    const auto put = [&](const char *id, int value) {
        await(vault->put(bucket, s(id), Json { { "id", id }, { "n", value } }));
    };
    for (const char *id : { "a", "b", "c", "d", "e" })
        put(id, 0);
    EXPECT_EQ(reread(), 5);
    EXPECT_EQ(reread(), 0);

    put("c", 1);
    EXPECT_EQ(reread(), 1);
    // A row deleted then written again goes to the end, after one added meanwhile.
    put("f", 0);
    await(vault->markUploaded(s("b")));
    put("b", 2);
    // Two rows fetched: f is new, and b was removed by markUploaded and then inserted again. Being
    // a new row, b now comes after f.
    EXPECT_EQ(reread(), 2);
    EXPECT_EQ(maps.back(), (Json { { "id", "b" }, { "n", 2 } }));
    // Another bucket's writes change nothing here.
    await(vault->put(s("records"), s("x"), Json { { "id", "x" } }));
    EXPECT_EQ(reread(), 0);

    // Another connection's changes are in no journal: the stamps find them.
    raw().prepare("DELETE FROM items WHERE bucket='uploads' AND id='d'").run();
    setPayload(bucket, s("e"), payload(bucket, s("a")));
    // The deleted d costs no fetch, as it is simply not listed any more. The one row fetched is e,
    // which now holds a's payload and so counts as damaged.
    EXPECT_EQ(reread(), 1);
    EXPECT_EQ(vault->damaged(bucket), QStringList { s("e") });

    // More rows written than the journal keeps: every stamp is listed again.
    Json snapshot { { "entities", Json::array() }, { "memberships", Json::array() } };
    // The 2100 entities go to other buckets but push this one's history out of the journal. The
    // reader then compares all stamps, and still fetches only a, the single row that changed here.
    for (int i = 0; i < 2100; ++i)
        snapshot["entities"].push_back(Entity(s("r") + QString::number(i), s("note"), s("u1"),
            s("h1"), Json { { "title", "Note" } }, s("household"), 1)
                                           .toJson());
    await(vault->merge(std::move(snapshot)));
    put("a", 3);
    EXPECT_EQ(reread(), 1);
}

// A first read gives a bucket's rows in row order, whether they lie together (records and their
// pending operations alternate) or far apart among another bucket's.
TEST_F(VaultTest, aFirstReadGivesEveryRowInRowOrderWhereverTheRowsLie)
{
    auto vault = open();
    const auto put = [&](const char *bucket, const QString &id) {
        await(vault->put(s(bucket), id, Json { { "id", id.toStdString() } }));
    };
    put("uploads", s("first"));
    // The ids run downwards, from r39 to r0, so that insertion order and id order are opposite and
    // a listing sorted by id would fail. The loop also puts 80 rows of other buckets between the
    // two uploads.
    for (int i = 0; i < 40; ++i) {
        put("records", s("r%1").arg(39 - i));
        put("ops", s("r%1").arg(39 - i));
    }
    put("uploads", s("last"));
    // Written again in place, and deleted then written again at the end.
    put("records", s("r10"));
    raw().prepare("DELETE FROM items WHERE bucket='ops' AND id='r20'").run();
    put("ops", s("r20"));

    for (const char *bucket : { "records", "ops", "uploads" }) {
        SCOPED_TRACE(bucket);
        std::vector<Json> read;
        QStringList ids;
        // Passing no stamps makes this a first read: each row must come with its map. The ids are
        // taken from the stamps, which must agree with ids() in content and order.
        for (const VaultRow &row : vault->rows(s(bucket), {})) {
            ASSERT_TRUE(row.map);
            read.push_back(*row.map);
            ids.append(QString::fromUtf8(row.stamp.id));
        }
        EXPECT_EQ(read, vault->all(s(bucket)));
        EXPECT_EQ(ids, vault->ids(s(bucket)));
    }
}

// The check record damaged or missing: the key is judged on the other rows.
struct CheckCase {
    const char *name;
    // When false, even the uploads marker is removed, leaving at most the check record.
    bool otherRows;
    bool removeCheck; // else damaged
    // Passed to open() to build the cipher; the vault itself is created with the default key,
    // which is 'k' in the cases below.
    char key;
    // Whether opening must succeed. It needs a row that the key opens, so the right key alone is
    // not enough.
    bool opens;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const CheckCase &c, std::ostream *out)
{
    *out << c.name;
}

class CheckRecordTest : public VaultTest, public ::testing::WithParamInterface<CheckCase> { };

TEST_P(CheckRecordTest, theKeyFitsWhenAnyRowOpens)
{
    const CheckCase &c = GetParam();
    {
        auto vault = open();
        if (c.otherRows)
            await(vault->put(s("records"), s("a"), J(R"({"id": "a"})")));
    }
    // Creating the vault wrote the uploads marker as well. Left in place, it would open under the
    // right key and count as proof, so everything but the check record goes.
    if (!c.otherRows)
        raw().execute("DELETE FROM items WHERE NOT (bucket='meta' AND id='check')");
    if (c.removeCheck)
        raw().execute("DELETE FROM items WHERE bucket='meta' AND id='check'");
    else
        setPayload(s("meta"), s("check"), QByteArray(40, 'x'));
    const Rows before = rows();

    if (!c.opens) {
        EXPECT_THROW(open(c.key), CipherAuthenticationError);
        EXPECT_EQ(rows(), before) << "nothing is written for a key that opens nothing";
        return;
    }
    // Opening with a key that fits puts the check record back, whether it was damaged or missing.
    // Each case that gets here has other rows, so the record a must read too.
    auto vault = open(c.key);
    EXPECT_EQ(vault->get(s("meta"), s("check")), J(R"({"value": "toravel-vault1"})"));
    EXPECT_EQ(vault->get(s("records"), s("a")), J(R"({"id": "a"})"));
}

// In the last case the key is right but nothing readable is left to prove it, so opening is
// refused just as for a wrong key.
INSTANTIATE_TEST_SUITE_P(Cases, CheckRecordTest,
    ::testing::Values(CheckCase { "DamagedRightKey", true, false, 'k', true },
        CheckCase { "DamagedWrongKey", true, false, 'z', false },
        CheckCase { "MissingRightKey", true, true, 'k', true },
        CheckCase { "MissingWrongKey", true, true, 'z', false },
        CheckCase { "DamagedAndNothingElse", false, false, 'k', false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VaultTest, aWrongKeyOrAForeignCheckRecordIsRefusedAtOpening)
{
    open();
    EXPECT_THROW(open('z'), CipherAuthenticationError);
    {
        auto vault = open();
        // The key is right and the row well enciphered, and only the value is foreign. It has the
        // same 14 characters' length as the real marker, so the content must be compared. The
        // error type differs from that of a wrong key.
        await(vault->put(s("meta"), s("check"), J(R"({"value": "other-vault-00"})")));
    }
    EXPECT_EQ(failureOf<VaultUnreadable>([&] { open(); }), s("Espace local illisible."));
}

TEST_F(VaultTest, listingsKeepFirstInsertionOrderThroughUpdates)
{
    auto vault = open();
    for (const char *id : { "c", "a", "b" })
        await(vault->put(s("records"), s(id), Json { { "id", id }, { "v", 1 } }));
    // The update must keep c's row: deleting and inserting it again would move it behind b. The
    // ids are inserted out of alphabetical order so that a sorted listing would fail as well.
    await(vault->put(s("records"), s("c"), J(R"({"id": "c", "v": 2})")));
    EXPECT_EQ(vault->ids(s("records")), (QStringList { s("c"), s("a"), s("b") }));
    EXPECT_EQ(vault->all(s("records")).front(), J(R"({"id": "c", "v": 2})"));
    EXPECT_EQ(vault->get(s("records"), s("zz")), std::nullopt);
}

// An action for the queue that takes a while. It notes its name as it starts, before pausing, so
// the log shows the order in which actions begin. The name is taken by value because the coroutine
// goes on after its caller has returned; the log is a pointer and must outlive it.
QCoro::Task<int> slowly(QStringList *log, QString name, int value, bool fail)
{
    log->append(name);
    QCoro::Task<> pausing = QCoro::sleepFor(10ms);
    co_await std::move(pausing);
    if (fail)
        throw FormatError(name);
    co_return value;
}

TEST_F(VaultTest, theQueueRunsInCallOrderAndAFailureDoesNotStopIt)
{
    auto vault = open();
    QStringList log;
    auto first = vault->exclusive<int>([&log] { return slowly(&log, s("un"), 1, false); });
    auto second = vault->exclusive<int>([&log] { return slowly(&log, s("deux"), 2, true); });
    auto write = vault->put(s("records"), s("a"), J(R"({"id": "a"})"));
    auto third = vault->exclusive<int>([&log] { return slowly(&log, s("trois"), 3, false); });
    // The last task is awaited first: the earlier ones must run without anyone waiting for them
    // yet, and their results stay in their tasks. The failure of the second likewise surfaces only
    // when it is awaited.
    EXPECT_EQ(await(std::move(third)), 3);
    EXPECT_EQ(await(std::move(first)), 1);
    EXPECT_EQ(failureOf<FormatError>([&] { await(std::move(second)); }), s("deux"));
    EXPECT_NO_THROW(await(std::move(write)));
    EXPECT_EQ(log, (QStringList { s("un"), s("deux"), s("trois") }));
}

TEST_F(VaultTest, closeLetsQueuedActionsFinishAndRefusesWhatComesAfter)
{
    auto vault = open();
    QStringList log;
    auto first = vault->exclusive<int>([&log] { return slowly(&log, s("un"), 1, false); });
    auto second = vault->exclusive<int>([&log] { return slowly(&log, s("deux"), 2, false); });
    // The call returns before the vault is closed, because two actions are still ahead of it. The
    // write and the second close requested next come after it: the write is refused, while closing
    // twice is no error.
    auto closing = vault->close();
    EXPECT_FALSE(vault->closedSignal().isFinished());
    auto late = vault->put(s("records"), s("a"), J(R"({"id": "a"})"));
    auto again = vault->close();

    EXPECT_EQ(await(std::move(first)), 1);
    EXPECT_EQ(await(std::move(second)), 2);
    await(std::move(closing));
    EXPECT_TRUE(vault->closedSignal().isFinished());
    EXPECT_TRUE(vault->isClosed());
    EXPECT_EQ(failureOf<StateError>([&] { await(std::move(late)); }), s("Espace verrouillé."));
    EXPECT_NO_THROW(await(std::move(again)));
    // Reads after closing fail cleanly rather than touch the closed connection.
    EXPECT_EQ(
        failureOf<StateError>([&] { vault->get(s("meta"), s("check")); }), s("Espace verrouillé."));
    EXPECT_THROW(vault->all(s("meta")), StateError);
    EXPECT_THROW(vault->ids(s("meta")), StateError);
    EXPECT_THROW(vault->fileBytes(s("f")), StateError);
    EXPECT_EQ(log, (QStringList { s("un"), s("deux") }));
    EXPECT_FALSE(has(s("records"), s("a")));
}

TEST_F(VaultTest, aCommitFailingHalfWayLeavesNothingAndCountsAsAWrite)
{
    auto vault = open();
    // Another connection makes the second statement of the next commit (the blob) fail.
    raw().execute("CREATE TRIGGER refuse BEFORE INSERT ON items WHEN NEW.bucket='blobs' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // putFile stores the file's row first and its blob second, in one commit. The trigger refuses
    // the blob, so the first row must be rolled back with it, though the attempt still raises the
    // counter by one.
    const qint64 writes = vault->writes();
    const QString message
        = failureOf<SqliteError>([&] { await(vault->putFile(s("f"), "contenu")); });
    EXPECT_EQ(message, s("L’espace local n’a pas pu être lu ou enregistré."));
    EXPECT_EQ(vault->writes(), writes + 1);
    EXPECT_FALSE(has(s("files"), s("f")));
    // The vault goes on working once the cause is gone.
    raw().execute("DROP TRIGGER refuse");
    await(vault->putFile(s("f"), "contenu"));
    EXPECT_EQ(vault->fileBytes(s("f")), QByteArray("contenu"));
    EXPECT_EQ(vault->get(s("files"), s("f")), J(R"({"id": "f", "uploaded": true})"));
}

TEST_F(VaultTest, fileBytesComeFromTheBlobElseTheOlderBase64ElseNothing)
{
    auto vault = open();
    await(vault->putFile(s("f"), "octets"));
    await(vault->put(s("files"), s("g"), J(R"({"id": "g", "bytes": "YW5jaWVu"})")));
    EXPECT_EQ(vault->fileBytes(s("f")), QByteArray("octets"));
    EXPECT_EQ(vault->fileBytes(s("g")), QByteArray("ancien"));
    EXPECT_EQ(vault->fileBytes(s("h")), std::nullopt);
    // A blob is bound to its id like any other payload.
    setPayload(s("blobs"), s("f"), payload(s("blobs"), s("f")));
    // Copies f's blob under the id h. It was bound to f, so reading h gives nothing rather than
    // f's bytes, and h is listed as damaged.
    raw()
        .prepare("INSERT INTO items VALUES('blobs','h',?)")
        .bindBlob(1, payload(s("blobs"), s("f")))
        .run();
    EXPECT_EQ(vault->fileBytes(s("h")), std::nullopt);
    EXPECT_EQ(vault->damaged(s("blobs")), QStringList { s("h") });
}

TEST_F(VaultTest, deletingAFileAlsoDeletesItsBytes)
{
    auto vault = open();
    // The record, the file and its blob share the id f across three buckets. That is how removing
    // the record reaches the other two.
    await(vault->put(s("records"), s("f"), J(R"({"id": "f"})")));
    await(vault->putFile(s("f"), "octets"));
    ASSERT_TRUE(has(s("blobs"), s("f")));
    // An empty complete snapshot removes the record, its file and with it the bytes.
    await(vault->merge(J(R"({"entities": [], "version": "v1"})")));
    EXPECT_FALSE(has(s("records"), s("f")));
    EXPECT_FALSE(has(s("files"), s("f")));
    EXPECT_FALSE(has(s("blobs"), s("f")));
}

TEST_F(VaultTest, uploadBookkeeping)
{
    auto vault = open();
    await(vault->uploadDeferred(s("f"), 2, QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC)));
    EXPECT_EQ(vault->get(s("uploads"), s("f")),
        J(R"({"id": "f", "attempts": 2, "retryAt": "2026-03-01T10:00:00.000Z"})"));
    // Each call replaces the whole row: the attempts and the retry time are gone once the upload
    // has failed for good. Success then removes the row altogether.
    await(vault->uploadFailed(s("f"), s("Fichier trop volumineux.")));
    EXPECT_EQ(
        vault->get(s("uploads"), s("f")), J(R"({"id": "f", "error": "Fichier trop volumineux."})"));
    await(vault->markUploaded(s("f")));
    EXPECT_EQ(vault->get(s("uploads"), s("f")), std::nullopt);
}

TEST_F(VaultTest, openingDropsHistoryOlderThan180DaysOrWithoutADate)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto at
        = [&](int days) { return now.addDays(-days).toString(Qt::ISODateWithMs).toStdString(); };
    {
        auto vault = open();
        // The ages lie a day on either side of the 180-day limit, so the time the test takes
        // cannot change the outcome. The payloads all have the id "x", so the row ids alone tell
        // which rows remain.
        await(vault->put(s("history"), s("old"), Json { { "id", "x" }, { "at", at(181) } }));
        await(vault->put(s("history"), s("young"), Json { { "id", "x" }, { "at", at(179) } }));
        await(vault->put(
            s("history"), s("plain"), Json { { "id", "x" }, { "at", "2020-01-01T00:00:00Z" } }));
        await(vault->put(s("history"), s("none"), J(R"({"id": "x"})")));
        await(vault->put(s("history"), s("garbage"), J(R"({"id": "x", "at": "hier"})")));
        await(vault->put(s("history"), s("number"), J(R"({"id": "x", "at": 12})")));
    }
    // The history is pruned while opening, so the rows written above need a second opening. A
    // missing date, a text that is no date and a number are all dropped.
    auto vault = open();
    EXPECT_EQ(vault->ids(s("history")), QStringList { s("young") });
}

} // namespace
} // namespace toravel::test
