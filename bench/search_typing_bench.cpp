// The search page searches at every keystroke: typing "buanderie" into it over a large
// account (10,000 records of every kind) runs one search per prefix typed. Each keystroke is
// measured beside a bare scan that folds nothing and looks for the word in texts already
// folded; the program ends by printing the ratio per keystroke.

#include "sample_account.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace toravel;

namespace {

constexpr int recordCount = 10'000;
const QString typed = QStringLiteral("buanderie");

OrvoController &controller()
{
    static const std::unique_ptr<OrvoController> value = [] {
        auto vault = bench::openVault(Database::openInMemory());
        bench::store(*vault, bench::sampleRecords(recordCount));
        auto made = std::make_unique<OrvoController>(
            std::move(vault), Json { { "id", "u1" }, { "name", "Ana" } });
        QCoro::waitFor(made->refresh(true).result());
        // The texts are built while the page opens and the user starts typing.
        while (!made->searchTextsBuilt())
            QCoreApplication::processEvents();
        return made;
    }();
    return *value;
}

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

// One iteration types the whole word, one search per keystroke, as the page does.
void TypingAWord(benchmark::State &state)
{
    OrvoController &account = controller();
    for (auto _ : state) {
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            const QList<EntityPtr> found = account.search(typed.left(length));
            benchmark::DoNotOptimize(found.constData());
        }
    }
}

// As many bare scans as keystrokes.
void ScanPerKeystroke(benchmark::State &state)
{
    const std::vector<QString> &texts = foldedTexts();
    for (auto _ : state) {
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            const QString word = typed.left(length);
            int matches = 0;
            for (const QString &text : texts)
                matches += text.contains(word) ? 1 : 0;
            benchmark::DoNotOptimize(matches);
        }
    }
}

BENCHMARK(TypingAWord)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanPerKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    controller();
    foldedTexts();
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("search typing, per keystroke", "TypingAWord", "ScanPerKeystroke", 2);
    benchmark::Shutdown();
    return 0;
}
