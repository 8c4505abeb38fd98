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

#include "mixed_household.h"
#include "sample_account.h"

#include "ratio_reporter.h"

#include "design.h"
#include "platform/plugin_registry.h"
#include "ui/agenda/agenda_tab.h"
#include "ui/components/search_field.h"
#include "ui/records/search_page.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/routes.h"
#include "ui/shell/workspace.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace toravel;
using namespace Qt::StringLiterals;
namespace household = toravel::bench::household;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double frameSeconds = 1.0 / 60;
constexpr int small = 1'000;
constexpr int large = 10'000;

// One main page: where it opens, how it is built, and the record whose save it follows.
struct Screen {
    const char *name; // as the closing lines print it
    const char *key; // in the benchmark's names
    int tab;
    std::function<QWidget *(const PageContext &)> build;
    Route route;
    std::function<QString(const OrvoController &)> saved;
};

QWidget *pageOf(const Route &route, const PageContext &context)
{
    return routes::pageFor(route, context);
}

std::function<QWidget *(const PageContext &)> routed(Route route)
{
    return [route](const PageContext &context) { return pageOf(route, context); };
}

std::function<QWidget *(const PageContext &)> agenda(CalendarView view)
{
    return [view](const PageContext &context) {
        auto *tab = static_cast<AgendaTab *>(pageOf(Route::tab(1), context));
        tab->chooseView(view);
        return tab;
    };
}

std::function<QString(const OrvoController &)> firstOf(const char *kind)
{
    return [kind](const OrvoController &) { return household::first(kind); };
}

// The first record of the kind dated today: what the day's views show.
std::function<QString(const OrvoController &)> today(const char *kind)
{
    return [kind](const OrvoController &controller) {
        const QString day = isoDate(household::now().date());
        for (const EntityPtr &record : controller.list(QString::fromLatin1(kind))) {
            if (record->text("date") == day)
                return record->id();
        }
        return household::first(kind);
    };
}

const std::vector<Screen> &screens()
{
    static const std::vector<Screen> value {
        { "Accueil", "accueil", 0, routed(Route::tab(0)), {}, today("task") },
        { "Agenda list", "agenda_list", 1, agenda(CalendarView::list), {}, today("event") },
        { "Agenda month", "agenda_month", 1, agenda(CalendarView::month), {}, today("event") },
        { "Agenda week", "agenda_week", 1, agenda(CalendarView::week), {}, today("event") },
        { "Espaces", "espaces", 2, routed(Route::tab(2)), {}, firstOf("note") },
        { "Notes list", "notes", 2, routed(Route::space(u"Notes"_s)), Route::space(u"Notes"_s),
            firstOf("note") },
        { "Famille space", "famille", 2, routed(Route::space(u"Famille"_s)),
            Route::space(u"Famille"_s), firstOf("person") },
        { "Véhicules", "vehicules", 2, routed(Route::space(u"Véhicules"_s)),
            Route::space(u"Véhicules"_s), firstOf("vehicle") },
        { "Maison space", "maison", 2, routed(Route::space(u"Maison"_s)), Route::space(u"Maison"_s),
            [](const OrvoController &) { return household::mainHome(); } },
        { "House page", "house", 2, routed(Route::home(household::mainHome())),
            Route::home(household::mainHome()), firstOf("equipment") },
        { "Panel page", "panel", 2, routed(Route::panel(household::panel())),
            Route::panel(household::panel()), firstOf("circuit") },
        { "Équipement", "equipment", 2, routed(Route::equipment(household::mainHome())),
            Route::equipment(household::mainHome()), firstOf("equipment") },
        { "Documents", "documents", 3, routed(Route::tab(3)), {}, firstOf("document") },
        { "Search", "search", 0,
            [](const PageContext &context) {
                auto *page = static_cast<records::SearchPage *>(pageOf(Route::search(), context));
                page->field()->setText(u"cuisine"_s);
                return page;
            },
            Route::search(), firstOf("equipment") },
    };
    return value;
}

// An account of `count` records open in a workspace on a window of 1280 × 800.
class Session {
public:
    explicit Session(int count)
        : count(count)
    {
        auto vault = bench::openVault(Database::openInMemory());
        bench::store(*vault, household::records(count), household::memberships());
        controller = std::make_unique<OrvoController>(
            std::move(vault), Json { { "id", "u1" }, { "name", "Ana" } });
        // Connected before any page: the clock of a refresh starts as the change is announced.
        QObject::connect(
            controller.get(), &OrvoController::changed, [this] { changedAt = Clock::now(); });
        QCoro::waitFor(controller->refresh(true).result());
        window = std::make_unique<QWidget>();
        (new Scope(window.get()))->setPlugins(&plugins);
        Workspace::Fields fields;
        fields.controller = controller.get();
        fields.now = [] { return household::now(); };
        workspace = new Workspace(std::move(fields), window.get());
        window->resize(1280, 800);
        workspace->resize(1280, 800);
        window->show();
        // The search texts are built while the user looks around.
        while (!controller->searchTextsBuilt())
            QCoreApplication::processEvents();
        settle();
    }

    ~Session()
    {
        delete workspace;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoro::waitFor(controller->shutdown().result());
    }

    // The screen's tab shown at its root, every page pushed before deleted.
    void back(const Screen &screen)
    {
        workspace->select(screen.tab);
        settle();
    }

    void open(const Screen &screen)
    {
        Navigator *navigator = workspace->navigator(screen.tab);
        workspace->push(navigator->root(), screen.build(workspace->pageContext()), screen.route);
    }

    // The events waiting delivered, then the window painted.
    void paint()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        window->repaint();
    }

    void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const int count;
    std::unique_ptr<OrvoController> controller;
    PluginRegistry plugins;
    std::unique_ptr<QWidget> window;
    Workspace *workspace = nullptr;
    Clock::time_point changedAt;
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    applyTheme(application, false);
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
