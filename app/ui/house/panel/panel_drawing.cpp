/*
 * Draws a panel as clickable tiles on rails. PanelBoard makes a BoardRow per row; a BoardRow wraps
 * a RailLine of tiles in a RailScroll, and RowCard reuses that pair, without the rail, for the
 * modules it is given. Widths flow down: a resized RailScroll calls RailLine::fit, which asks
 * panel_geometry for the layout and places its children by hand. A line must hold its children
 * before its scrolling area holds the line. ModuleTile paints itself from the palette and keeps a
 * picture of its face between paints.
 */
#include "ui/house/panel/panel_drawing.h"

#include "core/data_values.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/painted.h"
#include "ui/components/text_lines.h"
#include "ui/components/tiles.h"
#include "ui/house/panel/tile_frame.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace toravel::panel_drawing {

namespace geometry = panel_geometry;

namespace {

constexpr qreal tileCorner = 6;
// Between the row's frame and its rails: the board's width counts it on both sides.
constexpr int boardPadding = 14;
constexpr int menuHeight = 32;

qreal ratioOf(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1;
}

// The same colour at both edges and another halfway give the rail its rounded look. Antialiasing
// is left to the caller, and the painter's pen and brush are left changed.
void paintRail(QPainter &painter, const QRectF &rail)
{
    const Palette &palette = currentPalette();
    QLinearGradient gradient(rail.topLeft(), rail.bottomLeft());
    gradient.setColorAt(0, palette.color(palette.line));
    gradient.setColorAt(0.5, palette.color(palette.idle));
    gradient.setColorAt(1, palette.color(palette.line));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(rail, 3, 3);
}

// A framed surface of the panel's colour: the board, the card's strip of tiles. The board is
// large: its inside is filled as plain rectangles, at memory speed, and only its rounded
// corners and its outline are drawn smooth.
void paintSurface(QPainter &painter, const QRectF &area)
{
    const Palette &palette = currentPalette();
    const QColor fill = palette.color(palette.raised);
    const QRectF frame = geometry::crisp(area, 1, ratioOf(painter));
    const qreal radius = cornerRadius;
    // Off for the plain fills, and on again below for the corners and the outline. For a radius of
    // 12 and a frame of 300 by 100, the band is 300 by 76 and the strips 276 by 12, which leaves
    // four corners of 12 by 12.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Each pixel once: the band between the corners, then the strips above and below it.
    painter.fillRect(frame.adjusted(0, radius, 0, -radius), fill);
    painter.fillRect(
        QRectF(frame.left() + radius, frame.top(), frame.width() - 2 * radius, radius), fill);
    painter.fillRect(
        QRectF(frame.left() + radius, frame.bottom() - radius, frame.width() - 2 * radius, radius),
        fill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    // One unit more than the radius, and toAlignedRect rounds outwards, so the smooth edge of a
    // curve stays inside the clip when the frame falls between pixels.
    const QSizeF corner(radius + 1, radius + 1);
    QRegion corners;
    for (const QPointF &at :
        { frame.topLeft(), QPointF(frame.right() - corner.width(), frame.top()),
            QPointF(frame.left(), frame.bottom() - corner.height()),
            QPointF(frame.right() - corner.width(), frame.bottom() - corner.height()) })
        corners += QRectF(at, corner).toAlignedRect();
    // With this clip the rounded rectangle below touches just the four corner squares; what lies
    // between them is already filled. The clip must be gone before the outline is drawn, or its
    // straight sides would be missing.
    painter.setClipRegion(corners);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, radius, radius);
    painter.restore();
    painter.setPen(QPen(palette.color(palette.outline), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, radius, radius);
}

// The add button at the end of a rail: one slot wide with a plus, or "Premier module" in an
// empty row.
class AddSlot : public QAbstractButton {
public:
    // The text and the spoken name depend on first: a button in a row that has modules shows no
    // text, so its spoken name is the tip instead.
    AddSlot(const QString &rowLabel, bool first, qreal zoom, std::function<void()> onAdd,
        QWidget *parent)
        : QAbstractButton(parent)
        , _first(first)
        , _zoom(zoom)
    {
        setObjectName(u"addModuleSlot"_s);
        setText(first ? u"Premier module"_s : QString());
        const QString tip = module_face::addTooltip(rowLabel);
        // Escaped because Qt shows a tooltip that looks like HTML as rich text: a tag in the row's
        // label would be taken as markup.
        setToolTip(tip.toHtmlEscaped());
        setAccessibleName(first ? text() : tip);
        setAccessibleDescription(tip);
        setCursor(Qt::PointingHandCursor);
        setFont(interfaceFont(13, QFont::DemiBold));
        connect(this, &QAbstractButton::clicked, this, [onAdd = std::move(onAdd)] {
            if (onAdd)
                onAdd();
        });
    }
    // The width of "Premier module" with its plus sign.
    qreal firstWidth() const
    {
        // The 24 are 8 before the plus and 16 after the text, to match paintEvent: a text 100 wide
        // gives 146, with the plus at 8 and the text from 30 to 130.
        return QFontMetricsF(font()).horizontalAdvance(text()) + 16 + 6 + 24;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Palette &palette = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = geometry::crisp(QRectF(rect()), hasFocus() ? 2 : 1, ratioOf(painter));
        QColor fill = palette.color(palette.surface);
        fill.setAlphaF(underMouse() ? 0.9 : 0.6);
        painter.setBrush(fill);
        painter.setPen(QPen(palette.color(hasFocus() ? palette.primary : palette.drawing),
            hasFocus() ? 2 : 1, Qt::DashLine));
        painter.drawRoundedRect(frame, tileCorner, tileCorner);
        const QColor ink = palette.color(palette.muted);
        if (_first) {
            const qreal plus = 16;
            const QRectF glyph(8, (height() - plus) / 2, plus, plus);
            paintIcon(painter, glyph, u"add", ink);
            painter.setPen(ink);
            painter.setFont(font());
            painter.drawText(QRectF(glyph.right() + 6, 0, width(), height()),
                Qt::AlignVCenter | Qt::AlignLeft, text());
            return;
        }
        const qreal plus = 28 * _zoom;
        paintIcon(
            painter, QRectF((width() - plus) / 2, (height() - plus) / 2, plus, plus), u"add", ink);
    }

private:
    bool _first;
    qreal _zoom;
};

// A line of tiles, optionally on a rail, with the add button and the hint after them. Its
// width is its content's, and at least the width it is given. It paints its rail from the
// palette: the style sheet has nothing for it.
class RailLine : public PlainBox {
public:
    RailLine(qreal zoom, bool rail, QWidget *parent)
        : PlainBox(parent)
        , _zoom(zoom)
        , _rail(rail)
    {
    }

    // Takes its children, built inside it in this order: every widget made where it stays,
    // so that none is styled twice by being moved.
    void hold(QList<ModuleTile *> tiles, AddSlot *add, QLabel *hint)
    {
        // The slots are measured once, here, and fit reuses them at each resize, so a record put
        // in a tile later must take as many slots as the one it replaces. The widgets belong to
        // the line as its children; these pointers do not own them.
        _tiles = std::move(tiles);
        _add = add;
        _hint = hint;
        for (ModuleTile *tile : std::as_const(_tiles))
            _slots.append(geometry::slotsOf(tile->module()));
        fit(0);
    }

    // Lays the line out for the width given, then fixes the line's own size. rowLayout is given
    // the slots in the order of _tiles, so the same index serves for a tile and its rectangle.
    void fit(qreal available)
    {
        const qreal first = _add ? _add->firstWidth() : 0;
        _layout = geometry::rowLayout(_slots, _zoom, available, _add != nullptr, first);
        const qreal margin = geometry::tileMargin;
        const qreal height = _layout.height + 2 * margin;
        qreal width = _layout.width;
        for (qsizetype index = 0; index < _tiles.size(); ++index) {
            // The tile's widget is larger than its slot by the margin on each side: the body is
            // painted inside, and a found tile grows into the margin.
            const QRectF slot = _layout.tiles.at(index).adjusted(-margin, -margin, margin, margin);
            _tiles.at(index)->setGeometry(rounded(slot));
        }
        if (_add)
            _add->setGeometry(rounded(_layout.addButton->translated(0, margin)));
        if (_hint) {
            const QSize size = _hint->sizeHint();
            // The hint follows the content and can widen the line: content 200.4 wide puts it at
            // 201 + 8 = 209, and a hint 120 wide makes the line at least 209 + 120 + 8 = 337.
            const int left = int(std::ceil(_layout.contentWidth)) + 8;
            _hint->setGeometry(
                left, int((height - size.height()) / 2), size.width(), size.height());
            width = std::max(width, qreal(left + size.width() + 8));
        }
        setFixedSize(int(std::ceil(width)), int(std::ceil(height)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!_rail)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintRail(painter, _layout.rail.translated(0, geometry::tileMargin));
    }

private:
    // Rounds the edges and not the width, so that neighbours sharing an edge still meet: 10.4 to
    // 30.6 becomes 10 to 31, a width of 21, and a rectangle that starts at 30.6 starts at 31.
    static QRect rounded(const QRectF &rect)
    {
        const int left = qRound(rect.left());
        const int top = qRound(rect.top());
        return QRect(left, top, qRound(rect.right()) - left, qRound(rect.bottom()) - top);
    }

    QList<ModuleTile *> _tiles;
    QList<qint64> _slots;
    qreal _zoom;
    bool _rail;
    AddSlot *_add = nullptr;
    QLabel *_hint = nullptr;
    geometry::RowLayout _layout;
};

// Scrolls its line sideways; the line is at least as wide as the visible part. A plain
// scrolling area: the page's style gives a scroll area's content the page background, and
// the rail stands on the board's own surface.
//
// It is made without a parent, and so at a window's first size: its height before the first
// layout, which its row's size hint reads, counts a scroll bar only for a line wider than that.
class RailScroll : public QAbstractScrollArea {
public:
    RailScroll()
    {
        setObjectName(u"railScroll"_s);
        // Its tiles take the focus; a stop on the rail itself would show nothing and say less.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // fitHeight fixes the height from the line's, so a vertical bar would have nothing to
        // scroll.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Takes the line built in its viewport, once its tiles are in it.
    void hold(RailLine *line)
    {
        // The line must already have its children and its size: the filters go on its direct
        // children, and fitHeight reads its height. A child added later would not scroll into view
        // on focus.
        _line = line;
        // The tile given the focus from the keyboard scrolls into view.
        for (QWidget *child : line->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->focusPolicy() & Qt::TabFocus)
                child->installEventFilter(this);
        }
        fitHeight();
    }

    // No width is asked for, so a long rail scrolls inside its row instead of widening the page;
    // the height is the one fitHeight fixed.
    QSize sizeHint() const override { return { 0, height() }; }
    QSize minimumSizeHint() const override { return { 0, height() }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        if (!_line)
            return;
        _line->fit(viewport()->width());
        QScrollBar *bar = horizontalScrollBar();
        bar->setRange(0, std::max(0, _line->width() - viewport()->width()));
        bar->setPageStep(viewport()->width());
        bar->setSingleStep(48);
        fitHeight();
        // Called by hand because the bar reports only a change of value, and the line must be
        // placed in any case.
        scrollContentsBy(0, 0);
    }

    void scrollContentsBy(int, int) override
    {
        if (_line)
            _line->move(-horizontalScrollBar()->value(), 0);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // The watched widget is a direct child of the line, so this is in the line's own
            // coordinates, which are also those of the bar's value. With 600 visible from 0, a
            // tile from 700 to 779 sets the bar to 779 - 600 + 1 = 180 and ends flush with the
            // right side.
            const QRect shown = static_cast<QWidget *>(watched)->geometry();
            QScrollBar *bar = horizontalScrollBar();
            if (shown.left() < bar->value())
                bar->setValue(shown.left());
            else if (shown.right() > bar->value() + viewport()->width())
                bar->setValue(shown.right() - viewport()->width() + 1);
        }
        return QAbstractScrollArea::eventFilter(watched, event);
    }

private:
    void fitHeight()
    {
        const bool sideways = _line->width() > viewport()->width();
        setFixedHeight(
            _line->height() + (sideways ? horizontalScrollBar()->sizeHint().height() : 0));
    }

    RailLine *_line = nullptr;
};

// Makes a tile per module, in the same order, as children of the parent, which owns them. Either
// test may be empty and then marks nothing; keyOf gets the tile once it is built.
QList<ModuleTile *> tilesOf(
    const QList<EntityPtr> &modules, const Drawing &drawing, QWidget *parent)
{
    const Palette &palette = currentPalette();
    QList<ModuleTile *> tiles;
    for (const EntityPtr &module : modules) {
        ModuleTile::Fields fields;
        fields.module = module;
        fields.color = moduleColor(palette, *module, drawing.colors);
        fields.dimmed = drawing.dimmed && drawing.dimmed(*module);
        fields.found = drawing.found && drawing.found(*module);
        fields.zoom = drawing.zoom;
        fields.onTap = drawing.onTap;
        auto *tile = new ModuleTile(std::move(fields), parent);
        if (drawing.keyOf)
            drawing.keyOf(*module, tile);
        tiles.append(tile);
    }
    return tiles;
}

QLabel *mutedLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, TextStyle::bodySmall, parent);
    return label;
}

