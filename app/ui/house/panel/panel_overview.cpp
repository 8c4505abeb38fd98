/*
 * Draws a board in miniature: a header with a fold button, then a numbered line for each row whose
 * modules are small painted boxes. The constructor makes only the header; the first show while
 * open makes the lines, and place() then turns the modules' slot widths into rectangles and hands
 * each line its own. A press, Tab or the side arrows set which box of a line is current, and the
 * click that follows opens that box's module, or reports the row when no box is current. New
 * records and search results come in through restate(), which updates the boxes without making
 * them again.
 */
#include "ui/house/panel/panel_overview.h"

#include "core/data_values.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/spoken.h"
#include "ui/components/text_lines.h"
#include "ui/components/tiles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace toravel::panel_drawing {

namespace geometry = panel_geometry;

namespace {

// The box's mark shrinks from this size until it fits.
constexpr qreal markSize = 11;

QFont markFont(qreal size)
{
    return interfaceFont(size, QFont::ExtraBold);
}

qreal overviewPixelRatio(const QPainter &painter)
{
    // Counts as a ratio of 1 while the painter has no device.
    return painter.device() ? painter.device()->devicePixelRatioF() : 1;
}

// One module in a line: a small box with its strip and its mark.
struct OverviewBox {
    EntityPtr module;
    QColor color;
    bool dimmed = false;
    bool found = false;
    QString mark;
    QFont font = markFont(markSize); // the mark's, fitted to the box
    // Null until the first place(); a box without a place is neither painted nor found under the
    // pointer.
    QRect place; // in the line
};

// One row of the overview: its number, then the boxes of its modules. A tap on a box opens
// its module; a tap beside them shows the row. The focus stops on the line, then on each box.
class OverviewLine : public QAbstractButton, public SpokenRows {
public:
    // `index` counts from 0 and the number drawn from 1. The marks are read from the modules here
    // but fitted later, by place(), once the boxes have a width.
    OverviewLine(int index, const QString &label, QList<OverviewBox> boxes, ModuleAction onTap,
        std::function<void()> onRow, QWidget *parent)
        : QAbstractButton(parent)
        , _number(QString::number(index + 1))
        , _boxes(std::move(boxes))
        , _onTap(std::move(onTap))
    {
        setObjectName(u"overviewLine"_s);
        listen();
        setAccessibleName(module_face::overviewRowName(label));
        setFixedHeight(int(geometry::overviewLineHeight));
        setCursor(Qt::PointingHandCursor);
        for (OverviewBox &box : _boxes)
            box.mark = module_face::overviewMark(*box.module);
        // One click signal serves the mouse, the keyboard and the row itself: whatever moved
        // `_current` before the click decides what it opens.
        connect(this, &QAbstractButton::clicked, this, [this, onRow = std::move(onRow)] {
            if (_current < 0) {
                if (onRow)
                    onRow();
                return;
            }
            // Goes the same way as a reader's press, so that both open the module alike; the
            // second argument is ignored there.
            pressSpoken(_current, -1);
        });
    }

    qsizetype boxCount() const { return _boxes.size(); }
    // An index outside the boxes gives a null rectangle, through the default box that value()
    // returns.
    QRect boxRect(qsizetype index) const { return _boxes.value(index).place; }

    // The places of the boxes, from the overview's layout; each mark is fitted to its box.
    void place(const QList<QRectF> &places)
    {
        // Stops at the shorter of the two lists; a box without a new place keeps the one it had.
        for (qsizetype each = 0; each < _boxes.size() && each < places.size(); ++each) {
            OverviewBox &box = _boxes[each];
            const QRectF &at = places.at(each);
            // Both edges are rounded and the width taken from them, rather than rounding the width
            // itself. Two boxes that meet at 34.6, one from 22 and one up to 47.2, get widths of
            // 13 and 12 and meet at 35, with neither a gap nor an overlap.
            const int left = qRound(at.left());
            const QRect place(
                left, 0, qRound(at.right()) - left, int(geometry::overviewLineHeight));
            // The font depends on the mark and the width alone, so a box that only moves keeps its
            // own.
            if (place.width() != box.place.width())
                fitMark(box, place.width());
            box.place = place;
        }
        update();
    }

