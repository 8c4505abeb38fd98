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
    DayCell(QDate day, bool selected, bool today, bool busy, QWidget *parent)
        : QAbstractButton(parent)
        , _day(day)
        , _selected(selected)
        , _today(today)
        , _busy(busy)
    {
        setObjectName(u"dayCell"_s);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(64);
        setMinimumWidth(30);
        setAccessibleName(
            format::locale().toString(day, u"dddd d MMMM"_s) + (busy ? u", prévu"_s : QString()));
        setCheckable(false);
    }

    bool busy() const { return _busy; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Palette &palette = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -1);
        if (_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette.color(palette.primary));
            painter.drawRoundedRect(box, 12, 12);
        }
        if (hasFocus()) {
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
    bool _selected;
    bool _today;
    bool _busy;
};

} // namespace

WeekStrip::WeekStrip(
    QDate focus, QDate today, const std::function<bool(QDate)> &busy, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"weekStrip"_s);
    auto *row = makeRow(this);
    const QDate monday = agenda::mondayOf(focus);
    for (int i = 0; i < 7; ++i) {
        const QDate day = monday.addDays(i);
        auto *cell = new DayCell(day, day == focus, day == today, busy && busy(day), this);
        connect(cell, &QAbstractButton::clicked, this, [this, day] { Q_EMIT chosen(day); });
        row->addWidget(cell, 1);
        _cells.append(cell);
    }
}

} // namespace toravel