// One row of the board: its header, then its rail. The row and its header are bare
// containers, left out of the style sheet; their labels and buttons keep it.
class BoardRow : public PlainBox {
public:
    BoardRow(BoardRowFields fields, const Drawing &drawing, QWidget *parent)
        : PlainBox(parent)
    {
        setObjectName(u"boardRow"_s);
        setAccessibleName(fields.label);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(boardPadding, gap::small, boardPadding, gap::small);
        column->setSpacing(gap::tiny);

        // Each widget is made in the one it stays in: moved, it would be styled anew.
        auto *headerBox = new PlainBox(this);
        auto *header = new QHBoxLayout(headerBox);
        header->setSpacing(gap::small);
        QLabel *label = plainLabel(fields.label.toUpper(), TextStyle::bodySmall, headerBox);
        label->setObjectName(u"rowLabel"_s);
        QFont font = interfaceFont(11.5, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        label->setFont(font);
        header->addWidget(label);
        QLabel *count = mutedLabel(module_face::rowCount(fields.modules.size()), headerBox);
        count->setObjectName(u"rowCount"_s);
        header->addWidget(count);
        header->addStretch(1);
        if (fields.menu) {
            // The menu comes from the caller and becomes the header's child here, so it is deleted
            // with the row.
            fields.menu->setParent(headerBox);
            header->addWidget(fields.menu);
        } else {
            header->addSpacing(menuHeight);
        }
        header->setContentsMargins(0, 0, 0, 0);
        headerBox->setMinimumHeight(menuHeight);
        column->addWidget(headerBox);

        // The rail is built inside its scrolling area, whose parent is the only one it
        // changes: the tiles are made in the line and keep it.
        auto *scroll = new RailScroll;
        auto *line = new RailLine(drawing.zoom, true, scroll->viewport());
        QList<ModuleTile *> tiles = tilesOf(fields.modules, drawing, line);
        AddSlot *add = nullptr;
        // An empty row gets the wide first button. The callback is moved into the button, so
        // fields.onAdd must not be used after this.
        if (fields.onAdd)
            add = new AddSlot(fields.label, fields.modules.isEmpty(), drawing.zoom,
                std::move(fields.onAdd), line);
        QLabel *hint = nullptr;
        if (!fields.hint.isEmpty()) {
            // A small framed note, opaque over the rail (the style sheet frames it).
            hint = mutedLabel(fields.hint, line);
            hint->setObjectName(u"rowHint"_s);
        }
        // In this order: the first call sizes the line and places its children, and the second
        // reads both.
        line->hold(std::move(tiles), add, hint);
        scroll->hold(line);
        column->addWidget(scroll);
    }
};

} // namespace

