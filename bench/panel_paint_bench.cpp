// Drawing a large electrical panel offscreen: 12 rows of 18 one-slot modules, each with its
// mark, rating, name, loads and rooms, at the middle zoom. One measure repaints the board as
// it stands (what scrolling and hovering cost); the other builds, lays out and paints it anew
// (what a page pays at each change of its records). Both are told against one frame at 60 Hz.

#include "offscreen_application.h"
#include "ratio_reporter.h"

#include "core/entity.h"
#include "design.h"
#include "ui/house/panel/panel_drawing.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

using namespace toravel;
using namespace Qt::StringLiterals;

namespace {

constexpr int rowCount = 12;
constexpr int perRow = 18;
constexpr double frameSeconds = 1.0 / 60;

QList<panel_drawing::BoardRowFields> rowsOfBench()
{
    QList<panel_drawing::BoardRowFields> rows;
    for (int row = 0; row < rowCount; ++row) {
        panel_drawing::BoardRowFields fields;
        fields.label = u"Rangée %1"_s.arg(row + 1);
        for (int place = 0; place < perRow; ++place) {
            const bool protector = place % 6 == 0;
            const int index = row * perRow + place;
            Json data {
                { "device", protector ? "rcd" : "breaker" },
                { "number", (protector ? u"ID%1"_s : u"Q%1"_s).arg(index + 1).toStdString() },
                { "rating", protector ? "40" : "16" },
                { "title", protector ? "Différentiel" : "Prises et éclairage du salon" },
                { "rooms", "Salon, Cuisine" },
                { "loads", Json::array({ Json { { "id", "l1" }, { "label", "Télévision" } } }) },
            };
            if (protector)
                data["sensitivity"] = "30";
            else
                data["protectedBy"] = u"m%1"_s.arg(index - place % 6).toStdString();
            if (place == 5)
                data["status"] = "check";
            fields.modules.append(std::make_shared<const Entity>(Entity(u"m%1"_s.arg(index),
                u"circuit"_s, u"u1"_s, u"h1"_s, std::move(data), u"household"_s)));
        }
        rows.append(std::move(fields));
    }
    return rows;
}

panel_drawing::Drawing drawingOfBench()
{
    QStringList protectors;
    for (int index = 0; index < rowCount * perRow; index += 6)
        protectors.append(u"m%1"_s.arg(index));
    panel_drawing::Drawing drawing;
    drawing.colors = colorsOf(currentPalette(), protectors);
    drawing.zoom = 1.0;
    return drawing;
}

// Wide enough for every rail to show whole.
const QSize boardSize(int(panel_geometry::boardWidth(perRow, true, 1.0)) + 40, 3200);

void RepaintBoard(benchmark::State &state)
{
    panel_drawing::PanelBoard board(rowsOfBench(), drawingOfBench());
    board.resize(boardSize);
    board.show();
    QApplication::processEvents();
    QImage image(board.size(), QImage::Format_ARGB32_Premultiplied);
    board.render(&image); // the texts are laid out at the first paint
    QPainter painter(&image);
    for (auto _ : state) {
        // Straight onto the image, as a window's backing store is painted.
        board.render(&painter);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BuildAndPaintBoard(benchmark::State &state)
{
    const QList<panel_drawing::BoardRowFields> rows = rowsOfBench();
    const panel_drawing::Drawing drawing = drawingOfBench();
    for (auto _ : state) {
        panel_drawing::PanelBoard board(rows, drawing);
        // Shown and painted once into its backing store, as a person's window is. Even with
        // Qt::WA_DontShowOnScreen, showing paints it: a render after it would paint it twice.
        board.setAttribute(Qt::WA_DontShowOnScreen);
        board.resize(boardSize);
        board.show();
        QApplication::processEvents();
    }
}

BENCHMARK(RepaintBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildAndPaintBoard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    toravel::bench::OffscreenApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto seconds = reporter.seconds("RepaintBoard"))
        toravel::bench::printGoal(
            "painting a 12 × 18 panel, to one frame at 60 Hz", *seconds / frameSeconds, 1);
    if (const auto seconds = reporter.seconds("BuildAndPaintBoard"))
        toravel::bench::printGoal("building and painting a 12 × 18 panel, to one frame at 60 Hz",
            *seconds / frameSeconds, 1);
    benchmark::Shutdown();
    return 0;
}
