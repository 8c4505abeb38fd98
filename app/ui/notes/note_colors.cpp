/*
 * Holds the fixed table of note colours and turns a note's stored colour key, visibility and
 * readers into what its card and editor show.
 */
#include "ui/notes/note_colors.h"

#include "core/format.h"

namespace toravel::notes_ui {

using namespace Qt::StringLiterals;

const QList<NoteColor> &noteColors()
{
    // Built once and kept for the whole run: noteColorOf() hands out pointers into this list,
    // which a list made at each call would leave dangling.
    static const QList<NoteColor> colors {
        { u"yellow"_s, { u"Jaune"_s, 0xFF8A6D00, 0xFFFFF3C4, u"circle"_s } },
        { u"green"_s, { u"Vert"_s, 0xFF2E7D32, 0xFFE3F2E1, u"circle"_s } },
        { u"blue"_s, { u"Bleu"_s, 0xFF1F63A8, 0xFFE1EDFA, u"circle"_s } },
        { u"pink"_s, { u"Rose"_s, 0xFFB0306A, 0xFFFBE4EF, u"circle"_s } },
        { u"purple"_s, { u"Violet"_s, 0xFF6B4FA0, 0xFFEEE7F7, u"circle"_s } },
        { u"gray"_s, { u"Gris"_s, 0xFF55606A, 0xFFECEFF1, u"circle"_s } },
    };
    return colors;
}

const NoteColor *noteColorOf(const QString &key)
{
    for (const NoteColor &color : noteColors()) {
        if (color.key == key)
            return &color;
    }
    // An empty key ends here too, since no entry has one.
    return nullptr;
}

const NoteColor *noteColorOf(const Entity &note)
{
    const auto found = note.data().find("color");
    // Only a text names a colour; anything else stored there leaves the note plain.
    if (found == note.data().end() || !found->is_string())
        return nullptr;
    return noteColorOf(note.text("color"));
}

QString sharedWith(const Entity &note)
{
    if (note.visibility() == u"private")
        return u"Moi uniquement"_s;
    if (note.visibility() == u"household")
        return u"Tout le foyer"_s;
    // Any other visibility is told by its number of readers; the writers do not enter the count.
    const qsizetype readers = note.readers().size();
    return format::counted(readers, u"personne"_s, u"personnes"_s);
}

QString sharingIcon(const QString &visibility)
{
    return visibility == u"private" ? u"lock"_s : u"people"_s;
}

} // namespace toravel::notes_ui
