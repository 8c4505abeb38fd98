// Opening an account of 10,000 records on disk up to its first complete read, beside the raw
// read of the same rows (SQLite, AES-GCM, JSON and nothing else) in the same run.

#include "data/accounts.h"
#include "data/orvo_controller.h"

#include "bench_vault.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace toravel;
using namespace toravel::bench;

namespace {

// The large vault as an account has it once its changes have reached the server: the same
// records, no pending operation left.
const QString &syncedPath()
{
    static const QString path = [] {
        const QString file = freshPath();
        QFile::copy(filledPath(), file);
        Database database = Database::open(file);
        database.execute("DELETE FROM items WHERE bucket='ops'");
        return file;
    }();
    return path;
}

// The opening as the account directory does it once the key is out of the store: the vault
// opened and checked, the controller built, its first forced read awaited.
void OpenAccount(benchmark::State &state)
{
    const QString path = syncedPath();
    for (auto _ : state) {
        std::unique_ptr<Vault> vault = QCoro::waitFor(Accounts::openLocal(path, key()));
        auto controller = std::make_unique<OrvoController>(
            std::move(vault), Json { { "id", "u1" }, { "name", "Ana" } });
        QCoro::waitFor(controller->start());
        benchmark::DoNotOptimize(controller->entities().size());
        state.PauseTiming();
        QCoro::waitFor(controller->shutdown().result());
        controller.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}

BENCHMARK(OpenAccount)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ReadAllBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto r
        = reporter.ratio("OpenAccount/min_time:1.000", "ReadAllBaseline/min_time:1.000"))
        std::printf("open to first read  %.2fx the raw read (goal: at most 1.5x)\n", *r);
    benchmark::Shutdown();
    return 0;
}
