/*
 * Draws one bar per period under a header that names the chosen one. month_bars::figures turns
 * data, selection and width into rectangles, tones and texts; painting, mouse, keys and header
 * each ask for them afresh instead of keeping a layout. A change of data or selection first calls
 * animate, which records the bars' present heights and colours, then replaces the state and
 * refreshes the header. The area then blends from that record to the new figures while progress
 * runs from 0 to 1.
 */
#include "ui/components/month_bars.h"

#include "core/format.h"
#include "design.h"
#include "ui/components/layouts.h"
#include "ui/components/painted.h"
#include "ui/components/text_lines.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

constexpr double minimumBar = 3;
constexpr double wideColumn = 34;
constexpr int labelGap = 4;
constexpr int labelHeight = 16;

QString label(QDate date, bool years, bool wide)
{
    // In a narrow column 2005 becomes ’05: the zero fill keeps two digits where the remainder is
    // 5.
    if (years)
        return wide ? QString::number(date.year())
                    : u"’%1"_s.arg(date.year() % 100, 2, 10, QChar(u'0'));
    if (wide)
        return format::locale().toString(date, u"MMM"_s).remove(u'.');
    return format::locale().standaloneMonthName(date.month(), QLocale::NarrowFormat).toUpper();
}

QColor toneColor(BarTone tone, const QColor &color)
{
    switch (tone) {
    case BarTone::selected:
        return color;
    case BarTone::faded: {
        QColor faded = color;
        // Scales the colour's own opacity instead of replacing it: a colour at 0.5 fades to 0.175.
        faded.setAlphaF(0.35f * color.alphaF());
        return faded;
    }
    case BarTone::empty:
        break;
    }
    // An empty bar takes the divider's colour, whatever the chart's colour is.
    return currentPalette().color(currentPalette().line);
}

