/*
 * Wraps the SQLite C library so that handles free themselves and failed calls surface as
 * exceptions. The open functions hand out a Database; it prepares Statements, which are bound,
 * stepped and read, and which pass result codes back to their Database's check so that the message
 * comes from the right connection. execute and integer go through the same prepare and step path.
 * ReadTransaction asks SQLite itself whether a transaction is open, so it can sit inside another
 * without ending it. Statements keep a plain pointer to their Database object, so that object must
 * not be moved from while they are in use.
 */
#include "data/sqlite.h"

#include "core/logging.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

namespace toravel {

namespace {

QString messageFor(int code)
{
    // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517
    // & 0xff is 5, SQLITE_BUSY. Without the mask such codes would fall to the default message.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral(
            "L’espace local est occupé par une autre opération : réessayez dans un instant.");
    case SQLITE_FULL:
        return QStringLiteral("Le disque est plein : l’espace local n’a pas pu être enregistré.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return QStringLiteral("L’espace local ne peut pas être ouvert en écriture.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("L’espace local est endommagé.");
    default:
        return QStringLiteral("L’espace local n’a pas pu être lu ou enregistré.");
    }
}

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

SqliteError::SqliteError(int code, const char *detail)
    : StateError(messageFor(code))
    , _code(code)
{
    // The detail may be text owned by the connection that its next call replaces, so it is logged
    // at once and not stored.
    qCWarning(lcVault) << "SQLite failure" << code << detail;
}

bool SqliteError::corrupt() const
{
    const int primary = _code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Database Database::open(const QString &path)
{
    sqlite3 *handle = nullptr;
    // SQLite creates files with the umask's permissions (usually readable by everyone) and
    // gives its -wal and -shm companions the permissions of the database file.
    const mode_t previous = ::umask(077);
    // The result is kept and tested later, so that the umask, which belongs to the whole process,
    // is put back on the failure path too.
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    ::umask(previous);
    // SQLite usually gives a handle even when opening fails. Owning it before the test means the
    // exception closes it, after sqlite3_errmsg has been read.
    Database database(handle);
    if (code != SQLITE_OK)
        throw SqliteError(code, handle ? sqlite3_errmsg(handle) : "cannot open");
    sqlite3_extended_result_codes(handle, 1);
    // A file made by an older build may still be readable by others.
    for (const QString &name :
        { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") }) {
        // A failure here is only logged: the database still opens.
        if (QFile::exists(name) && !QFile::setPermissions(name, ownerOnly))
            qCWarning(lcVault) << "cannot restrict the permissions of the vault file";
    }
    return database;
}

Database Database::openReadOnly(const QString &path)
{
    sqlite3 *handle = nullptr;
    // Without the create flag, a missing file is an error instead of a new empty database.
    const int code = sqlite3_open_v2(
        QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    Database database(handle);
    if (code != SQLITE_OK)
        throw SqliteError(code, handle ? sqlite3_errmsg(handle) : "cannot open");
    sqlite3_extended_result_codes(handle, 1);
    return database;
}

Database Database::openInMemory()
{
    sqlite3 *handle = nullptr;
    const int code
        = sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database database(handle);
    if (code != SQLITE_OK)
        throw SqliteError(code, "cannot open an in-memory database");
    sqlite3_extended_result_codes(handle, 1);
    return database;
}

Database &Database::operator=(Database &&other) noexcept
{
    // Without this test, a self-move would close the very handle it is meant to keep.
    if (this != &other) {
        close();
        _handle = std::exchange(other._handle, nullptr);
    }
    return *this;
}

Database::~Database()
{
    close();
}

void Database::close()
{
    // The v2 form closes once the last statement is finalised, should one outlive this.
    if (_handle)
        sqlite3_close_v2(std::exchange(_handle, nullptr));
}

void Database::check(int code) const
{
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw SqliteError(code, _handle ? sqlite3_errmsg(_handle) : "closed");
}

bool Database::inTransaction() const
{
    // SQLite turns autocommit off from BEGIN until COMMIT or ROLLBACK, so a rollback it made on
    // its own is seen here too.
    return _handle != nullptr && sqlite3_get_autocommit(_handle) == 0;
}

ReadTransaction::ReadTransaction(Database &database)
{
    // _database stays null here, which tells the destructor that the open transaction belongs to
    // someone else.
    if (database.inTransaction())
        return;
    database.execute("BEGIN");
    // Set only after BEGIN has succeeded, so the destructor never ends a transaction that did not
    // start.
    _database = &database;
}

ReadTransaction::~ReadTransaction()
{
    // The transaction may have ended in the meantime, and a COMMIT without one would fail.
    if (_database == nullptr || !_database->inTransaction())
        return;
    try {
        _database->execute("COMMIT");
    } catch (const SqliteError &) {
        // The transaction wrote nothing: rolling it back loses nothing and frees the connection
        // for the next write.
        try {
            // A failure is swallowed because an exception leaving a destructor would end the
            // program.
            _database->execute("ROLLBACK");
        } catch (const SqliteError &) {
        }
    }
}

void Database::execute(const char *sql)
{
    Statement statement = prepare(sql);
    while (statement.step()) { }
}

Statement Database::prepare(const char *sql)
{
    if (!_handle)
        throw SqliteError(SQLITE_MISUSE, "closed connection");
    sqlite3_stmt *statement = nullptr;
    // The null last argument drops SQLite's pointer to the remaining text: only the first
    // statement in `sql` is compiled, and later ones are ignored.
    check(sqlite3_prepare_v2(_handle, sql, -1, &statement, nullptr));
    return Statement(this, statement);
}

qint64 Database::integer(const char *sql)
{
    Statement statement = prepare(sql);
    // No row gives 0, which the caller cannot tell from a stored 0.
    return statement.step() ? statement.integer(0) : 0;
}

void Database::releaseMemory()
{
    if (_handle)
        sqlite3_db_release_memory(_handle);
}

Statement::~Statement()
{
    // A moved-from statement holds null, so the handle is finalised once.
    if (_statement)
        sqlite3_finalize(_statement);
}

Statement &Statement::bind(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 is gone when this method returns.
    _database->check(sqlite3_bind_text64(_statement, index, utf8.constData(),
        sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement &Statement::bindBlob(int index, QByteArrayView bytes)
{
    // An empty view may have no data pointer; SQLite would store that as NULL, not as a blob.
    static const char nothing = 0;
    _database->check(sqlite3_bind_blob64(_statement, index,
        bytes.isEmpty() ? &nothing : bytes.data(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int index, qint64 value)
{
    _database->check(sqlite3_bind_int64(_statement, index, value));
    return *this;
}

bool Statement::step()
{
    const int code = sqlite3_step(_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // Resetting before the throw ends the failed execution, so the statement does not stay active.
    // The code tested next is the one from the step, not from the reset.
    sqlite3_reset(_statement);
    _database->check(code);
    return false;
}

void Statement::run()
{
    while (step()) { }
    reset();
}

void Statement::reset()
{
    sqlite3_reset(_statement);
}

void Statement::clearBindings()
{
    sqlite3_clear_bindings(_statement);
}

QString Statement::text(int column) const
{
    // The text is fetched before its length: this call may convert the value to UTF-8, and the
    // byte count must be that of the converted form. A NULL column gives a null pointer and length
    // 0, hence an empty string.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(_statement, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(_statement, column));
}

QByteArray Statement::bytes(int column) const
{
    return view(column).toByteArray();
}

QByteArrayView Statement::view(int column) const
{
    // Pointer first, then size, for the same reason. NULL and a zero-length blob both come out as
    // an empty view.
    const void *data = sqlite3_column_blob(_statement, column);
    return QByteArrayView(
        static_cast<const char *>(data), sqlite3_column_bytes(_statement, column));
}

qint64 Statement::integer(int column) const
{
    // SQLite converts here instead of failing: NULL reads as 0.
    return sqlite3_column_int64(_statement, column);
}

} // namespace toravel
