/*
 * Lays out a month as a row of weekday names above whole weeks of painted day buttons. MonthGrid
 * finds the first Monday and the number of weeks, makes one MonthDay per date and fills it through
 * itemsOn; a click goes back out through onDay. Later changes come through showAgain: the grid
 * replaces its fields, then hands each cell its items, and a cell repaints only if they, the
 * selection or today differ.
 */
#include "ui/agenda/month_grid.h"

#include "core/day_layout.h"
#include "core/format.h"
#include "design.h"
#include "ui/agenda/agenda_days.h"
#include "ui/components/painted.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace toravel {

using namespace Qt::StringLiterals;

namespace month_grid {

// Qt numbers weekdays from Monday as 1 to Sunday as 7, so a first on a Thursday (4) moves back 1 -
// 4 = -3 days and a first on a Monday stays put.
QDate firstShown(QDate month)
{
    const QDate first(month.year(), month.month(), 1);
    return first.addDays(1 - first.dayOfWeek());
}

// Counts from the first Monday shown to the last of the month, both included, and rounds up to
// whole weeks. A 31-day month starting on a Saturday has 5 days before it, so 36 / 7 gives 6 rows;
// the division must stay in floating point for the part week to count.
int weeksShown(QDate month)
{
    const QDate end(month.year(), month.month(), month.daysInMonth());
    return int(std::ceil((daysBetween(firstShown(month), end) + 1) / 7.0));
}

QString tagText(const Entity &item)
{
    // An item of another kind keeps its title alone even if it has a time, and so does an event or
    // task whose time minutesOf does not accept.
    const bool timedKind = item.kind() == u"event" || item.kind() == u"task";
    const QString time = item.text("time");
    if (timedKind && minutesOf(time))
        return time + u" "_s + agendaTitle(item);
    return agendaTitle(item);
}

// _inMonth and _detailed are settled here and left alone by showAgain(), which works because
// MonthGrid::showAgain() refuses another month or look.
MonthDay::MonthDay(
    QDate day, const MonthGridFields &fields, QList<EntityPtr> items, QWidget *parent)
    : QAbstractButton(parent)
    , _day(day)
    , _items(std::move(items))
    , _inMonth(day.month() == fields.month.month() && day.year() == fields.month.year())
    , _selected(day == fields.selected)
    , _today(day == fields.now().toLocalTime().date())
    , _detailed(fields.detailed)
{
    setObjectName(u"monthDay"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(_detailed ? detailedHeight : compactHeight);
    setMinimumWidth(20);
    speak();
}

void MonthDay::speak()
{
    QStringList spoken { format::locale().toString(_day, u"dddd d MMMM yyyy"_s) };
    for (const EntityPtr &item : std::as_const(_items))
        spoken.append(tagText(*item));
    setAccessibleName(spoken.join(u", "_s));
}

void MonthDay::showAgain(const MonthGridFields &fields, QList<EntityPtr> items)
{
    const bool selected = _day == fields.selected;
    const bool today = _day == fields.now().toLocalTime().date();
    if (items == _items && selected == _selected && today == _today)
        return;
    _selected = selected;
    _today = today;
    // The spoken name holds only the date and the items, so a new selection or a new today needs
    // just the repaint.
    if (items != _items) {
        _items = std::move(items);
        speak();
    }
    update();
}

// With 5 items a labelled cell gives two texts and "+3". paintEvent() applies the same limit on
// its own, so the two must change together.
QStringList MonthDay::shownTags() const
{
    QStringList tags;
    if (!_detailed)
        return tags;
    for (qsizetype i = 0; i < std::min<qsizetype>(tagsShown, _items.size()); ++i)
        tags.append(tagText(*_items.at(i)));
    if (_items.size() > tagsShown)
        tags.append(u"+%1"_s.arg(_items.size() - tagsShown));
    return tags;
}

int MonthDay::dots() const
{
    return _detailed ? 0 : int(std::min<qsizetype>(dotsShown, _items.size()));
}

bool MonthDay::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QAbstractButton::event(event);
}

void MonthDay::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(palette.selected));
        painter.drawRoundedRect(box, 8, 8);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette.color(palette.primary), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 8, 8);
    }
    const QRectF circle(box.center().x() - 12, box.top() + 3, 24, 24);
    painter.setPen(Qt::NoPen);
    QColor number = palette.color(palette.ink);
    if (_today) {
        painter.setBrush(palette.color(palette.primary));
        painter.drawEllipse(circle);
        number = palette.color(palette.onPrimary);
    } else if (!_inMonth) {
        number = palette.color(palette.muted);
        number.setAlphaF(0.6f);
    }
    painter.setFont(interfaceFont(13, _today || _selected ? QFont::Bold : QFont::Medium));
    painter.setPen(number);
    painter.drawText(circle, Qt::AlignCenter, QString::number(_day.day()));

    // The circle spans 4 to 28 px, so the content starts at 32. Two tags of 16 px at steps of 18
    // end at 66 and the "+n" line takes 68 to 82, inside the 88 px of a labelled cell; more tags
    // would need a taller one.
    double top = circle.bottom() + 4;
    if (_detailed) {
        const QFont tagFont = interfaceFont(10.5);
        const QFontMetricsF metrics(tagFont);
        for (qsizetype i = 0; i < std::min<qsizetype>(tagsShown, _items.size()); ++i) {
            const Entity &item = *_items.at(i);
            const Domain &domain = agenda::itemDomain(item);
            const QRectF tag(box.left() + 3, top, box.width() - 6, 16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(domain.tintIn(palette));
            painter.drawRoundedRect(tag, 4, 4);
            painter.setFont(tagFont);
            painter.setPen(domain.colorIn(palette));
            const QRectF text = tag.adjusted(4, 0, -3, 0);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(tagText(item), Qt::ElideRight, text.width()));
            top += 18;
        }
        if (_items.size() > tagsShown) {
            painter.setFont(interfaceFont(10));
            painter.setPen(palette.color(palette.muted));
            painter.drawText(QRectF(box.left() + 4, top, box.width() - 8, 14),
                Qt::AlignLeft | Qt::AlignVCenter, u"+%1"_s.arg(_items.size() - tagsShown));
        }
        return;
    }
    const int count = dots();
    // Dots of 5 px with gaps of 3: three take 15 + 6 = 21 px, centred in the cell. The loop's step
    // of 8 is one dot and one gap.
    const double width = count * 5 + std::max(0, count - 1) * 3;
    double left = box.center().x() - width / 2;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        painter.setBrush(agenda::itemDomain(*_items.at(i)).colorIn(palette));
        painter.drawEllipse(QRectF(left, top + 2, 5, 5));
        left += 8;
    }
}

} // namespace month_grid

