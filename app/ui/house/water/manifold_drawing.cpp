/*
 * Paints a water manifold twice, as a full drawing with tiles, pipes and valves inside a
 * horizontal scroll area, and as a strip of numbered chips, and turns clicks on either into
 * callbacks. Both widgets get their outlets, inlet and optional callbacks at construction. Neither
 * keeps its geometry: sizing, painting, clicks and tooltips ask the geometry code again with the
 * same arguments, which is what keeps the clickable areas on the painted ones. A chip click
 * reports an outlet index, and outletColumn turns such an index into a rectangle of the full
 * drawing.
 */
#include "ui/house/water/manifold_drawing.h"

#include "core/data_values.h"
#include "design.h"
#include "ui/components/icons.h"
#include "ui/house/water/manifold_geometry.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace toravel {

namespace geometry = manifold_geometry;

namespace {

constexpr qreal tileRadius = 10;
constexpr qreal endPadding = 6;
// Enlarges the tile of an outlet that `found` accepts. It affects painting alone: clicks and
// tooltips are tested against the unscaled layout.
constexpr qreal hitScale = 1.06;
// Opacity of an outlet that `dimmed` accepts. In the drawing it covers the whole column, pipes and
// valve included, and in the strip the whole chip.
constexpr qreal missOpacity = 0.3;
constexpr qreal chipRadius = 6;

QString sourceIconName(geometry::SourceIcon icon)
{
    // There is no default case, so compilers that check enum switches can report an enumerator
    // added later. `enter` breaks out to share the return below, which also serves any value
    // outside the list.
    switch (icon) {
    case geometry::SourceIcon::gauge:
        return u"speed"_s;
    case geometry::SourceIcon::hotTub:
        return u"bathtub"_s;
    case geometry::SourceIcon::funnel:
        return u"filter_list"_s;
    case geometry::SourceIcon::drop:
        return u"water_drop"_s;
    case geometry::SourceIcon::enter:
        break;
    }
    return u"login"_s;
}

// Writes `text` from the top of `box` on at most `maxLines` lines, the last one cut with an
// ellipsis; gives the height used.
qreal drawLines(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
    const QColor &color, int maxLines, Qt::Alignment align = Qt::AlignLeft)
{
    // An empty text takes no height, so callers can add the result to their running y without
    // testing for missing labels or rooms. The height of `box` is never read: `maxLines` is what
    // limits how far down the text goes.
    if (text.isEmpty() || box.width() <= 0)
        return 0;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int start = 0;
    for (int n = 0; n < maxLines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        // After the loop this holds the offset of the last line laid out, from which the cut text
        // is taken.
        start = line.textStart();
        lines.append(text.mid(start, line.textLength()).trimmed());
    }
    layout.endLayout();
    // Text is left over when the last line ends before the text does. With 30 characters and a
    // last line starting at 12 and holding 10, 22 is less than 30, so everything from 12 on is
    // shortened to the width. Eliding the remainder rather than the line itself is what makes the
    // ellipsis appear.
    if (!lines.isEmpty() && start + lines.last().size() < text.trimmed().size())
        lines.last() = metrics.elidedText(text.mid(start).trimmed(), Qt::ElideRight, box.width());
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // linesHeight uses the same 1.05 factor and the same line breaking. Change both together, or
    // text placed from a measured height will no longer end where its caller expects.
    const qreal lineHeight = metrics.height() * 1.05;
    qreal y = box.top();
    for (const QString &line : std::as_const(lines)) {
        painter.drawText(
            QRectF(box.left(), y, box.width(), lineHeight), int(align | Qt::AlignVCenter), line);
        y += lineHeight;
    }
    painter.restore();
    return y - box.top();
}

// The height `drawLines` would take.
qreal linesHeight(const QString &text, const QFont &font, qreal width, int maxLines)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int lines = 0;
    // Counts the lines actually laid out, up to `maxLines`. When createLine runs out of text the
    // loop breaks before the increment, so the invalid line is not counted.
    for (; lines < maxLines; ++lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
    }
    layout.endLayout();
    return lines * QFontMetricsF(font).height() * 1.05;
}

