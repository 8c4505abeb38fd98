// The Accueil tab over a large account: 10,000 records of every kind over three households,
// on a day on which the household's tasks are due. One measure works out what the tab shows
// (the to-dos and events grouped by moment, the figures of the four spaces); the other also
// builds its rows. Both are told against one pass of the to-do list, which the tab cannot do
// without.

#include "sample_account.h"

#include "ratio_reporter.h"

#include "core/data_values.h"
#include "core/todos.h"
#include "design.h"
#include <QLabel>

#include "ui/components/page.h"
#include "ui/components/tiles.h"
#include "ui/records/todo_tile.h"
#include "ui/shell/space.h"
#include "ui/today/due_list.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>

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

void TodayContentAndRows(benchmark::State &state)
{
    OrvoController &account = controller();
    PageContext page;
    page.controller = &account;
    page.clock = [] { return benchNow; };
    for (auto _ : state) {
        const QDate day = benchNow.date();
        const today_tab::DueList due = today_tab::dueList(account, day);
        QWidget card;
        for (const QList<today_tab::DueItem> &group : due.groups) {
            for (const today_tab::DueItem &item : group) {
                if (item.todo)
                    new records::TodoTile(page, *item.todo, true, &card);
                else
                    new ItemTile({ .title = titleText(*item.event) }, &card);
            }
        }
        for (const Space &space : Space::all())
            benchmark::DoNotOptimize(space.figures(account, day).size());
    }
}

BENCHMARK(ToDoPass)->Unit(benchmark::kMillisecond);
BENCHMARK(TodayContent)->Unit(benchmark::kMillisecond);
BENCHMARK(TodayContentAndRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    applyTheme(application, false);
    benchmark::Initialize(&argc, argv);
    controller();
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("today's content, to one to-do pass", "TodayContent", "ToDoPass", 3);
    reporter.printRatio(
        "today's content and rows, to one to-do pass", "TodayContentAndRows", "ToDoPass", 3);
    benchmark::Shutdown();
    return 0;
}
