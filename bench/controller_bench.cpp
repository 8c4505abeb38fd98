// One edit in a large account: the save of one record among 10,000, with the re-read that
// follows every write, beside a full read of the same vault (every row deciphered and parsed),
// which is what each re-read would cost if nothing were kept from the previous one. Measured in
// an account whose changes have reached the server, and in one that worked offline: 10,000
// operations pending.

#include "sample_account.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace toravel;

namespace {

constexpr int recordCount = 10'000;

QTemporaryDir &directory()
{
    static QTemporaryDir value;
    return value;
}

// An account on a file, as on the device; `pending`: every record edited on the device and not
// sent yet, as a household that worked offline has it.
std::unique_ptr<OrvoController> account(const QString &name, bool pending)
{
    auto vault = bench::openVault(Database::open(QDir(directory().path()).filePath(name)));
    std::vector<Entity> records = bench::sampleRecords(recordCount);
    bench::store(*vault, records);
    if (pending)
        QCoro::waitFor(vault->save(std::move(records)));
    auto made = std::make_unique<OrvoController>(
        std::move(vault), Json { { "id", "u1" }, { "name", "Ana" } });
    QCoro::waitFor(made->refresh(true).result());
    return made;
}

OrvoController &synced()
{
    static const std::unique_ptr<OrvoController> value
        = account(QStringLiteral("synced.sqlite"), false);
    return *value;
}

OrvoController &offline()
{
    static const std::unique_ptr<OrvoController> value
        = account(QStringLiteral("offline.sqlite"), true);
    return *value;
}

void saveOne(benchmark::State &state, OrvoController &account, qsizetype operations)
{
    int turn = 0;
    for (auto _ : state) {
        const EntityPtr note = account.find(QStringLiteral("r16"));
        Json data = note->data();
        data["notes"] = "Modifiée " + std::to_string(++turn);
        QCoro::waitFor(account.save(note->copy({ .data = std::move(data) })));
        if (account.entities().size() != recordCount)
            state.SkipWithError("records missing");
        if (account.operations().size() < operations)
            state.SkipWithError("operations missing");
    }
}

void SaveOne(benchmark::State &state)
{
    saveOne(state, synced(), 1);
}

void SaveOneWithPending(benchmark::State &state)
{
    saveOne(state, offline(), recordCount);
}

void FullReadBaseline(benchmark::State &state)
{
    Vault &vault = synced().vault();
    for (auto _ : state) {
        QList<EntityPtr> read;
        read.reserve(recordCount);
        for (Json &map : vault.all(QStringLiteral("records")))
            read.append(Entity::share(Entity::fromJson(std::move(map))));
        benchmark::DoNotOptimize(read.constData());
    }
}

BENCHMARK(SaveOne)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SaveOneWithPending)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(FullReadBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    synced();
    offline();
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio(
        "save of one record", "SaveOne/min_time:1.000", "FullReadBaseline/min_time:1.000", 0.15);
    reporter.printRatio("save with 10,000 pending", "SaveOneWithPending/min_time:1.000",
        "FullReadBaseline/min_time:1.000", 0.15);
    benchmark::Shutdown();
    return 0;
}
