#include "ui/records/todo_list.h"

#include "core/data_values.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/round_icon_button.h"
#include "ui/components/tiles.h"
#include "ui/records/record_routing.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>

#include <algorithm>

namespace toravel::records {

using namespace Qt::StringLiterals;
using namespace item_tile;

namespace {

// Between two rows, as between the widgets of a card's column.
constexpr int todoRowSpacing = gap::tiny;
constexpr int todoButtonSide = RoundIconButton::side;

QFont todoHeadingFont()
{
    return interfaceFont(13, QFont::Bold);
}

// What names a to-do from one refresh to the next, its date aside: postponed, it is the same.
QString todoKeyOf(const Todo &todo)
{
    const QString id = todo.entity()->id();
    if (todo.care())
        return u"care:"_s + id + u':' + *todo.care();
    // The label is part of the key along with the id, so an upkeep that is renamed counts as a new
    // row.
    if (todo.upkeep())
        return u"upkeep:"_s + id + u':' + dataText(*todo.upkeep(), "id") + u':'
            + dataText(*todo.upkeep(), "label");
    // One key per record and deadline type. Two deadlines of one type on a record would share a
    // key, and the model could then no longer insert or remove rows around them one run at a time.
    if (todo.deadline())
        return u"deadline:"_s + id + u':' + QString::number(int(todo.deadline()->type));
    return u"task:"_s + id;
}

int todoButtonCount(const TodoRow &row)
{
    // Each test adds 0 or 1, so the count is 0, 1 or 2. A greyed done button counts, as it still
    // takes up its place.
    return int(row.look.postpone) + int(row.look.done != TodoDone::none);
}

bool todoRowOpens(const TodoRow &row)
{
    return !row.isHeading() && row.record != nullptr;
}

bool todoChevron(const TodoRow &row)
{
    // The chevron stands where the buttons would, so a row with either button goes without it.
    return todoRowOpens(row) && todoButtonCount(row) == 0;
}

int todoTextsLeft()
{
    return tileMargins.left() + badgeSize + tileSpacing;
}

int todoTextsWidth(const TodoRow &row, int width)
{
    // The texts stop before what stands at the end of the tile: with two buttons, the right
    // margin, one spacing and two button sides are taken off. The result is at least 1, so a very
    // narrow list does not ask for texts of zero or negative width.
    int right = tileMargins.right();
    if (const int buttons = todoButtonCount(row))
        right += tileSpacing + buttons * todoButtonSide;
    else if (todoChevron(row))
        right += chevronSize + tileSpacing;
    return std::max(1, width - todoTextsLeft() - right);
}

int todoTextHeight(const TodoRowsModel &model, int index, int width)
{
    return textsHeight(model.titleLines(index), model.subtitleLines(index), width);
}

// The row's own height at a width of the list, the gap under it excluded.
int todoContentHeight(const TodoRowsModel &model, int index, int width)
{
    const TodoRow &row = model.row(index);
    if (row.isHeading()) {
        const TextLines &heading = model.titleLines(index);
        // Measured over the width that paintHeading leaves to the text, a small gap on each side.
        // The two must change together, or a heading is painted in a box of the wrong height.
        return row.headingGap + heading.heightAt(width - 2 * gap::small);
    }
    // The tallest of badge, texts and buttons decides the height, so a row with short texts does
    // not cut its buttons.
    int inner = std::max(badgeSize, todoTextHeight(model, index, todoTextsWidth(row, width)));
    if (todoButtonCount(row) > 0)
        inner = std::max(inner, todoButtonSide);
    return inner + tileMargins.top() + tileMargins.bottom();
}

// Where a button stands in a tile: side by side at its end, in the middle of its height.
QRect todoButtonRect(const TodoRow &row, const QRect &tile, TodoPart part)
{
    const int count = todoButtonCount(row);
    int index = -1;
    if (part == TodoPart::postpone && row.look.postpone)
        index = 0;
    else if (part == TodoPart::done && row.look.done != TodoDone::none)
        index = count - 1;
    // A part the row does not have gives an empty rectangle, which contains no point and so takes
    // no click.
    if (index < 0)
        return {};
    const QRect inner = tile.marginsRemoved(tileMargins);
    // QRect::right() is the last pixel inside, hence the + 1. With two buttons of side 40 and an
    // end at 300, postpone starts at 300 - 2 * 40 = 220 and done at 260. A single button of either
    // kind starts at 260.
    const int left = inner.right() + 1 - (count - index) * todoButtonSide;
    return { left, inner.top() + (inner.height() - todoButtonSide) / 2, todoButtonSide,
        todoButtonSide };
}

// Each row as the tile of a to-do, or as a heading.
class TodoRowDelegate : public MeasuredRowDelegate<TodoList> {
public:
    using MeasuredRowDelegate::MeasuredRowDelegate;

protected:
    void paintRow(QPainter &painter, const QStyleOptionViewItem &option, int index) const override
    {
        const TodoRowsModel &model = *list().rows();
        const TodoRow &row = model.row(index);
        const Palette &palette = currentPalette();
        const int width = option.rect.width();
        // The row's rectangle also holds the gap under it. Cutting the box to the content height
        // keeps the gap out of the highlight and out of the vertical centring.
        const QRect box(
            option.rect.topLeft(), QSize(width, todoContentHeight(model, index, width)));
        if (row.isHeading())
            paintHeading(painter, model.titleLines(index), row, box);
        else
            paintTile(painter, option, index, box, palette);
    }

private:
    static void paintHeading(
        QPainter &painter, const TextLines &text, const TodoRow &row, const QRect &box)
    {
        const Palette &palette = currentPalette();
        painter.setPen(palette.color(row.lateHeading ? palette.danger : palette.muted));
        const QRect place = box.adjusted(gap::small, row.headingGap, -gap::small, 0);
        text.paint(painter, place);
    }

