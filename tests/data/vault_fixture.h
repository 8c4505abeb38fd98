/*
 * Opens a vault on a SQLite file in the test's own directory and lets tests reach the same rows
 * from below. What goes through open() is enciphered with a key made from one fill character,
 * while raw() is a separate connection that sees only stored bytes. The row helpers go through
 * raw(), so they show what is on disk rather than what a Vault object answers.
 */
#pragma once

#include "data/vault.h"
#include "platform/cipher_openssl.h"

#include "support/async.h"
#include "support/record_helpers.h"
#include "support/temp_dir.h"

#include <memory>
#include <vector>

namespace toravel::test {

// A vault on a file of its own, with a second plain connection to look at the rows as stored.
class VaultTest : public TempDirTest {
protected:
    static QByteArray key(char fill = 'k') { return QByteArray(32, fill); }

    std::shared_ptr<const Cipher> cipher() const { return _cipher; }
    std::unique_ptr<VaultCipher> vaultCipher(char fill = 'k') const
    {
        return std::make_unique<VaultCipher>(_cipher, key(fill));
    }
    QString databasePath() const { return filePath(QStringLiteral("vault.sqlite")); }

    // Built and initialised, as the opener does.
    std::unique_ptr<Vault> open(char fill = 'k')
    {
        auto vault = std::make_unique<Vault>(Database::open(databasePath()), vaultCipher(fill));
        await(vault->initialize());
        return vault;
    }

    // Opened on first use and kept for the fixture's life. The items table must exist before a
    // helper queries it.
    Database &raw()
    {
        if (!_raw.isOpen())
            _raw = Database::open(databasePath());
        return _raw;
    }

    // (bucket, id) of every row, in row order.
    std::vector<std::pair<QString, QString>> rows()
    {
        std::vector<std::pair<QString, QString>> result;
        Statement select = raw().prepare("SELECT bucket, id FROM items ORDER BY rowid");
        while (select.step())
            result.emplace_back(select.text(0), select.text(1));
        return result;
    }

    // Stored bytes, not deciphered; a missing row gives an empty array.
    QByteArray payload(const QString &bucket, const QString &id)
    {
        Statement select = raw().prepare("SELECT payload FROM items WHERE bucket=? AND id=?");
        select.bind(1, bucket).bind(2, id);
        return select.step() ? select.bytes(0) : QByteArray();
    }

    // Replaces the bytes as given, without enciphering; a missing row is not created.
    void setPayload(const QString &bucket, const QString &id, const QByteArray &bytes)
    {
        raw()
            .prepare("UPDATE items SET payload=? WHERE bucket=? AND id=?")
            .bindBlob(1, bytes)
            .bind(2, bucket)
            .bind(3, id)
            .run();
    }

    // A row with an empty payload also counts as absent.
    bool has(const QString &bucket, const QString &id) { return !payload(bucket, id).isEmpty(); }

private:
    std::shared_ptr<const Cipher> _cipher = std::make_shared<OpenSslCipher>();
    Database _raw;
};

} // namespace toravel::test
