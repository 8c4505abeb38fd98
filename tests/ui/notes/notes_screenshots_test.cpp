/*
 * Takes pictures of the notes' space and of the note editor in the looks that forEachLook
 * supplies. One test saves two coloured notes beside those of the sample household, then visits
 * the list, a list note, a text note, a coloured list, and a note for which a copy arrives while
 * its editor is open. Each visit puts a page on top and hands it to capture; the editor is left
 * before the next note is opened.
 */
#include "notes_fixture.h"

#include "design.h"
#include "support/looks.h"
#include "ui/notes/notes_tab.h"

namespace toravel::notes_ui::test {
namespace {

class NotesScreenshots : public NotesTest {
protected:
    // The page on top, light and dark, on a narrow window and on a wide one.
    void capture(const QString &name)
    {
        toravel::test::forEachLook([&](const toravel::test::Look &look) {
            resize(look.size);
            // The resize queues layout work, which has to run before the picture is taken.
            settle();
            shoot(name, look.dark);
        });
        // Whatever look came last, the next page opens on the same wide window.
        resize(QSize(1280, 800));
    }
};

TEST_F(NotesScreenshots, TheListAndTheEditorInBothModes)
{
    saved(u"note"_s,
        Json { { "mode", "text" }, { "title", "Code du portail" }, { "color", "green" },
            { "text", "4581B\nLe boîtier est à gauche, derrière le lierre." } });
    // Seven of the eight boxes are open, one more than the six a card previews, so the list's
    // picture also shows the count of the rest.
    saved(u"note"_s,
        Json { { "mode", "list" }, { "title", "Valise" }, { "color", "blue" },
            { "checklist",
                Json::array({ Json { { "id", "a1" }, { "label", "Passeports" } },
                    Json { { "id", "a2" }, { "label", "Chargeurs" } },
                    Json { { "id", "a3" }, { "label", "Crème solaire" }, { "done", true } },
                    Json { { "id", "a4" }, { "label", "Maillots" } },
                    Json { { "id", "a5" }, { "label", "Livres" } },
                    Json { { "id", "a6" }, { "label", "Trousse" } },
                    Json { { "id", "a7" }, { "label", "Chapeaux" } },
                    Json { { "id", "a8" }, { "label", "Lunettes" } } }) } });
    workspace->openSpace(u"Notes"_s);
    QApplication::processEvents();
    ASSERT_NE(qobject_cast<NotesTab *>(page()), nullptr);
    capture(u"notes-list"_s);

    NotePage *editor = openNote(titled(u"Courses"_s)->id());
    ASSERT_NE(editor, nullptr);
    capture(u"note-list-mode"_s);
    leave();
    editor = openNote(titled(u"Idées de cadeaux"_s)->id());
    ASSERT_NE(editor, nullptr);
    capture(u"note-text-mode"_s);
    leave();
    // A coloured list: its open boxes as readable as its ticked one, struck through.
    editor = openNote(titled(u"Valise"_s)->id());
    ASSERT_NE(editor, nullptr);
    capture(u"note-coloured-list"_s);
    leave();
    editor = openNote(titled(u"Code du portail"_s)->id());
    arrive(
        *titled(u"Code du portail"_s), [](Json &) {}, true);
    // No leave before this one: the editor must still be on top when the copy has arrived.
    capture(u"note-gone"_s);
}

} // namespace
} // namespace toravel::notes_ui::test