QColor mixed(const QColor &from, const QColor &to, double t)
{
    // Linear in each channel, opacity included: t = 0 gives `from`, t = 1 gives `to`.
    const auto mix = [t](float a, float b) { return a + float(t) * (b - a); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
        mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

namespace month_bars {

QString periodName(QDate date, bool years)
{
    if (years)
        return QString::number(date.year());
    return format::capitalize(format::locale().toString(date, u"MMMM yyyy"_s));
}

MonthBarsFigures figures(const MonthBarsData &data, std::optional<int> selected, double width)
{
    MonthBarsFigures result;
    // The shorter list decides, so each index below is valid in both.
    const int count = int(std::min(data.values.size(), data.periods.size()));
    if (count == 0)
        return result;
    for (int i = 0; i < count; ++i)
        result.max = std::max(result.max, data.values[i]);
    if (selected && *selected >= 0 && *selected < count) {
        result.index = *selected;
    } else {
        // Without a usable selection the last period with a positive value is chosen: values 3, 5,
        // 0 give index 1. When none is positive, last stays at -1 and the clamp gives 0. An index
        // out of range ends here too, so callers may pass one.
        int last = -1;
        for (int i = 0; i < count; ++i) {
            if (data.values[i] > 0)
                last = i;
        }
        result.index = std::clamp(last, 0, count - 1);
    }
    // Twelve periods over 408 pixels make columns of 34, just wide enough for the long labels; at
    // 400 they are about 33.3 and get the short ones.
    const double columnWidth = width / count;
    result.wide = columnWidth >= wideColumn;
    result.margin = result.wide ? 5 : 2;
    const double height = data.height;
    const auto worded = [&data](double value) {
        return data.format ? data.format(value) : QString::number(value);
    };
    for (int i = 0; i < count; ++i) {
        const double value = data.values[i];
        MonthBarsFigures::Bar bar;
        bar.column = QRectF(i * columnWidth, 0, columnWidth, height);
        // The minimum is added to a scale shortened by as much, so the highest bar still fits
        // exactly. With a height of 120 and a maximum of 200, a value of 100 gives 117 × 0.5 + 3 =
        // 61.5 and 200 gives 120. Zero and negative values get the bare 3, which also avoids
        // dividing by a zero maximum.
        const double barHeight = result.max > 0 && value > 0
            ? (height - minimumBar) * value / result.max + minimumBar
            : minimumBar;
        // A column narrower than its two margins would give a negative width, hence the floor at
        // 0.
        bar.rect = QRectF(bar.column.left() + result.margin, height - barHeight,
            std::max(0.0, columnWidth - 2 * result.margin), barHeight);
        // Emptiness is tested first: a chosen period without a value keeps the empty tone, and its
        // bold label is what marks it.
        bar.tone = value <= 0   ? BarTone::empty
            : i == result.index ? BarTone::selected
                                : BarTone::faded;
        const QDate period = data.periods[i];
        bar.label = label(period, data.years, result.wide);
        bar.spoken
            = periodName(period, data.years) + u" : "_s + (value > 0 ? worded(value) : u"rien"_s);
        result.bars.append(bar);
    }
    const double shown = data.values[result.index];
    result.headerName = periodName(data.periods[result.index], data.years);
    result.headerValue = shown > 0 ? worded(shown) : u"—"_s;
    // Both the callback and its answer are optional; without either, the header leaves out its
    // third part.
    if (data.note) {
        if (const std::optional<QString> note = data.note(result.index))
            result.headerNote = *note;
    }
    return result;
}

} // namespace month_bars

// The painted part: the bars, the divider and the labels. It takes the keyboard focus so
// that the arrows move the selection.
class MonthBarsArea : public QWidget {
public:
    explicit MonthBarsArea(MonthBars &chart)
        : QWidget(&chart)
        , _chart(chart)
    {
        setObjectName(u"monthBarsArea"_s);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    bool event(QEvent *event) override
    {
        // When the helper returns true the event counts as handled and QWidget does not see it.
        return polishWithoutStyleSheet(this, event) || QWidget::event(event);
    }

    QSize sizeHint() const override
    {
        // Twelve columns at the width where labels turn long; below the bars come the divider's 1
        // pixel, the gap of 4 and the labels' 16.
        return { 12 * int(wideColumn), _chart._data.height + 1 + labelGap + labelHeight };
    }
    QSize minimumSizeHint() const override { return { 60, sizeHint().height() }; }

    // 1 is at rest, 0 the start of a move. MonthBars writes it at each step of its animation.
    double progress = 1;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const MonthBarsFigures figures = _chart.figures();
        const Palette &palette = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The record is read by the same index as the bars, so it must hold as many. When the
        // number of bars has changed, they are drawn at their new places at once.
        const bool moving = progress < 1 && _chart._fromHeights.size() == figures.bars.size();
        for (qsizetype i = 0; i < figures.bars.size(); ++i) {
            const MonthBarsFigures::Bar &bar = figures.bars[i];
            QRectF rect = bar.rect;
            QColor color = toneColor(bar.tone, _chart._data.color);
            if (moving) {
                const double height
                    = _chart._fromHeights[i] + progress * (rect.height() - _chart._fromHeights[i]);
                // Only the top moves, so the foot stays on the divider: from 20 to 60, a progress
                // of 0.25 draws 30.
                rect.setTop(rect.bottom() - height);
                color = mixed(_chart._fromColors[i], color, progress);
            }
            // Rounded at the top only: the bar stands on the divider.
            const double radius = std::min({ 4.0, rect.width() / 2, rect.height() });
            // The height and half the width cap the radius, so the two curves cannot cross: a 3
            // pixel stub is rounded by 3 at most, not 4.
            QPainterPath path;
            path.moveTo(rect.bottomLeft());
            path.lineTo(rect.left(), rect.top() + radius);
            path.quadTo(rect.topLeft(), QPointF(rect.left() + radius, rect.top()));
            path.lineTo(rect.right() - radius, rect.top());
            path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + radius));
            path.lineTo(rect.bottomRight());
            path.closeSubpath();
            painter.fillPath(path, color);
        }
        const int height = _chart._data.height;
        painter.fillRect(QRect(0, height, width(), 1), palette.color(palette.line));
        const QFont normal = interfaceFont(11);
        const QFont bold = interfaceFont(11, QFont::Bold);
        for (qsizetype i = 0; i < figures.bars.size(); ++i) {
            const MonthBarsFigures::Bar &bar = figures.bars[i];
            const bool chosen = i == figures.index;
            painter.setFont(chosen ? bold : normal);
            painter.setPen(palette.color(chosen ? palette.ink : palette.muted));
            const QRectF box(
                bar.column.left(), height + 1 + labelGap, bar.column.width(), labelHeight);
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, bar.label);
        }
        if (hasFocus() && !figures.bars.isEmpty()) {
            QPen pen(palette.color(palette.outline), 1, Qt::DashLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // The ring goes round the whole column and its label. The half pixels put the 1 pixel
            // line on pixel centres, where antialiasing does not blur its straight sides.
            painter.drawRoundedRect(figures.bars[figures.index].column.adjusted(
                                        0.5, 0.5, -0.5, labelGap + labelHeight + 0.5),
                4, 4);
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const MonthBarsFigures figures = _chart.figures();
        for (qsizetype i = 0; i < figures.bars.size(); ++i) {
            // The whole column answers, not the bar alone; otherwise an empty period would offer a
            // stub 3 pixels high to click.
            const QRectF column = figures.bars[i].column.adjusted(0, 0, 0, 1 + labelGap);
            if (column.contains(event->position())) {
                _chart.select(int(i));
                return;
            }
        }
        QWidget::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int count = int(_chart.figures().bars.size());
        if (count == 0) {
            QWidget::keyPressEvent(event);
            return;
        }
        // Starts from the index shown, not the stored selection, so the first arrow moves from the
        // bar highlighted by default.
        const int index = _chart.figures().index;
        switch (event->key()) {
        case Qt::Key_Left:
            _chart.select(std::max(0, index - 1));
            break;
        case Qt::Key_Right:
            _chart.select(std::min(count - 1, index + 1));
            break;
        case Qt::Key_Home:
            _chart.select(0);
            break;
        case Qt::Key_End:
            // End reaches the last period even when it is empty, whereas the default choice skips
            // empty ones at the end.
            _chart.select(count - 1);
            break;
        default:
            QWidget::keyPressEvent(event);
        }
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        // The focus ring is drawn in paintEvent, so gaining or losing focus needs a repaint.
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    MonthBars &_chart;
};

// MonthBarsHeader

namespace {

QFont headerFont(bool bold)
{
    return interfaceFont(13.5, bold ? QFont::Bold : QFont::Normal);
}

} // namespace

MonthBarsHeader::MonthBarsHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"monthBarsHeader"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MonthBarsHeader::setParts(const QString &name, const QString &value, const QString &note)
{
    // Called at each change of data or selection; equal parts cost neither a new layout nor a
    // repaint.
    if (name == _name && value == _value && note == _note)
        return;
    _name = name;
    _value = value;
    _note = note;
    updateGeometry();
    update();
}

QString MonthBarsHeader::text() const
{
    QString line = _name + u" · "_s + _value;
    if (!_note.isEmpty())
        line += u" · "_s + _note;
    return line;
}

QSize MonthBarsHeader::sizeHint() const
{
    // Adds up the same runs, in the same fonts, as paintEvent draws: change one with the other.
    // The sum is rounded up, since losing a fraction could cut the last letter.
    const qreal width = textWidth(_name + u" · "_s, headerFont(false))
        + textWidth(_value, headerFont(true))
        + (_note.isEmpty() ? 0 : textWidth(u" · "_s + _note, headerFont(false)));
    return { int(std::ceil(width)), QFontMetrics(headerFont(true)).height() };
}

QSize MonthBarsHeader::minimumSizeHint() const
{
    // No least width, so a long header cannot keep the chart from shrinking; its end is cut
    // instead.
    return { 0, sizeHint().height() };
}

bool MonthBarsHeader::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

void MonthBarsHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor muted = paletteColor(&Palette::muted);
    // Left to right, each run where the last ended; what no longer fits is cut at the edge.
    qreal x = 0;
    // Each call moves x on by the width of its text, so the order of the calls is the order on the
    // line.
    const auto run = [&](const QString &text, bool bold, const QColor &color) {
        painter.setFont(headerFont(bold));
        painter.setPen(color);
        painter.drawText(
            QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += textWidth(text, headerFont(bold));
    };
    run(_name + u" · "_s, false, muted);
    run(_value, true, paletteColor(&Palette::ink));
    if (!_note.isEmpty())
        run(u" · "_s + _note, false, muted);
}

// MonthBars

MonthBars::MonthBars(MonthBarsData data, QWidget *parent)
    : QWidget(parent)
    , _data(std::move(data))
{
    setObjectName(u"monthBars"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = makeColumn(this, 10);
    _header = new MonthBarsHeader(this);
    column->addWidget(_header);
    _area = new MonthBarsArea(*this);
    column->addWidget(_area);
    _animation = new QVariantAnimation(this);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDuration(220);
    // The curve is applied before valueChanged, so the linear blends of height and colour receive
    // an eased progress.
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        static_cast<MonthBarsArea *>(_area)->progress = value.toDouble();
        _area->update();
    });
    // Needs both the header and the area: figures reads the area's width.
    showHeader();
}

MonthBarsFigures MonthBars::figures() const
{
    return month_bars::figures(_data, _selected, _area->width());
}

void MonthBars::setData(MonthBarsData data)
{
    // Data of the same kind and length keeps the chosen index, so a refresh does not move the
    // selection; otherwise the choice falls back to the default.
    if (data.years != _data.years || data.values.size() != _data.values.size())
        _selected.reset();
    // Before the data is replaced, because animate measures the bars from the old values.
    animate();
    _data = std::move(data);
    // The new data may bring another height, which the area's size hint is made from.
    _area->updateGeometry();
    showHeader();
}

void MonthBars::select(int index)
{
    // Choosing the same bar again would restart the move for nothing. An empty selection equals no
    // index, so a first choice goes through even on the bar already highlighted.
    if (_selected == index)
        return;
    animate();
    _selected = index;
    showHeader();
}

void MonthBars::animate()
{
    // The bars move from where they are drawn now, even halfway through a move.
    auto *area = static_cast<MonthBarsArea *>(_area);
    const MonthBarsFigures now = figures();
    QList<double> heights;
    QList<QColor> colors;
    const bool moving = area->progress < 1 && _fromHeights.size() == now.bars.size();
    for (qsizetype i = 0; i < now.bars.size(); ++i) {
        const double target = now.bars[i].rect.height();
        const QColor color = toneColor(now.bars[i].tone, _data.color);
        // A move from 20 to 60 interrupted at progress 0.5 records 40, and the next one starts
        // there without a jump.
        heights.append(
            moving ? _fromHeights[i] + area->progress * (target - _fromHeights[i]) : target);
        colors.append(moving ? mixed(_fromColors[i], color, area->progress) : color);
    }
    // Stored after the loop, which still reads the previous record and progress. Setting progress
    // to 0 then makes a paint before the first step show the recorded bars.
    _fromHeights = heights;
    _fromColors = colors;
    _animation->stop();
    area->progress = 0;
    _animation->start();
}

bool MonthBars::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

void MonthBars::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new theme: the header's colours are written in its text.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        showHeader();
}

void MonthBars::showHeader()
{
    const MonthBarsFigures shown = figures();
    _header->setParts(shown.headerName, shown.headerValue, shown.headerNote);
    // A screen reader gets the chosen period and its value as the area's name. Without bars there
    // is no index to read, and the former name stays.
    if (!shown.bars.isEmpty())
        _area->setAccessibleName(shown.bars[shown.index].spoken);
    _area->update();
}

} // namespace toravel
