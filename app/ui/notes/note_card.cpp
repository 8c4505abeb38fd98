/*
 * Builds a note's card as a tree of child widgets: a bold title with an optional pin, then the
 * body, then a line saying who sees the note. The constructor lays all of it out once from the
 * note given and keeps just the colour key, so a note that changes needs a new card. Painting
 * looks that key up again, draws the rounded background and leaves the texts and glyphs to the
 * child widgets.
 */
#include "ui/notes/note_card.h"

#include "core/data_values.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/layouts.h"
#include "ui/notes/note_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace toravel::notes_ui {

using namespace Qt::StringLiterals;

namespace {

ElidedLabel *mutedLine(const QString &text, const QString &name, QWidget *parent)
{
    auto *line = new ElidedLabel(text, 1, parent);
    line->setObjectName(name);
    line->setFont(interfaceFont(13));
    line->setProperty("textStyle", u"muted"_s);
    return line;
}

} // namespace

QString checkedCount(qsizetype done)
{
    return done == 1 ? u"1 case cochée"_s : u"%1 cases cochées"_s.arg(done);
}

BoxPreview::BoxPreview(const Box &box, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"boxPreview"_s);
    auto *row = makeRow(this, 6);
    row->setContentsMargins(0, 0, 0, 2);
    row->addWidget(new Glyph(u"check_box_outline_blank"_s, &Palette::muted, 18, this));
    auto *label = new ElidedLabel(box.label, 1, this);
    label->setObjectName(u"boxPreviewLabel"_s);
    label->setFont(textFont(TextStyle::bodyMedium));
    row->addWidget(label, 1);
}

NoteCard::NoteCard(const Entity &note, std::function<void()> onOpen, QWidget *parent)
    : TapRow(std::move(onOpen), parent)
{
    setObjectName(u"noteCard"_s);
    const QString title = titleText(note);
    setAccessibleName(title);
    // A missing, non-text or unknown colour leaves `_color` empty; tint() then finds no colour and
    // the card takes the plain surface.
    if (const NoteColor *color = noteColorOf(note))
        _color = color->key;

    auto *column = makeColumn(this);
    column->setContentsMargins(14, 14, 14, 14);

    auto *titleRow = makeRow(nullptr, gap::small);
    auto *heading = new ElidedLabel(title, 2, this);
    heading->setObjectName(u"noteCardTitle"_s);
    heading->setFont(interfaceFont(15, QFont::Bold));
    titleRow->addWidget(heading, 1);
    const Json &data = note.data();
    const auto pinned = data.find("pinned");
    // The type is tested first because get<bool>() throws on a value that is not a boolean.
    if (pinned != data.end() && pinned->is_boolean() && pinned->get<bool>()) {
        auto *pin = new Glyph(u"push_pin"_s, &Palette::muted, 16, this);
        pin->setObjectName(u"noteCardPin"_s);
        titleRow->addWidget(pin, 0, Qt::AlignTop);
    }
    column->addLayout(titleRow);
    column->addSpacing(6);

    if (note.text("mode") == u"list") {
        const std::vector<Box> boxes = boxesOf(data);
        qsizetype open = 0;
        for (const Box &box : boxes) {
            if (box.done)
                continue;
            // The count goes on past the boxes previewed, so that the line below can tell how many
            // were left out: 9 open boxes give 6 previews and "+ 3 autres".
            if (++open <= previewedBoxes)
                column->addWidget(new BoxPreview(box, this));
        }
        if (open > previewedBoxes) {
            column->addWidget(
                mutedLine(u"+ %1 autres"_s.arg(open - previewedBoxes), u"noteCardMore"_s, this));
        }
        // What is not open is ticked: 10 boxes with 7 open leave 3. With none ticked the line is
        // left out.
        if (const qsizetype done = qsizetype(boxes.size()) - open; done > 0)
            column->addWidget(mutedLine(checkedCount(done), u"noteCardChecked"_s, this));
    } else if (const QString text = note.text("text"); !text.isEmpty()) {
        auto *preview = new ElidedLabel(text, 6, this);
        preview->setObjectName(u"noteCardText"_s);
        preview->setFont(textFont(TextStyle::bodyMedium));
        column->addWidget(preview);
    }

    column->addSpacing(gap::small);
    auto *sharing = makeRow(nullptr, gap::tiny);
    sharing->addWidget(new Glyph(sharingIcon(note.visibility()), &Palette::muted, 14, this));
    auto *who = new ElidedLabel(sharedWith(note), 1, this);
    who->setObjectName(u"noteCardSharing"_s);
    who->setFont(interfaceFont(12));
    who->setProperty("textStyle", u"muted"_s);
    sharing->addWidget(who, 1);
    column->addLayout(sharing);
}

QColor NoteCard::tint() const
{
    // Looked up at each call, so the next paint after a change of theme uses the new palette.
    const NoteColor *color = noteColorOf(_color);
    return color ? color->domain.tintIn(currentPalette()) : QColor();
}

void NoteCard::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = tint().isValid() ? tint() : palette.color(palette.surface);
    // Half a pixel inwards, the 1-wide outline falls on whole pixels inside the widget instead of
    // being blurred or cut at its edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hasFocus() ? palette.color(palette.primary) : palette.color(palette.line),
        hasFocus() ? 1.5 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 16, 16);
    // Child widgets are painted after their parent, so the veil darkens the background and not the
    // texts. Pressed wins over hovered.
    if (underMouse() || isDown()) {
        QColor veil = palette.color(palette.ink);
        veil.setAlphaF(isDown() ? 0.10f : 0.05f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(veil);
        painter.drawRoundedRect(box, 16, 16);
    }
}

} // namespace toravel::notes_ui