    void paintTile(QPainter &painter, const QStyleOptionViewItem &option, int index,
        const QRect &tile, const Palette &palette) const
    {
        const TodoRowsModel &model = *list().rows();
        const TodoRow &row = model.row(index);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool listFocused = option.state & QStyle::State_HasFocus;
        // focusedPart names a part but no row. The focus state, which an item view sets for its
        // current item, tells which row it applies to.
        const bool rowFocused = listFocused && list().focusedPart() == TodoPart::row;
        const TodoPart hovered = list().hoveredPart(index);
        const TodoPart pressed = list().pressedPart(index);
        // Hovering a button lights the row too, but only a press on the row itself gives it the
        // selected colour. A row that opens nothing has no highlight.
        if (todoRowOpens(row) && (hovered != TodoPart::none || rowFocused)) {
            painter.setPen(rowFocused ? QPen(palette.color(palette.primary), 1.5) : Qt::NoPen);
            painter.setBrush(
                palette.color(pressed == TodoPart::row ? palette.selected : palette.highlight));
            // One pixel inside the tile, so that the 1.5 pixel focus outline, centred on this
            // edge, is not cut off.
            painter.drawRoundedRect(QRectF(tile).adjusted(1, 1, -1, -1), rowRadius, rowRadius);
        }
        IconBadge::paint(painter,
            QPointF(tile.left() + tileMargins.left(), tile.top() + tileMargins.top()),
            { row.look.icon, {}, {}, row.look.domain, badgeSize });

        const QRect inner = tile.marginsRemoved(tileMargins);
        paintTexts(painter,
            QRect(tile.left() + todoTextsLeft(), inner.top(), todoTextsWidth(row, tile.width()),
                inner.height()),
            model.titleLines(index), model.subtitleLines(index),
            palette.color(row.look.late ? palette.danger : palette.muted));
        if (todoChevron(row)) {
            paintIcon(painter,
                QRectF(inner.right() + 1 - chevronSize,
                    tile.top() + (tile.height() - chevronSize) / 2.0, chevronSize, chevronSize),
                u"chevron_right", palette.color(palette.muted));
        }
        // The colour comes as a pointer to a Palette member, read from the palette in use. Hover
        // and press each name a single part of the row, so at most one button is lit and one is
        // down.
        const auto button
            = [&](TodoPart part, QStringView name, QRgb Palette::*color, int size, bool enabled) {
                  const bool focused = listFocused && list().focusedPart() == part;
                  RoundIconButton::paint(painter, todoButtonRect(row, tile, part),
                      icon(name, palette.color(palette.*color)), QSize(size, size),
                      { .enabled = enabled,
                          .lit = hovered == part,
                          .down = pressed == part,
                          .focused = focused });
              };
        if (row.look.postpone)
            button(TodoPart::postpone, u"snooze", &Palette::muted, 24, true);
        if (row.look.done != TodoDone::none) {
            button(TodoPart::done, u"radio_button_unchecked", &Palette::primary, 26,
                row.look.doneEnabled);
        }
    }

