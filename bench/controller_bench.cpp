// One edit in a large account: the save of one record among 10,000, with the re-read that
// follows every write, beside a full read of the same vault (every row deciphered and parsed),
// which is what each re-read would cost if nothing were kept from the previous one.

#include "sample_account.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace toravel;

namespace {

constexpr int recordCount = 10'000;

QTemporaryDir &directory()
{
    static QTemporaryDir value;
    return value;
}

// An account on a file, as on the device.
OrvoController &controller()
{
    static const std::unique_ptr<OrvoController> value = [] {
        auto vault = bench::openVault(
            Database::open(QDir(directory().path()).filePath(QStringLiteral("account.sqlite"))));
        bench::store(*vault, bench::sampleRecords(recordCount));
        auto made = std::make_unique<OrvoController>(
            std::move(vault), Json { { "id", "u1" }, { "name", "Ana" } });
        QCoro::waitFor(made->refresh(true).result());
        return made;
    }();
    return *value;
}

void SaveOne(benchmark::State &state)
{
    OrvoController &account = controller();
    int turn = 0;
    for (auto _ : state) {
        const EntityPtr note = account.find(QStringLiteral("r16"));
        Json data = note->data();
        data["notes"] = "Modifiée " + std::to_string(++turn);
        QCoro::waitFor(account.save(note->copy({ .data = std::move(data) })));
        if (account.entities().size() != recordCount)
            state.SkipWithError("records missing");
    }
}

void FullReadBaseline(benchmark::State &state)
{
    Vault &vault = controller().vault();
    for (auto _ : state) {
        QList<EntityPtr> read;
        read.reserve(recordCount);
        for (Json &map : vault.all(QStringLiteral("records")))
            read.append(Entity::share(Entity::fromJson(std::move(map))));
        benchmark::DoNotOptimize(read.constData());
    }
}

BENCHMARK(SaveOne)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(FullReadBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    controller();
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto r = reporter.ratio("SaveOne/min_time:1.000", "FullReadBaseline/min_time:1.000"))
        std::printf("save of one record    %.3fx a full read (goal: at most 0.15x)\n", *r);
    benchmark::Shutdown();
    return 0;
}
