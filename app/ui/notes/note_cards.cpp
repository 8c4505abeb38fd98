/*
 * Draws the cards of the note list without a widget for each: a face holds one note's shaped
 * texts, the model keeps a face for each row, and the delegate measures and paints it. A face is
 * built the first time its row is measured, painted or read out, and dropped when setNotes()
 * brings another object for that note. Height and drawing come from one and the same walk down the
 * card, so a change of layout made there reaches both. Colours are looked up at each paint and not
 * kept in the face.
 */
#include "ui/notes/note_cards.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/notes.h"
#include "ui/components/icons.h"
#include "ui/notes/note_colors.h"

#include <QPainter>

#include <algorithm>

namespace toravel::notes_ui {

using namespace Qt::StringLiterals;

namespace {

// The padding and the glyph sizes count in the height as well as in the drawing, through walk();
// the radius only shapes the background in paint().
constexpr int cardPadding = 14;
constexpr int cardRadius = 16;
constexpr int pinSize = 16;
constexpr int boxSize = 18;
constexpr int boxGap = 6;
constexpr int sharingSize = 14;

} // namespace

QString checkedCount(qsizetype done)
{
    return format::counted(done, u"case cochée"_s, u"cases cochées"_s);
}

// --- Face ------------------------------------------------------------------------------------

NoteFace::NoteFace(const Entity &note)
    : _title(titleText(note), interfaceFont(15, QFont::Bold), 2)
    , _more({}, interfaceFont(13), 1)
    , _checked({}, interfaceFont(13), 1)
    , _text({}, textFont(TextStyle::bodyMedium), 6)
    , _sharingIcon(sharingIcon(note.visibility()))
    , _sharing(sharedWith(note), interfaceFont(12), 1)
{
    const Json &data = note.data();
    const auto pinned = data.find("pinned");
    // A "pinned" that is absent or not a boolean counts as not pinned.
    _pinned = pinned != data.end() && pinned->is_boolean() && pinned->get<bool>();
    if (const NoteColor *color = noteColorOf(note))
        _color = color->key;
    // The lines not filled here stay empty and walk() gives them no room: a list note shows no
    // "text", and any other mode shows no boxes even if its data holds some.
    if (note.text("mode") == u"list") {
        const std::vector<Box> boxes = boxesOf(data);
        qsizetype open = 0;
        for (const Box &box : boxes) {
            if (box.done)
                continue;
            // Counted past the limit on purpose: 8 open boxes keep 6 labels and leave 8 - 6 = 2
            // for "+ 2 autres".
            if (++open <= previewedBoxes)
                _boxes.emplace_back(box.label, textFont(TextStyle::bodyMedium), 1);
        }
        if (open > previewedBoxes)
            _more.setText(u"+ %1 autres"_s.arg(open - previewedBoxes));
        if (const qsizetype done = qsizetype(boxes.size()) - open; done > 0)
            _checked.setText(checkedCount(done));
    } else {
        _text.setText(note.text("text"));
    }
}

QStringList NoteFace::boxes() const
{
    QStringList labels;
    for (const TextLines &box : _boxes)
        labels.append(box.text());
    return labels;
}

QString NoteFace::description() const
{
    // In the order of the card from top to bottom. The title is left out because the model gives
    // it under a role of its own.
    return format::joined(boxes() + QStringList { more(), checked(), text(), sharing() });
}

QColor NoteFace::tint() const
{
    // Resolved at each call, so a face kept by the model follows a change of theme without being
    // rebuilt.
    const NoteColor *color = noteColorOf(_color);
    return color ? color->domain.tintIn(currentPalette()) : QColor();
}

int NoteFace::heightAt(int width) const
{
    // Only the width matters here: walk() never reads the height of the box.
    return walk(QRect(0, 0, width, 0), nullptr);
}

void NoteFace::paint(QPainter &painter, const QRect &box, QStyle::State state) const
{
    const Palette &palette = currentPalette();
    // The view goes on to other rows with the same painter, so pen, brush and render hint are put
    // back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = state & QStyle::State_HasFocus;
    const QColor fill = tint().isValid() ? tint() : palette.color(palette.surface);
    const QRectF shape = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(
        QPen(palette.color(focused ? palette.primary : palette.line), focused ? 1.5 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, cardRadius, cardRadius);
    const bool pressed = state & QStyle::State_Sunken;
    // The veil goes over the background but before walk(), so it does not dim the texts.
    if (pressed || (state & QStyle::State_MouseOver)) {
        QColor veil = palette.color(palette.ink);
        veil.setAlphaF(pressed ? 0.10f : 0.05f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(veil);
        painter.drawRoundedRect(shape, cardRadius, cardRadius);
    }
    walk(box, &painter);
    painter.restore();
}

int NoteFace::walk(const QRect &box, QPainter *painter) const
{
    const Palette &palette = currentPalette();
    const QColor ink = palette.color(palette.ink);
    const QColor muted = palette.color(palette.muted);
    const int left = box.left() + cardPadding;
    const int width = std::max(0, box.width() - 2 * cardPadding);
    // Both helpers below draw at `top` without moving it. A glyph and its text can thus share a
    // line, and the caller moves `top` once both are placed.
    int top = box.top() + cardPadding;
    // Lines of text from `top`, the full width unless told.
    const auto lines = [&](const TextLines &text, const QColor &color, int x, int room) {
        // Measured with or without a painter, since the callers add this height to `top`.
        const int height = text.heightAt(room);
        if (painter) {
            painter->setPen(color);
            text.paint(*painter, QRect(x, top, room, height));
        }
        return height;
    };
    // A glyph standing in the middle of a line `height` tall.
    const auto glyph = [&](const QString &name, int size, int x, int height) {
        if (painter)
            paintIcon(*painter, QRectF(x, top + (height - size) / 2, size, size), name, muted);
    };

    // A pinned title wraps earlier to leave room for the pin and a gap. In a very narrow box the
    // room stops at 0 instead of turning negative.
    const int titleWidth = std::max(0, _pinned ? width - pinSize - gap::small : width);
    const int titleHeight = lines(_title, ink, left, titleWidth);
    if (_pinned && painter)
        paintIcon(
            *painter, QRectF(left + width - pinSize, top, pinSize, pinSize), u"push_pin", muted);
    top += std::max(titleHeight, _pinned ? pinSize : 0) + 6;

    const int boxText = std::max(0, width - boxSize - boxGap);
    for (const TextLines &label : _boxes) {
        // A label shorter than its glyph still takes the glyph's height: one 15 tall gives a line
        // of 18, and the next box starts 20 lower.
        const int height = std::max(boxSize, label.heightAt(boxText));
        glyph(u"check_box_outline_blank"_s, boxSize, left, height);
        lines(label, ink, left + boxSize + boxGap, boxText);
        top += height + 2;
    }
    for (const TextLines *count : { &_more, &_checked }) {
        if (!count->text().isEmpty())
            top += lines(*count, muted, left, width);
    }
    if (!_text.text().isEmpty())
        top += lines(_text, ink, left, width);

    top += gap::small;
    const int sharingText = std::max(0, width - sharingSize - gap::tiny);
    const int sharingHeight = std::max(sharingSize, _sharing.heightAt(sharingText));
    glyph(_sharingIcon, sharingSize, left, sharingHeight);
    lines(_sharing, muted, left + sharingSize + gap::tiny, sharingText);
    top += sharingHeight + cardPadding;
    // Taking the box's own top away turns a position into a height: a card drawn from 300 that
    // ends at 420 gives 120, as it would from 0.
    return top - box.top();
}

// --- Model -----------------------------------------------------------------------------------

NoteCardsModel::NoteCardsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void NoteCardsModel::setNotes(const QList<EntityPtr> &notes)
{
    // The sizes are compared first because std::equal() reads as many rows as there are notes and
    // would run past the end of a shorter `_rows`.
    const bool sameRows = notes.size() == _rows.size()
        && std::equal(notes.begin(), notes.end(), _rows.begin(),
            [](const EntityPtr &note, const Row &row) { return note->id() == row.note->id(); });
    if (sameRows) {
        for (int row = 0; row < _rows.size(); ++row) {
            // Compared by pointer: the same object means an unchanged note, whose face stays. A
            // changed note must therefore come as a new object.
            if (_rows[row].note == notes.at(row))
                continue;
            // The null face makes faceAt() build a new one when the view, told by dataChanged,
            // asks for the row again.
            _rows[row] = Row { notes.at(row), nullptr };
            Q_EMIT dataChanged(index(row), index(row));
        }
        return;
    }
    // Another order or other notes: the cards of the notes unchanged are kept.
    QHash<QString, Row> kept;
    // The copies share the faces by pointer, so these outlive the clearing of `_rows`.
    for (const Row &row : std::as_const(_rows))
        kept.insert(row.note->id(), row);
    beginResetModel();
    _rows.clear();
    _rows.reserve(notes.size());
    for (const EntityPtr &note : notes) {
        // An id not listed before gives an empty Row, whose null note differs from the new one, so
        // its face is built later. A known id with another object loses its face the same way.
        const Row before = kept.value(note->id());
        _rows.append(Row { note, before.note == note ? before.face : nullptr });
    }
    endResetModel();
}

EntityPtr NoteCardsModel::noteAt(int row) const
{
    // Null for a row outside the list, where faceAt() needs a valid one.
    return row >= 0 && row < _rows.size() ? _rows.at(row).note : nullptr;
}

const NoteFace &NoteCardsModel::faceAt(int row) const
{
    // The face is mutable so that this const method can fill it on first use. The reference holds
    // until setNotes() replaces the row or resets the model; use it at once rather than keep it.
    const Row &kept = _rows.at(row);
    if (!kept.face)
        kept.face = std::make_shared<const NoteFace>(*kept.note);
    return *kept.face;
}

int NoteCardsModel::rowCount(const QModelIndex &parent) const
{
    // In a flat list no row has children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant NoteCardsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return faceAt(index.row()).title();
    case Qt::AccessibleDescriptionRole:
        return faceAt(index.row()).description();
    case IdRole:
        return _rows.at(index.row()).note->id();
    default:
        return {};
    }
}

// --- Delegate --------------------------------------------------------------------------------

namespace {

// Null for an invalid index or one of another model, a proxy included; the delegate then gives no
// height and paints nothing.
const NoteFace *faceOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const NoteCardsModel *>(index.model());
    return model && index.isValid() ? &model->faceAt(index.row()) : nullptr;
}

} // namespace

QSize NoteCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const NoteFace *face = faceOf(index);
    // The height follows from the width in the option, so a hint holds only for that width.
    return { option.rect.width(), face ? face->heightAt(option.rect.width()) : 0 };
}

void NoteCardDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The face draws background, hover and focus itself, so the base class is not called.
    if (const NoteFace *face = faceOf(index))
        face->paint(*painter, option.rect, option.state);
}

} // namespace toravel::notes_ui
