// One sync pass sending 1,000 pending operations to the fake household server, beside the
// floor any pass has: the same 1,000 operations sent by the API client alone, each answer
// acknowledged durably in the vault before the next request, as the sending order requires.
// The difference is the engine's own work: ordering, the parent check, the snapshot that ends
// the pass. The bare requests, without acknowledgement, are measured too. The program ends by
// printing the operations per second of each and the pass's ratio to the floor.

#include "core/entity.h"
#include "core/notes.h"
#include "data/api.h"
#include "data/sync_engine.h"
#include "data/vault.h"
#include "platform/cipher_openssl.h"
#include "support/fake_server.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace toravel;

namespace {

constexpr int operationCount = 1'000;

QTemporaryDir &directory()
{
    static QTemporaryDir value;
    return value;
}

QString freshPath()
{
    static int count = 0;
    return QDir(directory().path()).filePath(QStringLiteral("vault-%1.sqlite").arg(++count));
}

// Notes of a few hundred bytes, as a household writes them.
std::vector<Entity> notes()
{
    std::vector<Entity> list;
    list.reserve(operationCount);
    for (int i = 0; i < operationCount; ++i) {
        Json data { { "title", "Relevé du compteur " + std::to_string(i) },
            { "text", std::string(300, 'a' + char(i % 26)) } };
        list.emplace_back(QStringLiteral("note-%1").arg(i), QStringLiteral("note"),
            QStringLiteral("u1"), QStringLiteral("h1"), std::move(data),
            QStringLiteral("household"));
    }
    return list;
}

// A fresh server and a vault holding the 1,000 pending operations, with a client signed in.
struct Setup {
    Setup()
    {
        server.addUser("u1", "Ana");
        server.addHousehold("h1", "u1");
        api.setToken(QString::fromStdString(server.addSession("u1")));
        vault = std::make_unique<Vault>(Database::open(freshPath()),
            std::make_unique<VaultCipher>(std::make_shared<OpenSslCipher>(), QByteArray(32, 'k')));
        QCoro::waitFor(vault->initialize());
        QCoro::waitFor(vault->save(notes()));
    }

    bool delivered() const { return server.records().size() == std::size_t(operationCount) + 1; }

    test::FakeServer server;
    NativeApi api { server.origin() };
    std::unique_ptr<Vault> vault;
};

void SyncPass(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<Setup>();
        SyncEngine engine(
            setup->vault.get(), &setup->api, nullptr,
            [] { return QDateTime::currentDateTimeUtc(); }, mergeNotes);
        state.ResumeTiming();
        QCoro::waitFor(engine.run().result());
        state.PauseTiming();
        if (engine.error() || !setup->delivered())
            state.SkipWithError("the pass did not deliver every operation");
        setup.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * operationCount);
}

QCoro::Task<void> sendAll(NativeApi *api, std::vector<Json> operations)
{
    for (const Json &operation : operations) {
        QCoro::Task<Json> sending = api->sync(operation);
        co_await sending;
    }
}

QCoro::Task<void> sendAndAcknowledge(NativeApi *api, Vault *vault, std::vector<Json> operations)
{
    for (const Json &operation : operations) {
        QCoro::Task<Json> sending = api->sync(operation);
        Json answer = co_await sending;
        QCoro::Task<void> acknowledging = vault->acknowledge(operation, std::move(answer));
        co_await acknowledging;
    }
}

// The maps the engine sends: the stored operations without their merge base.
std::vector<Json> operationsOf(Vault &vault)
{
    std::vector<Json> operations = vault.all(QStringLiteral("ops"));
    for (Json &operation : operations)
        operation.erase("base");
    return operations;
}

// Baseline: the very operation maps the engine sends, posted by the client alone.
void BareRequests(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<Setup>();
        std::vector<Json> operations = operationsOf(*setup->vault);
        state.ResumeTiming();
        QCoro::waitFor(sendAll(&setup->api, std::move(operations)));
        state.PauseTiming();
        if (!setup->delivered())
            state.SkipWithError("the requests did not deliver every operation");
        setup.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * operationCount);
}

// The floor of a pass: each request, then its answer acknowledged durably, then the next.
void AcknowledgedRequests(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<Setup>();
        std::vector<Json> operations = operationsOf(*setup->vault);
        state.ResumeTiming();
        QCoro::waitFor(sendAndAcknowledge(&setup->api, setup->vault.get(), std::move(operations)));
        state.PauseTiming();
        if (!setup->delivered() || !setup->vault->ids(QStringLiteral("ops")).isEmpty())
            state.SkipWithError("the requests did not deliver every operation");
        setup.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * operationCount);
}

BENCHMARK(SyncPass)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(AcknowledgedRequests)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BareRequests)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto pass = reporter.seconds("SyncPass/iterations:5/real_time");
    const auto floor = reporter.seconds("AcknowledgedRequests/iterations:5/real_time");
    const auto bare = reporter.seconds("BareRequests/iterations:5/real_time");
    if (pass && floor && bare) {
        std::printf("sync pass              %.0f operations/s\n", operationCount / *pass);
        std::printf("acknowledged requests  %.0f operations/s\n", operationCount / *floor);
        std::printf("bare requests          %.0f operations/s\n", operationCount / *bare);
        toravel::bench::printGoal("sync pass to acknowledged requests", *pass / *floor, 1.1);
    }
    benchmark::Shutdown();
    return 0;
}
