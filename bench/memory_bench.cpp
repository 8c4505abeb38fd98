// Resident memory of an account of 10,000 records: the peak while it opens to its first read
// (SQLite's page cache, the payloads deciphered, the parse) beside the records parsed and
// nothing else. Each is measured in a fresh process of this program, so that neither inherits
// the other's heap.

#include "data/accounts.h"
#include "data/orvo_controller.h"

#include "bench_vault.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>

using namespace toravel;
using namespace toravel::bench;

namespace {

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
    } else {
        std::unique_ptr<Vault> vault = QCoro::waitFor(Accounts::openLocal(path, key()));
        auto controller = std::make_unique<OrvoController>(
            std::move(vault), Json { { "id", "u1" }, { "name", "Ana" } });
        QCoro::waitFor(controller->start());
        grown = statusKib("VmHWM") - base;
        benchmark::DoNotOptimize(controller->entities().size());
    }
    std::printf("%lld\n", static_cast<long long>(grown));
    return grown > 0 ? 0 : 1;
}

std::optional<double> inChild(const char *what)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--measure"), QString::fromLatin1(what), syncedPath() });
    if (!child.waitForFinished(300'000) || child.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const double kib = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(kib) : std::nullopt;
}

std::optional<double> parsedKib;
std::optional<double> openingKib;

void ParsedRecords(benchmark::State &state)
{
    for (auto _ : state)
        parsedKib = inChild("parsed");
    if (!parsedKib)
        state.SkipWithError("the child measure failed");
    else
        state.counters["MiB"] = *parsedKib / 1024;
}

void OpeningPeak(benchmark::State &state)
{
    for (auto _ : state)
        openingKib = inChild("open");
    if (!openingKib)
        state.SkipWithError("the child measure failed");
    else
        state.counters["MiB"] = *openingKib / 1024;
}

BENCHMARK(ParsedRecords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpeningPeak)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--measure"))
        return measure(arguments[2], arguments[3]);
    benchmark::Initialize(&argc, argv);
    syncedPath();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (parsedKib && openingKib)
        printGoal("peak resident opening 10,000 records to the parsed records",
            *openingKib / *parsedKib, 1.5);
    benchmark::Shutdown();
    return 0;
}
