/*
 * Paints a tile's frame either straight onto the caller's painter or by way of a pixmap kept in
 * Qt's application-wide QPixmapCache. paint picks the way by asking whether the tile's corner
 * lands on whole device pixels; both ways end in draw, so they follow the same steps. The cached
 * pixmap is drawn at the origin and found again by a key built from the frame, the size, the pixel
 * ratio and the band's colours. A new value that changes what draw produces has to enter keyOf
 * too, or tiles would be given a stale picture.
 */
#include "ui/house/panel/tile_frame.h"

#include "design.h"
#include "ui/house/panel/panel_geometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <array>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace toravel::tile_frame {

namespace {

qreal ratioOf(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1;
}

// Layers go from back to front: background, strip, found band, border. The caller turns
// antialiasing on beforehand.
void draw(QPainter &painter, const QRectF &body, const Frame &frame, qreal ratio)
{
    const Palette &palette = currentPalette();
    const QRectF outer = panel_geometry::crisp(body, frame.look.borderWidth, ratio);
    QPainterPath outline;
    outline.addRoundedRect(outer, frame.radius, frame.radius);
    painter.setPen(Qt::NoPen);
    painter.fillPath(outline, frame.look.background);

    // The strip and the found band take the tile's rounded corners through a rectangle clip.
    painter.save();
    painter.setClipRect(
        QRectF(body.left(), body.top(), body.width(), panel_geometry::stripHeight * frame.zoom));
    painter.fillPath(outline, frame.strip);
    painter.restore();
    if (frame.found) {
        // Band and text grow together: at zoom 1.5 the band is 30 high and the font size 17.25.
        const qreal band = 20 * frame.zoom;
        const QRectF bandArea(body.left(), body.bottom() - band, body.width(), band);
        painter.save();
        painter.setClipRect(bandArea);
        painter.fillPath(outline, palette.color(palette.caution));
        painter.restore();
        painter.setPen(palette.color(palette.onPrimary));
        painter.setFont(interfaceFont(11.5 * frame.zoom, QFont::ExtraBold));
        painter.drawText(bandArea, Qt::AlignCenter, u"Trouvé"_s);
    }

    // Drawn last, so that the strip and the band do not cover the border's inner half.
    painter.setPen(QPen(frame.look.border, frame.look.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outer, frame.radius, frame.radius);
}

bool onWholePixels(const QPainter &painter, const QPointF &at, qreal ratio)
{
    const QTransform transform = painter.deviceTransform();
    // Transform types are ordered by complexity, so anything above TxScale (rotation, shear,
    // projection) is refused. At ratio 2, a corner at 10.5 maps to 21 and passes, while 10.25 maps
    // to 20.5 and fails.
    if (transform.type() > QTransform::TxScale || !qFuzzyCompare(transform.m11(), ratio)
        || !qFuzzyCompare(transform.m22(), ratio))
        return false;
    const QPointF device = transform.map(at);
    return qFuzzyIsNull(device.x() - std::round(device.x()))
        && qFuzzyIsNull(device.y() - std::round(device.y()));
}

QString keyOf(const QSizeF &size, const Frame &frame, qreal ratio)
{
    const Palette &palette = currentPalette();
    // The palette's colours of the found band are part of the frame.
    const QRgb band = frame.found ? palette.caution : 0;
    const QRgb onBand = frame.found ? palette.onPrimary : 0;
    // Every value as it stands, bit for bit: a board asks for a key at each tile it paints, and
    // formatting the numbers as text cost more than drawing the frame from the cache.
    const std::array<double, 11> values { size.width(), size.height(), ratio,
        double(frame.look.background.rgba()), double(frame.look.border.rgba()),
        frame.look.borderWidth, double(frame.strip.rgba()), double(band), double(onBand),
        frame.zoom, frame.radius };
    // Eleven doubles are 88 bytes, hence 44 QChars. The result is compared, not read as text; two
    // nearly equal sizes merely get a pixmap each.
    QString key(qsizetype(sizeof(values) / sizeof(QChar)), Qt::Uninitialized);
    std::memcpy(static_cast<void *>(key.data()), values.data(), sizeof(values));
    return u"tileFrame/"_s + key;
}

} // namespace

void paint(QPainter &painter, const QRectF &body, const Frame &frame)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal ratio = ratioOf(painter);
    if (!onWholePixels(painter, body.topLeft(), ratio)) {
        draw(painter, body, frame, ratio);
        return;
    }
    const QString key = keyOf(body.size(), frame, ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // toSize rounds to nearest, so the added pixel keeps a fraction from being cut: a width of
        // 105.45 device pixels gives 105, then 106.
        pixmap = QPixmap((body.size() * ratio).toSize().expandedTo(QSize(1, 1)) + QSize(1, 1));
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined, and the area outside the rounded corners is not
        // painted.
        pixmap.fill(Qt::transparent);
        QPainter onPixmap(&pixmap);
        onPixmap.setRenderHint(QPainter::Antialiasing);
        draw(onPixmap, QRectF(QPointF(0, 0), body.size()), frame, ratio);
        onPixmap.end();
        QPixmapCache::insert(key, pixmap);
    }
    painter.drawPixmap(body.topLeft(), pixmap);
}

} // namespace toravel::tile_frame
