// Pages over records far longer than this device ever writes (another device may store any):
// a note of 20,000 boxes, a person of 5,000 measures, a home of 2,000 useful contacts, a meter
// of 2,000 readings, a panel of 400 rows. Each page opens (built, shown, and given the slices
// its first screens ask for) beside the same page over a record of the longest length this
// device writes; the goal is that the length does not show. The panel draws every row: its
// goal is rows in proportion, each row's menu holding the ids it acts on and no copy of the
// panel.

#include "offscreen_application.h"
#include "page_context.h"
#include "ratio_reporter.h"
#include "sample_account.h"

#include "design.h"
#include "ui/emergency/emergency_page.h"
#include "ui/house/panel/panel_page.h"
#include "ui/house/water/meter_pages.h"
#include "ui/notes/note_page.h"
#include "ui/spaces/member_page.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>
#include <memory>
#include <string>

using namespace toravel;
using namespace Qt::StringLiterals;

namespace {

// The fixed moment every page is opened at, so that two runs on different days show the same
// thing. It lies after every date made by day().
const QDateTime benchNow(QDate(2025, 6, 13), QTime(10, 0));

// One distinct day per index, counted from 2000-01-01: index 4999, the last measure of the longest
// person, gives 2013-09-08.
std::string day(int index)
{
    return QDate(2000, 1, 1).addDays(index).toString(Qt::ISODate).toStdString();
}

// `count` maps made by `one` from their index.
Json listOf(int count, const std::function<Json(int)> &one)
{
    // Made an array before the loop, so that a count of zero gives an empty list and not a null
    // value.
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(one(i));
    return list;
}

Json boxes(int count)
{
    return listOf(count, [](int i) {
        // One box in five is done, whatever the count: 60 of 300, 4,000 of 20,000. The two notes
        // differ in length, not in their share of done boxes.
        return Json { { "id", "b" + std::to_string(i) },
            { "label", "Article " + std::to_string(i) }, { "done", i % 5 == 0 } };
    });
}

Json measures(int count)
{
    return listOf(count, [](int i) {
        // Heights run from 50 to 199 and weights from 3 to 92, each starting over on its own
        // period: entry 150 is back at height 50 but has weight 63. The same pair comes back only
        // after 450 entries.
        return Json { { "id", "m" + std::to_string(i) }, { "date", day(i) },
            { "height", 50 + i % 150 }, { "weight", 3 + i % 90 } };
    });
}

Json contacts(int count)
{
    return listOf(count, [](int i) {
        return Json { { "id", "c" + std::to_string(i) },
            { "label", "Contact " + std::to_string(i) }, { "name", "Voisin" },
            { "phone", "06 12 34 56 78" } };
    });
}

Json readings(int count)
{
    return listOf(count, [](int i) {
        // Values only rise with the date, 1.5 a day, up to 2998.5 for the last of 2,000 readings.
        return Json { { "id", "r" + std::to_string(i) }, { "date", day(i) }, { "value", i * 1.5 } };
    });
}

Json rows(int count)
{
    return listOf(count, [](int i) {
        // Ids count from zero and labels from one: "w0" is "Rangée 1".
        return Json { { "id", "w" + std::to_string(i) },
            { "label", "Rangée " + std::to_string(i + 1) } };
    });
}

Entity record(const char *id, const char *kind, Json data)
{
    return Entity(QString::fromLatin1(id), QString::fromLatin1(kind), QStringLiteral("u1"),
        QStringLiteral("h0"), std::move(data), QStringLiteral("household"), 1, false, {}, {},
        QStringLiteral("2026-01-01T00:00:00.000Z"));
}

// Each long record beside one of the longest length written here: "<kind>-valid", "<kind>-long".
OrvoController &controller()
{
    // Built on the first call, then shared by every benchmark.
    static const std::unique_ptr<OrvoController> value = [] {
        std::vector<Entity> records {
            Entity(QStringLiteral("h0"), QStringLiteral("household"), QStringLiteral("u1"),
                std::nullopt, Json { { "title", "Foyer" } }, QStringLiteral("household")),
        };
        // Adds both records of a kind. `home` carries the same suffix as the record, so
        // "meter-long" hangs on "home-long" and "meter-valid" on "home-valid": a page over the
        // short home never meets the long lists.
        const auto pair = [&](const char *kind, int valid, int large,
                              const std::function<Json(int, const std::string &)> &data) {
            for (const auto &[suffix, count] :
                { std::pair { "valid", valid }, { "long", large } }) {
                const std::string home = std::string("home-") + suffix;
                records.push_back(
                    record((std::string(kind) + "-" + suffix).c_str(), kind, data(count, home)));
            }
        };
        pair("home", 30, 2'000, [](int count, const std::string &) {
            return Json { { "title", "Maison" }, { "contacts", contacts(count) } };
        });
        pair("note", 300, 20'000, [](int count, const std::string &) {
            return Json { { "title", "Courses" }, { "mode", "list" },
                { "checklist", boxes(count) } };
        });
        pair("person", 500, 5'000, [](int count, const std::string &) {
            return Json { { "title", "Léa" }, { "measures", measures(count) } };
        });
        pair("meter", 500, 2'000, [](int count, const std::string &home) {
            return Json { { "title", "Compteur d’eau" }, { "energy", "water" }, { "homeId", home },
                { "readings", readings(count) } };
        });
        pair("panel", 40, 400, [](int count, const std::string &home) {
            return Json { { "title", "Tableau" }, { "homeId", home }, { "rows", rows(count) } };
        });
        // Kept in memory, so that no file is left behind and the disk plays no part.
        auto vault = bench::openVault(Database::openInMemory());
        bench::store(*vault, records);
        auto made = std::make_unique<OrvoController>(
            std::move(vault), Json { { "id", "u1" }, { "name", "Ana" } });
        // Waited for, so that the records are read before a page looks one up by its id.
        QCoro::waitFor(made->refresh(true).result());
        made->selectHousehold(QStringLiteral("h0"));
        return made;
    }();
    return *value;
}

