// The global search over a large account: 10,000 records of every kind, searched with every
// text built, right after a save, and right after an opening before and after the idle build
// of the texts. Each measure runs beside a bare scan that folds nothing and looks for one word
// in texts already folded, and the program ends by printing each measure's ratio to it.

#include "sample_account.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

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
    account.search(query); // every text built before the measure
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

// Right after a save: the saved record's text, and those reading from it, are built again.
void FirstSearchAfterSave(benchmark::State &state)
{
    OrvoController &account = controller();
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const EntityPtr equipment = account.find(QStringLiteral("r3"));
        Json data = equipment->data();
        data["brand"] = "Bosch " + std::to_string(++turn);
        QCoro::waitFor(account.save(equipment->copy({ .data = std::move(data) })));
        state.ResumeTiming();
        const QList<EntityPtr> found = account.search(oneWord);
        benchmark::DoNotOptimize(found.constData());
    }
}

// Right after the first read of an opening, every text still to build: what typing meets when
// it comes before the idle build; `idle`: once the idle build has run.
void firstSearchAfterOpening(benchmark::State &state, bool idle)
{
    OrvoController &account = controller();
    const QList<EntityPtr> records = account.entities();
    for (auto _ : state) {
        state.PauseTiming();
        // A read gives new record objects: what was kept for the last ones must not serve.
        QList<EntityPtr> opened;
        opened.reserve(records.size());
        for (const EntityPtr &record : records)
            opened.append(std::make_shared<const Entity>(record->copy()));
        account.setEntities({});
        account.setEntities(std::move(opened));
        if (idle) {
            while (!account.searchTextsBuilt())
                QCoreApplication::processEvents();
        }
        state.ResumeTiming();
        const QList<EntityPtr> found = account.search(oneWord);
        benchmark::DoNotOptimize(found.constData());
    }
}

void FirstSearchAfterOpening(benchmark::State &state)
{
    firstSearchAfterOpening(state, false);
}

void FirstSearchAfterIdleBuild(benchmark::State &state)
{
    firstSearchAfterOpening(state, true);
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
BENCHMARK(FirstSearchAfterSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstSearchAfterOpening)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstSearchAfterIdleBuild)->Unit(benchmark::kMicrosecond);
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
    reporter.printRatio("search one word, cached", "SearchOneWord", "ScanBaseline", 2);
    reporter.printRatio("search three words, cached", "SearchThreeWords", "ScanBaseline", 2);
    reporter.printRatio("first search after a save", "FirstSearchAfterSave", "ScanBaseline", 2);
    reporter.printRatio("first search after opening, before the idle build",
        "FirstSearchAfterOpening", "ScanBaseline", 2);
    reporter.printRatio("first search after opening, after the idle build",
        "FirstSearchAfterIdleBuild", "ScanBaseline", 2);
    benchmark::Shutdown();
    return 0;
}
