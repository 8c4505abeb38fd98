#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>
#include <limits>
#include <optional>
#include <utility>

namespace toravel {

// A QLabel that remembers the heights it took at the last widths asked while nothing it is
// measured from changes. A word-wrapped label lays its whole text out again at every
// heightForWidth, and nested layouts ask the same widths several times in one pass (once for
// the height, once for the least height) and again after every change around it. Measured,
// drawn and read exactly as a QLabel is; it declares no class of its own, so style sheets and
// the accessibility tree see a QLabel.
class MeasuredLabel : public QLabel {
public:
    explicit MeasuredLabel(QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

private:
    // Everything QLabel measures a text from; setText, setFont and the other setters are not
    // virtual, so the label compares them as it is asked.
    struct Inputs {
        QString text;
        QFont font;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        int frameWidth = 0;
        Qt::Alignment alignment;
        bool wordWrap = false;
        Qt::TextFormat format = Qt::AutoText;
        Qt::TextInteractionFlags interaction;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QSize minimum;
        int maximumWidth = 0;
        int fontGeneration = 0;
        bool operator==(const Inputs &) const = default;
    };
    Inputs inputs() const;

    static constexpr int kept = 8;
    // The width of an empty place: no layout asks it.
    static constexpr int none = std::numeric_limits<int>::min();
    mutable std::optional<Inputs> _measured;
    // Width and height pairs, the latest first.
    mutable std::array<std::pair<int, int>, kept> _heights {};
};

} // namespace toravel
