#pragma once

#include "core/entity.h"
#include "core/json.h"
#include "core/serial_queue.h"
#include "core/shared_result.h"
#include "data/sqlite.h"
#include "data/vault_cipher.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace toravel {

// The buckets of the one table. Their names are stored in every vault file: never rename one.
namespace bucket {
inline const QString records = QStringLiteral("records");
inline const QString server = QStringLiteral("server");
inline const QString ops = QStringLiteral("ops");
inline const QString files = QStringLiteral("files");
inline const QString blobs = QStringLiteral("blobs");
inline const QString uploads = QStringLiteral("uploads");
inline const QString history = QStringLiteral("history");
inline const QString meta = QStringLiteral("meta");
} // namespace bucket

// A document file to store with `Vault::save`: its bytes and the metadata kept beside them
// (never the bytes). An upload is planned unless the metadata's "uploaded" is true.
struct VaultFile {
    QString id;
    QByteArray bytes;
    Json metadata;

    // From the map form {"id", "bytes": Base64 text or a list of byte values, "uploaded", …};
    // FormatError when "id" is not text or "bytes" has neither form.
    static VaultFile fromMap(const Json &map);
};

// A row as a reader of `Vault::rows` remembers it from its last read.
struct VaultStamp {
    QByteArray id; // UTF-8
    // Identifies the stored payload (its nonce and tag): every write draws a fresh nonce, so a
    // row whose stamp is unchanged still holds the map it held when that stamp was read.
    PayloadStamp stamp;
    qint64 rowid = 0;
};

// Where a reader of `Vault::rows` stood at its last read: the writes of this vault committed
// by then and the database's version as other connections leave it. Default: no read yet.
struct VaultMark {
    qint64 writes = -1;
    qint64 dataVersion = -1;
};

// One row of a bucket as `Vault::rows` lists it: either the index of the same row, unchanged,
// among those the caller remembered, or the row read anew. A row read anew without a map is
// damaged (`Vault::damaged`): its stamp lets the next read pass over it without a second try.
struct VaultRow {
    qsizetype unchanged = -1;
    VaultStamp stamp;
    std::optional<Json> map;
    // In place of the map for a reader that asked for text: the deciphered JSON of an object.
    std::optional<QByteArray> text;

    bool read() const { return map || text; }
};

// How `Vault::rows` hands over a row read anew: parsed, or as its deciphered text for a reader
// that parses only what it is asked for.
enum class RowForm { map, text };

// The key deciphers the vault, but its check record holds another marker: the file is not a
// vault of this application as it stands.
class VaultUnreadable : public StateError {
public:
    VaultUnreadable();
};

// The file was written by a newer version of the application, which this one cannot read.
class VaultTooNew : public StateError {
public:
    VaultTooNew();
};

// The three-way note merge the sync engine hands to `rebase`: base (null when unknown), local
// and remote JSON forms; absent when the versions cannot be joined.
using NoteMerge
    = std::function<std::optional<Json>(const Json &base, const Json &local, const Json &remote)>;

// The local store of one account: enciphered maps and document bytes in one SQLite table, each
// payload bound to its bucket and id. Writes, and any reads that must see one state together,
// run one at a time through `exclusive`.
class Vault : public QObject {
    Q_OBJECT
public:
    // The fixed text of meta "check". Every existing vault holds it: it must never change.
    static constexpr char checkMarker[] = "toravel-vault1";
    static constexpr int currentVersion = 2;

    // Applies the connection settings, refuses a database of a newer version, creates the
    // table. StateError or SqliteError on failure, with nothing touched.
    Vault(Database database, std::unique_ptr<VaultCipher> cipher, QObject *parent = nullptr);
    ~Vault() override;

    // The clock of history dates and operation stamps; tests give their own.
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    void setClock(Clock clock) { _clock = std::move(clock); }

    // Runs `action` after every action queued before it; fails with "Espace verrouillé." when
    // the vault has been closed by the time its turn comes. A failed action does not stop the
    // ones after it. An action must never await another queued action of the same vault (a
    // write, `close`): that one would wait for it forever.
    template <typename T> QCoro::Task<T> exclusive(std::function<QCoro::Task<T>()> action)
    {
        // Each action runs once: what it holds is handed on, never copied.
        return _queue.run<T>([guard = QPointer<Vault>(this), action = std::move(action)]() mutable {
            return inTurn<T>(guard, std::move(action));
        });
    }