MonthGrid::MonthGrid(MonthGridFields fields, QWidget *parent)
    : QWidget(parent)
    , _fields(std::move(fields))
{
    setObjectName(u"monthGrid"_s);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    const QDate start = month_grid::firstShown(_fields.month);
    for (int j = 0; j < 7; ++j) {
        auto *label = new QLabel(agenda::weekdayShort(start.addDays(j)), this);
        label->setObjectName(u"monthWeekday"_s);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(interfaceFont(11));
        label->setProperty("textStyle", u"muted"_s);
        grid->addWidget(label, 0, j);
        grid->setColumnStretch(j, 1);
    }
    const int weeks = month_grid::weeksShown(_fields.month);
    for (int i = 0; i < weeks; ++i) {
        for (int j = 0; j < 7; ++j) {
            const QDate day = start.addDays(7 * i + j);
            auto *cell = new month_grid::MonthDay(
                day, _fields, _fields.itemsOn ? _fields.itemsOn(day) : QList<EntityPtr>(), this);
            // The callback is read from _fields at the click, so one given later to showAgain()
            // takes effect without connecting again.
            connect(cell, &QAbstractButton::clicked, this, [this, day] {
                if (_fields.onDay)
                    _fields.onDay(day);
            });
            // Row 0 holds the weekday names. Cells are appended in date order and in full weeks,
            // which weeks() relies on when it divides by 7.
            grid->addWidget(cell, i + 1, j);
            _cells.append(cell);
        }
    }
}

bool MonthGrid::showAgain(MonthGridFields fields)
{
    // Any day of a month leads to the same first Monday, so a change of day within the month keeps
    // the grid, while the same month of another year does not.
    if (month_grid::firstShown(fields.month) != month_grid::firstShown(_fields.month)
        || fields.month.month() != _fields.month.month() || fields.detailed != _fields.detailed)
        return false;
    _fields = std::move(fields);
    for (month_grid::MonthDay *cell : std::as_const(_cells)) {
        cell->showAgain(
            _fields, _fields.itemsOn ? _fields.itemsOn(cell->day()) : QList<EntityPtr>());
    }
    return true;
}

} // namespace toravel
