/*
 * Encodes a text once, at construction, into a square grid of booleans, which each paint then
 * draws as filled squares centred on a white ground.
 */
#include "ui/components/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace toravel {

namespace {

constexpr QRgb qrModuleColor = 0xFF1C2B27;

} // namespace

QrCode::QrCode(const QString &text, int side, QWidget *parent)
    : QWidget(parent)
    , _side(side)
{
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("Code QR"));
    const QByteArray bytes = text.toUtf8();
    // The library allocates the code, so the pointer gives it back through QRcode_free. On a null
    // result _width stays 0, and paintEvent stops after the white ground.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return;
    _width = code->width;
    _cells.resize(size_t(_width) * size_t(_width));
    // Only the lowest bit of a byte tells dark from light; the library keeps other facts about the
    // module in the rest.
    for (size_t index = 0; index < _cells.size(); ++index)
        _cells[index] = (code->data[index] & 1) != 0;
}

bool QrCode::dark(int column, int row) const
{
    if (column < 0 || row < 0 || column >= _width || row >= _width)
        return false;
    return _cells[size_t(row) * size_t(_width) + size_t(column)];
}

void QrCode::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (_width == 0)
        return;
    // Drawn in device pixels: a module of a whole number of them never blurs at its edges.
    const qreal ratio = devicePixelRatioF();
    const int deviceSide = int(std::floor(_side * ratio));
    // A side of 200 at a ratio of 1.5 gives 300 device pixels: 29 modules take 10 each, and the 10
    // left over make an offset of 5.
    const int cell = std::max(1, deviceSide / _width);
    const int offset = (deviceSide - cell * _width) / 2;
    painter.scale(1 / ratio, 1 / ratio);
    const QColor color = QColor::fromRgba(qrModuleColor);
    for (int row = 0; row < _width; ++row) {
        for (int column = 0; column < _width; ++column) {
            if (dark(column, row))
                painter.fillRect(offset + column * cell, offset + row * cell, cell, cell, color);
        }
    }
}

} // namespace toravel
