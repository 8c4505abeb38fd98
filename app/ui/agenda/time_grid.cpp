/*
 * Shows one or several days as columns of hours, with day headings and untimed chips above.
 * TimeGrid turns its fields and the clock into Figures, which decide whether the headings and the
 * "Journée" row exist, and passes them to TimeScale, which places the timed blocks and
 * present-time lines and reports presses on empty slots. GridButton is the painted button behind
 * headings, chips and blocks alike. A refresh through showAgain() rebinds existing widgets to the
 * new items, or returns false when the caller needs a new grid. Scrolling to the focus marker is
 * put off until the event loop runs again.
 */
#include "ui/agenda/time_grid.h"

#include "core/data_values.h"
#include "core/format.h"
#include "design.h"
#include "ui/agenda/agenda_days.h"
#include "ui/components/components.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/painted.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace toravel {

using namespace Qt::StringLiterals;

namespace time_grid {

namespace {

// Columns of several days are narrow, so a block there gives its start only; a single day has room
// for the whole range.
QString blockTime(const Entity &item, bool several)
{
    return several ? item.text("time") : format::timeRange(item);
}

} // namespace

// The shape is fixed for life and selects the paint method. A block or chip reads _item when
// painted, so showBlock() or showChip() has to be called before it first appears.
GridButton::GridButton(Shape shape, QWidget *parent)
    : QAbstractButton(parent)
    , _shape(shape)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void GridButton::showBlock(const Placed &placed, bool several)
{
    _item = placed.entity;
    _several = several;
    setObjectName(u"timedItem"_s);
    QStringList spoken { format::timeRange(*_item), titleText(*_item) };
    spoken.append(_item->text("location"));
    // Drops the empty entries, so that an item without a location leaves no separator dangling at
    // the end of the name or the tooltip.
    spoken.removeAll(QString());
    setAccessibleName(spoken.join(u", "_s));
    setToolTip(spoken.join(u" · "_s));
    update();
}

// Chips are 20 px high when several days share the width and 28 px on a single day, where
// paintChip() also draws an icon.
void GridButton::showChip(const EntityPtr &item, bool several)
{
    _item = item;
    _several = several;
    setObjectName(u"allDayChip"_s);
    setAccessibleName(agendaTitle(*item) + u", toute la journée"_s);
    setToolTip(agendaTitle(*item));
    setFixedHeight(several ? 20 : 28);
    update();
}

void GridButton::showHeading(QDate day, bool today)
{
    _day = day;
    _today = today;
    setObjectName(u"dayHeading"_s);
    setAccessibleName(format::locale().toString(day, u"dddd d MMMM"_s));
    // paintHeading() ends its circle at 4 + 28 px below the label, so 50 px holds a label up to 18
    // px high.
    setFixedHeight(50);
    update();
}

bool GridButton::event(QEvent *event)
{
    // A true result ends the event here, before the button's own handling sees it.
    return polishWithoutStyleSheet(this, event) || QAbstractButton::event(event);
}

QSize GridButton::sizeHint() const
{
    // Gives back the current height, so the hint follows whatever fixed height a show method has
    // set; 28 serves only while the height is zero.
    return { 40, height() > 0 ? height() : 28 };
}

void GridButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (_shape) {
    case Shape::block:
        paintBlock(painter);
        break;
    case Shape::chip:
        paintChip(painter);
        break;
    case Shape::heading:
        paintHeading(painter);
        break;
    }
    // The focus ring comes last, over whichever shape was painted. paintBlock() narrows the clip
    // of this same painter, so on a block the ring is cut to the text area.
    if (hasFocus()) {
        painter.setPen(QPen(paletteColor(&Palette::primary), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void GridButton::paintBlock(QPainter &painter)
{
    const Palette &palette = currentPalette();
    const Domain &domain = domainOf(u"event");
    const QColor color = domain.colorIn(palette);
    const QRectF box = rect();
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    // The rounded clip has to be set before the fills, since it is what rounds the corners of both
    // the tint and the 3 px bar on the left.
    painter.setClipPath(shape);
    painter.fillRect(box, domain.tintIn(palette));
    painter.fillRect(QRectF(0, 0, 3, box.height()), color);
    const QRectF text = box.adjusted(7, 2, -3, -2);
    // Intersecting keeps the rounded clip and adds the text margins, so a wrapped title or a
    // location that does not fit a short block is cut off inside it.
    painter.setClipRect(text, Qt::IntersectClip);

    const QFont timeFont = interfaceFont(11);
    const QFont titleFont = interfaceFont(_several ? 11 : 13, QFont::DemiBold);
    const QString time = blockTime(*_item, _several);
    const QString title = titleText(*_item);
    painter.setFont(timeFont);
    painter.setPen(palette.color(palette.muted));
    const QFontMetricsF timeMetrics(timeFont);
    const QFontMetricsF titleMetrics(titleFont);
    if (_several) {
        painter.drawText(QRectF(text.left(), text.top(), text.width(), timeMetrics.height()),
            Qt::AlignLeft | Qt::AlignTop, time);
        painter.setFont(titleFont);
        painter.setPen(color);
        // The title starts one time line down and wraps over the rest of the block.
        painter.drawText(text.adjusted(0, timeMetrics.height(), 0, 0),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
        return;
    }
    // On one day the time and the title share the first line, baselines aligned.
    const double baseline = text.top() + titleMetrics.ascent();
    painter.drawText(QPointF(text.left(), baseline), time);
    // Two spaces separate the time from the title. Below, the width left for the title is held at
    // zero or more, as a long time in a narrow block could otherwise make it negative.
    const double titleLeft = text.left() + timeMetrics.horizontalAdvance(time + u"  "_s);
    painter.setFont(titleFont);
    painter.setPen(color);
    painter.drawText(QPointF(titleLeft, baseline),
        titleMetrics.elidedText(title, Qt::ElideRight, std::max(0.0, text.right() - titleLeft)));
    const QString location = _item->text("location");
    if (!location.isEmpty()) {
        const QFont placeFont = interfaceFont(12);
        painter.setFont(placeFont);
        painter.setPen(palette.color(palette.muted));
        // The location takes a second line: the title's full line height down, then its own
        // ascent, because drawText at a point expects the baseline.
        painter.drawText(
            QPointF(text.left(),
                text.top() + titleMetrics.height() + QFontMetricsF(placeFont).ascent()),
            location);
    }
}

void GridButton::paintChip(QPainter &painter)
{
    const Palette &palette = currentPalette();
    const Domain &domain = agenda::itemDomain(*_item);
    const QColor color = domain.colorIn(palette);
    const QRectF box = QRectF(rect()).adjusted(0, 1, 0, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(domain.tintIn(palette));
    painter.drawRoundedRect(box, 6, 6);
    // On a single day the text starts at 8 + 16 + 6 = 30 px, after margin, icon and gap; among
    // several days it starts at 4 px, with no icon.
    double left = box.left() + (_several ? 4 : 8);
    if (!_several) {
        const QString icon = _item->kind() == u"task" ? u"task_alt"_s : domain.icon;
        paintIcon(painter, QRectF(left, box.center().y() - 8, 16, 16), icon, color);
        left += 16 + 6;
    }
    const QFont font = interfaceFont(_several ? 10.5 : 13, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(color);
    const QRectF text(left, box.top(), std::max(0.0, box.right() - 4 - left), box.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font).elidedText(agendaTitle(*_item), Qt::ElideRight, text.width()));
}

void GridButton::paintHeading(QPainter &painter)
{
    const Palette &palette = currentPalette();
    const QFont small = interfaceFont(11);
    painter.setFont(small);
    painter.setPen(palette.color(palette.muted));
    const double labelHeight = QFontMetricsF(small).height();
    painter.drawText(
        QRectF(0, 2, width(), labelHeight), Qt::AlignCenter, agenda::weekdayShort(_day));
    const QRectF circle(width() / 2.0 - 14, 4 + labelHeight, 28, 28);
    painter.setPen(Qt::NoPen);
    if (_today) {
        painter.setBrush(palette.color(palette.primary));
        painter.drawEllipse(circle);
    }
    painter.setFont(interfaceFont(14, QFont::Bold));
    painter.setPen(palette.color(_today ? palette.onPrimary : palette.ink));
    painter.drawText(circle, Qt::AlignCenter, QString::number(_day.day()));
}

// `fields` has been moved from when the clock is read, so the call goes through the member, and
// _fields has to stay declared before _now. No geometry is set for blocks here: resizeEvent() does
// it once the scale has a size.
TimeScale::TimeScale(Figures figures, TimeGridFields fields, QWidget *parent)
    : QWidget(parent)
    , _figures(std::move(figures))
    , _fields(std::move(fields))
    , _now(_fields.now())
{
    setObjectName(u"timeScale"_s);
    setAccessibleName(u"Heures"_s);
    setMinimumWidth(labelWidth + 40 * int(_figures.days.size()));
    fill();
}

// place() is called by hand because new blocks and lines have no geometry yet, and a scale that
// keeps its size gets no resize event.
void TimeScale::showAgain(Figures figures, TimeGridFields fields)
{
    _figures = std::move(figures);
    _fields = std::move(fields);
    _now = _fields.now();
    fill();
    place();
    update();
}

// Brings the children in line with _figures. Blocks are reused in order, whichever item they
// showed before, and made or deleted only for the difference: with 5 blocks and 3 placed items,
// three are rebound and two deleted. Lines and the marker are made anew each time.
void TimeScale::fill()
{
    setFixedHeight(int(std::ceil(_figures.scaleHeight())));
    if (_fields.createAt)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // Children made after the scale is shown are shown by hand.
    const auto made = [this](QWidget *child) {
        if (isVisible())
            child->show();
    };
    qsizetype used = 0;
    for (const DayFigures &day : _figures.days) {
        for (const Placed &placed : day.placed) {
            if (used == _blocks.size()) {
                auto *block = new GridButton(GridButton::Shape::block, this);
                // The item is asked of the block at the click, not captured, since a later fill()
                // may bind this block to another one.
                connect(block, &QAbstractButton::clicked, this, [this, block] {
                    if (_fields.onOpen)
                        _fields.onOpen(block->item());
                });
                _blocks.append(block);
                made(block);
            }
            _blocks.at(used++)->showBlock(placed, _figures.several);
        }
    }
    while (_blocks.size() > used)
        delete _blocks.takeLast();
    // The present time lies above the blocks and lets every press through.
    qDeleteAll(std::exchange(_nowLines, {}));
    for (const DayFigures &day : _figures.days) {
        if (!nowLineTop(day.day, _now, _figures.first, _figures.last, _figures.hourHeight))
            continue;
        auto *line = new QWidget(this);
        line->setObjectName(u"nowLine"_s);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The date travels with the line, so that place() can find its column again and
        // eventFilter() needs no class of its own to paint it.
        line->setProperty("day", day.day);
        line->installEventFilter(this);
        _nowLines.append(line);
        made(line);
    }
    delete std::exchange(_marker, nullptr);
    if (const auto shown = _figures.marker()) {
        _marker = new QWidget(this);
        _marker->setObjectName(u"focusMarker"_s);
        _marker->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Gives TimeGrid::revealNow() a widget to measure and scroll to. Its height is at least 1
        // px, even if the marked span rounds to zero.
        _marker->setGeometry(
            labelWidth - 1, int(shown->first), 1, std::max(1, int(std::round(shown->second))));
        made(_marker);
    }
}

void TimeScale::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Takes the blocks in the order fill() bound them: day by day, then item by item within a day.
// Both loops must keep the same order, or a block lands on another item's hours.
void TimeScale::place()
{
    int index = 0;
    for (int d = 0; d < int(_figures.days.size()); ++d) {
        const auto [left, width] = column(d, _figures.days.size(), this->width());
        for (const Placed &placed : _figures.days.at(d).placed) {
            // blockRect() works within a column of this width; the translation then moves the
            // block to its own day.
            const QRectF box = blockRect(placed, _figures.first, _figures.hourHeight, width);
            _blocks.at(index++)->setGeometry(box.translated(left, 0).toRect());
        }
    }
    for (QWidget *line : std::as_const(_nowLines)) {
        const QDate day = line->property("day").toDate();
        const auto found = std::find_if(_figures.days.begin(), _figures.days.end(),
            [&](const DayFigures &each) { return each.day == day; });
        const auto [left, width]
            = column(int(found - _figures.days.begin()), _figures.days.size(), this->width());
        const double top
            = *nowLineTop(day, _now, _figures.first, _figures.last, _figures.hourHeight);
        line->setGeometry(QRectF(left, top, width, nowLineHeight).toRect());
        // Raised each time, because a block made later than the line would otherwise cover it.
        line->raise();
    }
}

bool TimeScale::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

bool TimeScale::eventFilter(QObject *watched, QEvent *event)
{
    // The cast pointer is only compared until contains() confirms that it is one of the lines.
    // Returning true keeps the line from handling the paint event itself.
    if (event->type() == QEvent::Paint && _nowLines.contains(static_cast<QWidget *>(watched))) {
        auto *line = static_cast<QWidget *>(watched);
        QPainter painter(line);
        painter.fillRect(line->rect(), paletteColor(&Palette::danger));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A column includes its left edge and excludes its right one, so a point on the border of two days
// belongs to the later day alone. A point in no column gives nullopt.
std::optional<std::pair<QDate, int>> TimeScale::slotAt(QPointF point) const
{
    for (int d = 0; d < int(_figures.days.size()); ++d) {
        const auto [left, width] = column(d, _figures.days.size(), this->width());
        if (point.x() >= left && point.x() < left + width)
            return std::pair { _figures.days.at(d).day,
                hourAt(point.y(), _figures.first, _figures.last, _figures.hourHeight) };
    }
    return std::nullopt;
}

void TimeScale::mousePressEvent(QMouseEvent *event)
{
    // Blocks take their own presses: only an empty slot reaches here.
    const auto slot = slotAt(event->position());
    // Other buttons, presses outside the days and a grid without createAt go to QWidget, which
    // ignores the event and so lets the parent have it.
    if (event->button() != Qt::LeftButton || !slot || !_fields.createAt) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    _fields.createAt(slot->first, slot->second);
}

void TimeScale::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    const double h = _figures.hourHeight;
    const int hours = _figures.last - _figures.first;
    painter.setPen(QPen(palette.color(palette.line), 1));
    for (int d = 0; d < int(_figures.days.size()); ++d) {
        const auto [left, width] = column(d, _figures.days.size(), this->width());
        for (int i = 0; i <= hours; ++i) {
            // Hours 8 to 20 give 13 lines, both ends included. Half a pixel is taken off the
            // bottom so that the last one is not drawn just outside the widget.
            const double y = std::min(i * h, height() - 0.5);
            painter.drawLine(QPointF(left, y), QPointF(left + width, y));
        }
        painter.drawLine(QPointF(left + 0.5, 0), QPointF(left + 0.5, height()));
    }
    const QFont font = interfaceFont(11);
    painter.setFont(font);
    painter.setPen(palette.color(palette.muted));
    const double labelHeight = QFontMetricsF(font).height();
    // Stops before the last hour, whose label would start at the bottom edge: 8 to 20 labels 8 h
    // to 19 h.
    for (int hour = _figures.first; hour < _figures.last; ++hour) {
        painter.drawText(QRectF(0, labelTop(hour, _figures.first, h), labelWidth - 6, labelHeight),
            Qt::AlignRight | Qt::AlignTop, u"%1 h"_s.arg(hour));
    }
}

} // namespace time_grid

using time_grid::GridButton;

namespace {

// The "Journée" row, with a line along its bottom edge.
class AllDayRow : public PlainBox {
public:
    using PlainBox::PlainBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const Palette &palette = currentPalette();
        painter.fillRect(QRectF(0, height() - 1, width(), 1), palette.color(palette.line));
    }
};

// Headings and chips leave the same width free on the left as the scale does for its hours, so the
// three rows of columns line up. The heading row uses it without text.
QWidget *labelSpace(QWidget *parent, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setFixedWidth(time_grid::labelWidth);
    label->setFont(interfaceFont(10));
    label->setProperty("textStyle", u"muted"_s);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

TimeGrid::TimeGrid(TimeGridFields fields, bool revealWhenShown, QWidget *parent)
    : QWidget(parent)
    , _fields(std::move(fields))
    , _revealWhenShown(revealWhenShown)
{
    setObjectName(u"timeGrid"_s);
    // The clock is read once, so the figures and the heading marked as today agree even if
    // midnight passes meanwhile.
    const QDateTime now = _fields.now();
    _figures = time_grid::figures(_fields.days, _fields.itemsOn, now);
    auto *column = makeColumn(this);
    if (_figures.several) {
        auto *headingRow = new PlainBox(this);
        headingRow->setObjectName(u"dayHeadings"_s);
        auto *row = makeRow(headingRow);
        row->addWidget(labelSpace(headingRow));
        for (const QDate day : std::as_const(_fields.days)) {
            auto *heading = new GridButton(GridButton::Shape::heading, headingRow);
            heading->showHeading(day, day == now.toLocalTime().date());
            // Without a callback the heading is a plain label: no Tab stop, no hand cursor. This
            // is decided once here, while the callback itself is read at each click.
            if (_fields.onDayHeader) {
                connect(heading, &QAbstractButton::clicked, this,
                    [this, day] { _fields.onDayHeader(day); });
            } else {
                heading->setFocusPolicy(Qt::NoFocus);
                heading->setCursor(Qt::ArrowCursor);
            }
            row->addWidget(heading, 1);
        }
        column->addWidget(headingRow);
    }
    if (_figures.allDayRow) {
        _allDayRow = new AllDayRow(this);
        _allDayRow->setObjectName(u"allDayRow"_s);
        auto *row = makeRow(_allDayRow);
        row->setContentsMargins(0, 2, 0, 4);
        row->addWidget(labelSpace(_allDayRow, u"Journée"_s));
        for (qsizetype d = 0; d < _figures.days.size(); ++d) {
            auto *chips = new PlainBox(_allDayRow);
            auto *chipColumn = makeColumn(chips, 2);
            chipColumn->setContentsMargins(1, 0, 1, 0);
            // The stretch stays last in each column and pushes the chips to the top when another
            // day has more of them.
            chipColumn->addStretch(1);
            row->addWidget(chips, 1);
            _chipColumns.append(chips);
        }
        // showChips() indexes _chips by column, so the list needs its size before the call.
        _chips.resize(_chipColumns.size());
        showChips();
        column->addWidget(_allDayRow);
    }
    _scale = new time_grid::TimeScale(_figures, _fields, this);
    column->addWidget(_scale);
    // Besides the first showing, each emission of this signal brings the marker back into view.
    connect(&components::shownAgain(), &ShownAgain::changed, this, &TimeGrid::reveal);
}

// Reuses chips per day as TimeScale::fill() does blocks. Without the "Journée" row there are no
// columns and nothing happens.
void TimeGrid::showChips()
{
    for (qsizetype d = 0; d < _chipColumns.size(); ++d) {
        QList<GridButton *> &chips = _chips[d];
        const QList<EntityPtr> &items = _figures.days.at(d).untimed;
        auto *chipColumn = static_cast<QBoxLayout *>(_chipColumns.at(d)->layout());
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i == chips.size()) {
                auto *chip = new GridButton(GridButton::Shape::chip, _chipColumns.at(d));
                connect(chip, &QAbstractButton::clicked, this, [this, chip] {
                    if (_fields.onOpen)
                        _fields.onOpen(chip->item());
                });
                // Above the stretch that keeps the chips at the top.
                chipColumn->insertWidget(int(i), chip);
                // A child added to a visible parent stays hidden until shown; in a hidden column
                // it appears together with the column.
                if (_chipColumns.at(d)->isVisible())
                    chip->show();
                chips.append(chip);
            }
            chips.at(i)->showChip(items.at(i), _figures.several);
        }
        while (chips.size() > items.size())
            delete chips.takeLast();
    }
}

// Headings, chip columns and the "Journée" row are built only in the constructor, so other days,
// or the row appearing or vanishing, cannot be handled in place. Both tests come before any member
// changes, which leaves the grid intact when it returns false.
bool TimeGrid::showAgain(TimeGridFields fields)
{
    if (fields.days != _fields.days)
        return false;
    time_grid::Figures figures = time_grid::figures(fields.days, fields.itemsOn, fields.now());
    if (figures.allDayRow != _figures.allDayRow)
        return false;
    _fields = std::move(fields);
    _figures = std::move(figures);
    const QDate today = _fields.now().toLocalTime().date();
    for (GridButton *heading : headings())
        heading->showHeading(heading->day(), heading->day() == today);
    showChips();
    _scale->showAgain(_figures, _fields);
    // Widgets made during the refresh join the end of the focus chain, so a new chip would be
    // reached after the blocks if the order were not set again.
    chainTabOrder();
    return true;
}

// Tab goes through the headings, then the chips day by day, then the blocks. Each call links a
// widget to the one before it, so the pairs must be set from first to last.
void TimeGrid::chainTabOrder()
{
    QList<QWidget *> order;
    for (GridButton *heading : headings())
        order.append(heading);
    for (const QList<GridButton *> &chips : std::as_const(_chips)) {
        for (GridButton *chip : chips)
            order.append(chip);
    }
    for (GridButton *block : _scale->blocks())
        order.append(block);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

QList<GridButton *> TimeGrid::headings() const
{
    QList<GridButton *> found;
    // The search goes through all descendants and so finds chips and blocks too; the shape sorts
    // them out.
    for (GridButton *button : findChildren<GridButton *>()) {
        if (button->shape() == GridButton::Shape::heading)
            found.append(button);
    }
    return found;
}

QList<GridButton *> TimeGrid::chips() const
{
    QList<GridButton *> found;
    for (const QList<GridButton *> &chips : _chips)
        found.append(chips);
    return found;
}

bool TimeGrid::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

void TimeGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Cleared at the first showing, so hiding and showing this grid again does not scroll through
    // here a second time.
    if (_revealWhenShown) {
        _revealWhenShown = false;
        reveal();
    }
}

void TimeGrid::reveal()
{
    // Runs once control is back in the event loop. With the grid as context, the call is dropped
    // if the grid is deleted before then.
    QTimer::singleShot(0, this, &TimeGrid::revealNow);
}

void TimeGrid::revealNow()
{
    QWidget *marker = _scale->marker();
    QScrollArea *area = nullptr;
    // Takes the nearest scroll area around the grid; without one, or without a marker, there is
    // nothing to scroll.
    for (QWidget *up = parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    if (!marker || !area || !area->widget())
        return;
    // The layouts of a page just built settle first, so that the offsets are the final ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = area->verticalScrollBar();
    const int visible = area->viewport()->height();
    const int top = marker->mapTo(area->widget(), QPoint(0, 0)).y();
    const int height = marker->height();
    const int topOffset = top;
    const int bottomOffset = top + height - visible;
    // Between these two offsets the marker is wholly visible and the position is kept. With a view
    // of 600 px and a marker at 900, 100 high, that is any value from 400 to 900.
    if (bar->value() >= bottomOffset && bar->value() <= topOffset)
        return;
    // Leaves a fifth of the spare height above the marker: in the same example 900 - 0.2 * 500 =
    // 800, so it shows 100 px below the top. The scroll bar clamps values beyond its range.
    bar->setValue(top - int(std::round(0.2 * (visible - height))));
}

} // namespace toravel