bool never(const Entity &)
{
    return false;
}

// --- ModuleTile ---------------------------------------------------------------------------

ModuleTile::ModuleTile(Fields fields, QWidget *parent)
    : QAbstractButton(parent)
    , _fields(std::move(fields))
    , _face(module_face::tileOf(*_fields.module))
    , _opacity(_fields.dimmed ? geometry::dimmedOpacity : 1)
    , _grow(_fields.found ? 1 : 0)
{
    // The module must not be null: the initialisers read it. Opacity and growth start at their end
    // values, so a tile built dimmed or found shows so at once, without an animation.
    setObjectName(u"moduleTile"_s);
    setCheckable(true);
    setChecked(_fields.found);
    listen();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    const QSizeF size = geometry::tileSize(geometry::slotsOf(*_fields.module), _fields.zoom);
    resize(int(std::ceil(size.width() + 2 * geometry::tileMargin)),
        int(std::ceil(size.height() + 2 * geometry::tileMargin)));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_fields.onTap)
            _fields.onTap(*_fields.module);
    });
    connect(
        &_opacityAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            _opacity = value.toReal();
            update();
        });
    connect(&_growAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _grow = value.toReal();
        update();
    });
}

QString ModuleTile::spokenName() const
{
    return module_face::tileName(*_fields.module, _fields.found);
}

