/*
 * Lets the user choose who sees a note, working on a private copy of the sharing passed in, so
 * nothing outside changes until the caller reads `chosen()`. Each click edits that copy first,
 * then `showMembers()` redraws the rows from it; the widgets hold no state of their own that
 * counts. Changing the kind of visibility also refits the dialog's height, since the list of
 * people comes or goes.
 */
#include "ui/notes/note_share_dialog.h"

#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/fit_scroll_area.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel::notes_ui {

using namespace Qt::StringLiterals;

NoteShareDialog::NoteShareDialog(Sharing sharing, QList<Member> members, QWidget *parent)
    : QDialog(parent)
    , _sharing(std::move(sharing))
    , _members(std::move(members))
{
    setObjectName(u"noteShareDialog"_s);
    setFixedWidth(420);
    QVBoxLayout *column
        = dialogColumn(*this, frenchSpacing(u"Qui voit cette note ?"_s), u"shareTitle"_s);

    auto *content = new QWidget;
    auto *inner = makeColumn(content, gap::small);
    _choices = new RadioChoices({},
        { { u"private"_s, u"Moi uniquement"_s }, { u"household"_s, u"Tout le foyer"_s },
            { u"selected"_s, u"Certaines personnes"_s } },
        _sharing.visibility, content);
    _choices->setObjectName(u"shareChoices"_s);
    inner->addWidget(_choices);
    _people = new QWidget(content);
    _people->setObjectName(u"sharePeople"_s);
    QVBoxLayout *peopleColumn = makeColumn(_people, gap::tiny);
    inner->addWidget(_people);
    inner->addStretch(1);
    // As tall as the list of members, up to what the window allows; the rows change in place
    // as they are ticked, so the list keeps its scroll and the focus its place.
    column->addWidget(new FitScrollArea(content), 1);

    for (const Member &member : std::as_const(_members)) {
        auto *row = new QWidget(_people);
        row->setObjectName(u"shareMember"_s);
        auto *line = makeRow(row, gap::small);
        auto *tick = new QCheckBox(row);
        tick->setObjectName(u"shareReader"_s);
        tick->setAccessibleName(member.name);
        line->addWidget(tick, 0, Qt::AlignTop);
        auto *texts = makeColumn(nullptr, 2);
        texts->addWidget(plainLabel(member.name, TextStyle::bodyLarge, row));
        auto *right = plainLabel({}, TextStyle::bodySmall, row);
        right->setObjectName(u"shareRight"_s);
        texts->addWidget(right);
        line->addLayout(texts, 1);
        auto *writes = new Switch(u"Peut la modifier"_s, row);
        writes->setObjectName(u"shareWriter"_s);
        line->addWidget(writes, 0, Qt::AlignVCenter);
        peopleColumn->addWidget(row);
        // Rows are appended in the order of `_members`, and `showMembers()` pairs the two lists by
        // index, so neither may be reordered or filtered alone.
        _rows.append({ tick, right, writes });
        // A chosen person may change the note unless told otherwise.
        connect(tick, &QAbstractButton::clicked, this, [this, id = member.userId](bool on) {
            // Removing before appending keeps an id at most once in each list. Unticking drops the
            // writing right too, so nobody is left a writer without being a reader.
            _sharing.readers.removeAll(id);
            _sharing.writers.removeAll(id);
            if (on) {
                _sharing.readers.append(id);
                _sharing.writers.append(id);
            }
            showMembers();
        });
        connect(writes, &QAbstractButton::clicked, this, [this, id = member.userId](bool on) {
            // Only the writers change here: with readers [A, B] and writers [A, B], switching B
            // off leaves B a reader, and the row then says "Peut seulement la lire".
            _sharing.writers.removeAll(id);
            if (on)
                _sharing.writers.append(id);
            showMembers();
        });
    }

    const DialogActions actions
        = addDialogActions(*this, *column, u"Enregistrer"_s, u"shareCancel"_s, u"shareSave"_s);
    connect(actions.action, &QPushButton::clicked, this, &QDialog::accept);
    connect(_choices, &RadioChoices::chosen, this, [this](const QString &value) {
        _sharing.visibility = value;
        showMembers();
        fitHeight();
    });
    showMembers();
    fitHeight();
}

Sharing NoteShareDialog::chosen() const
{
    // The ticks outlive a change of visibility inside the dialog, but are returned only for
    // "selected": with A ticked, choosing "private" gives empty lists, and going back to
    // "selected" gives A again. Ids that match no member have no row and pass through untouched.
    if (_sharing.visibility == u"selected")
        return _sharing;
    return { _sharing.visibility, {}, {} };
}

void NoteShareDialog::showMembers()
{
    _people->setVisible(_sharing.visibility == u"selected");
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        const QString &id = _members.at(i).userId;
        const Row &row = _rows.at(i);
        const bool reads = _sharing.readers.contains(id);
        const bool writes = _sharing.writers.contains(id);
        // `setChecked()` does not emit `clicked`, so redrawing from the lists never runs the
        // handlers that edit them.
        row.tick->setChecked(reads);
        row.right->setText(writes ? u"Peut la modifier"_s : u"Peut seulement la lire"_s);
        row.right->setVisible(reads);
        row.writes->setChecked(writes);
        row.writes->setVisible(reads);
    }
}

// Call this after `showMembers()`, which decides what is visible, and once the scroll area is in
// the dialog, as the search result is used without a null check.
void NoteShareDialog::fitHeight()
{
    // Rows just shown or hidden count at once, not on the next turn.
    findChild<FitScrollArea *>()->contentChanged();
    fitToContent(*this);
}

} // namespace toravel::notes_ui