    // Boxes are matched by the id of the record they hold. An id absent from `modules` leaves its
    // box as it was, colour and marks of the search included. Places are not touched: a change of
    // width needs place().
    void restate(const QHash<QString, EntityPtr> &modules, const ProtectorColors &colors,
        const ModuleTest &found, const ModuleTest &dimmed)
    {
        const Palette &palette = currentPalette();
        for (qsizetype index = 0; index < _boxes.size(); ++index) {
            OverviewBox &box = _boxes[index];
            const EntityPtr module = modules.value(box.module->id());
            if (!module)
                continue;
            // The mark is read and fitted again only for a replaced record. The colour and the two
            // flags below are set in either case, since the theme or the search can change while
            // the record stays the same.
            if (module != box.module) {
                box.module = module;
                box.mark = module_face::overviewMark(*module);
                fitMark(box, box.place.width());
            }
            box.color = moduleColor(palette, *module, colors);
            // An unset test counts as false.
            box.dimmed = dimmed && dimmed(*module);
            box.found = found && found(*module);
        }
        // Whether a box is found is part of its spoken name, so a new search can change what a
        // reader should say.
        nameChanged(this);
        update();
    }

    // The reader's view: a list of the boxes, each pressed as the box is tapped.
    int spokenRowCount() const override { return int(_boxes.size()); }
    QString spokenName() const override { return accessibleName(); }
    QString spokenRowName(int row) const override
    {
        // `row` must be a valid box index here and in spokenRect(), as at() accepts no other;
        // pressSpoken() checks its own.
        const OverviewBox &box = _boxes.at(row);
        return module_face::overviewName(*box.module, box.found);
    }
    QString spokenRowDescription(int) const override { return {}; }
    bool spokenRowOpens(int) const override { return true; }
    int spokenButtonCount(int) const override { return 0; }
    QString spokenButtonName(int, int) const override { return {}; }
    bool spokenButtonEnabled(int, int) const override { return true; }
    QRect spokenRect(int row, int) const override { return _boxes.at(row).place; }
    bool spokenFocus(int row, int) const override { return row == _current; }
    void pressSpoken(int row, int) override
    {
        // A row out of range, such as the -1 of the line itself, does nothing.
        if (_onTap && row >= 0 && row < _boxes.size())
            _onTap(*_boxes.at(row).module);
    }
    // Constant, because boxes are neither added nor removed once the line is made; restate() only
    // changes what they hold.
    quint64 spokenRowsVersion() const override { return 1; }

protected:
    void nextCheckState() override { }

