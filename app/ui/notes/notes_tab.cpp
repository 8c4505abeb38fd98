/*
 * Builds the notes page once in the constructor, then lets refresh() change only what is visible
 * and which notes the cards show, so the widgets and their connections outlive data changes.
 * Clicks go out as routes pushed through navigation(), and data comes in from the controller
 * through refresh() into the model behind the grid. The hint and the grid share the body, and the
 * hint takes the eye when the list is empty.
 */
#include "ui/notes/notes_tab.h"

#include "core/queries.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/card_grid.h"
#include "ui/components/controls.h"
#include "ui/components/fab.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/tiles.h"
#include "ui/notes/note_cards.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

NotesTab::NotesTab(PageContext context, QWidget *parent)
    : Page(std::move(context), parent)
{
    setObjectName(u"notesTab"_s);
    auto *column = makeColumn(this);
    _bar = new AppBar(u"Notes"_s, this);
    for (QWidget *action : navigation().rootActions())
        _bar->addAction(action);
    column->addWidget(_bar);
    _body = new PageBody(980, this);
    // The stretch of 1 gives the body the height left under the bar.
    column->addWidget(_body, 1);

    _newList = makeButton(u"Nouvelle liste"_s, ButtonStyle::outlined, u"newList"_s);
    _newList->setIcon(icon(u"checklist"_s));
    connect(_newList, &QPushButton::clicked, this,
        [this] { navigation().push(this, Route::newNote(u"list"_s)); });
    _body->addWidget(_newList);
    _body->column()->setAlignment(_newList, Qt::AlignLeft);
    // The column's own spacing keeps the 12 pixels between the button and the cards.

    auto *hint = new QFrame;
    hint->setObjectName(u"notesHint"_s);
    hint->setProperty("card", true);
    auto *hintColumn = makeColumn(hint);
    hintColumn->setContentsMargins(20, 20, 20, 20);
    hintColumn->addWidget(new EmptyHint(u"Des notes et des listes de cases, pour vous seul ou à "
                                        u"partager\u00a0: les courses, des idées de cadeaux, le "
                                        u"code du portail…"_s));
    _hint = hint;
    // Shown by the first refresh if there is nothing to list, and not measured before.
    _hint->hide();
    _body->addWidget(_hint);

    _cards = new notes_ui::NoteCardsModel;
    _grid = new CardGrid({ { { 900, 3 }, { 560, 2 } }, gap::medium }, _cards,
        new notes_ui::NoteCardDelegate, notes_ui::NoteCardsModel::IdRole);
    _grid->setObjectName(u"noteCards"_s);
    _grid->setAccessibleName(u"Notes"_s);
    // The signal carries the note's id, so the handler needs neither the model nor a row number.
    connect(_grid, &CardGrid::opened, this,
        [this](const QString &id) { navigation().push(this, Route::note(id)); });
    _body->addWidget(_grid);

    // A child of the page that is not added to the column, so the column neither places it nor
    // reserves room for it.
    _fab = new ExtendedFab(u"add"_s, u"Nouvelle note"_s, this);
    _fab->setObjectName(u"newNote"_s);
    connect(_fab, &QAbstractButton::clicked, this,
        [this] { navigation().push(this, Route::newNote(u"text"_s)); });
}

bool NotesTab::mayAdd() const
{
    // Tested by exclusion: an empty or unfamiliar role may add, and "reader" alone may not.
    return controller().roleIn(controller().householdId()) != u"reader"_s;
}

void NotesTab::refresh()
{
    // Asked again at each refresh, so a changed role or household reaches both buttons together.
    const bool adding = mayAdd();
    _fab->setVisible(adding);
    _newList->setVisible(adding);

    const QList<EntityPtr> notes = toravel::notes(controller());
    // The hint and the cards follow the same list, so they cannot disagree: with no notes the hint
    // shows and the model is given the empty list.
    _hint->setVisible(notes.isEmpty());
    _cards->setNotes(notes);
}

} // namespace toravel