    const TodoList *_list;
};

} // namespace

// --- Rows ------------------------------------------------------------------------------------

TodoRow TodoRow::headingRow(QString key, QString text, int gap, bool late)
{
    TodoRow row;
    // The prefixes keep headings, to-dos and records apart, as the model needs unique keys to
    // change rows one run at a time.
    row.key = u"heading:"_s + key;
    row.heading = std::move(text);
    row.headingGap = gap;
    row.lateHeading = late;
    return row;
}

TodoRow TodoRow::todoRow(const PageContext &page, const Todo &todo, bool showPlace)
{
    return todoRow(page, todo, page.today(), showPlace);
}

TodoRow TodoRow::todoRow(
    const PageContext &page, const Todo &todo, const QDateTime &today, bool showPlace)
{
    TodoRow row;
    row.key = todoKeyOf(todo);
    row.look = todoLook(page, todo, showPlace, today);
    row.todo = todo;
    row.record = todo.entity();
    return row;
}

TodoRow TodoRow::recordRow(EntityPtr record, TodoLook look)
{
    TodoRow row;
    // Here the date is part of the key, unlike that of a to-do, so a record moved to another date
    // becomes a new row. The key is built before `record` is moved away below.
    row.key = u"record:"_s + record->id() + u'/' + record->text("date");
    row.look = std::move(look);
    row.record = std::move(record);
    return row;
}

// --- Model -----------------------------------------------------------------------------------

TodoRowsModel::Kept::Kept(TodoRow row)
    : fields(std::move(row))
    , title(fields.isHeading() ? fields.heading : fields.look.title,
          fields.isHeading() ? todoHeadingFont() : interfaceFont(15, QFont::DemiBold),
          fields.isHeading() ? 1 : titleLineCount)
    , subtitle(fields.look.subtitle, interfaceFont(13), subtitleLineCount)
{
}

// Covers a refresh with the same keys in the same order: the rows whose fields differ are replaced
// and announced one by one, so an unchanged list repaints nothing. Returns false with nothing
// touched when the keys differ. Replaced rows are moved out of `rows`, so the caller must not read
// it after a true result.
bool TodoRowsModel::changeInPlace(QList<TodoRow> &rows)
{
    const bool sameKeys = rows.size() == _rows.size()
        && std::equal(rows.cbegin(), rows.cend(), _rows.cbegin(),
            [](const TodoRow &next, const Kept &now) { return next.key == now.fields.key; });
    if (!sameKeys)
        return false;
    for (int index = 0; index < rows.size(); ++index) {
        if (rows.at(index) == _rows.at(index).fields)
            continue;
        // Rebuilt as a whole, because the title and subtitle of a Kept are made from the fields in
        // its constructor.
        _rows[index] = Kept(std::move(rows[index]));
        Q_EMIT dataChanged(this->index(index), this->index(index));
    }
    return true;
}

// Reaches the new list by removing and inserting runs, which lets the view follow its current row,
// where a reset would lose it. It needs unique keys on both sides and an unchanged order among the
// rows that stay. Both are checked before the first change, so a false result leaves the model as
// it was.
bool TodoRowsModel::removeAndInsert(QList<TodoRow> &rows)
{
    QSet<QString> next;
    for (const TodoRow &row : std::as_const(rows))
        next.insert(row.key);
    QSet<QString> now;
    for (const Kept &row : std::as_const(_rows))
        now.insert(row.fields.key);
    // A set drops repeats, so one smaller than its list means that a key occurs twice.
    if (next.size() != rows.size() || now.size() != _rows.size())
        return false;
    // The rows that stay must keep their order.
    QStringList staying;
    for (const Kept &row : std::as_const(_rows)) {
        if (next.contains(row.fields.key))
            staying.append(row.fields.key);
    }
    // Walks the staying keys in their old order as the new list is read. From A B C to A C B, the
    // second row should be B but is C, so the function gives up.
    qsizetype at = 0;
    for (const TodoRow &row : std::as_const(rows)) {
        if (now.contains(row.key) && (at >= staying.size() || staying.at(at++) != row.key))
            return false;
    }
    // Each run of rows gone, or of rows new, is told at once.
    for (int last = int(_rows.size()) - 1; last >= 0; --last) {
        if (next.contains(_rows.at(last).fields.key))
            continue;
        // Working from the end keeps the indexes still to visit valid. With B and C gone from A B
        // C D, `last` stops at 2, `first` goes back to 1, rows 1 to 2 are removed and the loop
        // goes on at 0.
        int first = last;
        while (first > 0 && !next.contains(_rows.at(first - 1).fields.key))
            --first;
        beginRemoveRows({}, first, last);
        _rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }
    // The list's final length is known: grown row by row, it would leave up to half its
    // buffer unused and copy every row at each step, a list of thousands of rows at opening.
    _rows.reserve(rows.size());
    // Working forward, the rows before `first` are already in place, so an index in `rows` is also
    // the place to insert at. From A D to A B C D, rows 1 to 2 are inserted at once and the loop
    // goes on at 3.
    for (int first = 0; first < rows.size(); ++first) {
        if (now.contains(rows.at(first).key))
            continue;
        int last = first;
        while (last + 1 < rows.size() && !now.contains(rows.at(last + 1).key))
            ++last;
        beginInsertRows({}, first, last);
        // Passed without a move, since changeInPlace below still compares `rows` with what is
        // kept.
        for (int index = first; index <= last; ++index)
            _rows.insert(index, Kept(rows.at(index)));
        endInsertRows();
        first = last;
    }
    // The keys now match, so this call returns true after replacing the rows that stayed but whose
    // fields changed.
    return changeInPlace(rows);
}

void TodoRowsModel::setRows(QList<TodoRow> rows)
{
    // Goes up at each call, whichever way is taken below and even when the rows turn out to be
    // equal.
    ++_version;
    // From the lightest change to the heaviest: a reset is left for repeated keys or rows in
    // another order. A false result has moved nothing out of `rows`, so the reset can still use
    // them.
    if (changeInPlace(rows) || removeAndInsert(rows))
        return;
    beginResetModel();
    _rows.clear();
    _rows.reserve(rows.size());
    for (TodoRow &row : rows)
        _rows.append(Kept(std::move(row)));
    endResetModel();
}

int TodoRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: Qt may ask about a valid parent too, and a row has no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant TodoRowsModel::data(const QModelIndex &index, int role) const
{
    // Turns away an index that is invalid, out of range, of another model or with a parent, before
    // its row is used to read the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TodoRow &row = _rows.at(index.row()).fields;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.isHeading() ? row.heading : row.look.title;
    case Qt::AccessibleDescriptionRole:
        return row.look.subtitle;
    case KeyRole:
        return row.key;
    case HeadingRole:
        return row.isHeading();
    default:
        return {};
    }
}

