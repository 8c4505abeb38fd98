/*
 * Shows one week as seven painted buttons that are made once and then reused for whichever week is
 * asked for. showWeek() works out the dates and hands each cell its day and flags; the cell
 * repaints itself only if one of them differs. A click only emits chosen() with the cell's day:
 * the highlight does not move until the owner calls showWeek() with the new focus.
 */
#include "ui/agenda/week_strip.h"

#include "core/format.h"
#include "design.h"
#include "ui/agenda/agenda_days.h"
#include "ui/components/layouts.h"

#include <QHBoxLayout>
#include <QPainter>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// A day of the strip: its weekday's initial, its number, and a dot when it has items.
class DayCell : public QAbstractButton {
public:
    explicit DayCell(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(u"dayCell"_s);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(64);
        setMinimumWidth(30);
        setCheckable(false);
    }

    QDate day() const { return _day; }

    void showDay(QDate day, bool selected, bool today, bool busy)
    {
        // The first call gets past this test for a valid day, as _day starts out null. Later calls
        // with the same values cost no repaint.
        if (day == _day && selected == _selected && today == _today && busy == _busy)
            return;
        _day = day;
        _selected = selected;
        _today = today;
        _busy = busy;
        // The cell is painted by hand and sets no button text, so this name is what assistive
        // technologies can read. It also says in words what the dot shows.
        setAccessibleName(
            format::locale().toString(day, u"dddd d MMMM"_s) + (busy ? u", prévu"_s : QString()));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Palette &palette = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The cell is 64 high, so the box is 62. Measured from its top, the initial takes 6 to 22,
        // the number 22 to 46 and the dot 50 to 55; changing one offset means checking the others.
        const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -1);
        if (_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette.color(palette.primary));
            painter.drawRoundedRect(box, 12, 12);
        }
        if (hasFocus()) {
            // On the selected cell the ring lies over the primary fill, where a primary ring would
            // not show.
            painter.setPen(QPen(palette.color(_selected ? palette.onPrimary : palette.primary), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 11, 11);
        }
        QColor initial = palette.color(_selected ? palette.onPrimary : palette.muted);
        if (_selected)
            initial.setAlphaF(0.7f);
        painter.setFont(interfaceFont(12));
        painter.setPen(initial);
        painter.drawText(QRectF(box.left(), box.top() + 6, box.width(), 16), Qt::AlignCenter,
            agenda::weekdayInitial(_day));
        const bool strong = _today || _selected;
        painter.setFont(interfaceFont(17, strong ? QFont::ExtraBold : QFont::Medium));
        // Selection wins over today: on the primary fill, today's own primary colour would be
        // unreadable.
        painter.setPen(palette.color(_selected ? palette.onPrimary
                : _today                       ? palette.primary
                                               : palette.ink));
        painter.drawText(QRectF(box.left(), box.top() + 22, box.width(), 24), Qt::AlignCenter,
            QString::number(_day.day()));
        if (_busy) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette.color(_selected ? palette.onPrimary : palette.primary));
            painter.drawEllipse(QRectF(box.center().x() - 2.5, box.top() + 50, 5, 5));
        }
    }

private:
    QDate _day;
    bool _selected = false;
    bool _today = false;
    bool _busy = false;
};

} // namespace

WeekStrip::WeekStrip(
    QDate focus, QDate today, const std::function<bool(QDate)> &busy, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"weekStrip"_s);
    auto *row = makeRow(this);
    for (int i = 0; i < 7; ++i) {
        auto *cell = new DayCell(this);
        // The day is read at the click, not captured here, because the same cell stands for
        // another date after showWeek().
        connect(
            cell, &QAbstractButton::clicked, this, [this, cell] { Q_EMIT chosen(cell->day()); });
        row->addWidget(cell, 1);
        _cells.append(cell);
    }
    showWeek(focus, today, busy);
}

void WeekStrip::showWeek(QDate focus, QDate today, const std::function<bool(QDate)> &busy)
{
    const QDate monday = agenda::mondayOf(focus);
    for (int i = 0; i < 7; ++i) {
        const QDate day = monday.addDays(i);
        // The cast holds because the constructor puts only DayCell objects in _cells. An empty
        // `busy` leaves the cells without dots.
        static_cast<DayCell *>(_cells.at(i))
            ->showDay(day, day == focus, day == today, busy && busy(day));
    }
}

} // namespace toravel
