// The global search over a large account: 10,000 records of every kind. Each measure runs
// beside a bare scan that folds nothing and looks for one word in texts already folded, and the
// program ends by printing each measure's ratio to it.

#include "sample_account.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <map>

using namespace toravel;

namespace {

constexpr int recordCount = 10'000;

OrvoController &controller()
{
    static const std::unique_ptr<OrvoController> value = [] {
        auto vault = bench::openVault(Database::openInMemory());
        bench::store(*vault, bench::sampleRecords(recordCount));
        auto made = std::make_unique<OrvoController>(
            std::move(vault), Json { { "id", "u1" }, { "name", "Ana" } });
        QCoro::waitFor(made->refresh(true).result());
        return made;
    }();
    return *value;
}

// The search texts of every record, folded once before the measures.
const std::vector<QString> &foldedTexts()
{
    static const std::vector<QString> value = [] {
        std::vector<QString> texts;
        for (const EntityPtr &record : controller().entities())
            texts.push_back(controller().searchable(record));
        return texts;
    }();
    return value;
}

const QString oneWord = QStringLiteral("Buanderie");
const QString threeWords = QStringLiteral("buanderie disjoncteur prises");

void search(benchmark::State &state, const QString &query)
{
    OrvoController &account = controller();
    account.search(query); // the texts are built once per read
    for (auto _ : state) {
        const QList<EntityPtr> found = account.search(query);
        benchmark::DoNotOptimize(found.constData());
        if (found.isEmpty())
            state.SkipWithError("nothing found");
    }
}

void SearchOneWord(benchmark::State &state)
{
    search(state, oneWord);
}

void SearchThreeWords(benchmark::State &state)
{
    search(state, threeWords);
}

// Right after a read: every record's text is built on the way.
void FirstSearch(benchmark::State &state)
{
    OrvoController &account = controller();
    const QList<EntityPtr> records = account.entities();
    for (auto _ : state) {
        account.setEntities(records);
        const QList<EntityPtr> found = account.search(oneWord);
        benchmark::DoNotOptimize(found.constData());
    }
}

void ScanBaseline(benchmark::State &state)
{
    const std::vector<QString> &texts = foldedTexts();
    const QString word = oneWord.toLower();
    for (auto _ : state) {
        int matches = 0;
        for (const QString &text : texts)
            matches += text.contains(word) ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
}

BENCHMARK(SearchOneWord)->Unit(benchmark::kMicrosecond);
BENCHMARK(SearchThreeWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanBaseline)->Unit(benchmark::kMicrosecond);


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    controller();
    foldedTexts();
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char *label, const char *measure, const char *goal) {
        if (const auto r = reporter.ratio(measure, "ScanBaseline"))
            std::printf("%-22s %.2fx the bare scan (goal: %s)\n", label, *r, goal);
    };
    ratio("one word, cached", "SearchOneWord", "at most 2x");
    ratio("three words, cached", "SearchThreeWords", "at most 2x");
    ratio("first search", "FirstSearch", "under 10x");
    benchmark::Shutdown();
    return 0;
}