QSize ModuleTile::sizeHint() const
{
    const QSizeF size = geometry::tileSize(geometry::slotsOf(*_fields.module), _fields.zoom);
    return { int(std::ceil(size.width() + 2 * geometry::tileMargin)),
        int(std::ceil(size.height() + 2 * geometry::tileMargin)) };
}

// Starts from the value now shown, so that a change halfway does not jump: a tile at 0.4 of its
// growth when it stops being found shrinks from 0.4 to 0. The start value is picked by the
// animation's address, so a third animation would need its own case here.
void ModuleTile::animate(QVariantAnimation &animation, qreal to, int milliseconds)
{
    animation.stop();
    animation.setStartValue(&animation == &_opacityAnimation ? _opacity : _grow);
    animation.setEndValue(to);
    animation.setDuration(milliseconds);
    animation.start();
}

void ModuleTile::setFound(bool found)
{
    if (found == _fields.found)
        return;
    _fields.found = found;
    setChecked(found);
    nameChanged(this);
    // No body has a width of -1, so the next paintBody lays the texts out again; the null pixmap
    // makes paintEvent draw the face anew.
    _laidOutWidth = -1;
    _faceCache = QPixmap();
    animate(_growAnimation, found ? 1 : 0, geometry::foundMilliseconds);
}

