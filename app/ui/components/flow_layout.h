#pragma once

#include <QLayout>
#include <QList>

namespace toravel {

// Lays its items left to right and wraps them onto new lines, like words in a paragraph.
// Qt has no such layout. Each line is aligned to the start, or to the end with
// Qt::AlignRight (the action buttons of a panel). Items are centred in their line's height, or
// stand at its top with Qt::AlignTop (blocks of a label over a value, whose labels then line up).
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(
        QWidget *parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    int horizontalSpacing() const { return _horizontal; }
    int verticalSpacing() const { return _vertical; }

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _horizontal;
    int _vertical;
};

} // namespace toravel
