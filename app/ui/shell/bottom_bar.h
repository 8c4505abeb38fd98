#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <array>
#include <optional>

namespace toravel {

// The largest label size of the bottom bar, from 12 down to 8 by quarters, at which the
// widest tab label fits a quarter of `width` less one pixel; none when even 8 does not fit
// (the labels are then hidden). Remembered per width for the life of the process.
std::optional<qreal> tabLabelSize(qreal width);

// One tab of the bottom bar: its icon (filled when selected) above its label.
class BottomTab : public QAbstractButton {
    Q_OBJECT
public:
    BottomTab(int index, QWidget *parent = nullptr);

    bool selected() const { return _selected; }
    void setSelected(bool selected);
    // None hides the label.
    void setLabelSize(std::optional<qreal> size);
    std::optional<qreal> labelSize() const { return _labelSize; }
    QSize sizeHint() const override { return { 72, 72 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _index;
    bool _selected = false;
    std::optional<qreal> _labelSize = 12;
};

// The navigation bar of narrow windows: the four tabs side by side.
class BottomBar : public QWidget {
    Q_OBJECT
public:
    explicit BottomBar(QWidget *parent = nullptr);

    void setCurrent(int tab);
    BottomTab *tab(int index) const { return _tabs.at(size_t(index)); }

Q_SIGNALS:
    void chosen(int tab);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::array<BottomTab *, 4> _tabs {};
};

} // namespace toravel