    // Migrates an older layout, checks or writes the check record, plans the uploads of older
    // files once, drops old history. Run once by the opener before anything else.
    // CipherAuthenticationError only when the key deciphers no row at all: a vault that the key
    // opens in part opens with what it can read, and a damaged check record is written again.
    QCoro::Task<void> initialize();
    // Lets the actions queued so far finish, then closes the connection; later actions fail.
    QCoro::Task<void> close();
    bool isClosed() const { return _closed; }
    // True when the file held no vault before this one was built on it (a new, empty or
    // emptied file).
    bool isNew() const { return _new; }
    // Write transactions begun so far.
    qint64 writes() const { return _writes; }
    // Finishes once the vault is closed.
    SharedResult<void> closedSignal() const { return _closedSignal; }

    // Reads, answered at once from the committed state; each fails with "Espace verrouillé."
    // once the vault is closed. A row whose payload does not decipher under the key (or holds
    // no JSON object) is damaged: it stays in the file as it is, reads leave it out as if it
    // were absent, and it is logged once by bucket and id.
    std::optional<Json> get(const QString &bucket, const QString &id);
    std::vector<Json> all(const QString &bucket);
    QStringList ids(const QString &bucket);
    // Every row of a bucket in row order, deciphering only those that differ from what the
    // caller remembers of its last read (`previous`, in the order that read gave them, at
    // `since`). When nothing but this vault wrote the file since, only the rows its own writes
    // touched are looked at; otherwise every row's stamp is.
    std::vector<VaultRow> rows(const QString &bucket, const std::vector<VaultStamp> &previous,
        const VaultMark &since = {});
    // The same rows handed to `each` one at a time, as they are read.
    void rows(const QString &bucket, const std::vector<VaultStamp> &previous,
        const VaultMark &since, const std::function<void(VaultRow)> &each,
        RowForm form = RowForm::map);
    // The mark of a read made now, for the next call of `rows`.
    VaultMark mark();
    // Keeps the reads made while it lives on one state of the file, and makes a read of many
    // rows cheaper. Only within `exclusive`, and never across an await.
    [[nodiscard]] ReadTransaction readTogether();
    std::optional<QByteArray> fileBytes(const QString &id);
    // Absent also once after reads found rows damaged that the server can give again, so that
    // the next snapshot is complete and the merge writes them back.
    std::optional<QString> snapshotVersion();
    // The "fileIds" and "available" sets of the last snapshot.
    std::pair<QSet<QString>, QSet<QString>> remoteState();
    // The ids of the bucket's rows that reads of this vault found damaged and that no write has
    // replaced or deleted since, sorted.
    QStringList damaged(const QString &bucket) const;
    bool isDamaged(const QString &bucket, const QString &id) const;

    // Writes, each queued and committed as one transaction.
    QCoro::Task<void> put(QString bucket, QString id, Json map);
    QCoro::Task<void> putFile(QString id, QByteArray bytes);
    QCoro::Task<void> uploadDeferred(QString id, qint64 attempts, QDateTime retryAt);
    QCoro::Task<void> uploadFailed(QString id, QString error);
    QCoro::Task<void> markUploaded(QString id);

    // Sync bookkeeping: local edits, the server's snapshot and answers, conflicts.
    QCoro::Task<void> save(std::vector<Entity> entities, std::vector<VaultFile> files = {});
    QCoro::Task<void> merge(Json snapshot);
    QCoro::Task<void> acknowledge(Json sent, Json answer);
    QCoro::Task<bool> rebase(QString id, NoteMerge merge);
    QCoro::Task<void> discard(QString id);
    QCoro::Task<void> resolve(QString id, bool keepMine);

private:
    struct Row {
        QString bucket;
        QString id;
        Json map;
        // The map's JSON text when the caller already has it, so that a map written to two
        // rows is serialised once; it must outlive the commit.
        const std::string *text = nullptr;
    };
    struct Key {
        QString bucket;
        QString id;
    };
    struct Blob {
        QString id;
        QByteArray payload; // already enciphered
    };

    template <typename T>
    static QCoro::Task<T> inTurn(QPointer<Vault> guard, std::function<QCoro::Task<T>()> action)
    {
        if (!guard || guard->_closed)
            throw lockedError();
        QCoro::Task<T> running = action();
        if constexpr (std::is_void_v<T>) {
            co_await std::move(running);
        } else {
            T value = co_await std::move(running);
            co_return value;
        }
    }
    static StateError lockedError();
    static QCoro::Task<void> closeInTurn(QPointer<Vault> guard);

    // Runs a synchronous step in the queue.
    template <typename T> QCoro::Task<T> queued(std::function<T()> step)
    {
        return exclusive<T>(
            [step = std::move(step)]() mutable { return runStep<T>(std::move(step)); });
    }
    template <typename T> static QCoro::Task<T> runStep(std::function<T()> step)
    {
        if constexpr (std::is_void_v<T>) {
            step();
            co_return;
        } else {
            T value = step();
            co_return value;
        }
    }

