#pragma once

#include <QWidget>

namespace toravel {

// The brand image, `size` wide and high (36 in the sidebar and the welcome header, 64 on the
// welcome screen's wide panel).
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(int size, QWidget *parent = nullptr);

    // False when the image is missing from the resources.
    static bool available();

    QSize sizeHint() const override { return { _size, _size }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _size;
};

} // namespace toravel
