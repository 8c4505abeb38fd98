#include "data/vault.h"

#include "core/data_values.h"
#include "core/logging.h"

#include <QScopeGuard>

namespace toravel {

namespace {

using bucket::blobs;
using bucket::files;
using bucket::history;
using bucket::meta;
using bucket::records;
using bucket::uploads;

// Written history is dropped once older than this.
constexpr int historyDays = 180;
// The rows the journal of recent writes remembers at most.
constexpr std::size_t journalLimit = 4096;

QSet<QString> textSet(const Json &map, const char *key)
{
    QSet<QString> result;
    const auto found = map.find(key);
    if (found == map.end() || !found->is_array())
        return result;
    for (const Json &item : *found) {
        if (item.is_string())
            result.insert(QString::fromStdString(item.get<std::string>()));
    }
    return result;
}

std::optional<QDateTime> parseMoment(const QString &text)
{
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

} // namespace

VaultUnreadable::VaultUnreadable()
    : StateError(QStringLiteral("Espace local illisible."))
{
}

VaultTooNew::VaultTooNew()
    : StateError(QStringLiteral("Cette base nécessite une version plus récente de Toravel."))
{
}

struct Vault::CommitStatements {
    Statement begin;
    Statement commit;
    Statement rollback;
    Statement upsert;
    Statement upsertBlob;
    Statement remove;
    Statement removeBlob;
};

VaultFile VaultFile::fromMap(const Json &map)
{
    const auto refuse
        = [] { return FormatError(QStringLiteral("Le fichier joint est illisible.")); };
    if (!map.is_object() || !map.contains("id") || !map["id"].is_string())
        throw refuse();
    VaultFile file;
    file.id = stringOf(map["id"]);
    file.metadata = map;
    file.metadata.erase("bytes");
    const auto bytes = map.find("bytes");
    if (bytes == map.end())
        throw refuse();
    if (bytes->is_string()) {
        const auto decoded
            = QByteArray::fromBase64Encoding(QByteArray::fromStdString(bytes->get<std::string>()),
                QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw refuse();
        file.bytes = *decoded;
    } else if (bytes->is_array()) {
        file.bytes.reserve(qsizetype(bytes->size()));
        for (const Json &value : *bytes) {
            if (!value.is_number_integer() || value.get<qint64>() < 0 || value.get<qint64>() > 255)
                throw refuse();
            file.bytes.append(char(value.get<qint64>()));
        }
    } else {
        throw refuse();
    }
    return file;
}

Vault::Vault(Database database, std::unique_ptr<VaultCipher> cipher, QObject *parent)
    : QObject(parent)
    , _database(std::move(database))
    , _cipher(std::move(cipher))
    , _clock([] { return std::chrono::system_clock::now(); })
{
    _database.execute("PRAGMA busy_timeout=5000");
    _database.execute("PRAGMA journal_mode=WAL");
    _database.execute("PRAGMA synchronous=FULL");
    // No bigger page cache than SQLite's own: a re-read after a write of this vault reads only
    // the rows written (see `rows`), and a page cache as large as the account would double the
    // memory the records take.
    qint64 version = _version();
    if (version > currentVersion)
        throw VaultTooNew();
    _database.execute("CREATE TABLE IF NOT EXISTS items(bucket TEXT NOT NULL,id TEXT NOT NULL,"
                      "payload BLOB NOT NULL,PRIMARY KEY(bucket,id))");
    if (version == 0) {
        _database.execute("PRAGMA user_version=2");
        version = currentVersion;
        _new = true;
    }
    _schemaVersion = version;
}

Vault::~Vault()
{
    if (!_closed)
        closeConnection();
}

void Vault::closeConnection()
{
    _closed = true;
    _selectPayload.reset();
    _selectStamp.reset();
    _commitStatements.reset();
    _database.close();
    _closedSignal.finish();
}

StateError Vault::lockedError()
{
    return StateError(QStringLiteral("Espace verrouillé."));
}

QCoro::Task<void> Vault::close()
{
    // Queued like any action, so that whatever was queued before runs first and whatever comes
    // after finds the vault closed.
    return _queue.run<void>([guard = QPointer<Vault>(this)] { return closeInTurn(guard); });
}

QCoro::Task<void> Vault::closeInTurn(QPointer<Vault> guard)
{
    if (guard && !guard->_closed)
        guard->closeConnection();
    co_return;
}

void Vault::ensureOpen() const
{
    if (_closed)
        throw lockedError();
}

QDateTime Vault::now() const
{
    const auto since
        = std::chrono::duration_cast<std::chrono::milliseconds>(_clock().time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(since.count(), Qt::UTC);
}

QString Vault::stamp() const
{
    return now().toString(Qt::ISODateWithMs);
}

qint64 Vault::microsecondsNow() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(_clock().time_since_epoch())
        .count();
}

qint64 Vault::_version()
{
    return _database.integer("PRAGMA user_version");
}

QByteArray Vault::_place(const QString &bucket, const QString &id) const
{
    return _schemaVersion > 1 ? placeOf(bucket, id) : QByteArray();
}

template <typename Body> void Vault::inTransaction(Body &&body)
{
    if (!_commitStatements)
        _commitStatements.reset(new CommitStatements {
            _database.prepare("BEGIN IMMEDIATE"),
            _database.prepare("COMMIT"),
            _database.prepare("ROLLBACK"),
            _database.prepare("INSERT INTO items VALUES(?,?,?) ON CONFLICT(bucket,id) DO UPDATE "
                              "SET payload=excluded.payload"),
            _database.prepare("INSERT INTO items VALUES('blobs',?,?) ON CONFLICT(bucket,id) DO "
                              "UPDATE SET payload=excluded.payload"),
            _database.prepare("DELETE FROM items WHERE bucket=? AND id=?"),
            _database.prepare("DELETE FROM items WHERE bucket='blobs' AND id=?"),
        });
    CommitStatements &statements = *_commitStatements;
    statements.begin.run();
    try {
        body();
        statements.commit.run();
    } catch (...) {
        try {
            statements.rollback.run();
        } catch (...) {
            // SQLite may already have rolled back on its own; the first failure is the one
            // the caller needs.
        }
        throw;
    }
}

void Vault::_commit(const std::vector<Row> &rows, const std::vector<Key> &deletions,
    const std::vector<Blob> &blobsToWrite)
{
    ensureOpen();
    // Everything is enciphered before the transaction begins: a failure here writes nothing.
    std::vector<QByteArray> payloads;
    payloads.reserve(rows.size());
    for (const Row &row : rows) {
        const QByteArray place = _place(row.bucket, row.id);
        payloads.push_back(
            row.text ? _cipher->encodeBytes(*row.text, place) : _cipher->encode(row.map, place));
    }

    // The kept statements would otherwise hold a copy of the last payloads, a document's bytes
    // among them, until the next commit.
    const auto release = qScopeGuard([this] {
        if (_commitStatements) {
            _commitStatements->upsert.clearBindings();
            _commitStatements->upsertBlob.clearBindings();
        }
    });
    inTransaction([&] {
        ++_writes;
        CommitStatements &statements = *_commitStatements;
        for (std::size_t i = 0; i < rows.size(); ++i)
            statements.upsert.bind(1, rows[i].bucket)
                .bind(2, rows[i].id)
                .bindBlob(3, payloads[i])
                .run();
        for (const Blob &blob : blobsToWrite)
            statements.upsertBlob.bind(1, blob.id).bindBlob(2, blob.payload).run();
        for (const Key &key : deletions) {
            statements.remove.bind(1, key.bucket).bind(2, key.id).run();
            // A file's metadata never outlives its bytes, nor the other way round.
            if (key.bucket == files)
                statements.removeBlob.bind(1, key.id).run();
        }
    });
    journal(rows, deletions, blobsToWrite);
    // A damaged row written again or deleted is damaged no more.
    if (!_damaged.isEmpty()) {
        const auto replaced = [this](const QString &bucket, const QString &id) {
            if (const auto found = _damaged.find(bucket); found != _damaged.end())
                found->remove(id);
        };
        for (const Row &row : rows)
            replaced(row.bucket, row.id);
        for (const Blob &blob : blobsToWrite)
            replaced(blobs, blob.id);
        for (const Key &key : deletions) {
            replaced(key.bucket, key.id);
            if (key.bucket == files)
                replaced(blobs, key.id);
        }
    }
}

// --- Reading stored payloads -------------------------------------------------------------------

template <typename Read>
auto Vault::readable(const QString &bucket, const QString &id, Read &&read)
    -> std::optional<decltype(read())>
{
    try {
        auto value = read();
        if (!_damaged.isEmpty())
            if (const auto found = _damaged.find(bucket); found != _damaged.end())
                found->remove(id);
        return value;
    } catch (const FormatError &) {
        // A payload that does not authenticate (a flipped byte, a payload copied from another
        // row) or holds no JSON object. Whether the key fits was settled at the opening, so this
        // says nothing about the key: the row is left in the file as it is and out of the read,
        // and the rest of the vault stays readable.
    }
    QSet<QString> &damagedIds = _damaged[bucket];
    if (!damagedIds.contains(id)) {
        damagedIds.insert(id);
        qCWarning(lcVault).noquote()
            << "damaged row left in the file and out of the reads:" << bucket << id;
    }
    return std::nullopt;
}

std::optional<Json> Vault::readMap(const QString &bucket, const QString &id, QByteArrayView payload)
{
    std::optional<Json> map
        = readable(bucket, id, [&] { return _cipher->decode(payload, _place(bucket, id)); });
    if (map && bucket == bucket::ops && payload.size() >= VaultCipher::overhead) {
        const auto opId = map->find("opId");
        _heldOperations.insert(id, { PayloadStamp(payload), opId == map->end() ? Json() : *opId });
    }
    return map;
}

void Vault::readInto(VaultRow &row, const QString &bucket, QByteArrayView payload, RowForm form)
{
    const QString id = QString::fromUtf8(row.stamp.id);
    if (form == RowForm::map) {
        row.map = readMap(bucket, id, payload);
        return;
    }
    row.text = readable(bucket, id, [&] {
        QByteArray clear = _cipher->decodeBytes(payload, _place(bucket, id));
        // Whether it parses is for the reader to find out; what is not even an object is
        // damaged here, as it would be read in full.
        const qsizetype start = clear.indexOf('{');
        if (start < 0 || !clear.first(start).trimmed().isEmpty())
            throw VaultCipher::unreadable();
        return clear;
    });
}

std::optional<QByteArray> Vault::readBlob(const QString &id, QByteArrayView payload)
{
    return readable(blobs, id, [&] { return _cipher->decodeBytes(payload, placeOf(blobs, id)); });
}

QStringList Vault::damaged(const QString &bucket) const
{
    const QSet<QString> found = _damaged.value(bucket);
    QStringList result(found.cbegin(), found.cend());
    result.sort();
    return result;
}

bool Vault::isDamaged(const QString &bucket, const QString &id) const
{
    const auto found = _damaged.constFind(bucket);
    return found != _damaged.cend() && found->contains(id);
}

std::optional<QByteArray> Vault::payloadOf(const QString &bucket, const QString &id)
{
    ensureOpen();
    Statement select = _database.prepare("SELECT payload FROM items WHERE bucket=? AND id=?");
    select.bind(1, bucket).bind(2, id);
    if (!select.step())
        return std::nullopt;
    return select.bytes(0);
}

std::optional<Json> Vault::get(const QString &bucket, const QString &id)
{
    ensureOpen();
    if (!_selectPayload)
        _selectPayload = std::make_unique<Statement>(
            _database.prepare("SELECT payload FROM items WHERE bucket=? AND id=?"));
    Statement &select = *_selectPayload;
    // Reset whatever happens, so that no read stays open on the connection.
    const std::unique_ptr<Statement, void (*)(Statement *)> done(
        &select, [](Statement *used) { used->reset(); });
    select.bind(1, bucket).bind(2, id);
    if (!select.step())
        return std::nullopt;
    return readMap(bucket, id, select.view(0));
}

std::vector<std::pair<QString, Json>> Vault::entries(const QString &bucket)
{
    ensureOpen();
    // A scan in row order visits the same rows in the same order as the primary key lookup
    // sorted by rowid, without the sort.
    Statement select = _database.prepare(
        "SELECT id, payload FROM items NOT INDEXED WHERE bucket=? ORDER BY rowid");
    select.bind(1, bucket);
    std::vector<std::pair<QString, Json>> result;
    while (select.step()) {
        QString id = select.text(0);
        if (std::optional<Json> map = readMap(bucket, id, select.view(1)))
            result.emplace_back(std::move(id), std::move(*map));
    }
    return result;
}

std::vector<Json> Vault::all(const QString &bucket)
{
    ensureOpen();
    Statement select
        = _database.prepare("SELECT id, payload FROM items WHERE bucket=? ORDER BY rowid");
    select.bind(1, bucket);
    std::vector<Json> result;
    while (select.step()) {
        if (std::optional<Json> map = readMap(bucket, select.text(0), select.view(1)))
            result.push_back(std::move(*map));
    }
    return result;
}

VaultMark Vault::mark()
{
    ensureOpen();
    return { _writes, _database.integer("PRAGMA data_version") };
}

ReadTransaction Vault::readTogether()
{
    ensureOpen();
    return ReadTransaction(_database);
}

void Vault::journal(
    const std::vector<Row> &rows, const std::vector<Key> &deletions, const std::vector<Blob> &blobs)
{
    const auto touch = [this](const QString &bucket, const QString &id) {
        _journal.push_back({ _writes, bucket, id });
    };
    for (const Row &row : rows)
        touch(row.bucket, row.id);
    for (const Blob &blob : blobs)
        touch(bucket::blobs, blob.id);
    for (const Key &key : deletions) {
        touch(key.bucket, key.id);
        if (key.bucket == files)
            touch(bucket::blobs, key.id);
    }
    // The oldest writes leave whole: a reader from before them lists every row again.
    while (_journal.size() > journalLimit) {
        const qint64 dropped = _journal.front().write;
        while (!_journal.empty() && _journal.front().write == dropped)
            _journal.pop_front();
        _journalFrom = dropped + 1;
    }
}

std::optional<QSet<QByteArray>> Vault::touchedSince(
    const QString &bucket, const VaultMark &since, std::size_t most)
{
    if (since.writes < 0 || since.writes + 1 < _journalFrom || since.writes > _writes)
        return std::nullopt;
    // Another connection's commit (a second process, a repair by hand) is in no journal.
    if (since.dataVersion != _database.integer("PRAGMA data_version"))
        return std::nullopt;
    QSet<QByteArray> touched;
    for (auto it = _journal.crbegin(); it != _journal.crend() && it->write > since.writes; ++it) {
        if (it->bucket != bucket)
            continue;
        touched.insert(it->id.toUtf8());
        if (std::size_t(touched.size()) > most)
            return std::nullopt;
    }
    return touched;
}

std::vector<VaultRow> Vault::rows(
    const QString &bucket, const std::vector<VaultStamp> &previous, const VaultMark &since)
{
    std::vector<VaultRow> result;
    result.reserve(previous.size());
    rows(bucket, previous, since, [&result](VaultRow row) { result.push_back(std::move(row)); });
    return result;
}

void Vault::rows(const QString &bucket, const std::vector<VaultStamp> &previous,
    const VaultMark &since, const std::function<void(VaultRow)> &each, RowForm form)
{
    ensureOpen();
    if (previous.empty()) {
        // The whole bucket went through the page cache once; later reads touch a few pages,
        // and the cache would keep the rest resident to no use.
        if (rowsFirstRead(bucket, each, form) > 0)
            _database.releaseMemory();
        return;
    }
    if (const auto touched
        = touchedSince(bucket, since, std::max<std::size_t>(64, previous.size() / 4)))
        return rowsTouched(bucket, previous, *touched, each, form);
    // Only the stamps are listed (the payloads stay in their pages, unsorted and uncopied); a
    // payload is fetched when its row differs from what the caller remembers.
    Statement select = _database.prepare(
        "SELECT rowid, id, substr(payload,1,12)||substr(payload,-16), length(payload) "
        "FROM items WHERE bucket=? ORDER BY rowid");
    select.bind(1, bucket);
    std::optional<Statement> fetch;
    // Rows mostly come back in the order of the last read: follow it, and look an id up only
    // when a row was added, moved or removed.
    std::size_t next = 0;
    std::optional<QHash<QByteArray, std::size_t>> positions;
    while (select.step()) {
        const qint64 rowid = select.integer(0);
        const QByteArrayView id = select.view(1);
        // A payload too short to hold a nonce and a tag is its own stamp.
        const bool whole = select.integer(3) < VaultCipher::overhead;
        const QByteArrayView stamp = select.view(2);
        // The row's place in the last read, or -1.
        qsizetype known = -1;
        if (next < previous.size() && QByteArrayView(previous[next].id) == id) {
            known = qsizetype(next);
        } else {
            if (!positions) {
                positions.emplace();
                positions->reserve(qsizetype(previous.size()));
                for (std::size_t i = 0; i < previous.size(); ++i)
                    positions->insert(previous[i].id, i);
            }
            const auto found = positions->constFind(QByteArray::fromRawData(id.data(), id.size()));
            if (found != positions->cend())
                known = qsizetype(*found);
        }
        if (known >= 0)
            next = std::size_t(known) + 1;
        // A row written again elsewhere in the table is a new row, whatever it holds.
        if (known >= 0 && previous[std::size_t(known)].rowid != rowid)
            known = -1;
        if (known >= 0 && !whole && previous[std::size_t(known)].stamp.view() == stamp) {
            each({ known, {}, std::nullopt });
            continue;
        }
        if (!fetch)
            fetch.emplace(_database.prepare("SELECT payload FROM items WHERE rowid=?"));
        fetch->bind(1, rowid);
        if (!fetch->step())
            throw SqliteError(0, "a row vanished during a read");
        const QByteArrayView payload = fetch->view(0);
        VaultRow row { -1, { id.toByteArray(), PayloadStamp(payload), rowid }, std::nullopt };
        if (known >= 0 && previous[std::size_t(known)].stamp == row.stamp.stamp) {
            fetch->reset();
            each({ known, {}, std::nullopt });
            continue;
        }
        readInto(row, bucket, payload, form);
        fetch->reset();
        each(std::move(row));
    }
}

std::size_t Vault::rowsFirstRead(
    const QString &bucket, const std::function<void(VaultRow)> &each, RowForm form)
{
    // Nothing remembered to compare with: the rows are listed from the index alone (a bucket
    // with few rows, such as the pending operations of an account in step with the server,
    // costs nothing), then each payload is read once. Each row goes to the caller as soon as it
    // is read, so that what it keeps of it is all that stays.
    std::vector<std::pair<qint64, QByteArray>> listed;
    {
        Statement list = _database.prepare("SELECT rowid, id FROM items WHERE bucket=?");
        list.bind(1, bucket);
        while (list.step())
            listed.emplace_back(list.integer(0), list.view(1).toByteArray());
    }
    std::sort(listed.begin(), listed.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    if (listed.empty())
        return 0;
    // Rows written together lie together (a save alternates each record with its pending
    // operation): one pass over their stretch of the table steps from row to row, where a
    // lookup per row would search the table from its top each time.
    const qint64 first = listed.front().first;
    const qint64 last = listed.back().first;
    if (std::uint64_t(last - first) < 4 * std::uint64_t(listed.size())) {
        Statement scan
            = _database.prepare("SELECT rowid, payload FROM items NOT INDEXED "
                                "WHERE rowid BETWEEN ? AND ? AND bucket=? ORDER BY rowid");
        scan.bind(1, first).bind(2, last).bind(3, bucket);
        auto next = listed.begin();
        while (next != listed.end() && scan.step()) {
            const qint64 rowid = scan.integer(0);
            // A row added since the listing waits for the next read, as it would below.
            if (rowid < next->first)
                continue;
            if (rowid > next->first)
                throw SqliteError(0, "a row vanished during a read");
            const QByteArrayView payload = scan.view(1);
            VaultRow row { -1, { std::move(next->second), PayloadStamp(payload), next->first },
                std::nullopt };
            ++next;
            readInto(row, bucket, payload, form);
            each(std::move(row));
        }
        if (next != listed.end())
            throw SqliteError(0, "a row vanished during a read");
        return listed.size();
    }
    Statement fetch = _database.prepare("SELECT payload FROM items WHERE rowid=?");
    for (auto &[rowid, id] : listed) {
        fetch.bind(1, rowid);
        if (!fetch.step())
            throw SqliteError(0, "a row vanished during a read");
        const QByteArrayView payload = fetch.view(0);
        VaultRow row { -1, { id, PayloadStamp(payload), rowid }, std::nullopt };
        readInto(row, bucket, payload, form);
        fetch.reset();
        each(std::move(row));
    }
    return listed.size();
}

void Vault::rowsTouched(const QString &bucket, const std::vector<VaultStamp> &previous,
    const QSet<QByteArray> &touched, const std::function<void(VaultRow)> &each, RowForm form)
{
    // Where the touched rows stood in the last read.
    QHash<QByteArray, std::size_t> stood;
    if (!touched.isEmpty()) {
        for (std::size_t i = 0; i < previous.size(); ++i) {
            if (touched.contains(previous[i].id))
                stood.insert(previous[i].id, i);
        }
    }
    // The touched rows still there, read anew, in row order; those found as they were stay.
    std::vector<VaultRow> fresh;
    QSet<std::size_t> stays;
    Statement select
        = _database.prepare("SELECT rowid, payload FROM items WHERE bucket=? AND id=?");
    for (const QByteArray &id : touched) {
        select.bind(1, bucket).bind(2, QString::fromUtf8(id));
        if (select.step()) {
            const qint64 rowid = select.integer(0);
            const QByteArrayView payload = select.view(1);
            VaultRow row { -1, { id, PayloadStamp(payload), rowid }, std::nullopt };
            const auto known = stood.constFind(id);
            if (known != stood.cend() && previous[*known].rowid == rowid
                && previous[*known].stamp == row.stamp.stamp) {
                stays.insert(*known);
            } else {
                readInto(row, bucket, payload, form);
                fresh.push_back(std::move(row));
            }
        }
        select.reset();
    }
    std::sort(fresh.begin(), fresh.end(),
        [](const VaultRow &a, const VaultRow &b) { return a.stamp.rowid < b.stamp.rowid; });

    auto next = fresh.begin();
    for (std::size_t i = 0; i < previous.size(); ++i) {
        if (stood.contains(previous[i].id) && !stays.contains(i))
            continue;
        for (; next != fresh.end() && next->stamp.rowid < previous[i].rowid; ++next)
            each(std::move(*next));
        each({ qsizetype(i), {}, std::nullopt });
    }
    for (; next != fresh.end(); ++next)
        each(std::move(*next));
}

QStringList Vault::ids(const QString &bucket)
{
    ensureOpen();
    Statement select = _database.prepare("SELECT id FROM items WHERE bucket=? ORDER BY rowid");
    select.bind(1, bucket);
    QStringList result;
    while (select.step())
        result.append(select.text(0));
    return result;
}

std::optional<QByteArray> Vault::fileBytes(const QString &id)
{
    ensureOpen();
    Statement select = _database.prepare("SELECT payload FROM items WHERE bucket='blobs' AND id=?");
    select.bind(1, id);
    if (select.step())
        return readBlob(id, select.view(0));
    // Older vaults kept a file's bytes as Base64 text in its metadata.
    const std::optional<Json> file = get(files, id);
    if (file && file->contains("bytes") && (*file)["bytes"].is_string())
        return QByteArray::fromBase64(
            QByteArray::fromStdString((*file)["bytes"].get<std::string>()));
    return std::nullopt;
}

std::optional<QString> Vault::snapshotVersion()
{
    const std::optional<Json> snapshot = get(meta, QStringLiteral("snapshot"));
    // Rows found damaged that the server can give again (records, their server copies, the
    // memberships): the complete state is asked for once, and the merge writes them back.
    if (!_wholeSnapshotAsked
        && (!_damaged.value(records).isEmpty() || !_damaged.value(bucket::server).isEmpty()
            || isDamaged(meta, QStringLiteral("memberships")))) {
        _wholeSnapshotAsked = true;
        return std::nullopt;
    }
    if (!snapshot || !snapshot->contains("version"))
        return std::nullopt;
    const Json &version = (*snapshot)["version"];
    if (version.is_string())
        return stringOf(version);
    if (version.is_null())
        return std::nullopt;
    return QString::fromStdString(version.dump());
}

std::pair<QSet<QString>, QSet<QString>> Vault::remoteState()
{
    const std::optional<Json> snapshot = get(meta, QStringLiteral("snapshot"));
    if (!snapshot)
        return {};
    return { textSet(*snapshot, "fileIds"), textSet(*snapshot, "available") };
}

QCoro::Task<void> Vault::put(QString bucket, QString id, Json map)
{
    return queued<void>([this, bucket, id, map = std::move(map)] {
        _commit({ { bucket, id, map } });
    });
}

QCoro::Task<void> Vault::putFile(QString id, QByteArray bytes)
{
    return queued<void>([this, id, bytes] {
        const QByteArray payload = _cipher->encodeBytes(bytes, placeOf(blobs, id));
        _commit({ { files, id, Json { { "id", id.toStdString() }, { "uploaded", true } } } }, {},
            { { id, payload } });
    });
}

QCoro::Task<void> Vault::uploadDeferred(QString id, qint64 attempts, QDateTime retryAt)
{
    return queued<void>([this, id, attempts, retryAt] {
        const Json map { { "id", id.toStdString() }, { "attempts", attempts },
            { "retryAt", retryAt.toUTC().toString(Qt::ISODateWithMs).toStdString() } };
        _commit({ { uploads, id, map } });
    });
}

QCoro::Task<void> Vault::uploadFailed(QString id, QString error)
{
    return queued<void>([this, id, error] {
        _commit({ { uploads, id,
            Json { { "id", id.toStdString() }, { "error", error.toStdString() } } } });
    });
}

QCoro::Task<void> Vault::markUploaded(QString id)
{
    return queued<void>([this, id] { _commit({}, { { uploads, id } }); });
}

QCoro::Task<void> Vault::initialize()
{
    return queued<void>([this] { initializeNow(); });
}

void Vault::initializeNow()
{
    ensureOpen();
    if (_schemaVersion < currentVersion)
        _bindToRows();
    checkKey();

    // Known by its presence alone: a damaged marker must not plan every upload again.
    if (!payloadOf(meta, QStringLiteral("uploads"))) {
        std::vector<Row> rows;
        for (const Json &file : all(files)) {
            const auto uploaded = file.find("uploaded");
            if (uploaded != file.end() && *uploaded == Json(true))
                continue;
            const auto id = file.find("id");
            if (id == file.end() || !id->is_string()) {
                qCWarning(lcVault) << "a file record without an id is left without upload";
                continue;
            }
            rows.push_back({ uploads, stringOf(*id), Json { { "id", *id } } });
        }
        rows.push_back({ meta, QStringLiteral("uploads"), Json { { "version", 1 } } });
        _commit(rows);
    }

    _forgetOldHistory();
}

void Vault::checkKey()
{
    const QString checkId = QStringLiteral("check");
    const std::optional<QByteArray> stored = payloadOf(meta, checkId);
    if (stored) {
        std::optional<Json> check;
        try {
            check = _cipher->decode(*stored, _place(meta, checkId));
        } catch (const FormatError &) {
        }
        if (check) {
            if (!check->contains("value") || (*check)["value"] != Json(checkMarker))
                throw VaultUnreadable();
            return;
        }
    }
    // The check record is damaged or missing. A key is taken for wrong only when it opens
    // nothing: one that opens any row is this vault's key, since a wrong key leads to the vault
    // being set aside and the key replaced.
    if (keyOpensARow() == false)
        throw CipherAuthenticationError();
    if (stored)
        qCWarning(lcVault) << "damaged check record written again";
    _commit({ { meta, checkId, Json { { "value", checkMarker } } } });
}

bool Vault::opens(QByteArrayView payload, QByteArrayView place) const
{
    try {
        _cipher->decodeBytes(payload, place);
        return true;
    } catch (const CipherAuthenticationError &) {
        return false;
    }
}

std::optional<bool> Vault::keyOpensARow()
{
    // The smallest rows first: one that deciphers settles it. Both layouts are tried: a header
    // that names the wrong one says nothing about the key.
    Statement select
        = _database.prepare("SELECT bucket, id, payload FROM items ORDER BY length(payload)");
    bool any = false;
    while (select.step()) {
        any = true;
        const QString bucket = select.text(0);
        const QString id = select.text(1);
        const QByteArrayView payload = select.view(2);
        if (opens(payload, placeOf(bucket, id)) || (bucket != blobs && opens(payload, {})))
            return true;
    }
    return any ? std::optional<bool>(false) : std::nullopt;
}

void Vault::_bindToRows()
{
    struct Item {
        qint64 rowid;
        QString bucket;
        QString id;
    };
    std::vector<Item> items;
    {
        Statement list = _database.prepare("SELECT rowid, bucket, id FROM items");
        while (list.step())
            items.push_back({ list.integer(0), list.text(1), list.text(2) });
    }
    std::size_t bound = 0;
    std::size_t inPlace = 0;
    immediateTransaction(_database, [&] {
        Statement read = _database.prepare("SELECT payload FROM items WHERE rowid=?");
        Statement update = _database.prepare("UPDATE items SET payload=? WHERE rowid=?");
        for (const Item &item : items) {
            read.bind(1, item.rowid);
            if (!read.step())
                throw SqliteError(0, "a row vanished during the migration");
            const QByteArrayView payload = read.view(0);
            std::optional<Json> map;
            try {
                map = _cipher->decode(payload);
            } catch (const FormatError &) {
                // Already bound to its place, when the header names the older layout over rows
                // of the new one: left as it is. Otherwise damaged, and left as it is too,
                // which the new layout reads as damage.
                if (opens(payload, placeOf(item.bucket, item.id)))
                    ++inPlace;
                else
                    qCWarning(lcVault).noquote()
                        << "damaged row left as it was by the migration:" << item.bucket << item.id;
            }
            read.reset();
            if (!map)
                continue;
            update.bindBlob(1, _cipher->encode(*map, placeOf(item.bucket, item.id)))
                .bind(2, item.rowid)
                .run();
            ++bound;
        }
        // A key that deciphers no row in either layout is not this vault's key: nothing is
        // migrated.
        if (bound == 0 && inPlace == 0 && !items.empty())
            throw CipherAuthenticationError();
        _database.execute("PRAGMA user_version=2");
    });
    _schemaVersion = currentVersion;
    // Written outside the journal: a reader from before lists every row again.
    _journal.clear();
    _journalFrom = _writes + 1;
    qCInfo(lcVault) << "vault moved to layout" << currentVersion << "with" << bound << "of"
                    << items.size() << "rows," << inPlace << "already there";
}

void Vault::_forgetOldHistory()
{
    const QDateTime limit = now().addDays(-historyDays);
    std::vector<Key> old;
    // Run at every opening: each entry's moment is looked up in its text, and an entry is
    // parsed whole only when that quick look finds nothing.
    rows(
        history, {}, {},
        [&](VaultRow row) {
            if (!row.text)
                return;
            std::optional<QDateTime> moment;
            if (const auto at = topLevelString(*row.text, "at")) {
                moment = parseMoment(QString::fromUtf8(*at));
            } else {
                try {
                    const Json record = VaultCipher::mapOf(*row.text);
                    const auto found = record.find("at");
                    if (found != record.end() && found->is_string())
                        moment = parseMoment(stringOf(*found));
                } catch (const FormatError &) {
                    // Not an entry at all: left as it is, as a damaged row.
                    return;
                }
            }
            if (!moment || *moment < limit)
                old.push_back({ history, QString::fromUtf8(row.stamp.id) });
        },
        RowForm::text);
    if (!old.empty())
        _commit({}, old);
}

} // namespace toravel
