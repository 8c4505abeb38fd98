#pragma once

#include "ui/house/panel/module_face.h"

#include <QColor>
#include <QRectF>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

// The frame of a module's tile: its rounded background, the strip of its protector's colour
// along the top, the band of a found module and the border. A board shows the same few frames
// hundreds of times, so each is drawn once into a shared pixmap and copied where it lands on
// whole device pixels; elsewhere (a transformed painter, a fraction of a pixel) it is drawn.
namespace toravel::tile_frame {

struct Frame {
    module_face::Look look;
    QColor strip;
    bool found = false;
    qreal zoom = 1;
    qreal radius = 0;
};

// Leaves the painter antialiased, as the texts drawn over the frame expect.
void paint(QPainter &painter, const QRectF &body, const Frame &frame);

} // namespace toravel::tile_frame