// Found, dimmed and the size stay as they were, so the new record must take the same slots as the
// old. The change shows at the next paint, without an animation.
void ModuleTile::setModule(EntityPtr module, QColor color)
{
    _fields.module = std::move(module);
    _fields.color = std::move(color);
    _face = module_face::tileOf(*_fields.module);
    nameChanged(this);
    _laidOutWidth = -1;
    _faceCache = QPixmap();
    update();
}

bool ModuleTile::animating() const
{
    return _growAnimation.state() == QAbstractAnimation::Running
        || _opacityAnimation.state() == QAbstractAnimation::Running;
}

void ModuleTile::setDimmed(bool dimmed)
{
    if (dimmed == _fields.dimmed)
        return;
    _fields.dimmed = dimmed;
    // The copy of the face stays good here: paintEvent applies the opacity when it draws the copy,
    // so a fade does not lay out or paint the texts again.
    animate(_opacityAnimation, dimmed ? geometry::dimmedOpacity : 1, geometry::dimmedMilliseconds);
}

bool ModuleTile::event(QEvent *event)
{
    // A tile paints all of itself from the palette: the style sheet has nothing for it.
    return polishWithoutStyleSheet(this, event) || QAbstractButton::event(event);
}

void ModuleTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        _laidOutWidth = -1;
    // These can change how the face looks without changing its width, so the copy is dropped. A
    // new font also moves the line breaks, hence the new layout asked for above.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange)
        _faceCache = QPixmap();
    QAbstractButton::changeEvent(event);
}

void ModuleTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    // An arrow with no tile that way is left to the base class, as is an arrow held with a
    // modifier.
    if (event->modifiers() == Qt::NoModifier && moveFocusTowards(event->key()))
        return;
    QAbstractButton::keyPressEvent(event);
}

bool ModuleTile::moveFocusTowards(int key)
{
    QPointF towards;
    switch (key) {
    case Qt::Key_Left:
        towards = { -1, 0 };
        break;
    case Qt::Key_Right:
        towards = { 1, 0 };
        break;
    case Qt::Key_Up:
        towards = { 0, -1 };
        break;
    case Qt::Key_Down:
        towards = { 0, 1 };
        break;
    default:
        return false;
    }
    // Tiles outside a PanelBoard, such as those of a RowCard, find no board here and leave the
    // arrows to the base class.
    QWidget *board = parentWidget();
    while (board && !qobject_cast<PanelBoard *>(board))
        board = board->parentWidget();
    if (!board)
        return false;
    // The nearest tile that way, as the eye goes: along the rail before across the rows.
    const QPointF from = mapTo(board, rect().center());
    ModuleTile *nearest = nullptr;
    qreal best = std::numeric_limits<qreal>::max();
    for (ModuleTile *tile : board->findChildren<ModuleTile *>()) {
        if (tile == this || !tile->isVisible() || !tile->isEnabled())
            continue;
        const QPointF offset = tile->mapTo(board, tile->rect().center()) - from;
        // The first is the distance in the direction of the arrow, negative behind it; the second
        // is the distance to the side. For the right arrow and an offset of (60, 10) they are 60
        // and 10.
        const qreal along = offset.x() * towards.x() + offset.y() * towards.y();
        const qreal across = std::abs(offset.x() * towards.y() + offset.y() * towards.x());
        // Leaves out tiles behind this one or level with it; the half pixel absorbs the rounding
        // of centres.
        if (along <= 0.5)
            continue;
        // Distance to the side weighs three times: a tile 60 further along the rail scores 60, one
        // 20 along and 100 across scores 320. On a tie the first tile met wins.
        const qreal score = along + 3 * across;
        if (score < best) {
            best = score;
            nearest = tile;
        }
    }
    if (!nearest)
        return false;
    // The focus event this sends makes the tile's RailScroll bring it into view.
    nearest->setFocus(Qt::TabFocusReason);
    return true;
}

