#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QWidget>

#include <functional>

namespace toravel {

// The seven days of the focus's week, Monday first, in equal widths: the focus stands out in
// the primary colour, today in its number's colour; a dot marks the days with items.
class WeekStrip : public QWidget {
    Q_OBJECT
public:
    WeekStrip(QDate focus, QDate today, const std::function<bool(QDate)> &busy,
        QWidget *parent = nullptr);

    // The week of `focus` in the same cells: only the cells that change are painted again.
    void showWeek(QDate focus, QDate today, const std::function<bool(QDate)> &busy);

    // The cells, Monday first.
    QList<QAbstractButton *> cells() const { return _cells; }

Q_SIGNALS:
    void chosen(QDate day);

private:
    QList<QAbstractButton *> _cells;
};

} // namespace toravel
