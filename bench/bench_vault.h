#pragma once

// The vault of a large household shared by the benchmarks: 10,000 records of about 1 KiB on
// disk (or another count), and the baseline that reads them doing only the unavoidable work
// (SQLite, AES-GCM, JSON).

#include "core/entity.h"
#include "data/sqlite.h"
#include "data/vault.h"
#include "data/vault_cipher.h"
#include "platform/cipher_openssl.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace toravel::bench {

constexpr int recordCount = 10'000;

inline const QByteArray &key()
{
    static const QByteArray value(32, 'k');
    return value;
}

inline std::shared_ptr<const Cipher> cipher()
{
    static const auto value = std::make_shared<OpenSslCipher>();
    return value;
}

inline QTemporaryDir &directory()
{
    static QTemporaryDir value;
    return value;
}

inline QString freshPath()
{
    static int count = 0;
    return QDir(directory().path()).filePath(QStringLiteral("vault-%1.sqlite").arg(++count));
}

// About 1 KiB of JSON each, with the variety of keys a real record has.
inline std::vector<Entity> makeEntities(int count)
{
    std::vector<Entity> list;
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Json data { { "title", "Entretien de la chaudière " + std::to_string(i) },
            { "text", std::string(620, 'a' + char(i % 26)) }, { "date", "2026-03-14" },
            { "cost", 125.5 }, { "reminders", Json::array({ 1, 7, 30 }) },
            { "checklist",
                Json::array({ Json { { "id", "b1" }, { "label", "Filtre" }, { "done", true } },
                    Json { { "id", "b2" }, { "label", "Purge" } } }) } };
        list.emplace_back(QStringLiteral("record-%1").arg(i), QStringLiteral("note"),
            QStringLiteral("u1"), QStringLiteral("h1"), std::move(data),
            QStringLiteral("household"), i % 7, false, QStringList { QStringLiteral("u2") },
            QStringList {}, QStringLiteral("2026-01-01T00:00:00.000Z"));
    }
    return list;
}

inline const std::vector<Entity> &entities()
{
    static const std::vector<Entity> value = makeEntities(recordCount);
    return value;
}

inline std::unique_ptr<Vault> openVault(const QString &path)
{
    auto vault = std::make_unique<Vault>(
        Database::open(path), std::make_unique<VaultCipher>(cipher(), key()));
    QCoro::waitFor(vault->initialize());
    return vault;
}

// A vault file holding `count` records, each with its pending operation (saved on the device
// and never sent), written once.
inline const QString &filledPath(int count = recordCount)
{
    static std::map<int, QString> paths;
    auto found = paths.find(count);
    if (found == paths.end()) {
        const QString file = freshPath();
        auto vault = openVault(file);
        QCoro::waitFor(vault->save(count == recordCount ? entities() : makeEntities(count)));
        QCoro::waitFor(vault->close());
        found = paths.emplace(count, file).first;
    }
    return found->second;
}

// The same records as an account has them once its changes have reached the server: no
// pending operation left.
inline const QString &syncedPath(int count = recordCount)
{
    static std::map<int, QString> paths;
    auto found = paths.find(count);
    if (found == paths.end()) {
        const QString file = freshPath();
        QFile::copy(filledPath(count), file);
        Database database = Database::open(file);
        database.execute("DELETE FROM items WHERE bucket='ops'");
        found = paths.emplace(count, file).first;
    }
    return found->second;
}

// Every record of the vault at `path` deciphered and parsed, nothing else.
inline std::vector<Json> readRaw(const QString &path)
{
    static const OpenSslCipher raw;
    Database database = Database::open(path);
    Statement select = database.prepare("SELECT id, payload FROM items WHERE bucket='records'");
    std::vector<Json> read;
    while (select.step()) {
        const QByteArrayView payload = select.view(1);
        const QByteArray clear = raw.open(key(), payload.first(Cipher::nonceSize),
            payload.sliced(Cipher::nonceSize), placeOf(QStringLiteral("records"), select.text(0)));
        read.push_back(Json::parse(clear.begin(), clear.end()));
    }
    return read;
}

// The baseline of every read: the rows of "records" deciphered and parsed, nothing else. Its
// argument is the number of records.
inline void ReadAllBaseline(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = syncedPath(count);
    for (auto _ : state) {
        std::vector<Json> read = readRaw(path);
        benchmark::DoNotOptimize(read.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace toravel::bench