Qt::ItemFlags TodoRowsModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    // Enabled but not selectable: the list shows where the keyboard is with its own focus outline,
    // not with a selection.
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// --- List ------------------------------------------------------------------------------------

TodoList::TodoList(PageContext page, QString name, QWidget *parent)
    : MeasuredRecordList(
        new TodoRowsModel, new TodoRowDelegate(this), TodoRowsModel::KeyRole, parent)
    , _page(std::move(page))
    , _name(std::move(name))
    , _model(static_cast<TodoRowsModel *>(model()))
{
    listen();
    setObjectName(u"todoList"_s);
    // Reached with Tab; a click takes the focus only on a row, not on its buttons.
    setFocusPolicy(Qt::TabFocus);
    // The row the keyboard was on may be gone.
    connect(_model, &QAbstractItemModel::modelReset, this, [this] {
        // Row numbers mean nothing after a reset. With _pressRow cleared, a press begun before it
        // ends without acting, as the release finds no pressed row.
        _hoverRow = _pressRow = -1;
        _focusPart = TodoPart::none;
    });
}

void TodoList::setRows(QList<TodoRow> rows)
{
    // Key and part are read before the model changes, because a reset clears both the current
    // index and _focusPart.
    const QString focusedKey = currentIndex().isValid()
        ? currentIndex().data(TodoRowsModel::KeyRole).toString()
        : QString();
    const TodoPart part = _focusPart;
    _model->setRows(std::move(rows));
    // After a refresh the keyboard stays on the same row where it still is.
    if (!focusedKey.isEmpty()
        && currentIndex().data(TodoRowsModel::KeyRole).toString() != focusedKey) {
        for (int row = 0; row < _model->rowCount(); ++row) {
            if (_model->row(row).key == focusedKey) {
                setCurrentIndex(_model->index(row));
                // The row may have lost that part, for instance when its done button is now
                // greyed; the focus then falls back to the row.
                _focusPart = partsOf(row).contains(part) ? part : TodoPart::row;
            }
        }
    }
}

