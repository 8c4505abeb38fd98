// Opening an account on disk up to what the user waits for: its first screen painted and its
// pending operations counted, beside the raw read of the same records (SQLite, AES-GCM, JSON and
// nothing else) in the same run: accounts of 1,000, 10,000 and 50,000 records whose changes have
// all reached the server, and one of 10,000 records that worked offline, each record with its
// pending operation (the records show first, the pending operations are read right after).

#include "data/accounts.h"
#include "data/orvo_controller.h"
#include "offscreen_application.h"

#include "bench_vault.h"
#include "ratio_reporter.h"
#include "workspace_window.h"

#include "design.h"

#include <benchmark/benchmark.h>

#include <QApplication>

using namespace toravel;
using namespace toravel::bench;

namespace {

// The opening as the account directory and the root view do it once the key is out of the
// store: the vault opened and checked, the controller built, its first forced read awaited, the
// workspace shown and painted, and the pending operations that follow the records counted.
void open(benchmark::State &state, const QString &path, int count, int operations)
{
    for (auto _ : state) {
        std::unique_ptr<Vault> vault = QCoro::waitFor(Accounts::openLocal(path, key()));
        auto controller = std::make_unique<OrvoController>(
            std::move(vault), Json { { "id", "u1" }, { "name", "Ana" } });
        QCoro::waitFor(controller->start());
        auto window = std::make_unique<WorkspaceWindow>(*controller);
        window->paint();
        while (!controller->operationsRead())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (controller->entities().size() != count || controller->waitingOperations() != operations)
            state.SkipWithError("records or operations missing");
        state.PauseTiming();
        window.reset();
        QCoro::waitFor(controller->shutdown().result());
        controller.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void OpenAccount(benchmark::State &state)
{
    const int count = int(state.range(0));
    open(state, syncedPath(count), count, 0);
}

void OpenWithPending(benchmark::State &state)
{
    const int count = int(state.range(0));
    open(state, filledPath(count), count, count);
}

BENCHMARK(OpenAccount)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenWithPending)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAllBaseline)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    toravel::bench::OffscreenApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("open 1,000 records", "OpenAccount/1000", "ReadAllBaseline/1000", 1.3);
    reporter.printRatio("open 10,000 records", "OpenAccount/10000", "ReadAllBaseline/10000", 1.3);
    reporter.printRatio("open 50,000 records", "OpenAccount/50000", "ReadAllBaseline/50000", 1.3);
    reporter.printRatio(
        "open with 10,000 pending", "OpenWithPending/10000", "ReadAllBaseline/10000", 1.3);
    benchmark::Shutdown();
    return 0;
}
