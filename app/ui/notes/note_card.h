#pragma once

#include "core/entity.h"
#include "core/notes.h"
#include "ui/components/tiles.h"

#include <functional>

namespace toravel::notes_ui {

// How many open boxes a card previews.
inline constexpr int previewedBoxes = 6;

// "1 case cochée", "3 cases cochées".
QString checkedCount(qsizetype done);

// One open box of a list note on its card: an empty box and the label on one line.
class BoxPreview : public QWidget {
    Q_OBJECT
public:
    explicit BoxPreview(const Box &box, QWidget *parent = nullptr);
};

// The card of one note in the list: its title (and a pin when pinned), the first open boxes
// or the start of the text, who sees it; in the note's colour. Tapping it runs `onOpen`.
class NoteCard : public TapRow {
    Q_OBJECT
public:
    NoteCard(const Entity &note, std::function<void()> onOpen, QWidget *parent = nullptr);

    // The tint drawn behind the card; invalid for a note without colour.
    QColor tint() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _color;
};

} // namespace toravel::notes_ui
