// What the user waits for on each main page, over a household of 1,000 and of 10,000 records
// kept in an enciphered vault (mixed_household.h), in the real workspace offscreen at
// 1280 × 800: the page built and painted when it is opened, and the page brought up to date
// and painted again after one save of a record it shows (from the moment the controller
// announces the change). Each is told against one frame at 60 Hz, and the first paint at 10,000
// records against the same at 1,000: a page must not grow with the records it does not show.
//
// A paint here is the window painted whole into its backing store once the events waiting
// (the layouts, the refreshes asked for) have been delivered; rows a page builds on the turns
// after its first screen are not waited for.

#include "main_screens.h"
#include "mixed_household.h"
#include "offscreen_application.h"
#include "sample_account.h"
#include "workspace_window.h"

#include "ratio_reporter.h"

#include "design.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace toravel;
using toravel::bench::Screen;
using toravel::bench::screens;
namespace household = toravel::bench::household;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double frameSeconds = 1.0 / 60;
constexpr int small = 1'000;
constexpr int large = 10'000;

// An account of `count` records open in a workspace on a window of 1280 × 800.
class Session {
public:
    explicit Session(int count)
        : count(count)
        , controller(open(count, changedAt))
        , window(*controller, [] { return household::now(); })
    {
        // The search texts are built while the user looks around.
        while (!controller->searchTextsBuilt())
            QCoreApplication::processEvents();
        bench::WorkspaceWindow::settle();
    }

    ~Session() { QCoro::waitFor(controller->shutdown().result()); }

    // The screen's tab shown at its root, every page pushed before deleted.
    void back(const Screen &screen)
    {
        bench::back(window.workspace(), screen);
        bench::WorkspaceWindow::settle();
    }

    void open(const Screen &screen) { bench::open(window.workspace(), screen); }

    void paint() { window.paint(); }

    const int count;
    // When the controller last announced a change.
    Clock::time_point changedAt;
    std::unique_ptr<OrvoController> controller;
    bench::WorkspaceWindow window;

private:
    static std::unique_ptr<OrvoController> open(int count, Clock::time_point &changedAt)
    {
        auto vault = bench::openVault(Database::openInMemory());
        bench::store(*vault, household::records(count), household::memberships());
        auto made = std::make_unique<OrvoController>(
            std::move(vault), Json { { "id", "u1" }, { "name", "Ana" } });
        // Connected before any page: the clock of a refresh starts as the change is announced.
        QObject::connect(
            made.get(), &OrvoController::changed, [&changedAt] { changedAt = Clock::now(); });
        QCoro::waitFor(made->refresh(true).result());
        return made;
    }
};

// One session at a time: the benchmarks of one size run together.
std::unique_ptr<Session> &current()
{
    static std::unique_ptr<Session> value;
    return value;
}

Session &session(int count)
{
    if (!current() || current()->count != count) {
        current().reset();
        current() = std::make_unique<Session>(count);
    }
    return *current();
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void firstPaint(benchmark::State &state, const Screen &screen, int count)
{
    Session &account = session(count);
    // Once before the measure: the icons and glyphs a page draws are loaded by its first
    // opening in a session, whichever page that is.
    account.back(screen);
    account.open(screen);
    account.paint();
    for (auto _ : state) {
        account.back(screen);
        const Clock::time_point start = Clock::now();
        account.open(screen);
        account.paint();
        state.SetIterationTime(secondsSince(start));
    }
    account.back(screen);
}

void refreshAfterSave(benchmark::State &state, const Screen &screen, int count)
{
    Session &account = session(count);
    account.back(screen);
    account.open(screen);
    account.paint();
    const QString id = screen.saved(*account.controller);
    const EntityPtr original = account.controller->find(id);
    if (!original) {
        state.SkipWithError("no record to save");
        return;
    }
    const std::string title = original->text("title").toStdString();
    int turn = 0;
    for (auto _ : state) {
        Json data = account.controller->find(id)->data();
        data["title"] = ++turn % 2 ? title + " (modifié)" : title;
        QCoro::waitFor(account.controller->save(
            account.controller->find(id)->copy({ .data = std::move(data) })));
        account.paint();
        state.SetIterationTime(secondsSince(account.changedAt));
    }
    account.back(screen);
}

std::string nameOf(const char *measure, const Screen &screen, int count)
{
    return std::string(measure) + "/" + screen.key + "/" + std::to_string(count);
}

void registerAll()
{
    for (const int count : { small, large }) {
        for (const Screen &screen : screens())
            benchmark::RegisterBenchmark(nameOf("FirstPaint", screen, count).c_str(),
                [&screen, count](benchmark::State &state) { firstPaint(state, screen, count); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    for (const Screen &screen : screens())
        benchmark::RegisterBenchmark(nameOf("RefreshAfterSave", screen, large).c_str(),
            [&screen](benchmark::State &state) { refreshAfterSave(state, screen, large); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

// Google Benchmark names a run with manual time after its measure.
std::string runName(const char *measure, const Screen &screen, int count)
{
    return nameOf(measure, screen, count) + "/manual_time";
}

} // namespace

int main(int argc, char **argv)
{
    toravel::bench::OffscreenApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Screen &screen : screens()) {
        const std::string name(screen.name);
        if (const auto seconds = reporter.seconds(runName("FirstPaint", screen, large)))
            toravel::bench::printGoal(
                (name + " first paint at 10,000 records, to one frame at 60 Hz").c_str(),
                *seconds / frameSeconds, 1);
        if (const auto seconds = reporter.seconds(runName("RefreshAfterSave", screen, large)))
            toravel::bench::printGoal(
                (name + " refresh after one save at 10,000 records, to one frame at 60 Hz").c_str(),
                *seconds / frameSeconds, 1);
        reporter.printRatio((name + " first paint, 10,000 records to 1,000").c_str(),
            runName("FirstPaint", screen, large), runName("FirstPaint", screen, small), 2);
    }
    current().reset(); // the last account closed before the application
    benchmark::Shutdown();
    return 0;
}