int TodoList::rowHeightOf(int row) const
{
    const int content = todoContentHeight(*_model, row, viewport()->width());
    // The gap belongs to the row above it, so the last row has none.
    return row + 1 < _model->rowCount() ? content + todoRowSpacing : content;
}

int TodoList::leastHeightOf(const TodoRow &row)
{
    if (row.isHeading())
        return row.headingGap;
    return badgeSize + tileMargins.top() + tileMargins.bottom();
}

int TodoList::rowSpacing()
{
    return todoRowSpacing;
}

// The buttons drawn in a row, a greyed one included, in the order they stand. The spoken functions
// use a position in this list as the button's number, so the order matters to them.
QList<TodoPart> TodoList::buttonsOf(int row) const
{
    const TodoRow &fields = _model->row(row);
    QList<TodoPart> buttons;
    if (fields.look.postpone)
        buttons.append(TodoPart::postpone);
    if (fields.look.done != TodoDone::none)
        buttons.append(TodoPart::done);
    return buttons;
}

// What the keyboard can reach in a row, from start to end. A row outside the list gives an empty
// list, which nextPart relies on when it starts just before the first row or just after the last.
QList<TodoPart> TodoList::partsOf(int row) const
{
    if (row < 0 || row >= _model->rowCount())
        return {};
    const TodoRow &fields = _model->row(row);
    QList<TodoPart> parts;
    if (todoRowOpens(fields))
        parts.append(TodoPart::row);
    if (fields.look.postpone)
        parts.append(TodoPart::postpone);
    // A greyed button is not reached, as a disabled widget is not.
    if (fields.look.done != TodoDone::none && fields.look.doneEnabled)
        parts.append(TodoPart::done);
    return parts;
}

// In viewport coordinates and without the gap under the row. Empty for a row out of range or a
// button the row does not have.
QRect TodoList::partRect(int row, TodoPart part) const
{
    if (row < 0 || row >= _model->rowCount())
        return {};
    const QRect box = visualRect(_model->index(row));
    const QRect tile(
        box.topLeft(), QSize(box.width(), todoContentHeight(*_model, row, box.width())));
    if (part == TodoPart::row)
        return tile;
    return todoButtonRect(_model->row(row), tile, part);
}

// Buttons are tried before the row, whose rectangle covers them too. The gap between rows, and a
// row that does not open, give -1 and none outside the buttons, even though the view has an index
// there.
std::pair<int, TodoPart> TodoList::partAt(const QPoint &point) const
{
    const QModelIndex index = MeasuredRecordList::indexAt(point);
    if (!index.isValid())
        return { -1, TodoPart::none };
    const int row = index.row();
    for (const TodoPart button : buttonsOf(row)) {
        // A round button takes the clicks within its circle's square, as a widget does.
        if (partRect(row, button).contains(point))
            return { row, button };
    }
    if (todoRowOpens(_model->row(row)) && partRect(row, TodoPart::row).contains(point))
        return { row, TodoPart::row };
    return { -1, TodoPart::none };
}

TodoPart TodoList::hoveredPart(int row) const
{
    return row == _hoverRow ? _hoverPart : TodoPart::none;
}

TodoPart TodoList::pressedPart(int row) const
{
    // Shown as pressed only while the pointer is on the part where the press began: moving off
    // lifts it and coming back presses it again, in step with what the release will do.
    return row == _pressRow && row == _hoverRow && _hoverPart == _pressPart ? _pressPart
                                                                            : TodoPart::none;
}

void TodoList::updateRow(int row)
{
    // Takes -1 and rows that no longer exist, so callers can pass a remembered row as it is.
    if (row >= 0 && row < _model->rowCount())
        viewport()->update(visualRect(_model->index(row)));
}

