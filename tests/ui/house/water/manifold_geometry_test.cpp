/*
 * Pins the pure functions behind the manifold drawing by calling them with literal input and
 * comparing exact colours, rectangles and French wording. A JSON record is first read into a
 * `ManifoldInlet`, whose side, source and end then decide the wording. `layout` turns an outlet
 * count and three flags into column boxes, which `columnAt` searches for a tap. The tests share no
 * state and can run in any order. Since the sizes are written out as sums, a changed constant
 * shows which part of the drawing moved.
 */
#include "ui/house/water/manifold_geometry.h"

#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using namespace manifold_geometry;
using test::J;

// Reduces a layout to its column kinds from left to right, so a test can compare the order apart
// from the rectangles.
QList<Column> kindsOf(const Layout &drawing)
{
    QList<Column> kinds;
    for (const ColumnBox &box : drawing.columns)
        kinds.append(box.kind);
    return kinds;
}

// Bad or absent values fall back instead of failing. The water only picks the default source, and
// an unknown one such as "tiède" counts as cold. Text is trimmed, so a source of blanks is as good
// as none. The side is matched by exact case, hence "RIGHT" gives left, while the number 12 is
// accepted as the text "12".
TEST(ManifoldInletTest, ReadsTheInletWithItsDefaults)
{
    const struct {
        const char *data;
        ManifoldInlet inlet;
    } cases[] = {
        { R"({})", { u"Compteur"_s, u"left"_s, u""_s } },
        { R"({"water": "hot"})", { u"Chauffe-eau"_s, u"left"_s, u""_s } },
        { R"({"water": "tiède", "inletFrom": "   "})", { u"Compteur"_s, u"left"_s, u""_s } },
        { R"({"inlet": "right", "inletFrom": " Vanne ", "endTo": " Étage "})",
            { u"Vanne"_s, u"right"_s, u"Étage"_s } },
        { R"({"inlet": "RIGHT", "inletFrom": 12, "endTo": null})", { u"12"_s, u"left"_s, u""_s } },
    };
    for (const auto &each : cases)
        EXPECT_EQ(inletOf(J(each.data)), each.inlet) << each.data;
}

// A null marks a value that need not be stored: the left side, an empty source or an empty end.
// "Compteur" is still written although it is the cold default, because `inletData` receives no
// water to compare it with.
TEST(ManifoldInletTest, WritesOnlyWhatDiffersFromTheDefaults)
{
    EXPECT_EQ(inletData({ u" Compteur "_s, u"left"_s, u"  "_s }).dump(),
        R"({"inlet":null,"inletFrom":"Compteur","endTo":null})");
    EXPECT_EQ(inletData({ u""_s, u"right"_s, u"Étage"_s }).dump(),
        R"({"inlet":"right","inletFrom":null,"endTo":"Étage"})");
}

TEST(ManifoldGeometryTest, WaterColourIsRedForHotAndBlueOtherwise)
{
    const Palette &light = Palette::light();
    EXPECT_EQ(waterColor(light, u"hot"_s).rgba(), 0xFFC0392B);
    EXPECT_EQ(waterColor(light, u"cold"_s).rgba(), 0xFF1F63A8);
    EXPECT_EQ(waterColor(light, u""_s).rgba(), 0xFF1F63A8);
    EXPECT_EQ(waterColor(Palette::dark(), u"hot"_s),
        Palette::dark().accent(QColor::fromRgba(0xFFC0392B)));
    // The cap is the pipe colour under black at alpha 0x42, or 66 of 255, which leaves 189/255 of
    // each channel: 31 gives 23, 99 gives 73 and 168 gives 125.
    const QColor cap = capColor(QColor::fromRgba(0xFF1F63A8));
    EXPECT_EQ(cap, QColor(23, 73, 125)) << "0x42 of black over the blue";
}

