#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace toravel {

// A failure of the SQLite library, told to the user in our words; SQLite's own English text
// goes to the log only.
class SqliteError : public StateError {
public:
    SqliteError(int code, const char *detail);
    int code() const { return _code; }
    // The file is damaged or is no database at all: no retry will open it.
    bool corrupt() const;

private:
    int _code;
};

class Statement;

// One SQLite connection, closed when destroyed or by `close`.
class Database {
public:
    // Opens or creates the file; it and its journal companions are readable by the user only.
    static Database open(const QString &path);
    static Database openInMemory();
    // Opens an existing file without writing to it, nor to its journal companions.
    static Database openReadOnly(const QString &path);

    Database() = default;
    Database(Database &&other) noexcept
        : _handle(std::exchange(other._handle, nullptr))
    {
    }
    Database &operator=(Database &&other) noexcept;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    ~Database();

    bool isOpen() const { return _handle != nullptr; }
    void close();

    // Runs one statement without parameters to its end.
    void execute(const char *sql);
    // Prepares one statement; values are only ever bound, never written into the text.
    Statement prepare(const char *sql);
    // The integer answer of a statement such as "PRAGMA user_version".
    qint64 integer(const char *sql);

    // Gives the pages this connection keeps in its cache back to the heap.
    void releaseMemory();

    // Throws SqliteError unless `code` is one of the two that are not failures.
    void check(int code) const;
    // Whether a transaction is open on this connection.
    bool inTransaction() const;

private:
    explicit Database(sqlite3 *handle)
        : _handle(handle)
    {
    }

    sqlite3 *_handle = nullptr;
};

// One prepared statement of a Database, which must outlive it. Parameters count from 1,
// columns from 0.
class Statement {
public:
    Statement(Statement &&other) noexcept
        : _database(other._database)
        , _statement(std::exchange(other._statement, nullptr))
    {
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement &operator=(Statement &&) = delete;
    ~Statement();

    Statement &bind(int index, const QString &text);
    Statement &bindBlob(int index, QByteArrayView bytes);
    Statement &bind(int index, qint64 value);

    // True when a row is ready, false when the statement is done.
    bool step();
    // Runs a statement that returns no row, then readies it for new values.
    void run();
    // Readies the statement to run again; bound values stay until bound again.
    void reset();
    // Lets go of every bound value (a statement kept for later would otherwise hold them).
    void clearBindings();

    QString text(int column) const;
    QByteArray bytes(int column) const;
    // The column's bytes without a copy, valid until the next step or reset.
    QByteArrayView view(int column) const;
    qint64 integer(int column) const;

private:
    friend class Database;
    Statement(Database *database, sqlite3_stmt *statement)
        : _database(database)
        , _statement(statement)
    {
    }

    Database *_database;
    sqlite3_stmt *_statement;
};

// Runs `body` inside "BEGIN IMMEDIATE" … "COMMIT"; any exception rolls the transaction back and
// goes on to the caller.
template <typename Body> void immediateTransaction(Database &database, Body &&body)
{
    database.execute("BEGIN IMMEDIATE");
    try {
        body();
        database.execute("COMMIT");
    } catch (...) {
        try {
            database.execute("ROLLBACK");
        } catch (...) {
            // SQLite may already have rolled back on its own; the first failure is the one
            // the caller needs.
        }
        throw;
    }
}

// Holds one read transaction while it lives, unless one is open already: the reads inside see
// one state of the file, and in WAL mode they take the read lock once instead of once per
// statement (a lock, an unlock and a file check per row otherwise).
class ReadTransaction {
public:
    explicit ReadTransaction(Database &database);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    Database *_database = nullptr;
};

} // namespace toravel