void TodoList::setHover(int row, TodoPart part)
{
    if (row == _hoverRow && part == _hoverPart)
        return;
    // The row left and the row entered are both repainted. update() only schedules the painting,
    // so the first call, made before the fields change, still draws the new state.
    updateRow(_hoverRow);
    _hoverRow = row;
    _hoverPart = part;
    updateRow(row);
    // The row is read only when there is a part, since it is -1 otherwise. A greyed done button
    // keeps the arrow cursor.
    const bool enabled
        = part != TodoPart::none && (part != TodoPart::done || _model->row(row).look.doneEnabled);
    viewport()->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Each case tests the row again, because a press from the accessibility side has not been through
// partAt or partsOf and may name a greyed button.
void TodoList::press(int row, TodoPart part)
{
    if (row < 0 || row >= _model->rowCount())
        return;
    const TodoRow &fields = _model->row(row);
    switch (part) {
    case TodoPart::row:
        if (!todoRowOpens(fields))
            break;
        // A to-do opens its entity the usual way even when an opener is set; the opener is for
        // rows that hold a record alone.
        if (fields.todo || !_opener)
            openEntity(this, _page, fields.record);
        else
            _opener(fields.record);
        break;
    case TodoPart::postpone:
        if (fields.todo && fields.look.postpone)
            postponeTodo(PagePart(*this, _page), *fields.todo);
        break;
    case TodoPart::done:
        if (fields.todo && fields.look.doneEnabled)
            markTodoDone(PagePart(*this, _page), *fields.todo, fields.look.done);
        break;
    case TodoPart::none:
        break;
    }
}

void TodoList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const auto [row, part] = partAt(event->position().toPoint());
    if (part == TodoPart::none || (part == TodoPart::done && !_model->row(row).look.doneEnabled)) {
        // What holds the list takes a click beside the rows, as it did beside the widgets.
        event->ignore();
        return;
    }
    // The press is only remembered here; the action waits for a release on the same part.
    _pressRow = row;
    _pressPart = part;
    // pressedPart also needs the hovered part to match, and a press can come without a mouse move
    // before it.
    setHover(row, part);
    if (part == TodoPart::row) {
        setCurrentIndex(_model->index(row));
        _focusPart = TodoPart::row;
        setFocus(Qt::MouseFocusReason);
    }
    updateRow(row);
    event->accept();
}

void TodoList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || _pressRow < 0) {
        event->ignore();
        return;
    }
    // Copied and cleared before the action runs, as that may open something or change the rows and
    // must not find a press still pending.
    const int row = _pressRow;
    const TodoPart part = _pressPart;
    _pressRow = -1;
    _pressPart = TodoPart::none;
    updateRow(row);
    const auto [at, partThere] = partAt(event->position().toPoint());
    event->accept();
    // Letting go on another row or part cancels the press, as with a push button.
    if (at == row && partThere == part)
        press(row, part);
}

void TodoList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click is one more click, as on a button.
    mousePressEvent(event);
}

void TodoList::mouseMoveEvent(QMouseEvent *event)
{
    const auto [row, part] = partAt(event->position().toPoint());
    setHover(row, part);
    event->accept();
}

void TodoList::leaveEvent(QEvent *event)
{
    setHover(-1, TodoPart::none);
    MeasuredRecordList::leaveEvent(event);
}

// Finds the part after or before the focused one, passing over rows with nothing to reach, and
// gives -1 and none beyond either end. With no focused part it starts outside the list, at -1 or
// at the row count, so the first step enters the first or the last row.
std::pair<int, TodoPart> TodoList::nextPart(bool next) const
{
    int row = currentIndex().isValid() && _focusPart != TodoPart::none
        ? currentIndex().row()
        : (next ? -1 : _model->rowCount());
    QList<TodoPart> parts = partsOf(row);
    // A part the row no longer has gives -1: going forward starts again at the row's first part,
    // going back moves to the row above.
    qsizetype at = parts.indexOf(_focusPart);
    while (true) {
        at += next ? 1 : -1;
        if (at >= 0 && at < parts.size())
            return { row, parts.at(at) };
        row += next ? 1 : -1;
        if (row < 0 || row >= _model->rowCount())
            return { -1, TodoPart::none };
        parts = partsOf(row);
        // One step outside the new row's parts, so that the move at the top of the loop lands on
        // its first or last one.
        at = next ? -1 : parts.size();
    }
}

