/*
 * Checks the arithmetic behind the panel's drawing on plain numbers and rectangles, without a
 * widget or a painter. A module's data gives its slot count, slot counts and zoom give the tiles
 * and rows, and a laid out row tells which tile lies under a point. Sizes are in logical pixels;
 * the device pixel ratio enters only when a frame is snapped. Results that are not exact in
 * floating point are compared within 1e-9.
 */
#include "ui/house/panel/panel_geometry.h"

#include "support/record_helpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using namespace panel_geometry;
using test::J;

using test::module;

TEST(PanelGeometryTest, AModuleSpansOneToFourSlots)
{
    // The count is held between 1 and 4. A number in a string is read, a fraction is cut (2.7
    // gives 2), and text, a list or null falls back to 1. The huge value does not fit in 32 bits
    // and must still end at 4.
    const struct {
        const char *data;
        qint64 slots;
    } cases[] = {
        { R"({})", 1 },
        { R"({"modules": 3})", 3 },
        { R"({"modules": "2"})", 2 },
        { R"({"modules": 2.7})", 2 },
        { R"({"modules": 0})", 1 },
        { R"({"modules": -3})", 1 },
        { R"({"modules": 8})", 4 },
        { R"({"modules": 9000000000000})", 4 },
        { R"({"modules": "large"})", 1 },
        { R"({"modules": [2]})", 1 },
        { R"({"modules": null})", 1 },
    };
    for (const auto &each : cases)
        EXPECT_EQ(slotsOf(module(each.data)), each.slots) << each.data;
}

TEST(PanelGeometryTest, OneSlotTakesExactlyItsWidthAtEveryZoom)
{
    // Three slots of 96 less a margin of 3 on each side: 288 - 6 = 282.
    EXPECT_EQ(tileSize(3, 1.0), QSizeF(282, 188));
    EXPECT_DOUBLE_EQ(tileSize(3, 1.0).width() + 2 * tileMargin, 288);
    // The zoom scales the slot but not the margins: 3 * 96 * 0.7 - 6 = 195.6. The height has no
    // margin taken off: 188 * 0.7 = 131.6.
    EXPECT_NEAR(tileSize(3, 0.7).width(), 195.6, 1e-9);
    EXPECT_NEAR(tileSize(3, 0.7).height(), 131.6, 1e-9);
    // An empty row keeps its 64 pixels at a zoom of 1.25, while a filled one grows to 188 * 1.25 =
    // 235.
    EXPECT_EQ(rowHeight(true, 1.25), 64);
    EXPECT_EQ(rowHeight(false, 1.25), 235);
}

TEST(PanelGeometryTest, ARailLaysItsTilesThenItsAddButtonFromTheLeft)
{
    // The tiles take slot 0 and slots 1 to 3, so they start at 3 and 96 + 3 = 99. The button
    // follows at 4 * 96 + 3 = 387, and its slot counts in the content: 5 * 96 = 480.
    const RowLayout row = rowLayout({ 1, 3 }, 1.0, 300, true);
    EXPECT_EQ(row.height, 188);
    EXPECT_EQ(row.tiles, QList<QRectF>({ QRectF(3, 3, 90, 188), QRectF(99, 3, 282, 188) }));
    ASSERT_TRUE(row.addButton);
    EXPECT_EQ(*row.addButton, QRectF(387, 3, 90, 182)) << "one slot, the row's height less 6";
    EXPECT_EQ(row.contentWidth, 480);
    EXPECT_EQ(row.width, 480) << "wider than the room given: the line scrolls";
    EXPECT_EQ(row.rail, QRectF(0, 85, 480, 18)) << "centred on the line";

    EXPECT_EQ(tileAt(row, { 50, 100 }), 0);
    EXPECT_EQ(tileAt(row, { 200, 10 }), 1);
    EXPECT_EQ(tileAt(row, { 97, 100 }), std::nullopt) << "between two tiles";
    EXPECT_EQ(tileAt(row, { 400, 100 }), std::nullopt) << "the add button is no tile";
}

TEST(PanelGeometryTest, AnEmptyRowIsLowAndOffersItsFirstModule)
{
    // The last argument is the width wanted by the button's text; in an empty row it replaces the
    // single slot used elsewhere.
    const RowLayout row = rowLayout({}, 0.8, 900, true, 130);
    EXPECT_EQ(row.height, 64);
    EXPECT_TRUE(row.tiles.isEmpty());
    EXPECT_EQ(row.addButton, QRectF(3, 3, 130, 58)) << "as wide as its text";
    EXPECT_EQ(row.width, 900) << "the rail runs across the whole room";
    EXPECT_EQ(row.rail, QRectF(0, 23, 900, 18));

    // Without the right to add there is no button, and with no tile either the content is 0 wide.
    const RowLayout reader = rowLayout({}, 0.8, 900, false, 130);
    EXPECT_FALSE(reader.addButton);
    EXPECT_EQ(reader.contentWidth, 0);
}

