#pragma once

#include <QLayout>
#include <QList>

#include <utility>
#include <vector>

namespace toravel {

// Cards of equal width in as many columns as the width allows, flowing left to right and
// wrapping onto new rows; each card keeps the height of its own content, rows top-aligned.
// The columns come from width thresholds: {{900, 3}, {560, 2}} gives 3 columns from 900
// pixels, 2 from 560, else 1.
class CardGrid : public QLayout {
public:
    using Thresholds = std::vector<std::pair<int, int>>;

    explicit CardGrid(Thresholds thresholds, int spacing, QWidget *parent = nullptr);
    ~CardGrid() override;

    // The columns at a width, and the width of each card then.
    int columnsAt(int width) const;
    int cardWidthAt(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    Thresholds _thresholds;
    int _spacing;
    QList<QLayoutItem *> _items;
};

} // namespace toravel