void TodoList::focusPart(int row, TodoPart part)
{
    // Read before the current index changes, so that the row left can be repainted without its
    // outline.
    const int before = currentIndex().row();
    setCurrentIndex(_model->index(row));
    _focusPart = part;
    updateRow(before);
    updateRow(row);
    showInPage(partRect(row, part), gap::small);
    // Moving to another part of the same row changes neither the focused widget nor the current
    // index, so assistive tools are told here.
    if (QAccessible::isActive()) {
        QAccessibleEvent focused(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

void TodoList::focusInEvent(QFocusEvent *event)
{
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        const bool forward = event->reason() == Qt::TabFocusReason;
        // Arriving by Tab starts afresh: with part and index cleared, nextPart begins at the first
        // row, or at the last for Backtab, and not where the focus was before.
        _focusPart = TodoPart::none;
        setCurrentIndex({});
        const auto [row, part] = nextPart(forward);
        if (part != TodoPart::none)
            focusPart(row, part);
    } else if (_focusPart == TodoPart::none) {
        // Focus that comes another way keeps the part it had and takes the first one only when
        // there is none. A mouse press sets _focusPart before it asks for the focus, so the
        // clicked row is kept.
        const auto [row, part] = nextPart(true);
        if (part != TodoPart::none)
            focusPart(row, part);
    }
    // QAbstractItemView would pick a current row of its own.
    QAbstractScrollArea::focusInEvent(event);
    updateRow(currentIndex().row());
}

void TodoList::focusOutEvent(QFocusEvent *event)
{
    MeasuredRecordList::focusOutEvent(event);
    // The outline depends on the list having the focus, so the current row is repainted without
    // it.
    updateRow(currentIndex().row());
}

bool TodoList::focusNextPrevChild(bool next)
{
    // Tab goes through the parts of the list first. Past the last one, or the first when going
    // back, the base class handles the move.
    if (hasFocus()) {
        const auto [row, part] = nextPart(next);
        if (part != TodoPart::none) {
            focusPart(row, part);
            return true;
        }
    }
    return MeasuredRecordList::focusNextPrevChild(next);
}

void TodoList::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is allowed because the keypad's Enter carries it. With Shift, Ctrl or
    // Alt the key is left to the page.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    const int key = event->key();
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && currentIndex().isValid() && _focusPart != TodoPart::none) {
        press(currentIndex().row(), _focusPart);
        event->accept();
        return;
    }
    // Other keys go to the page, as they went past the rows' widgets.
    event->ignore();
}

// --- Readers ---------------------------------------------------------------------------------

int TodoList::spokenRowCount() const
{
    return _model->rowCount();
}

QString TodoList::spokenRowName(int row) const
{
    const TodoRow &fields = _model->row(row);
    return fields.isHeading() ? fields.heading : fields.look.title;
}

QString TodoList::spokenRowDescription(int row) const
{
    return _model->row(row).look.subtitle;
}

bool TodoList::spokenRowOpens(int row) const
{
    return todoRowOpens(_model->row(row));
}

int TodoList::spokenButtonCount(int row) const
{
    return int(buttonsOf(row).size());
}

QString TodoList::spokenButtonName(int row, int button) const
{
    // The title goes with the action, so that the buttons of different rows can be told apart when
    // heard alone.
    const QString subject = _model->row(row).look.title;
    return buttonsOf(row).at(button) == TodoPart::postpone
        ? RoundIconButton::nameAbout(u"Reporter"_s, subject)
        : RoundIconButton::nameAbout(u"Marquer comme fait"_s, subject);
}

bool TodoList::spokenButtonEnabled(int row, int button) const
{
    // Postpone has no greyed state, so only the done button can be disabled.
    return buttonsOf(row).at(button) != TodoPart::done || _model->row(row).look.doneEnabled;
}

QRect TodoList::spokenRect(int row, int button) const
{
    // A negative button stands for the row itself, here and in spokenFocus and pressSpoken.
    // partRect answers in viewport coordinates, and adding the viewport's position turns them into
    // the list's own.
    const TodoPart part = button < 0 ? TodoPart::row : buttonsOf(row).at(button);
    return partRect(row, part).translated(viewport()->pos());
}

bool TodoList::spokenFocus(int row, int button) const
{
    // value() gives a default part for a number beyond the row's buttons, where at() would assert.
    const TodoPart part = button < 0 ? TodoPart::row : buttonsOf(row).value(button);
    return currentIndex().row() == row && _focusPart == part;
}

void TodoList::pressSpoken(int row, int button)
{
    // Takes the same way as a click, so a greyed done button does nothing from here either.
    press(row, button < 0 ? TodoPart::row : buttonsOf(row).at(button));
}

} // namespace toravel::records
