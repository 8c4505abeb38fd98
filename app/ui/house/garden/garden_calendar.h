#pragma once

#include "core/entity.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

namespace toravel {

// The year grid of a garden: one line per plant, twelve month cells, in each cell one small
// square per care due that month in the care's colour; the current month highlighted.
class CareYearCalendar : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 22;
    static constexpr int cellHeight = 26;
    static constexpr int rowGap = 3; // above and below each line
    static constexpr int square = 7;

    CareYearCalendar(QList<EntityPtr> plants, int currentMonth, QWidget *parent = nullptr);

    // The name column: 150 from an available width of 500, else 84.
    static int nameColumnFor(int width);
    // The cell of a plant's line (from 0) and a month (1 to 12) at the current width.
    QRectF cellRect(int line, int month) const;
    // The squares drawn in that cell, in their colours, in the order of the plant's calendar.
    QList<QColor> squaresIn(int line, int month) const;
    // The fill of that cell: the highlight for the current month, else the page background.
    QColor cellFill(int month) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<EntityPtr> _plants;
    int _current;
};

} // namespace toravel