// Entering from the right swaps the inlet and the far end but does not reverse the outlets, so
// outlet numbers read left to right in both cases. The add tile follows the last outlet.
TEST(ManifoldGeometryTest, TheOutletsKeepTheirOrderWhicheverSideTheWaterEnters)
{
    const Layout left = layout(3, false, true, false);
    EXPECT_EQ(kindsOf(left),
        QList<Column>({ Column::inlet, Column::outlet, Column::outlet, Column::outlet, Column::add,
            Column::farEnd }));
    const Layout right = layout(3, true, false, false);
    EXPECT_EQ(kindsOf(right),
        QList<Column>(
            { Column::farEnd, Column::outlet, Column::outlet, Column::outlet, Column::inlet }));
    EXPECT_EQ(right.columns[1].outlet, 0) << "outlet 1 is the leftmost";
    EXPECT_EQ(right.columns[3].outlet, 2);

    // The height adds up from the top: tile 118, pipe 16, valve 22, pipe 16, then the bar of 16,
    // which makes 188.
    EXPECT_EQ(left.size, QSizeF(2 * 108 + 3 * 120 + 72, 188));
    EXPECT_EQ(left.size.width(), naturalWidth(3, true));
    EXPECT_EQ(left.collector, QRectF(0, 172, 648, 16)) << "the bar runs under every column";
    EXPECT_EQ(left.columns[1].column, QRectF(108, 0, 120, 188));
    // The tile is inset by 4 on each side of its column. Pipes and valve are centred on x = 108 +
    // 60 = 168, so the pipe of 6 starts at 165 and the valve of 28 at 154.
    EXPECT_EQ(left.columns[1].tile, QRectF(112, 0, 112, 118));
    EXPECT_EQ(left.columns[1].upperPipe, QRectF(165, 118, 6, 16));
    EXPECT_EQ(left.columns[1].valve, QRectF(154, 134, 28, 22));
    EXPECT_EQ(left.columns[1].lowerPipe, QRectF(165, 156, 6, 16)) << "ends on the bar";
    // The add column starts after the inlet and three outlets, at 108 + 360 = 468, and its tile 4
    // further in.
    EXPECT_EQ(left.columns[4].tile, QRectF(472, 0, 64, 118));

    EXPECT_EQ(columnAt(left, { 150, 50 }), 1);
    EXPECT_EQ(columnAt(left, { 150, 150 }), std::nullopt) << "the valve is not a tap target";
    EXPECT_EQ(columnAt(left, { 600, 10 }), 5);
}

// The last flag selects the compact sizes: end columns of 70, outlets of 64 and a height of 100.
// The tile ends at 54 and the bar starts at 84, so the valve of 14 leaves 16 for the two pipes.
TEST(ManifoldGeometryTest, TheCompactPreviewIsSmallerThroughout)
{
    const Layout preview = layout(2, false, false, true);
    EXPECT_EQ(preview.size, QSizeF(2 * 70 + 2 * 64, 100));
    EXPECT_EQ(preview.columns[1].tile.height(), 54);
    EXPECT_EQ(preview.columns[1].valve.size(), QSizeF(18, 14));
    EXPECT_EQ(preview.columns[1].lowerPipe.bottom(), 84) << "pipe, valve, pipe: 30 under the tile";
    // Without outlets the inlet and the far end remain, so the drawing is not empty.
    const Layout empty = layout(0, false, false, false);
    EXPECT_EQ(kindsOf(empty), QList<Column>({ Column::inlet, Column::farEnd }));
}

