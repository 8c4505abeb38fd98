// The Accueil tab over a large account: 10,000 records of every kind over three households,
// on a day on which the household's tasks are due (some 400 rows). One measure works out what
// the tab shows (the to-dos and events grouped by moment, the figures of the four spaces);
// another builds the tab up to its first screen painted, as a refresh does; the last refreshes
// it unpainted, every row measured.
// Each is told against one pass of the to-do list, which the tab cannot do without.

#include "offscreen_application.h"
#include "page_context.h"
#include "ratio_reporter.h"
#include "sample_account.h"
#include "workspace_window.h"

#include "core/todos.h"
#include "design.h"
#include "ui/spaces/space.h"
#include "ui/today/due_list.h"
#include "ui/today/today_tab.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <memory>

using namespace toravel;

namespace {

constexpr int recordCount = 10'000;
// Three days before the sample tasks' date: each falls in the week.
const QDateTime benchNow(QDate(2025, 3, 29), QTime(9, 0));

OrvoController &controller()
{
    static const std::unique_ptr<OrvoController> value = [] {
        auto vault = bench::openVault(Database::openInMemory());
        bench::store(*vault, bench::sampleRecords(recordCount));
        auto made = std::make_unique<OrvoController>(
            std::move(vault), Json { { "id", "u1" }, { "name", "Ana" } });
        QCoro::waitFor(made->refresh(true).result());
        made->selectHousehold(QStringLiteral("h0"));
        return made;
    }();
    return *value;
}

PageContext pageContext(OrvoController &account)
{
    return bench::pageContext(account, benchNow);
}

// What the tab shows, without a widget.
qsizetype todayContent(const OrvoController &account)
{
    const QDate day = benchNow.date();
    const today_tab::DueList due = today_tab::dueList(account, day);
    qsizetype shown = 0;
    for (const QList<today_tab::DueItem> &group : due.groups)
        shown += group.size();
    for (const Space &space : Space::all())
        shown += space.figures(account, day).size();
    return shown;
}

void ToDoPass(benchmark::State &state)
{
    OrvoController &account = controller();
    for (auto _ : state) {
        const QList<Todo> items = todos(account, benchNow);
        benchmark::DoNotOptimize(items.constData());
    }
}

void TodayContent(benchmark::State &state)
{
    OrvoController &account = controller();
    for (auto _ : state)
        benchmark::DoNotOptimize(todayContent(account));
    state.counters["rows"] = double(todayContent(account));
}

// The window the tab is shown in, 1280 × 1080, exposed before the first measure: a window
// shown and not yet exposed paints nothing, and a new one is exposed only on a later turn.
QWidget *shownWindow = nullptr;

// The tab refreshed and painted in that window: its content, the rows of its first screen,
// the side column. The rows below are measured, not painted.
void TodayFirstScreen(benchmark::State &state)
{
    OrvoController &account = controller();
    for (auto _ : state) {
        auto tab = std::make_unique<TodayTab>(pageContext(account), shownWindow);
        tab->resize(shownWindow->size());
        tab->show();
        bench::paintNow(*shownWindow);
        benchmark::DoNotOptimize(tab->due().groups.data());
        state.PauseTiming();
        tab.reset();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
}

// The tab refreshed and not painted: what its rows cost to be worked out and measured.
void TodayAllRows(benchmark::State &state)
{
    OrvoController &account = controller();
    for (auto _ : state) {
        auto tab = std::make_unique<TodayTab>(pageContext(account));
        tab->resize(1280, 1080);
        tab->ensureRefreshed();
        // The rows below the first screen come on the next turn.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(tab->todoRows());
        state.PauseTiming();
        tab.reset();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(ToDoPass)->Unit(benchmark::kMillisecond);
BENCHMARK(TodayContent)->Unit(benchmark::kMillisecond);
BENCHMARK(TodayFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(TodayAllRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    toravel::bench::OffscreenApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    controller();
    QWidget window;
    window.resize(1280, 1080);
    window.show();
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents();
    shownWindow = &window;
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("today's content, to one to-do pass", "TodayContent", "ToDoPass", 3);
    reporter.printRatio(
        "today's first screen, to one to-do pass", "TodayFirstScreen", "ToDoPass", 3);
    reporter.printFigure(
        "today with every row built, to one to-do pass", "TodayAllRows", "ToDoPass");
    benchmark::Shutdown();
    return 0;
}
