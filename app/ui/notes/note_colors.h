#pragma once

#include "core/entity.h"
#include "design.h"

#include <QList>
#include <QString>

namespace toravel::notes_ui {

// One colour a note can take: the key stored in its data "color" and how it is drawn.
struct NoteColor {
    QString key;
    Domain domain;
};

// The six colours in the order the editor offers them.
const QList<NoteColor> &noteColors();
// The colour of a key; none for an absent, empty or unknown key.
const NoteColor *noteColorOf(const QString &key);
// The colour of a note's data "color", when it names one.
const NoteColor *noteColorOf(const Entity &note);

// Who sees the note, from its visibility and readers: "Moi uniquement", "Tout le foyer",
// "1 personne", "3 personnes".
QString sharedWith(const Entity &note);
// The icon of that line: a lock for a private note, two people otherwise.
QString sharingIcon(const QString &visibility);

} // namespace toravel::notes_ui
