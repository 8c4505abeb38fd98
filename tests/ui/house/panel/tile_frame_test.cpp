#include "ui/house/panel/tile_frame.h"

#include "design.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

// The frames a test paints, each with the colours that set it apart.
struct TileFrameCase {
    const char *name;
    QRgb background;
    QRgb border;
    qreal borderWidth;
    QRgb strip;
    bool found;
    qreal zoom;
    qreal ratio;
};

tile_frame::Frame frameOfCase(const TileFrameCase &row)
{
    module_face::Look look;
    look.background = QColor::fromRgba(row.background);
    look.border = QColor::fromRgba(row.border);
    look.borderWidth = row.borderWidth;
    return { look, QColor::fromRgba(row.strip), row.found, row.zoom, 6 * row.zoom };
}

// Paints the frame at (3, 3) on white; `inPlace` draws it through a painter whose transform
// cannot copy a pixmap, as a frame on a fraction of a pixel is drawn.
QImage paintedTileFrame(const TileFrameCase &row, bool inPlace)
{
    const QSizeF body(96 * row.zoom - 6, 188 * row.zoom);
    QImage image((QSizeF(body.width() + 6, body.height() + 6) * row.ratio).toSize(),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(row.ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (inPlace)
        painter.setTransform(QTransform(1, 1e-12, 0, 1, 0, 0));
    tile_frame::paint(painter, QRectF(QPointF(3, 3), body), frameOfCase(row));
    return image;
}

class TileFrameTest : public ::testing::TestWithParam<TileFrameCase> { };

// Copied from the shared pixmap, a frame is the frame drawn in place, whatever frames of the
// same size were copied before it.
TEST_P(TileFrameTest, TheCopiedFrameIsTheFrameDrawnInPlace)
{
    const TileFrameCase &row = GetParam();
    QPixmapCache::clear();
    // Another frame of the same size first: the copy must not be the one made for it.
    TileFrameCase other = row;
    other.strip = 0xFF00FF00;
    other.found = !row.found;
    paintedTileFrame(other, false);
    const QImage copied = paintedTileFrame(row, false);
    const QImage again = paintedTileFrame(row, false);
    const QImage drawn = paintedTileFrame(row, true);
    ASSERT_EQ(copied.size(), drawn.size());
    EXPECT_EQ(copied, again);
    int worst = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = copied.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)) });
        }
    }
    // Blending a copy rounds an edge's partly covered pixels once more, never further.
    EXPECT_LE(worst, 2);
    // The strip is the frame's own colour, not the other frame's, under the border; a found
    // frame has its band at the bottom, beside its word.
    const auto at
        = [&](qreal x, qreal y) { return copied.pixel(int(x * row.ratio), int(y * row.ratio)); };
    EXPECT_EQ(at(copied.width() / row.ratio / 2, 3 + row.borderWidth + 1), row.strip);
    const QRgb band = at(3 + row.borderWidth + 2, copied.height() / row.ratio - 3 - 12);
    EXPECT_EQ(band == Palette::light().caution, row.found);
}

INSTANTIATE_TEST_SUITE_P(Frames, TileFrameTest,
    ::testing::Values(TileFrameCase { "plain", 0xFFFFFFFF, 0xFFC9CDD3, 1, 0xFF1F63A8, false, 1, 1 },
        TileFrameCase { "protectorSmall", 0xFFE3ECF6, 0xFF1F63A8, 1, 0xFF1F63A8, false, 0.8, 1 },
        TileFrameCase { "foundDense", 0xFFFFF4D6, 0xFFB45309, 4, 0xFF7C3AED, true, 1.25, 2 }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace toravel