// The spacing is absolute, in pixels added between letters, so it does not grow with the font size
// as a percentage would.
QFont spaced(qreal size, int weight, qreal spacing)
{
    QFont font = interfaceFont(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// An open valve is a filled shape in the pipe's colour. A closed one is an outline crossed by a
// bar in the danger colour, so the state can be told from the shape as well as the colour.
void paintValve(
    QPainter &painter, const QRectF &box, const QColor &color, bool closed, const Palette &palette)
{
    painter.save();
    // The path and the bar are built from a width and a height alone, so they start at the origin
    // and the painter has to be moved to the box first.
    painter.translate(box.topLeft());
    const QPainterPath path = geometry::valvePath(box.width(), box.height());
    if (closed) {
        painter.setPen(QPen(color, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(QPen(palette.color(palette.danger), 3));
        painter.drawLine(geometry::valveBar(box.width(), box.height()));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(path);
    }
    painter.restore();
}

// `bar` is in widget coordinates, while the cap and chevrons are computed from its size and the
// flow direction. The translation joins the two.
void paintCollector(QPainter &painter, const QRectF &bar, const QColor &water, bool fromLeft,
    bool capped, const Palette &palette)
{
    painter.save();
    painter.translate(bar.topLeft());
    const qreal w = bar.width();
    const qreal h = bar.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(water);
    painter.drawRoundedRect(QRectF(0, 0, w, h), h / 2, h / 2);
    // The cap goes over the bar and before the chevrons, so a chevron that meets it stays visible
    // on top.
    if (capped) {
        painter.setBrush(geometry::capColor(water));
        painter.drawRoundedRect(geometry::collectorCap(w, h, fromLeft), 3, 3);
    }
    QColor chevron = palette.color(palette.onPrimary);
    chevron.setAlphaF(0.85);
    painter.setPen(QPen(chevron, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF &line : geometry::collectorChevrons(w, h, fromLeft))
        painter.drawPolyline(line);
    painter.restore();
}

} // namespace

ManifoldCanvas::ManifoldCanvas(ManifoldDrawingData data, QWidget *parent)
    : QWidget(parent)
    , _data(std::move(data))
{
    setObjectName(u"manifoldCanvas"_s);
    setMouseTracking(true);
    // The hint depends on `_data`, which the initialiser list has already filled. The size is set
    // once here, and ManifoldDrawing reads the resulting height straight after construction.
    setFixedSize(sizeHint());
    // The hand cursor covers the whole canvas as soon as one callback is set, including columns
    // whose own callback is empty.
    if (_data.onOutlet || _data.onAdd || _data.onInlet)
        setCursor(Qt::PointingHandCursor);
    QStringList spoken;
    for (qsizetype index = 0; index < _data.outlets.size(); ++index) {
        const Json &outlet = _data.outlets.at(index);
        // Outlets are numbered from 1 for people and from 0 in the data and callbacks.
        // `appliancesOf` is optional, so it is tested before the call and an empty list stands in
        // for it.
        spoken.append(geometry::outletName(
            index + 1, outlet, _data.appliancesOf ? _data.appliancesOf(outlet) : QStringList()));
    }
    setAccessibleName(u"Nourrice"_s);
    setAccessibleDescription(spoken.join(u"\n"));
}

QSize ManifoldCanvas::sizeHint() const
{
    // These four inputs decide the layout: outlet count, inlet side, whether there is an add
    // callback, and compactness. The other methods of this class must pass the same four, or
    // clicks and painting would no longer match this size.
    const geometry::Layout row = geometry::layout(
        _data.outlets.size(), _data.inlet.fromRight(), bool(_data.onAdd), _data.compact);
    return row.size.toSize();
}

qsizetype ManifoldCanvas::columnCount() const
{
    return geometry::layout(
        _data.outlets.size(), _data.inlet.fromRight(), bool(_data.onAdd), _data.compact)
        .columns.size();
}

// Searches by the outlet index stored in the box, not by position in the row, because the ends and
// the add tile are columns too. An index with no column gives a null rectangle.
QRect ManifoldCanvas::outletColumn(qsizetype index) const
{
    const geometry::Layout row = geometry::layout(
        _data.outlets.size(), _data.inlet.fromRight(), bool(_data.onAdd), _data.compact);
    for (const geometry::ColumnBox &box : row.columns) {
        if (box.kind == geometry::Column::outlet && box.outlet == index)
            return box.column.toRect();
    }
    return {};
}

// `column` is a position in the row, counting ends and the add tile, unlike the index outletColumn
// takes. value() returns a default box when it is out of range, where at() would require a valid
// position.
QPointF ManifoldCanvas::centreOf(qsizetype column) const
{
    const geometry::Layout row = geometry::layout(
        _data.outlets.size(), _data.inlet.fromRight(), bool(_data.onAdd), _data.compact);
    return row.columns.value(column).tile.center();
}

void ManifoldCanvas::tapAt(QPointF point)
{
    const geometry::Layout row = geometry::layout(
        _data.outlets.size(), _data.inlet.fromRight(), bool(_data.onAdd), _data.compact);
    // No value means the point is outside the columns, and the tap is then ignored.
    const std::optional<qsizetype> hit = geometry::columnAt(row, point);
    if (!hit)
        return;
    const geometry::ColumnBox &box = row.columns.at(*hit);
    switch (box.kind) {
    case geometry::Column::outlet:
        if (_data.onOutlet)
            _data.onOutlet(box.outlet);
        break;
    case geometry::Column::add:
        if (_data.onAdd)
            _data.onAdd();
        break;
    // Both ends of the collector lead to the same callback, since the inlet and the direction of
    // flow are edited together.
    case geometry::Column::inlet:
    case geometry::Column::farEnd:
        if (_data.onInlet)
            _data.onInlet();
        break;
    }
}

// A tap counts where the left button is released, and the position of the press is not compared.
void ManifoldCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        tapAt(event->position());
    QWidget::mouseReleaseEvent(event);
}

bool ManifoldCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const geometry::Layout row = geometry::layout(
            _data.outlets.size(), _data.inlet.fromRight(), bool(_data.onAdd), _data.compact);
        QString tip;
        if (const std::optional<qsizetype> hit = geometry::columnAt(row, help->pos())) {
            const geometry::ColumnBox &box = row.columns.at(*hit);
            // Outlet columns get no tip, and the two ends get one only if a click there would do
            // something. An empty tip hides whatever tip was showing from a neighbouring column.
            if (box.kind == geometry::Column::add)
                tip = u"Ajouter un départ"_s;
            else if (box.kind != geometry::Column::outlet && _data.onInlet)
                tip = u"Arrivée et sens de l’eau"_s;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // Reports the event as handled, so QWidget's own tooltip handling does not run after it.
        return true;
    }
    return QWidget::event(event);
}

void ManifoldCanvas::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    const geometry::Sizes &size = geometry::sizes(_data.compact);
    const geometry::Layout row = geometry::layout(
        _data.outlets.size(), _data.inlet.fromRight(), bool(_data.onAdd), _data.compact);
    const QColor water = geometry::waterColor(palette, _data.water);
    const QColor muted = palette.color(palette.muted);
    const QColor ink = palette.color(palette.ink);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The collector is painted first, so pipes, valves and tiles cover it wherever they overlap.
    paintCollector(painter, row.collector, water, !_data.inlet.fromRight(),
        geometry::capped(_data.inlet), palette);

    for (const geometry::ColumnBox &box : row.columns) {
        if (box.kind == geometry::Column::inlet || box.kind == geometry::Column::farEnd) {
            const bool inlet = box.kind == geometry::Column::inlet;
            const geometry::EndTexts texts
                = inlet ? geometry::inletTexts(_data.inlet) : geometry::farEndTexts(_data.inlet);
            const QRectF inner
                = box.tile.adjusted(endPadding, endPadding, -endPadding, -endPadding);
            const QFont caption = spaced(_data.compact ? 9.5 : 11, QFont::ExtraBold, 0.6);
            const QFont text = interfaceFont(
                _data.compact ? 10.5 : 12.5, inlet ? QFont::DemiBold : QFont::Normal);
            const qreal textHeight = linesHeight(texts.text, text, inner.width(), 2);
            const qreal captionHeight = QFontMetricsF(caption).height();
            // The end texts are stacked from the bottom up, which keeps the last line on the lower
            // padding whether the text takes one line or two. With a bottom of 100, a text of 30
            // and a caption of 14, the text starts at 70, the caption at 56 and the icon at 34.
            qreal y = inner.bottom() - textHeight;
            drawLines(painter, QRectF(inner.left(), y, inner.width(), textHeight), texts.text, text,
                inlet ? ink : muted, 2);
            y -= captionHeight;
            drawLines(painter, QRectF(inner.left(), y, inner.width(), captionHeight), texts.caption,
                caption, inlet ? water : muted, 1);
            // Stays empty for a capped far end, which then shows its texts without an icon.
            // Compact drawings skip the icon at both ends.
            QString glyph;
            if (inlet)
                glyph = sourceIconName(geometry::sourceIcon(_data.inlet.from));
            else if (!geometry::capped(_data.inlet))
                glyph = u"open_in_new"_s;
            if (!_data.compact && !glyph.isEmpty()) {
                y -= 2 + 20;
                paintIcon(painter, QRectF(inner.left(), y, 20, 20), glyph, inlet ? water : muted);
            }
            continue;
        }
        if (box.kind == geometry::Column::add) {
            painter.save();
            painter.setPen(QPen(palette.color(palette.drawing), 1.5));
            painter.setBrush(palette.color(palette.surface));
            // Insetting by half the pen width of 1.5 keeps the border inside the tile, since a
            // stroke is centred on its path. The outlet tiles below do the same with pens of 1 and
            // 3.
            painter.drawRoundedRect(
                box.tile.adjusted(0.75, 0.75, -0.75, -0.75), tileRadius, tileRadius);
            const QPointF centre = box.tile.center();
            const qreal arm = _data.compact ? 7 : 10;
            painter.setPen(QPen(palette.color(palette.primary), 2.4, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
            painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
            painter.restore();
            continue;
        }
        // The other kinds of column have left through `continue`, so `box.outlet` can be used as
        // an index from here on.
        const Json &outlet = _data.outlets.at(box.outlet);
        const bool closed = geometry::isClosed(outlet);
        const bool found = _data.found && _data.found(outlet);
        const bool dimmed = _data.dimmed && _data.dimmed(outlet);
        const QColor colour = closed ? palette.color(palette.idle) : water;
        // Opacity, pens and brushes set for this outlet must not reach the next column, so the
        // matching restore has to stay at the end of the loop body.
        painter.save();
        if (dimmed)
            painter.setOpacity(missOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRect(box.upperPipe);
        painter.drawRect(box.lowerPipe);
        paintValve(painter, box.valve, colour, closed, palette);

        QRectF tile = box.tile;
        if (found) {
            const QPointF centre = tile.center();
            // A tile 100 wide and 80 high at the origin becomes 106 by 84.8. Centring it again
            // spreads the extra width to -3 and 103, and the top is then put back at 0, so all 4.8
            // of extra height goes below.
            tile.setSize(tile.size() * hitScale);
            tile.moveCenter(centre);
            // It grows sideways and down only: above its row is the drawing's edge, which
            // would cut its border.
            tile.moveTop(box.tile.top());
            QColor shadow = palette.color(palette.caution);
            shadow.setAlphaF(0.3);
            painter.setBrush(shadow);
            painter.drawRoundedRect(tile.translated(0, 3), tileRadius, tileRadius);
            painter.setPen(QPen(palette.color(palette.caution), 3));
            painter.setBrush(palette.color(palette.warningTint));
            painter.drawRoundedRect(tile.adjusted(1.5, 1.5, -1.5, -1.5), tileRadius, tileRadius);
        } else {
            painter.setPen(QPen(palette.color(palette.outline), 1));
            painter.setBrush(palette.color(palette.surface));
            painter.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), tileRadius, tileRadius);
        }
        // Taken from the tile as painted, so the text of an enlarged tile gets the extra width
        // too.
        const QRectF inner
            = tile.adjusted(size.padding, size.padding, -size.padding, -size.padding);
        // Runs down the tile: each block adds the height it used, so a missing label or room list
        // leaves no gap.
        qreal y = inner.top();
        const QFont number = interfaceFont(_data.compact ? 9.5 : 11.5, QFont::Bold);
        y += drawLines(painter, QRectF(inner.left(), y, inner.width(), inner.height()),
            geometry::numberLine(box.outlet + 1, closed), number,
            closed ? palette.color(palette.danger) : muted, 1);
        y += drawLines(painter, QRectF(inner.left(), y, inner.width(), inner.bottom() - y),
            dataText(outlet, "label"), interfaceFont(_data.compact ? 10.5 : 13.5, QFont::Bold), ink,
            2);
        if (!_data.compact) {
            y += drawLines(painter, QRectF(inner.left(), y, inner.width(), inner.bottom() - y),
                dataText(outlet, "rooms"), interfaceFont(11.5), muted, 2);
            const QStringList appliances
                = _data.appliancesOf ? _data.appliancesOf(outlet) : QStringList();
            if (!appliances.isEmpty()) {
                const QColor equipment = domainOf(u"equipment").colorIn(palette);
                const QFont font = interfaceFont(11.5, QFont::DemiBold);
                const qreal line = QFontMetricsF(font).height();
                // Holds the appliance line inside the lower padding. With an inner bottom of 90
                // and a line of 15, a y of 70 puts it at 72, while a y of 85 would give 87 and is
                // held at 75.
                const qreal top = std::min(y + 2, inner.bottom() - line);
                paintIcon(painter, QRectF(inner.left(), top + (line - 13) / 2, 13, 13), u"kitchen",
                    equipment);
                // The text starts 16 to the right, which is the icon's 13 and a gap of 3, and its
                // width shrinks by the same 16 so that it is cut at the padding.
                drawLines(painter, QRectF(inner.left() + 16, top, inner.width() - 16, line),
                    appliances.join(u", "), font, equipment, 1);
            }
        }
        painter.restore();
    }
}

ManifoldDrawing::ManifoldDrawing(ManifoldDrawingData data, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(u"manifoldDrawing"_s);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The canvas keeps its own fixed size instead of being stretched to the viewport, so a row
    // wider than the card scrolls sideways.
    setWidgetResizable(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    _canvas = new ManifoldCanvas(std::move(data));
    _canvas->setAutoFillBackground(false);
    // The scroll area takes ownership of the canvas here and deletes it with itself.
    setWidget(_canvas);
    // Room for the canvas and, when it is wider than the card, the scroll bar under it.
    setMinimumHeight(_canvas->height() + 14);
    setMaximumHeight(_canvas->height() + 14);
}

ManifoldOverview::ManifoldOverview(
    const ManifoldDrawingData &data, std::function<void(qsizetype)> onTap, QWidget *parent)
    : QWidget(parent)
    , _data(data)
    , _onTap(std::move(onTap))
{
    setObjectName(u"manifoldOverview"_s);
    setCursor(Qt::PointingHandCursor);
    QStringList spoken;
    for (qsizetype index = 0; index < _data.outlets.size(); ++index) {
        const Json &outlet = _data.outlets.at(index);
        // The description also says which outlets are found, as judged when the strip is built. It
        // is not refreshed when painting asks `found` again.
        spoken.append(geometry::chipName(index + 1, outlet, _data.found && _data.found(outlet)));
    }
    setAccessibleName(u"Vue d’ensemble"_s);
    setAccessibleDescription(spoken.join(u"\n"));
}

// The caption, a gap of 4, the chips, then the gap of 12 above the drawing.
QSize ManifoldOverview::sizeHint() const
{
    return { 400, 20 + 4 + 46 + 12 };
}

// Same height as the hint, so only the width can give way when space is short. The chips are laid
// out again from the current width.
QSize ManifoldOverview::minimumSizeHint() const
{
    return { 120, 20 + 4 + 46 + 12 };
}

// The strip's place under the caption: 24 is the caption's 20 plus the gap of 4. Chip and marker
// rectangles are relative to its top left corner, so mouse positions have it subtracted and
// painting is translated by it.
QRectF ManifoldOverview::row() const
{
    return QRectF(0, 24, width(), 46);
}

void ManifoldOverview::mouseReleaseEvent(QMouseEvent *event)
{
    const geometry::OverviewLayout strip
        = geometry::overviewLayout(_data.outlets.size(), _data.inlet.fromRight(), width());
    // A click at (50, 30) in the widget becomes (50, 6) in the strip. A click on the caption gets
    // a negative y.
    const QPointF at = event->position() - row().topLeft();
    for (qsizetype index = 0; index < strip.chips.size(); ++index) {
        if (strip.chips.at(index).contains(at) && _onTap)
            _onTap(index);
    }
    QWidget::mouseReleaseEvent(event);
}

bool ManifoldOverview::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const geometry::OverviewLayout strip
            = geometry::overviewLayout(_data.outlets.size(), _data.inlet.fromRight(), width());
        // Only the inlet marker has a tip, and anywhere else a tip still showing is hidden.
        if (strip.marker.contains(help->pos() - row().topLeft()))
            QToolTip::showText(help->globalPos(), geometry::inletTip(_data.inlet), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ManifoldOverview::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    const QColor water = geometry::waterColor(palette, _data.water);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(interfaceFont(12, QFont::Bold));
    painter.setPen(palette.color(palette.muted));
    painter.drawText(
        QRectF(0, 0, width(), 20), Qt::AlignLeft | Qt::AlignVCenter, u"Vue d’ensemble"_s);
    // The caption above is drawn in widget coordinates. Everything after this is in strip
    // coordinates, so the caption has to come first.
    painter.translate(row().topLeft());
    const geometry::OverviewLayout strip
        = geometry::overviewLayout(_data.outlets.size(), _data.inlet.fromRight(), width());
    const QRectF marker = strip.marker;
    paintIcon(painter, QRectF(marker.center() - QPointF(10, 10), QSizeF(20, 20)),
        _data.inlet.fromRight() ? u"arrow_back" : u"arrow_forward", water);
    for (qsizetype index = 0; index < strip.chips.size(); ++index) {
        const Json &outlet = _data.outlets.at(index);
        const bool closed = geometry::isClosed(outlet);
        const bool found = _data.found && _data.found(outlet);
        const bool dimmed = _data.dimmed && _data.dimmed(outlet);
        const QRectF chip = strip.chips.at(index);
        painter.save();
        if (dimmed)
            painter.setOpacity(missOpacity);
        QPainterPath shape;
        shape.addRoundedRect(chip, chipRadius, chipRadius);
        // The clip makes the coloured band along the bottom follow the chip's rounded corners
        // instead of sticking out as a square edge.
        painter.setClipPath(shape);
        painter.fillPath(
            shape, found ? palette.color(palette.warningTint) : palette.color(palette.surface));
        painter.fillRect(QRectF(chip.left(), chip.bottom() - 4, chip.width(), 4),
            closed ? palette.color(palette.idle) : water);
        // The clip has to be off before the border is drawn. The pen of 2 for a found chip is
        // inset by 0.5, so half a pixel of it falls outside the shape and would be cut away.
        painter.setClipping(false);
        painter.setPen(found ? QPen(palette.color(palette.caution), 2)
                             : QPen(palette.color(palette.outline), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), chipRadius, chipRadius);
        painter.setFont(interfaceFont(10.5, QFont::ExtraBold));
        painter.setPen(closed ? palette.color(palette.danger) : palette.color(palette.muted));
        painter.drawText(QRectF(chip.left(), chip.top() + 5, chip.width(), 16), Qt::AlignCenter,
            QString::number(index + 1));
        const QFont label = interfaceFont(11, QFont::DemiBold);
        painter.setFont(label);
        painter.setPen(palette.color(palette.ink));
        // The label starts where the number's box ends, at 5 + 16 = 21, and ends at 37. In a chip
        // 46 high that leaves it clear of the band, which starts at 42. The label is shortened to
        // the same width as this box, 3 in from either side.
        painter.drawText(QRectF(chip.left() + 3, chip.top() + 21, chip.width() - 6, 16),
            Qt::AlignCenter,
            QFontMetricsF(label).elidedText(
                dataText(outlet, "label"), Qt::ElideRight, chip.width() - 6));
        painter.restore();
    }
}

} // namespace toravel