// Breaks the texts into lines for a body of this width and stores them relative to its top left
// corner, for paintBody to draw. At zoom 1 and width 100 the pad is 8 and the inner width 84, or
// 65 for the header when the check icon takes its 19.
void ModuleTile::layoutTexts(qreal width)
{
    _laidOutWidth = width;
    _lines.clear();
    const qreal zoom = _fields.zoom;
    const qreal pad = 8 * zoom;
    const qreal inner = width - 2 * pad;
    qreal top = geometry::stripHeight * zoom + 6 * zoom;
    const auto add = [&](const QString &text, const QFont &font, int maxLines, QRgb Palette::*role,
                         qreal reserve = 0, qreal indent = 0) {
        if (text.isEmpty())
            return;
        const QFontMetricsF metrics(font);
        // The width loses the indent for all the lines of a text, though only the first is shifted
        // by it; that one alone carries the icon.
        const QList<QList<QGlyphRun>> &lines
            = shapedLines(text, font, inner - reserve - indent, maxLines);
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const qreal left = pad + (index == 0 ? indent : 0);
            _lines.append({ lines.at(index), font, QPointF(left, top), metrics.ascent(),
                metrics.height(), role, index == 0 && indent > 0 });
            top += metrics.lineSpacing();
        }
        if (!lines.isEmpty())
            top += 3 * zoom;
    };
    add(_face.header, interfaceFont(12.5 * zoom, QFont::ExtraBold), 1, &Palette::muted,
        _face.check ? 19 * zoom : 0);
    QRgb Palette::*strong = _face.spare ? &Palette::muted : &Palette::ink;
    add(_face.rating, interfaceFont(16 * zoom, QFont::ExtraBold), 2, strong);
    QFont name = interfaceFont(12.5 * zoom, QFont::DemiBold);
    name.setItalic(_face.spare);
    add(_face.name, name, 4, strong);
    const QFont small = interfaceFont(11.5 * zoom);
    add(_face.under, small, 2, &Palette::muted);
    add(_face.rooms, small, 3, &Palette::muted, 0, 15 * zoom);
}

void ModuleTile::paintBody(QPainter &painter, const QRectF &body)
{
    const Palette &palette = currentPalette();
    const Entity &module = *_fields.module;
    const qreal zoom = _fields.zoom;
    const module_face::Look look
        = module_face::tileLook(palette, module, _fields.color, _fields.found);
    // Laid out again only when the width changed or was set to -1. While a found tile grows, its
    // body widens and the line breaks follow.
    if (!qFuzzyCompare(body.width(), _laidOutWidth))
        layoutTexts(body.width());

    const qreal radius = tileCorner * std::max(zoom, 0.7);
    tile_frame::paint(painter, body, { look, _fields.color, _fields.found, zoom, radius });
    const qreal band = _fields.found ? 20 * zoom : 0;

    // Lines that would run into the found band are left out.
    const qreal bottom = body.height() - band - 2 * zoom;
    for (const Line &line : std::as_const(_lines)) {
        // The baseline is what is tested. The lines are stored from top to bottom, so the first
        // that falls too low ends the loop.
        if (line.topLeft.y() + line.ascent > bottom)
            break;
        const QColor color = palette.color(palette.*line.role);
        if (line.icon) {
            // The icon is 12 wide and starts 15 left of the text, so the 15 of indent leave a gap
            // of 3.
            const qreal size = 12 * zoom;
            paintIcon(painter,
                QRectF(body.left() + line.topLeft.x() - 15 * zoom,
                    body.top() + line.topLeft.y() + (line.height - size) / 2, size, size),
                u"meeting_room", color);
        }
        painter.setFont(line.font);
        painter.setPen(color);
        for (const QGlyphRun &run : line.runs)
            painter.drawGlyphRun(body.topLeft() + line.topLeft, run);
    }
    if (_face.check) {
        // The icon is 15 wide and ends 8 from the right edge, where the texts end too: with the 19
        // reserved in layoutTexts, it stays 4 clear of the header.
        const qreal size = 15 * zoom;
        const qreal top = geometry::stripHeight * zoom + 6 * zoom;
        paintIcon(painter, QRectF(body.right() - 8 * zoom - size, body.top() + top, size, size),
            u"warning", palette.color(palette.warning));
    }
}

void ModuleTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A found tile grows into its margins.
    const qreal margin = geometry::tileMargin * (1 - _grow);
    // A growth of 0 leaves the full margin, 0.5 half of it, and 1 lets the body fill the widget.
    const QRectF body = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    const qreal ratio = ratioOf(painter);
    const Palette &palette = currentPalette();
    // The copy holds only for the same body, pixel ratio and palette. A growing tile has a new
    // body at each step, and so needs a new copy.
    const bool cached = !_faceCache.isNull() && _cachedBody == body
        && _faceCache.devicePixelRatio() == ratio && _cachedPalette == &palette;
    if (!cached && !_paintedOnce && _opacity >= 1) {
        // The first paint of a tile goes straight to the screen: a board built and shown
        // once, as a page shows it after each change, does not pay for a copy of every face.
        // A faded face is drawn through its copy, so that it fades as one.
        _paintedOnce = true;
        painter.save();
        paintBody(painter, body);
        painter.restore();
        paintFocus(painter, body);
        return;
    }
    if (!cached) {
        // In device pixels: a widget of 80 by 120 at a ratio of 1.5 needs 120 by 180. At least 1
        // by 1, since a null pixmap cannot be painted on.
        _faceCache = QPixmap((QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1)));
        _faceCache.setDevicePixelRatio(ratio);
        _faceCache.fill(Qt::transparent);
        QPainter face(&_faceCache);
        paintBody(face, body);
        _cachedBody = body;
        _cachedPalette = &palette;
    }
    if (_opacity < 1) {
        // Faded, the tile stays opaque: the rail behind it would run through its texts.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(palette.raised));
        const qreal radius = tileCorner * std::max(_fields.zoom, 0.7);
        painter.drawRoundedRect(body, radius, radius);
    }
    painter.setOpacity(_opacity);
    painter.drawPixmap(QPointF(0, 0), _faceCache);
    // The focus ring is kept out of the copy, so gaining or losing the focus does not redraw the
    // face; on a faded tile the ring takes the opacity set above.
    paintFocus(painter, body);
}

void ModuleTile::paintFocus(QPainter &painter, const QRectF &body)
{
    if (!hasFocus())
        return;
    const Palette &palette = currentPalette();
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring lies 2 outside the body, so its radius grows by 2 to stay parallel to the corner.
    const qreal radius = tileCorner * std::max(_fields.zoom, 0.7) + 2;
    painter.setPen(QPen(palette.color(palette.primary), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(
        geometry::crisp(body.adjusted(-2, -2, 2, 2), 2, ratioOf(painter)), radius, radius);
}

// --- PanelBoard ---------------------------------------------------------------------------

PanelBoard::PanelBoard(QList<BoardRowFields> rows, Drawing drawing, RowSeen rowKey, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"panelBoard"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, gap::tiny, 0, gap::tiny);
    // The one pixel between rows is where paintEvent draws its rule, just above the top of each
    // row but the first. Changing one means changing the other.
    column->setSpacing(1);
    for (BoardRowFields &fields : rows) {
        auto *row = new BoardRow(std::move(fields), drawing, this);
        // Called before the append, so the size is still the index of this row.
        if (rowKey)
            rowKey(int(_rows.size()), row);
        _rows.append(row);
        column->addWidget(row);
    }
    if (_rows.isEmpty())
        setMinimumHeight(2 * gap::large);
}

QList<ModuleTile *> PanelBoard::tiles() const
{
    return findChildren<ModuleTile *>();
}

QWidget *PanelBoard::row(int index) const
{
    return index >= 0 && index < _rows.size() ? _rows.at(index) : nullptr;
}

void PanelBoard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSurface(painter, QRectF(rect()));
    const Palette &palette = currentPalette();
    // The rules between rows are filled as the one-pixel lines they are, with the square ends
    // of a pen: stroking them costs the board as much as its surface.
    const QColor rule = palette.color(palette.line);
    for (qsizetype index = 1; index < _rows.size(); ++index) {
        const qreal y = _rows.at(index)->geometry().top() - 1;
        painter.fillRect(QRectF(boardPadding - 0.5, y, width() - 2 * boardPadding + 1, 1), rule);
    }
}