using Make = std::function<QWidget *(const PageContext &, const QString &suffix)>;

// The page opened on a window of 1280 × 800 and left a few turns to grow what it shows.
void Open(benchmark::State &state, Make make, const char *suffix)
{
    // One context serves all the iterations and is made outside the timed loop.
    const PageContext context = bench::pageContext(controller(), benchNow);
    for (auto _ : state) {
        std::unique_ptr<QWidget> page(make(context, QString::fromLatin1(suffix)));
        // Sized before it is shown, so that the first layout already has the final width.
        page->resize(1280, 800);
        page->show();
        // Each turn handles the events already waiting and does not sleep until a later timer is
        // due. Whatever a page still puts off after eight turns is not counted.
        for (int turn = 0; turn < 8; ++turn)
            QCoreApplication::processEvents();
        // Only the opening is timed: tearing down a long page stays out of the figure.
        state.PauseTiming();
        page.reset();
        // Processing events by hand, with no event loop running, does not deliver deferred
        // deletions. Sent here, they keep the widgets of one iteration from piling up into the
        // next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

QWidget *note(const PageContext &context, const QString &suffix)
{
    return new NotePage(context, u"note-"_s + suffix);
}

QWidget *person(const PageContext &context, const QString &suffix)
{
    return new MemberPage(context, u"person-"_s + suffix);
}

QWidget *home(const PageContext &context, const QString &suffix)
{
    return new EmergencyPage(context, u"home-"_s + suffix);
}

QWidget *meter(const PageContext &context, const QString &suffix)
{
    return new MeterPage(context, u"meter-"_s + suffix);
}

QWidget *panel(const PageContext &context, const QString &suffix)
{
    // Opened by its home and not by the panel's id: each home has a single panel, the one of the
    // same suffix.
    return new PanelPage(context, PanelPage::Opening { u"home-"_s + suffix, {}, {}, {} });
}

// The names given here become "Open/note_valid" and so on, the very texts main() looks up for its
// ratios: a change to one needs the same change there.
BENCHMARK_CAPTURE(Open, note_valid, note, "valid")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, note_long, note, "long")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, person_valid, person, "valid")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, person_long, person, "long")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, contacts_valid, home, "valid")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, contacts_long, home, "long")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, meter_valid, meter, "valid")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, meter_long, meter, "long")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, panel_valid, panel, "valid")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, panel_long, panel, "long")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Comes first, since widgets need an application object.
    toravel::bench::OffscreenApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Fills the account before the run, so that the first benchmark does not pay for it.
    controller();
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The note is about 67 times longer (20,000 to 300), yet the goal stays at 2.
    reporter.printRatio(
        "a note of 20,000 boxes, to one of 300", "Open/note_long", "Open/note_valid", 2);
    reporter.printRatio(
        "a person of 5,000 measures, to one of 500", "Open/person_long", "Open/person_valid", 2);
    reporter.printRatio(
        "a home of 2,000 contacts, to one of 30", "Open/contacts_long", "Open/contacts_valid", 2);
    // The readings are 4 times as many, so a page whose cost followed their number would miss the
    // goal of 2.
    reporter.printRatio(
        "a meter of 2,000 readings, to one of 500", "Open/meter_long", "Open/meter_valid", 2);
    // Ten times the rows, all of them drawn: strict proportion would give 10, and 15 leaves half
    // as much again.
    reporter.printRatio(
        "a panel of 400 rows, to one of 40", "Open/panel_long", "Open/panel_valid", 15);
    benchmark::Shutdown();
    return 0;
}
