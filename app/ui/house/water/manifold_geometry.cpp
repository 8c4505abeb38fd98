/*
 * Works out where the parts of the manifold drawing go and what its texts say, without painting.
 * layout places the columns with one running x, taking its measures from sizes, and columnAt maps
 * a point back to an index in that same list. The bar, valve and chevron functions give shapes in
 * coordinates of their own, so a caller has to move them into place. naturalWidth must add up the
 * same widths as layout, because showsOverview compares it with the room at hand.
 */
#include "ui/house/water/manifold_geometry.h"

#include "core/data_values.h"
#include "core/format.h"

using namespace Qt::StringLiterals;

namespace toravel::manifold_geometry {

namespace {

// The shadow laid over the water colour at the plug: black at 0x42 of 0xFF.
constexpr qreal capShade = 0x42 / 255.0;
// Chevrons are measured from the inlet side, and none is placed in the last 22 units before the
// far end.
constexpr qreal chevronStart = 28;
constexpr qreal chevronStep = 42;
constexpr qreal chevronEndRoom = 22;
constexpr qreal capWidth = 10;
constexpr qreal capOverhang = 3;
constexpr qreal markerWidth = 26;
constexpr qreal chipHeight = 46;
constexpr qreal chipGap = 1.5;

QString label(const Json &outlet)
{
    return dataText(outlet, "label");
}

} // namespace

QColor waterColor(const Palette &palette, const QString &water)
{
    return palette.accent(QColor::fromRgba(water == u"hot" ? hotWater : coldWater));
}

QColor waterColor(const Palette &palette, const Entity &manifold)
{
    return waterColor(palette, manifold.text("water"));
}

QColor capColor(const QColor &water)
{
    // Black at 66 of 255 leaves about 74% of a channel: a red of 192 becomes 142. The result is
    // opaque whatever the alpha of the water colour.
    const auto shade = [](int channel) { return qRound(channel * (1 - capShade)); };
    return QColor(shade(water.red()), shade(water.green()), shade(water.blue()));
}

const Sizes &sizes(bool compact)
{
    // The heights have to add up to the column: 118 + 16 + 22 + 16 + 16 = 188 in full size, 54 + 8
    // + 14 + 8 + 16 = 100 in compact. underTile repeats the pipe, valve, pipe sum and has to
    // change with them.
    static const Sizes normal { 188, 118, 54, 16, 108, 120, 64, 4, { 6, 16 }, { 28, 22 }, 8 };
    static const Sizes small { 100, 54, 30, 16, 70, 64, 40, 4, { 4, 8 }, { 18, 14 }, 5 };
    return compact ? small : normal;
}

Layout layout(qsizetype outlets, bool inletRight, bool withAdd, bool compact)
{
    const Sizes &size = sizes(compact);
    Layout result;
    qreal x = 0;
    // Adds one column at x and moves x past it, so the order of the calls below is the order on
    // screen. The inset is taken off both sides: an outlet column of 120 gets a tile of 112.
    const auto place = [&](Column kind, qreal width, qsizetype outlet = -1) {
        ColumnBox box { kind, outlet, QRectF(x, 0, width, size.columnHeight), {}, {}, {}, {} };
        box.tile = QRectF(x + size.inset, 0, width - 2 * size.inset, size.tileHeight);
        // In full size the upper pipe starts at 118, the valve at 134 and the lower pipe at 156,
        // which ends at 172 where the bar begins. Other columns keep these rectangles empty.
        if (kind == Column::outlet) {
            const qreal middle = x + width / 2;
            qreal y = size.tileHeight;
            box.upperPipe
                = QRectF(middle - size.pipe.width() / 2, y, size.pipe.width(), size.pipe.height());
            y += size.pipe.height();
            box.valve = QRectF(
                middle - size.valve.width() / 2, y, size.valve.width(), size.valve.height());
            y += size.valve.height();
            box.lowerPipe
                = QRectF(middle - size.pipe.width() / 2, y, size.pipe.width(), size.pipe.height());
        }
        result.columns.append(box);
        x += width;
    };
    place(inletRight ? Column::farEnd : Column::inlet, size.endWidth);
    for (qsizetype index = 0; index < outlets; ++index)
        place(Column::outlet, size.outletWidth, index);
    if (withAdd)
        place(Column::add, size.addWidth + 2 * size.inset);
    place(inletRight ? Column::inlet : Column::farEnd, size.endWidth);
    // x is now the total width: two outlets and an add tile give 108 + 240 + 72 + 108 = 528.
    result.size = QSizeF(x, size.columnHeight);
    result.collector = QRectF(0, size.columnHeight - size.barHeight, x, size.barHeight);
    return result;
}

qreal naturalWidth(qsizetype outlets, bool withAdd)
{
    const Sizes &size = sizes(false);
    return 2 * size.endWidth + size.outletWidth * qreal(outlets)
        + (withAdd ? size.addWidth + 2 * size.inset : 0);
}

std::optional<qsizetype> columnAt(const Layout &layout, QPointF point)
{
    // Neighbouring tiles are 8 apart, so a point lies in one of them at most.
    for (qsizetype index = 0; index < layout.columns.size(); ++index) {
        if (layout.columns.at(index).tile.contains(point))
            return index;
    }
    return std::nullopt;
}

QRectF collectorCap(qreal width, qreal height, bool fromLeft)
{
    const qreal left = fromLeft ? width - capWidth : 0;
    return QRectF(left, -capOverhang, capWidth, height + 2 * capOverhang);
}

QList<QPolygonF> collectorChevrons(qreal width, qreal height, bool fromLeft)
{
    QList<QPolygonF> chevrons;
    const qreal d = fromLeft ? 3 : -3;
    // a is the distance from the inlet. On a bar 300 wide it takes 28, 70, 112, 154, 196 and 238;
    // 280 is past the limit of 278. From the right, x is mirrored and the negative d turns the
    // tips to the left.
    for (qreal a = chevronStart; a < width - chevronEndRoom; a += chevronStep) {
        const qreal x = fromLeft ? a : width - a;
        chevrons.append(QPolygonF({ QPointF(x - d, height / 4), QPointF(x + d, height / 2),
            QPointF(x - d, 3 * height / 4) }));
    }
    return chevrons;
}

QPainterPath valvePath(qreal width, qreal height)
{
    QPainterPath path;
    // The third point goes back to the left, so the two slanted sides cross at the centre. Going
    // round the corners in order would give a rectangle.
    path.moveTo(0.15 * width, 0);
    path.lineTo(0.85 * width, 0);
    path.lineTo(0.15 * width, height);
    path.lineTo(0.85 * width, height);
    path.closeSubpath();
    return path;
}

QLineF valveBar(qreal width, qreal height)
{
    return QLineF(0, height / 2, width, height / 2);
}

SourceIcon sourceIcon(const QString &from)
{
    // The first match wins: a text with both "compteur" and "filtre" gets the gauge. An empty text
    // falls through to the last icon.
    const QString key = fold(from);
    if (key.contains(u"compteur"))
        return SourceIcon::gauge;
    if (key.contains(u"chauffe") || key.contains(u"ballon"))
        return SourceIcon::hotTub;
    if (key.contains(u"adouciss") || key.contains(u"filtre"))
        return SourceIcon::funnel;
    if (key.contains(u"vanne"))
        return SourceIcon::drop;
    return SourceIcon::enter;
}

EndTexts inletTexts(const ManifoldInlet &inlet)
{
    return { u"ARRIVÉE"_s, inlet.from };
}

EndTexts farEndTexts(const ManifoldInlet &inlet)
{
    if (capped(inlet))
        return { u"BOUCHON"_s, u"Fin du collecteur"_s };
    return { u"SUITE"_s, u"vers "_s + inlet.to };
}

bool capped(const ManifoldInlet &inlet)
{
    return inlet.to.isEmpty();
}

bool isClosed(const Json &outlet)
{
    return dataFlag(outlet, "closed");
}

QString numberLine(qsizetype number, bool closed)
{
    return QString::number(number) + (closed ? u" · fermé"_s : QString());
}

QString outletName(qsizetype number, const Json &outlet, const QStringList &appliances)
{
    QString name = u"Départ "_s + QString::number(number) + u" : "_s + label(outlet);
    if (const QString rooms = dataText(outlet, "rooms"); !rooms.isEmpty())
        name += u", "_s + rooms;
    if (!appliances.isEmpty())
        name += u", branché : "_s + appliances.join(u", ");
    return name + (isClosed(outlet) ? u", vanne fermée"_s : u", vanne ouverte"_s);
}

QString chipName(qsizetype number, const Json &outlet, bool found)
{
    return u"Voir le départ "_s + QString::number(number) + u" : "_s + label(outlet)
        + (isClosed(outlet) ? u", fermé"_s : QString()) + (found ? u", trouvé"_s : QString());
}

QString inletTip(const ManifoldInlet &inlet)
{
    return u"Arrivée : "_s + inlet.from;
}

QString cardSummary(const QString &location, qsizetype outlets, const ManifoldInlet &inlet)
{
    QStringList parts;
    if (!location.isEmpty())
        parts.append(location);
    parts.append(format::counted(outlets, u"départ"_s, u"départs"_s));
    parts.append(inlet.fromRight() ? u"arrivée à droite"_s : u"arrivée à gauche"_s);
    return parts.join(u" · ");
}

bool showsOverview(qsizetype outlets, bool editable, qreal available)
{
    // An exact fit shows no strip: two outlets with an add tile need 528, so 528 is enough and 527
    // is not.
    return outlets >= 2 && naturalWidth(outlets, editable) > available;
}

OverviewLayout overviewLayout(qsizetype outlets, bool inletRight, qreal width)
{
    OverviewLayout result;
    result.marker = QRectF(inletRight ? width - markerWidth : 0, 0, markerWidth, chipHeight);
    // Returns before the division by the outlet count; the marker is set even without outlets.
    if (outlets <= 0)
        return result;
    const qreal room = std::max<qreal>(0, width - markerWidth);
    // With a width of 329 and three outlets, the room is 303 and a chip gets (303 - 3) / 3 = 100.
    // Too narrow a strip gives chips of width zero, not negative ones.
    const qreal chip = std::max<qreal>(0, (room - chipGap * qreal(outlets - 1)) / qreal(outlets));
    qreal x = inletRight ? 0 : markerWidth;
    for (qsizetype index = 0; index < outlets; ++index) {
        result.chips.append(QRectF(x, 0, chip, chipHeight));
        x += chip + chipGap;
    }
    return result;
}

} // namespace toravel::manifold_geometry