    bool event(QEvent *event) override
    {
        // The boxes are no widgets and have no tooltips of their own, so the line answers for the
        // one under the pointer.
        if (event->type() == QEvent::ToolTip) {
            const auto *help = static_cast<QHelpEvent *>(event);
            const int index = boxAt(help->pos());
            if (index < 0) {
                QToolTip::hideText();
                event->ignore();
                return true;
            }
            const OverviewBox &box = _boxes.at(index);
            // Given the box's rectangle, Qt hides the tip once the pointer leaves it, so the tip
            // of one box does not linger over the next.
            QToolTip::showText(
                help->globalPos(), titleText(*box.module).toHtmlEscaped(), this, box.place);
            return true;
        }
        return QAbstractButton::event(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Set before the base class handles the press: the click comes on release and reads
        // `_current`. A press beside the boxes sets -1, which makes the click one on the row.
        focusOn(boxAt(event->position().toPoint()));
        QAbstractButton::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Return and Enter press a box that has the focus; on the line itself they are left to the
        // base class, like the other keys.
        if (_current >= 0 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
            click();
        else
            QAbstractButton::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // Tab comes in on the line itself and Shift+Tab on its last box, so both directions pass
        // the same stops. Without boxes, 0 - 1 gives -1, the line again. For other reasons, such
        // as a mouse press, the current box stays as set.
        if (event->reason() == Qt::TabFocusReason)
            focusOn(-1);
        else if (event->reason() == Qt::BacktabFocusReason)
            focusOn(int(_boxes.size()) - 1);
        QAbstractButton::focusInEvent(event);
    }

    // Tab and the side arrows go through the boxes before they leave the line.
    bool focusNextPrevChild(bool next) override
    {
        if (hasFocus()) {
            // With three boxes the stops are -1, 0, 1 and 2. Going forward from 2 gives 3, and
            // back from -1 gives -2: both are out of range, and the focus leaves the line.
            const int to = _current + (next ? 1 : -1);
            if (to >= -1 && to < _boxes.size()) {
                focusOn(to);
                return true;
            }
        }
        return QAbstractButton::focusNextPrevChild(next);
    }

    void paintEvent(QPaintEvent *event) override
    {
        const Palette &palette = currentPalette();
        QPainter painter(this);
        painter.setPen(palette.color(palette.muted));
        painter.setFont(interfaceFont(11, QFont::Bold));
        painter.drawText(
            QRectF(0, 0, geometry::overviewNumberColumn, height()), Qt::AlignCenter, _number);
        if (_boxes.isEmpty()) {
            painter.setFont(interfaceFont(12));
            painter.drawText(QRectF(geometry::overviewNumberColumn + 4, 0, width(), height()),
                Qt::AlignVCenter | Qt::AlignLeft, u"vide"_s);
        }
        // The ring goes around the whole line only while no box is current; otherwise paintBox()
        // marks the box instead.
        if (hasFocus() && _current < 0) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(palette.color(palette.primary), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(
                geometry::crisp(QRectF(rect()), 2, overviewPixelRatio(painter)), 4, 4);
        }
        for (qsizetype index = 0; index < _boxes.size(); ++index) {
            const OverviewBox &box = _boxes.at(index);
            // Boxes outside the area to repaint are skipped, as are those without a place yet.
            if (!box.place.isEmpty() && event->rect().intersects(box.place))
                paintBox(painter, box, hasFocus() && index == _current);
        }
    }

private:
    int boxAt(QPoint at) const
    {
        // Returns -1 for a point in the number column, between boxes or after the last one.
        for (qsizetype index = 0; index < _boxes.size(); ++index) {
            if (_boxes.at(index).place.contains(at))
                return int(index);
        }
        return -1;
    }

    void focusOn(int index)
    {
        if (index == _current)
            return;
        _current = index;
        update();
        // Moving between boxes stays within one widget, so Qt sees no change of focus and the
        // reader has to be told here. Nothing is sent while the line lacks the focus.
        if (QAccessible::isActive() && hasFocus()) {
            QAccessibleEvent focused(this, QAccessible::Focus);
            QAccessible::updateAccessibility(&focused);
        }
    }

    static void fitMark(OverviewBox &box, int width)
    {
        // Every box of every line is fitted at each width the overview takes, most of them
        // with a mark and a width already fitted: the size found is kept.
        QHash<std::pair<QString, int>, qreal> &sizes = fittedSizes();
        const std::pair<QString, int> key { box.mark, width };
        if (const auto found = sizes.constFind(key); found != sizes.constEnd()) {
            box.font = markFont(*found);
            return;
        }
        // The mark is painted in an area 2 pixels narrower than the box and keeps 2 more free: in
        // a box 30 wide it may take 26.
        const qreal room = width - 2;
        qreal size = markSize;
        QFont font = markFont(size);
        // Goes down from 11 by half steps, at most twelve of them, and stops at 5 even if the mark
        // is still too wide; paintBox() then clips what sticks out.
        while (size > 5 && textWidth(box.mark, font) > room - 2) {
            size -= 0.5;
            font = markFont(size);
        }
        // Keeps the store bounded. Clearing it costs only new measurements, since each box holds a
        // copy of its font.
        if (sizes.size() >= 4096)
            sizes.clear();
        sizes.insert(key, size);
        box.font = font;
    }

    // The sizes the marks were fitted at, by mark and width; forgotten when the fonts change.
    static QHash<std::pair<QString, int>, qreal> &fittedSizes()
    {
        static QHash<std::pair<QString, int>, qreal> sizes;
        // A static's initialiser runs once, so one connection is made however many boxes ask for
        // the sizes.
        static const bool watching = [] {
            if (qApp)
                QObject::connect(
                    qApp, &QGuiApplication::fontDatabaseChanged, qApp, [] { sizes.clear(); });
            return true;
        }();
        Q_UNUSED(watching);
        return sizes;
    }

    // Painted as a box of its own would be: clipped to its place, from its own corner.
    static void paintBox(QPainter &painter, const OverviewBox &box, bool focused)
    {
        const Palette &palette = currentPalette();
        const module_face::Look look
            = module_face::overviewLook(palette, *box.module, box.color, box.found);
        // One painter draws all the boxes of a line: the clip, the offset and the opacity set here
        // must be undone before the next.
        painter.save();
        // The place is in the line's coordinates, so the clip has to be set before the painter is
        // moved to the box's corner.
        painter.setClipRect(box.place);
        painter.translate(box.place.topLeft());
        const QSize size = box.place.size();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(box.dimmed ? geometry::overviewDimmedOpacity : 1);
        // Worked out for a pen of 1 even when the focus pen of 2 is used, so that the outline does
        // not shift as the focus passes.
        const QRectF frame
            = geometry::crisp(QRectF(QPointF(0, 0), QSizeF(size)), 1, overviewPixelRatio(painter));
        QPainterPath outline;
        outline.addRoundedRect(frame, 3, 3);
        painter.fillPath(outline, look.background);
        painter.save();
        // The strip is the same rounded outline filled again under a clip of its top 5 pixels, so
        // it follows the corners. Intersecting keeps the box's own clip in force; the inner save
        // and restore lift the strip's clip before the border is drawn.
        painter.setClipRect(
            QRectF(0, 0, size.width(), geometry::overviewStripHeight), Qt::IntersectClip);
        painter.fillPath(outline, box.color);
        painter.restore();
        painter.setPen(
            QPen(focused ? palette.color(palette.primary) : look.border, focused ? 2 : 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 3, 3);
        if (!box.mark.isEmpty()) {
            const QRectF area(1, geometry::overviewStripHeight, size.width() - 2,
                size.height() - geometry::overviewStripHeight);
            // Italic is put on a copy: it comes from the look, worked out at each painting, while
            // the fitted font stays with the box.
            QFont font = box.font;
            font.setItalic(look.italic);
            painter.setFont(font);
            painter.setPen(look.text);
            painter.drawText(area, Qt::AlignCenter, box.mark);
        }
        painter.restore();
    }

    QString _number;
    QList<OverviewBox> _boxes;
    ModuleAction _onTap;
    int _current = -1; // the box with the focus; -1 for the line itself
};

// An unchecked cast, sound because build() alone fills `_lines` and puts only OverviewLine objects
// in it. The header cannot name that type, which is local to this source.
OverviewLine *lineOf(QAbstractButton *line)
{
    return static_cast<OverviewLine *>(line);
}

} // namespace

PanelOverview::PanelOverview(Fields fields, QWidget *parent)
    : QFrame(parent)
    , _fields(std::move(fields))
{
    setObjectName(u"panelOverview"_s);
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(gap::medium, gap::small, gap::medium, gap::small);
    column->setSpacing(gap::tiny);
    auto *header = new QHBoxLayout;
    QLabel *title = plainLabel(u"Vue d’ensemble"_s, TextStyle::labelLarge, this);
    header->addWidget(title);
    header->addStretch(1);
    _toggle = makeIconButton(_fields.open ? u"expand_less"_s : u"expand_more"_s,
        module_face::overviewToggleTip(_fields.open), u"overviewToggle"_s, this);
    // A click only tells the owner. `open` does not change here, so folding or unfolding takes a
    // new overview made with the other value.
    connect(_toggle, &QAbstractButton::clicked, this, [onToggle = _fields.onToggle] {
        if (onToggle)
            onToggle();
    });
    header->addWidget(_toggle);
    column->addLayout(header);
}

// Comes again at each later show; build() then returns at once, keeping the lines already made.
void PanelOverview::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    build();
}

void PanelOverview::build()
{
    // Made only once the overview shows, which it does only when the board is wider than the
    // page.
    if (!_fields.open || _body)
        return;
    _body = new QWidget(this);
    auto *lines = new QVBoxLayout(_body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(gap::tiny);
    const Palette &palette = currentPalette();
    for (qsizetype index = 0; index < _fields.rows.size(); ++index) {
        const Row &row = _fields.rows.at(index);
        QList<OverviewBox> boxes;
        for (const EntityPtr &module : row.modules) {
            // The mark is left out here: the line's constructor reads it from the module.
            OverviewBox box;
            box.module = module;
            box.color = moduleColor(palette, *module, _fields.colors);
            box.dimmed = _fields.dimmed && _fields.dimmed(*module);
            box.found = _fields.found && _fields.found(*module);
            boxes.append(std::move(box));
        }
        auto *line = new OverviewLine(
            int(index), row.label, std::move(boxes), _fields.onTap,
            [onRow = _fields.onRow, index] {
                if (onRow)
                    onRow(int(index));
            },
            _body);
        _lines.append(line);
        lines->addWidget(line);
    }
    layout()->addWidget(_body);
    // A child made while its parent is already showing is not shown along with it.
    _body->show();
    // Resizes that came before the lines existed were skipped by place(), so the first layout is
    // done here.
    place();
}

int PanelOverview::expectedHeight() const
{
    if (_body || !_fields.open || _fields.rows.isEmpty())
        return sizeHint().height();
    // The lines under the header, a gap above each.
    const auto lines = int(_fields.rows.size());
    // Three rows add 3 × 42 = 126 pixels and three gaps: one between the header and the first
    // line, two between the lines. Once the lines are made, the size hint counts them itself.
    return sizeHint().height() + lines * (int(geometry::overviewLineHeight) + gap::tiny);
}

// Null while the lines are not made, and for a row or an index that does not exist.
QRect PanelOverview::boxRect(int row, int index) const
{
    return row >= 0 && row < _lines.size() ? lineOf(_lines.at(row))->boxRect(index) : QRect();
}

void PanelOverview::restate(const QHash<QString, EntityPtr> &modules, const ProtectorColors &colors,
    const ModuleTest &found, const ModuleTest &dimmed)
{
    // Kept here as well as passed on, so that lines made later start from the present records,
    // colours and tests.
    _fields.colors = colors;
    _fields.found = found;
    _fields.dimmed = dimmed;
    for (Row &row : _fields.rows) {
        // A module without a newer record keeps the one it has, so no entry becomes null.
        for (EntityPtr &module : row.modules)
            module = modules.value(module->id(), module);
    }
    for (QAbstractButton *line : std::as_const(_lines))
        lineOf(line)->restate(modules, colors, found, dimmed);
}

void PanelOverview::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    place();
}

void PanelOverview::place()
{
    if (!_body)
        return;
    QList<QList<qint64>> slots;
    for (const Row &row : std::as_const(_fields.rows)) {
        QList<qint64> widths;
        for (const EntityPtr &module : row.modules)
            widths.append(widthOf(*module));
        slots.append(widths);
    }
    // Both the frame's own margins and its layout's lie outside the lines, so both come off the
    // width shared out among the slots.
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    _layout = geometry::overviewLayout(slots, width() - margins.left() - margins.right());
    // Relies on `_lines`, the rows and the layout's lists having the same order and number:
    // build() makes one line a row, and restate() leaves the rows' number alone.
    for (qsizetype index = 0; index < _lines.size(); ++index)
        lineOf(_lines.at(index))->place(_layout.boxes.at(index));
}

} // namespace toravel::panel_drawing
