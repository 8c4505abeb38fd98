#pragma once

#include "design.h"

#include <QFrame>

#include <functional>

namespace toravel {

// A rounded card painted in colours of the palette in force, so a change of theme repaints
// it: the key-point cards, the manifold cards, the outlined point rows and the inlet preview.
class PlumbingFrame : public QFrame {
    Q_OBJECT
public:
    using Colour = std::function<QColor(const Palette &)>;
    struct Look {
        Colour fill; // none: transparent
        Colour border; // none: no border
        qreal borderWidth = 1;
        qreal radius = 16;
    };
    explicit PlumbingFrame(Look look, QWidget *parent = nullptr);
    void setLook(Look look);
    const Look &look() const { return _look; }
    // Whether the card is drawn outlined in the caution colour.
    bool outlined() const { return _outlined; }
    void setOutlined(bool outlined) { _outlined = outlined; }
    // A click on the card runs `onTap`.
    void setOnTap(std::function<void()> onTap);
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Look _look;
    bool _outlined = false;
    std::function<void()> _onTap;
};

} // namespace toravel