// Marks start at 28 and repeat every 42 while they stay below the width less 22. Each spans 3
// either side of its position, so the first runs from 25 to its tip at 31. For water from the
// right, x is mirrored: 200 - 25 = 175.
TEST(ManifoldGeometryTest, ChevronsPointAwayFromTheInletAndThePlugSitsAtTheFarEnd)
{
    const QList<QPolygonF> fromLeft = collectorChevrons(200, 16, true);
    ASSERT_EQ(fromLeft.size(), 4) << "a = 28, 70, 112, 154 while a < 178";
    EXPECT_EQ(fromLeft[0], QPolygonF({ QPointF(25, 4), QPointF(31, 8), QPointF(25, 12) }));
    EXPECT_EQ(fromLeft[3][1], QPointF(157, 8));
    const QList<QPolygonF> fromRight = collectorChevrons(200, 16, false);
    ASSERT_EQ(fromRight.size(), 4);
    EXPECT_EQ(fromRight[0], QPolygonF({ QPointF(175, 4), QPointF(169, 8), QPointF(175, 12) }));
    EXPECT_TRUE(collectorChevrons(50, 16, true).isEmpty()) << "28 is not below 28";

    // The cap stands 3 above and 3 below the bar of 16, hence a height of 22, at the end opposite
    // the inlet.
    EXPECT_EQ(collectorCap(200, 16, true), QRectF(190, -3, 10, 22));
    EXPECT_EQ(collectorCap(200, 16, false), QRectF(0, -3, 10, 22));
}

// The corners are joined top left, top right, bottom left, bottom right, so the two slanted edges
// cross at the centre (14, 11) and one outline fills both triangles.
TEST(ManifoldGeometryTest, AValveIsTwoTrianglesAndAClosedOneIsCrossed)
{
    const QPainterPath valve = valvePath(28, 22);
    EXPECT_EQ(valve.toFillPolygon(),
        QPolygonF({ QPointF(4.2, 0), QPointF(23.8, 0), QPointF(4.2, 22), QPointF(23.8, 22),
            QPointF(4.2, 0) }));
    EXPECT_TRUE(valve.contains(QPointF(14, 4))) << "upper triangle";
    EXPECT_FALSE(valve.contains(QPointF(6, 11))) << "the sides are open";
    EXPECT_EQ(valveBar(28, 22), QLineF(0, 11, 28, 11));
}

// The source is free text, so the icon comes from words found in it, whatever their case. When two
// match, as in "COMPTEUR après la vanne", the meter wins over the valve. Text without a known
// word, or no text, gets the enter icon.
TEST(ManifoldGeometryTest, TheInletIconFollowsTheSource)
{
    const struct {
        QString from;
        SourceIcon icon;
    } cases[] = {
        { u"Compteur"_s, SourceIcon::gauge },
        { u"Chauffe-eau"_s, SourceIcon::hotTub },
        { u"Ballon d’eau chaude"_s, SourceIcon::hotTub },
        { u"Adoucisseur"_s, SourceIcon::funnel },
        { u"Filtre à sédiments"_s, SourceIcon::funnel },
        { u"Vanne générale"_s, SourceIcon::drop },
        { u"Autre nourrice"_s, SourceIcon::enter },
        { u"COMPTEUR après la vanne"_s, SourceIcon::gauge },
        { u""_s, SourceIcon::enter },
    };
    for (const auto &each : cases)
        EXPECT_EQ(sourceIcon(each.from), each.icon) << each.from.toStdString();
}

