/*
 * Paints an SVG from the application's resources into a square widget of fixed size. The check in
 * available and the painting both load it through markPath, so they look at the same image.
 */
#include "ui/components/brand_mark.h"

#include <QPainter>
#include <QSvgRenderer>

namespace toravel {

namespace {
QString markPath()
{
    return QStringLiteral(":/toravel/branding/mark.svg");
}
} // namespace

BrandMark::BrandMark(int size, QWidget *parent)
    : QWidget(parent)
    , _size(size)
{
    setObjectName(QStringLiteral("brandMark"));
    setAccessibleName(QStringLiteral("Toravel"));
    setFixedSize(size, size);
}

bool BrandMark::available()
{
    return QSvgRenderer(markPath()).isValid();
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(markPath()).render(&painter, QRectF(0, 0, _size, _size));
}

} // namespace toravel
