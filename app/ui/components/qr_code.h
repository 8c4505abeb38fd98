#pragma once

#include <QWidget>

#include <vector>

namespace toravel {

// A QR code of a text (error correction L, the smallest version that holds it), drawn dark on
// white in both themes so any camera reads it, each module a whole number of device pixels
// so it stays sharp at every screen scale.
class QrCode : public QWidget {
    Q_OBJECT
public:
    QrCode(const QString &text, int side, QWidget *parent = nullptr);

    // Modules per side; 0 when the text could not be encoded.
    int modules() const { return _width; }
    // Whether the module at (column, row) is dark.
    bool dark(int column, int row) const;
    QSize sizeHint() const override { return { _side, _side }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<bool> _cells;
    int _width = 0;
    int _side;
};

} // namespace toravel
