// Resident memory of a mixed household of 10,000 records kept in an enciphered vault on disk
// (mixed_household.h), beside the records parsed and nothing else: the peak while it opens to
// what the user sees (the first read, the search texts built, the workspace shown and painted),
// and what stays resident once every main page has been opened and closed again. Each is
// measured in a fresh process of this program, so that none inherits another's heap.

#include "data/accounts.h"
#include "data/orvo_controller.h"
#include "offscreen_application.h"

#include "bench_vault.h"
#include "main_screens.h"
#include "mixed_household.h"
#include "ratio_reporter.h"
#include "sample_account.h"
#include "workspace_window.h"

#include "design.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>

using namespace toravel;
using namespace toravel::bench;

namespace {

constexpr int recordCount = 10'000;

// A line of /proc/self/status in KiB: "VmRSS" now, "VmHWM" the peak.
qint64 statusKib(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Forgets the peak so far: the next "VmHWM" counts from the present size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The household on disk, as its changes have all reached the server, written once.
const QString &householdPath()
{
    static const QString path = [] {
        const QString file = freshPath();
        auto vault = openVault(file);
        store(*vault, household::records(recordCount), household::memberships());
        QCoro::waitFor(vault->close());
        return file;
    }();
    return path;
}

// The account opened up to what the user sees first: the records read, their search texts
// built, the workspace shown and painted.
struct Opened {
    explicit Opened(const QString &path)
        : controller(
            std::make_unique<OrvoController>(QCoro::waitFor(Accounts::openLocal(path, key())),
                Json { { "id", "u1" }, { "name", "Ana" } }))
    {
        QCoro::waitFor(controller->start());
        window = std::make_unique<WorkspaceWindow>(*controller, [] { return household::now(); });
        window->paint();
        while (!controller->searchTextsBuilt() || !controller->operationsRead())
            QCoreApplication::processEvents();
        WorkspaceWindow::settle();
    }

    std::unique_ptr<OrvoController> controller;
    std::unique_ptr<WorkspaceWindow> window;
};

// In the child: the memory a measure adds, in KiB, printed for the parent.
int measure(const QString &what, const QString &path)
{
    const qint64 base = statusKib("VmRSS");
    resetPeak();
    qint64 grown = -1;
    if (what == QLatin1String("parsed")) {
        // Row by row, so that nothing but the records is left behind.
        const OpenSslCipher raw;
        Database database = Database::open(path);
        Statement select = database.prepare("SELECT id, payload FROM items WHERE bucket='records'");
        std::vector<EntityPtr> records;
        while (select.step()) {
            const QByteArrayView payload = select.view(1);
            const QByteArray clear = raw.open(key(), payload.first(Cipher::nonceSize),
                payload.sliced(Cipher::nonceSize),
                placeOf(QStringLiteral("records"), select.text(0)));
            records.push_back(
                Entity::share(Entity::fromJson(Json::parse(clear.begin(), clear.end()))));
        }
        grown = statusKib("VmRSS") - base;
        benchmark::DoNotOptimize(records.data());
    } else if (what == QLatin1String("open")) {
        Opened account(path);
        grown = statusKib("VmHWM") - base;
        benchmark::DoNotOptimize(account.controller->entities().size());
    } else {
        Opened account(path);
        Workspace &workspace = account.window->workspace();
        for (const Screen &screen : screens()) {
            open(workspace, screen);
            account.window->paint();
            back(workspace, screen);
            WorkspaceWindow::settle();
        }
        back(workspace, screens().front());
        WorkspaceWindow::settle();
        grown = statusKib("VmRSS") - base;
    }
    std::printf("%lld\n", static_cast<long long>(grown));
    return grown > 0 ? 0 : 1;
}

std::optional<double> inChild(const char *what)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--measure"), QString::fromLatin1(what), householdPath() });
    if (!child.waitForFinished(600'000) || child.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const double kib = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(kib) : std::nullopt;
}

std::optional<double> parsedKib;
std::optional<double> openingKib;
std::optional<double> visitedKib;

void measured(benchmark::State &state, const char *what, std::optional<double> &kib)
{
    for (auto _ : state)
        kib = inChild(what);
    if (!kib)
        state.SkipWithError("the child measure failed");
    else
        state.counters["MiB"] = *kib / 1024;
}

void ParsedRecords(benchmark::State &state)
{
    measured(state, "parsed", parsedKib);
}

void OpeningPeak(benchmark::State &state)
{
    measured(state, "open", openingKib);
}

void EveryPageVisited(benchmark::State &state)
{
    measured(state, "visited", visitedKib);
}

BENCHMARK(ParsedRecords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpeningPeak)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EveryPageVisited)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    toravel::bench::OffscreenApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--measure"))
        return measure(arguments[2], arguments[3]);
    benchmark::Initialize(&argc, argv);
    householdPath();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (parsedKib && openingKib)
        printGoal("peak resident opening 10,000 records to the parsed records",
            *openingKib / *parsedKib, 1.5);
    if (parsedKib && visitedKib)
        printGoal("resident after every page was visited, to the parsed records",
            *visitedKib / *parsedKib, 2);
    benchmark::Shutdown();
    return 0;
}
