#pragma once

#include <QProxyStyle>

namespace toravel {

// The application's style: the platform's, with check boxes drawn in the palette's own colours
// (an open box outlined in the muted colour, a ticked one filled in the primary colour), so
// that an open box reads on every surface of both palettes, a dark card or a coloured note
// included.
class BoxStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
};

} // namespace toravel