    void _commit(const std::vector<Row> &rows, const std::vector<Key> &deletions = {},
        const std::vector<Blob> &blobs = {});
    // Runs `body` between "BEGIN IMMEDIATE" and "COMMIT"; any failure rolls back and goes on.
    template <typename Body> void inTransaction(Body &&body);
    qint64 _version();
    QByteArray _place(const QString &bucket, const QString &id) const;
    // The one place where stored payloads are deciphered for a read; absent for a damaged row.
    std::optional<Json> readMap(const QString &bucket, const QString &id, QByteArrayView payload);
    std::optional<QByteArray> readBlob(const QString &id, QByteArrayView payload);
    template <typename Read>
    auto readable(const QString &bucket, const QString &id, Read &&read)
        -> std::optional<decltype(read())>;
    // The stored payload, not deciphered.
    std::optional<QByteArray> payloadOf(const QString &bucket, const QString &id);
    // Settles whether the key fits: the check record, else any other row.
    void checkKey();
    // Whether the key deciphers some row, in either layout; absent when there is none.
    std::optional<bool> keyOpensARow();
    // Whether the payload authenticates under the key with that associated data.
    bool opens(QByteArrayView payload, QByteArrayView place) const;
    void _bindToRows();
    void _forgetOldHistory();
    void initializeNow();
    void ensureOpen() const;
    void closeConnection();
    QDateTime now() const;
    // "at" of a history record: the current time in UTC, ISO 8601 with a "Z".
    QString stamp() const;
    qint64 microsecondsNow() const;
    // Every row of a bucket as (id, map), in row order.
    std::vector<std::pair<QString, Json>> entries(const QString &bucket);

    // The bookkeeping steps, run in their turn.
    void saveNow(const std::vector<Entity> &entities, const std::vector<VaultFile> &files);
    void mergeNow(const Json &snapshot);
    void acknowledgeNow(const Json &sent, const Json &answer);
    bool rebaseNow(const QString &id, const NoteMerge &merge);
    void discardNow(const QString &id);
    void resolveNow(const QString &id, bool keepMine);
    Row historyRow(Json record) const;

    Database _database;
    // The one-row lookup runs for every record of a save: prepared once, finalised before the
    // connection closes.
    std::unique_ptr<Statement> _selectPayload;
    // Every commit runs the same few statements, one per acknowledged operation during a sync
    // pass: prepared once, finalised before the connection closes.
    struct CommitStatements;
    std::unique_ptr<CommitStatements> _commitStatements;
    std::unique_ptr<VaultCipher> _cipher;
    SerialQueue _queue;
    bool _closed = false;
    qint64 _writes = 0;
    SharedResult<void> _closedSignal;
    qint64 _schemaVersion = 0;
    bool _new = false;
    Clock _clock;
    // The rows each recent write touched, oldest first, so that a reader learns what changed
    // since its last read without listing every row. Every write from `_journalFrom` on is in.
    struct Touched {
        qint64 write;
        QString bucket;
        QString id;
    };
    std::deque<Touched> _journal;
    qint64 _journalFrom = 1;
    void journal(const std::vector<Row> &rows, const std::vector<Key> &deletions,
        const std::vector<Blob> &blobs);
    // The ids of the bucket touched by writes after `since`, or absent when the journal cannot
    // tell (other connections wrote, or it no longer reaches back that far, or too many).
    std::optional<QSet<QByteArray>> touchedSince(
        const QString &bucket, const VaultMark &since, std::size_t most);
    // The number of rows read.
    std::size_t rowsFirstRead(
        const QString &bucket, const std::function<void(VaultRow)> &each, RowForm form);
    void rowsTouched(const QString &bucket, const std::vector<VaultStamp> &previous,
        const QSet<QByteArray> &touched, const std::function<void(VaultRow)> &each, RowForm form);
    // Deciphers a row read anew into `row` in the form asked; a damaged row stays unread.
    void readInto(VaultRow &row, const QString &bucket, QByteArrayView payload, RowForm form);
    // Damaged rows by bucket, as reads found them.
    QHash<QString, QSet<QString>> _damaged;
    bool _wholeSnapshotAsked = false;
    // The pending operations as their maps were last read, each known by its row's stamp, so
    // that the acknowledgement of one sent as read tells it without deciphering it again.
    struct HeldOperation {
        PayloadStamp stamp;
        Json opId;
    };
    QHash<QString, HeldOperation> _heldOperations;
    std::unique_ptr<Statement> _selectStamp;
    // Whether the row of that operation still holds it as it was read, with the opId sent.
    bool heldAsSent(const QString &id, const Json &sent);
    // Stores the server's record for an operation it applied, which leaves the pending ones.
    void storeApplied(const QString &id, const Json &entity);
};

} // namespace toravel