TEST(PanelGeometryTest, TheBoardIsAsWideAsItsWidestRowAndItsFrame)
{
    // 18 slots and one for the add button make 19 * 96 = 1824, plus 28 for the frame. The frame
    // does not follow the zoom: at 0.8 it is 19 * 76.8 + 28 = 1487.2.
    EXPECT_DOUBLE_EQ(boardWidth(18, true, 1.0), 1852);
    EXPECT_DOUBLE_EQ(boardWidth(18, false, 1.0), 1756);
    EXPECT_NEAR(boardWidth(18, true, 0.8), 1487.2, 1e-9);
}

TEST(PanelGeometryTest, TheOverviewFitsTheWidestRowWithinItsSlotBounds)
{
    // The room less 30 is shared among the slots of the widest row, then held between 6 and 44.
    // For 100 pixels and 18 slots, 70 / 18 is under 4 and becomes 6; a width that is not a number
    // also gives 6. Counting at least one slot avoids dividing by zero.
    const struct {
        qreal available;
        QList<QList<qint64>> rows;
        qreal slot;
    } cases[] = {
        { 800, { { 2, 2, 1 }, {} }, 44 }, // (800 - 30) / 5 is more than the largest slot
        { 800, { { 4, 4, 4, 4, 2 }, { 1 } }, 770.0 / 18 },
        { 100, { { 4, 4, 4, 4, 2 } }, 6 },
        { std::numeric_limits<qreal>::quiet_NaN(), { { 1 } }, 6 },
        { 800, { {}, {} }, 44 }, // every row empty: the widest counts 1
        { 800, {}, 44 },
    };
    for (const auto &each : cases) {
        const panel_geometry::OverviewLayout overview = overviewLayout(each.rows, each.available);
        EXPECT_NEAR(overview.slotWidth, each.slot, 1e-9) << each.available;
        // An empty row still has its own list of boxes, so the indexes of boxes and rows stay
        // aligned.
        EXPECT_EQ(overview.boxes.size(), each.rows.size());
    }

    // The 60 pixels left give three slots of 20. The boxes start after the first 22 pixels, each
    // inset by 1 on either side: 22 + 1 = 23, then 22 + 40 + 1 = 63.
    const panel_geometry::OverviewLayout overview = overviewLayout({ { 2, 1 }, {} }, 22 + 8 + 60);
    EXPECT_EQ(overview.widest, 3);
    EXPECT_EQ(overview.slotWidth, 20);
    EXPECT_EQ(overview.boxes[0], QList<QRectF>({ QRectF(23, 0, 38, 42), QRectF(63, 0, 18, 42) }));
    EXPECT_TRUE(overview.boxes[1].isEmpty());
}

// Frames drawn on snapped rectangles fall whole on device pixels, whatever the ratio.
TEST(PanelGeometryTest, AFrameIsSnappedToTheDevicePixels)
{
    // The edges are rounded to device pixels, then moved in by half the pen. In the first case the
    // right edge, 73.8, becomes 74, so the pen's centre runs from 3.5 to 73.5, a width of 70. At
    // ratio 1.5 a pen of 1 is rounded to 2 device pixels, so the inset is 1 / 1.5.
    const struct {
        QRectF rect;
        qreal pen, ratio;
        QRectF expected;
    } cases[] = {
        { QRectF(3, 3, 70.8, 150.4), 1, 1, QRectF(3.5, 3.5, 70, 149) },
        { QRectF(3, 3, 70.8, 150.4), 1, 2, QRectF(3.5, 3.5, 70, 149.5) },
        { QRectF(0.3, 0, 10, 10), 1, 1.5, QRectF(1 / 1.5, 1 / 1.5, 10 - 2 / 1.5, 10 - 2 / 1.5) },
        { QRectF(0, 0, 10, 10), 4, 1, QRectF(2, 2, 6, 6) },
        { QRectF(0, 0, 10, 10), 0.25, 1, QRectF(0.5, 0.5, 9, 9) }, // at least one pixel
        { QRectF(0, 0, 10, 10), 1, 0, QRectF(0.5, 0.5, 9, 9) }, // no ratio reads as 1
    };
    for (const auto &each : cases) {
        const QRectF snapped = crisp(each.rect, each.pen, each.ratio);
        EXPECT_NEAR(snapped.left(), each.expected.left(), 1e-9) << each.ratio;
        EXPECT_NEAR(snapped.top(), each.expected.top(), 1e-9) << each.ratio;
        EXPECT_NEAR(snapped.width(), each.expected.width(), 1e-9) << each.ratio;
        EXPECT_NEAR(snapped.height(), each.expected.height(), 1e-9) << each.ratio;
    }
}

} // namespace
} // namespace toravel