// An empty end means a plug, whichever side the water enters; any other end is worded as a
// continuation.
TEST(ManifoldGeometryTest, EndsOutletsAndChipsReadOut)
{
    const ManifoldInlet plug { u"Compteur"_s, u"right"_s, u""_s };
    EXPECT_TRUE(capped(plug));
    EXPECT_EQ(farEndTexts(plug).caption, u"BOUCHON"_s);
    EXPECT_EQ(farEndTexts(plug).text, u"Fin du collecteur"_s);
    const ManifoldInlet onward { u"Compteur"_s, u"left"_s, u"l’étage"_s };
    EXPECT_EQ(farEndTexts(onward).caption, u"SUITE"_s);
    EXPECT_EQ(farEndTexts(onward).text, u"vers l’étage"_s);
    EXPECT_EQ(inletTexts(onward).caption, u"ARRIVÉE"_s);
    EXPECT_EQ(inletTip(onward), u"Arrivée : Compteur"_s);

    const Json garden = J(R"({"id": "o6", "label": "Robinet du jardin", "closed": true})");
    // Parts without content are left out together with their comma: this outlet has neither rooms
    // nor appliances. The outlet's name tells the valve state either way, whereas a chip's name
    // mentions it only when closed.
    EXPECT_EQ(outletName(6, garden, {}), u"Départ 6 : Robinet du jardin, vanne fermée"_s);
    EXPECT_EQ(outletName(2,
                  J(R"({"label": "Cuisine", "rooms": "Évier, lave-vaisselle", "closed": false})"),
                  { u"Lave-vaisselle"_s, u"Four"_s }),
        u"Départ 2 : Cuisine, Évier, lave-vaisselle, branché : Lave-vaisselle, Four, "
        u"vanne ouverte"_s);
    EXPECT_EQ(chipName(6, garden, true), u"Voir le départ 6 : Robinet du jardin, fermé, trouvé"_s);
    EXPECT_EQ(
        chipName(1, J(R"({"label": "SdB", "closed": "true"})"), false), u"Voir le départ 1 : SdB"_s)
        << "only the boolean closes a valve";
    EXPECT_EQ(numberLine(6, true), u"6 · fermé"_s);
    EXPECT_EQ(numberLine(1, false), u"1"_s);
}

// An empty place drops its separator too. The widths noted beside the rows are 216 for both ends,
// 120 for each outlet and 72 for the add tile when editable, set against the 800 available.
TEST(ManifoldGeometryTest, TheCardCountsItsOutletsAndShowsTheOverviewWhenTooWide)
{
    const ManifoldInlet right { u"Compteur"_s, u"right"_s, u""_s };
    const ManifoldInlet left { u"Compteur"_s, u"left"_s, u""_s };
    EXPECT_EQ(cardSummary(u"Cave"_s, 1, right), u"Cave · 1 départ · arrivée à droite"_s);
    EXPECT_EQ(cardSummary(u""_s, 0, left), u"0 départs · arrivée à gauche"_s);

    const struct {
        qsizetype outlets;
        bool editable;
        bool shows;
    } cases[] = {
        { 4, true, false }, // 768
        { 5, true, true }, // 888
        { 5, false, true }, // 816
        { 4, false, false }, // 696
        { 1, true, false }, // one outlet never needs it
        { 0, true, false },
    };
    for (const auto &each : cases)
        EXPECT_EQ(showsOverview(each.outlets, each.editable, 800), each.shows) << each.outlets;
}

// The marker takes 26 of the 329, and the remaining 303 hold three chips of 100 and two gaps of
// 1.5. With the inlet on the right the marker moves to 303 and the chips start at 0.
TEST(ManifoldGeometryTest, TheOverviewStripSharesItsWidthBetweenTheOutlets)
{
    const OverviewLayout fromLeft = overviewLayout(3, false, 329);
    EXPECT_EQ(fromLeft.marker, QRectF(0, 0, 26, 46));
    EXPECT_EQ(fromLeft.chips,
        QList<QRectF>(
            { QRectF(26, 0, 100, 46), QRectF(127.5, 0, 100, 46), QRectF(229, 0, 100, 46) }));
    const OverviewLayout fromRight = overviewLayout(3, true, 329);
    EXPECT_EQ(fromRight.marker, QRectF(303, 0, 26, 46));
    EXPECT_EQ(fromRight.chips.first().left(), 0);
    EXPECT_EQ(fromRight.chips.last().right(), 303);
    EXPECT_TRUE(overviewLayout(0, false, 329).chips.isEmpty());
    // A strip of 10 is narrower than the marker alone, so the share left for each chip is held at
    // 0.
    EXPECT_EQ(overviewLayout(2, false, 10).chips.first().width(), 0) << "never negative";
}

} // namespace
} // namespace toravel
