// The vault at the size of a large household: 10,000 records of about 1 KiB. Each measure
// runs beside a baseline doing only the unavoidable work (SQLite, AES-GCM, JSON), and the
// program ends by printing each measure's ratio to its baseline.

#include "core/entity.h"
#include "data/vault.h"
#include "platform/cipher_openssl.h"

#include "bench_vault.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

using namespace toravel;
using namespace toravel::bench;

namespace {

// (a) One save of every record: validation, one operation per record, one transaction.
void SaveAll(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto vault = openVault(freshPath());
        state.ResumeTiming();
        QCoro::waitFor(vault->save(entities()));
        state.PauseTiming();
        vault.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}

// Baseline of (a): the same rows (record and operation) as JSON text, enciphered and
// upserted in one transaction, nothing else.
void SaveAllBaseline(benchmark::State &state)
{
    const VaultCipher sealer(cipher(), key());
    for (auto _ : state) {
        state.PauseTiming();
        Database database = Database::open(freshPath());
        database.execute("PRAGMA journal_mode=WAL");
        database.execute("PRAGMA synchronous=FULL");
        database.execute(
            "CREATE TABLE items(bucket TEXT NOT NULL,id TEXT NOT NULL,payload BLOB NOT NULL,"
            "PRIMARY KEY(bucket,id))");
        state.ResumeTiming();
        std::vector<std::pair<QString, QByteArray>> records, operations;
        for (const Entity &entity : entities()) {
            const Json form = entity.toJson();
            records.emplace_back(
                entity.id(), sealer.encode(form, placeOf(QStringLiteral("records"), entity.id())));
            const Json operation { { "id", entity.id().toStdString() }, { "entity", form } };
            operations.emplace_back(
                entity.id(), sealer.encode(operation, placeOf(QStringLiteral("ops"), entity.id())));
        }
        immediateTransaction(database, [&] {
            Statement upsert
                = database.prepare("INSERT INTO items VALUES(?,?,?) ON CONFLICT(bucket,id) DO "
                                   "UPDATE SET payload=excluded.payload");
            for (std::size_t i = 0; i < records.size(); ++i) {
                upsert.bind(1, QStringLiteral("records"))
                    .bind(2, records[i].first)
                    .bindBlob(3, records[i].second)
                    .run();
                upsert.bind(1, QStringLiteral("ops"))
                    .bind(2, operations[i].first)
                    .bindBlob(3, operations[i].second)
                    .run();
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}

// (b) Opening the vault and reading every record into shared Entity values.
void OpenAndReadAll(benchmark::State &state)
{
    const QString path = syncedPath();
    for (auto _ : state) {
        auto vault = openVault(path);
        std::vector<EntityPtr> read;
        read.reserve(recordCount);
        for (const Json &map : vault->all(QStringLiteral("records")))
            read.push_back(Entity::share(Entity::fromJson(map)));
        benchmark::DoNotOptimize(read.data());
        if (read.size() != std::size_t(recordCount))
            state.SkipWithError("records missing");
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}

// (b) without the conversion into Entity values: the vault's own share of (b).
void OpenAndReadMaps(benchmark::State &state)
{
    const QString path = syncedPath();
    for (auto _ : state) {
        auto vault = openVault(path);
        auto maps = vault->all(QStringLiteral("records"));
        benchmark::DoNotOptimize(maps.data());
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}

// Baseline of (b): ReadAllBaseline, the same rows read with SQLite, deciphered and parsed,
// nothing else.

BENCHMARK(SaveAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SaveAllBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OpenAndReadAll)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(OpenAndReadMaps)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ReadAllBaseline)->Arg(recordCount)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio(
        "save of 10,000 records", "SaveAll/iterations:5", "SaveAllBaseline/iterations:5", 1.3);
    reporter.printRatio("open and read 10,000 records", "OpenAndReadAll/min_time:1.000",
        "ReadAllBaseline/10000/min_time:1.000", 1.5);
    reporter.printRatio("open and read 10,000 maps", "OpenAndReadMaps/min_time:1.000",
        "ReadAllBaseline/10000/min_time:1.000", 1.3);
    benchmark::Shutdown();
    return 0;
}
