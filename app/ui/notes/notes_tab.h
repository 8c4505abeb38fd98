#pragma once

#include "ui/components/page.h"

#include <QPointer>

QT_BEGIN_NAMESPACE
class QPushButton;
QT_END_NAMESPACE

namespace toravel {

class AppBar;
class CardGrid;
class ExtendedFab;
class PageBody;

namespace notes_ui {
class NoteCardsModel;
}

// The page of the "Notes" space: every note of the household as a card, pinned ones first,
// with the buttons that start a new note or a new list for those who may add.
class NotesTab : public Page {
    Q_OBJECT
public:
    explicit NotesTab(PageContext context, QWidget *parent = nullptr);

    // Whether the user may add notes: any role but reader, and no role at all.
    bool mayAdd() const;
    CardGrid *grid() const { return _grid; }
    notes_ui::NoteCardsModel *cards() const { return _cards; }

protected:
    void refresh() override;

private:
    AppBar *_bar;
    PageBody *_body;
    ExtendedFab *_fab;
    QPushButton *_newList;
    QWidget *_hint;
    notes_ui::NoteCardsModel *_cards;
    CardGrid *_grid;
};

} // namespace toravel
