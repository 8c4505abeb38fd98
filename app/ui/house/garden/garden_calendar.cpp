/*
 * Paints a year of garden care: a line for each plant, a column for each month and, in a cell, one
 * coloured square per action of that month. cellRect says where a cell lies, squaresIn which
 * colours it holds, and squareRects packs as many squares into it; paintEvent joins the three and
 * adds the names and the month initials. The height depends only on the number of plants, while
 * the width is shared between the names and the months.
 */
#include "ui/house/garden/garden_calendar.h"

#include "core/data_values.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/house/garden/garden_care.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

constexpr int wideFrom = 500;
constexpr qreal cellGap = 1;
constexpr qreal squareGap = 1;

// A cell with a rowGap above and below it, so cells of neighbouring lines lie two gaps apart.
int lineHeight()
{
    return CareYearCalendar::cellHeight + 2 * CareYearCalendar::rowGap;
}

// The squares of one cell, laid out in lines centred in the cell.
QList<QRectF> squareRects(const QRectF &cell, qsizetype count)
{
    QList<QRectF> rects;
    if (count == 0)
        return rects;
    const qreal step = CareYearCalendar::square + squareGap;
    // The last square needs no gap after it, hence the squareGap added to the room. With a step of
    // 10, say, a cell 33 wide takes (33 - 2 + 1) / 10 = 3 squares per line, so 5 squares make two
    // lines, of 3 and 2. The minimum of 1 keeps a very narrow cell from causing a division by zero
    // below.
    const qsizetype perLine
        = std::max<qsizetype>(1, qsizetype((cell.width() - 2 + squareGap) / step));
    const qsizetype lines = (count + perLine - 1) / perLine;
    const qreal height = lines * step - squareGap;
    qreal top = cell.center().y() - height / 2;
    for (qsizetype line = 0; line < lines; ++line) {
        const qsizetype inLine = std::min(perLine, count - line * perLine);
        const qreal width = inLine * step - squareGap;
        qreal left = cell.center().x() - width / 2;
        for (qsizetype i = 0; i < inLine; ++i) {
            rects.append(QRectF(left, top, CareYearCalendar::square, CareYearCalendar::square));
            left += step;
        }
        top += step;
    }
    return rects;
}

} // namespace

CareYearCalendar::CareYearCalendar(QList<EntityPtr> plants, int currentMonth, QWidget *parent)
    : QWidget(parent)
    , _plants(std::move(plants))
    , _current(currentMonth)
{
    setObjectName(u"careCalendar"_s);
    setAccessibleName(u"Calendrier de l’année"_s);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag, layouts would not ask for heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Names get the wider column only from 500 on. At 499 a month has (499 - 84) / 12, about 34.6, and
// at 500 it has (500 - 150) / 12, about 29.2.
int CareYearCalendar::nameColumnFor(int width)
{
    return width >= wideFrom ? 150 : 84;
}

// Lines count from 0, months from 1. At a width of 600 a month takes (600 - 150) / 12 = 37.5, so
// the cell of month 3 starts at 150 + 75 + 0.5 = 225.5 and is 36.5 wide. paintEvent places the
// names and initials with the same sums, which must stay in step with these.
QRectF CareYearCalendar::cellRect(int line, int month) const
{
    const int names = nameColumnFor(width());
    const qreal column = qreal(width() - names) / 12;
    const qreal top = headerHeight + line * lineHeight() + rowGap;
    return QRectF(names + (month - 1) * column + cellGap / 2, top, column - cellGap, cellHeight);
}

QList<QColor> CareYearCalendar::squaresIn(int line, int month) const
{
    QList<QColor> colors;
    if (line < 0 || line >= _plants.size())
        return colors;
    const Palette &palette = currentPalette();
    // An action without a colour of its own still gets a square, in the muted colour.
    for (const QString &action : garden::actionsIn(*_plants.at(line), month))
        colors.append(garden::careColorIn(action, palette).value_or(palette.color(palette.muted)));
    return colors;
}

QColor CareYearCalendar::cellFill(int month) const
{
    const Palette &palette = currentPalette();
    return palette.color(month == _current ? palette.highlight : palette.background);
}

// The width plays no part, since names are cut rather than wrapped and cells have a fixed height.
// Without plants, the header alone remains.
int CareYearCalendar::heightForWidth(int) const
{
    return headerHeight + int(_plants.size()) * lineHeight();
}

QSize CareYearCalendar::sizeHint() const
{
    return { 600, heightForWidth(600) };
}

QSize CareYearCalendar::minimumSizeHint() const
{
    // The narrow name column and 16 for each month: 84 + 192 = 276.
    return { 84 + 12 * 16, heightForWidth(0) };
}

void CareYearCalendar::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int names = nameColumnFor(width());
    const qreal column = qreal(width() - names) / 12;

    for (int month = 1; month <= 12; ++month) {
        const bool current = month == _current;
        painter.setFont(interfaceFont(12, current ? QFont::ExtraBold : QFont::Medium));
        painter.setPen(palette.color(current ? palette.ink : palette.muted));
        const QRectF header(names + (month - 1) * column, 0, column, headerHeight);
        painter.drawText(header, Qt::AlignCenter, monthInitials().at(size_t(month - 1)));
    }

    const QFont nameFont = interfaceFont(13);
    const QFontMetricsF metrics(nameFont);
    for (int line = 0; line < _plants.size(); ++line) {
        const QRectF nameBox(
            0, headerHeight + line * lineHeight() + rowGap, names - gap::small, cellHeight);
        painter.setFont(nameFont);
        painter.setPen(palette.color(palette.ink));
        painter.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
            metrics.elidedText(titleText(*_plants.at(line)), Qt::ElideRight, nameBox.width()));
        for (int month = 1; month <= 12; ++month) {
            const QRectF cell = cellRect(line, month);
            QPainterPath shape;
            shape.addRoundedRect(cell, 4, 4);
            painter.fillPath(shape, cellFill(month));
            const QList<QColor> colors = squaresIn(line, month);
            // One place for each colour, so the same index below pairs a square with its action's
            // colour.
            const QList<QRectF> rects = squareRects(cell, colors.size());
            for (qsizetype i = 0; i < rects.size(); ++i) {
                QPainterPath mark;
                mark.addRoundedRect(rects.at(i), 2, 2);
                painter.fillPath(mark, colors.at(i));
            }
        }
    }
}

} // namespace toravel