// --- RowCard ------------------------------------------------------------------------------

namespace {

// The framed surface under the unplaced tiles.
class TileShelf : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintSurface(painter, QRectF(rect()));
    }
};

} // namespace

RowCard::RowCard(const QString &title, const QString &hint, QList<EntityPtr> modules,
    Drawing drawing, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"rowCard"_s);
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(gap::large, gap::medium, gap::large, gap::large);
    column->setSpacing(gap::small);
    auto *header = new QHBoxLayout;
    header->setSpacing(gap::small);
    QLabel *titleLabel = plainLabel(title, TextStyle::titleMedium, this);
    titleLabel->setObjectName(u"rowCardTitle"_s);
    header->addWidget(titleLabel);
    QLabel *count = mutedLabel(module_face::cardCount(modules.size()), this);
    count->setObjectName(u"rowCardCount"_s);
    header->addWidget(count);
    header->addStretch(1);
    column->addLayout(header);
    QLabel *hintLabel = mutedLabel(hint, this);
    hintLabel->setWordWrap(true);
    column->addWidget(hintLabel);

    auto *shelf = new TileShelf(this);
    auto *shelfColumn = new QVBoxLayout(shelf);
    shelfColumn->setContentsMargins(gap::small, gap::small, gap::small, gap::small);
    auto *scroll = new RailScroll;
    auto *line = new RailLine(drawing.zoom, false, scroll->viewport());
    // No rail, button or hint: the shelf paints the surface behind the tiles.
    line->hold(tilesOf(modules, drawing, line), nullptr, nullptr);
    scroll->hold(line);
    shelfColumn->addWidget(scroll);
    column->addWidget(shelf);
}

QList<ModuleTile *> RowCard::tiles() const
{
    return findChildren<ModuleTile *>();
}

// --- Legend -------------------------------------------------------------------------------

namespace {

class LegendEntry : public QWidget {
public:
    explicit LegendEntry(module_face::LegendItem item, QWidget *parent)
        : QWidget(parent)
        , _item(std::move(item))
    {
        setObjectName(u"legendItem"_s);
        setAccessibleName(_item.label);
        QFont font = interfaceFont(12.5);
        font.setItalic(_item.italic);
        setFont(font);
    }
    QSize sizeHint() const override
    {
        // The lead and the text rounded up, with one spare pixel so that the last letter is not
        // cut: 20 + 80.3 gives 101 + 1 = 102. The height is at least the 16 of an icon.
        const QFontMetricsF metrics(font());
        return { int(std::ceil(lead() + metrics.horizontalAdvance(_item.label))) + 1,
            int(std::ceil(std::max<qreal>(metrics.height(), 16))) };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        using Mark = module_face::LegendItem::Mark;
        const Palette &palette = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal middle = height() / 2.0;
        switch (_item.mark) {
        case Mark::swatch:
            painter.fillRect(geometry::crisp(QRectF(0, middle - 3, 14, 6), 0, ratioOf(painter))
                                 .adjusted(-0.5, -0.5, 0.5, 0.5),
                _item.color);
            break;
        case Mark::room:
        case Mark::warning:
            paintIcon(painter, QRectF(0, middle - 8, 16, 16),
                _item.mark == Mark::room ? u"meeting_room" : u"warning", _item.color);
            break;
        case Mark::none:
            break;
        }
        painter.setPen(palette.color(palette.muted));
        painter.setFont(font());
        painter.drawText(
            QRectF(lead(), 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, _item.label);
    }

private:
    qreal lead() const
    {
        using Mark = module_face::LegendItem::Mark;
        // Both kinds of mark come to 20 with their gap, so the labels after a mark start at the
        // same distance; an entry without a mark starts at 0.
        switch (_item.mark) {
        case Mark::swatch:
            return 14 + 6;
        case Mark::room:
        case Mark::warning:
            return 16 + 4;
        case Mark::none:
            return 0;
        }
        return 0;
    }

    module_face::LegendItem _item;
};

} // namespace

Legend::Legend(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"panelLegend"_s);
    auto *flow = new FlowLayout(this, gap::large, gap::tiny);
    flow->setContentsMargins(0, 0, 0, 0);
    // The items and their colours are taken from the palette once, when the legend is built, and
    // each is moved into its entry.
    for (module_face::LegendItem &item : module_face::legend(currentPalette()))
        flow->addWidget(new LegendEntry(std::move(item), this));
}

} // namespace toravel::panel_drawing
