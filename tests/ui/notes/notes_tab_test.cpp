#include "notes_fixture.h"

#include "ui/components/card_grid.h"
#include "ui/components/controls.h"
#include "ui/notes/note_card.h"
#include "ui/notes/note_colors.h"
#include "ui/notes/notes_tab.h"

#include <QLabel>
#include <QPushButton>

namespace toravel::notes_ui::test {
namespace {

Entity note(Json data, const QString &visibility = u"private"_s, QStringList readers = {})
{
    if (!data.contains("title"))
        data["title"] = "Note";
    return Entity(u"n1"_s, u"note"_s, u"u1"_s, u"h1"_s, std::move(data), visibility, 1, false,
        std::move(readers));
}

Json boxes(int open, int done)
{
    Json list = Json::array();
    for (int i = 0; i < open + done; ++i) {
        Json box { { "id", "b" + std::to_string(i) }, { "label", "Case " + std::to_string(i) } };
        if (i >= open)
            box["done"] = true;
        list.push_back(std::move(box));
    }
    return list;
}

QString shown(const QWidget &card, const QString &name)
{
    const auto *line = card.findChild<ElidedLabel *>(name);
    return line ? line->text() : u"<none>"_s;
}

TEST(NoteWords, WhoSeesTheNote)
{
    EXPECT_EQ(sharedWith(note({})), u"Moi uniquement"_s);
    EXPECT_EQ(sharedWith(note({}, u"household"_s)), u"Tout le foyer"_s);
    EXPECT_EQ(sharedWith(note({}, u"selected"_s)), u"0 personnes"_s);
    EXPECT_EQ(sharedWith(note({}, u"selected"_s, { u"u2"_s })), u"1 personne"_s);
    EXPECT_EQ(sharedWith(note({}, u"selected"_s, { u"u2"_s, u"u3"_s, u"u4"_s })), u"3 personnes"_s);
    EXPECT_EQ(sharingIcon(u"private"_s), u"lock"_s);
    EXPECT_EQ(sharingIcon(u"selected"_s), u"people"_s);

    EXPECT_EQ(noteColors().size(), 6);
    EXPECT_EQ(noteColorOf(note({ { "color", "pink" } }))->domain.label, u"Rose"_s);
    for (const Json &color : { Json("orange"), Json(""), Json(3), Json() })
        EXPECT_EQ(noteColorOf(note({ { "color", color } })), nullptr) << color.dump();
}

TEST(NoteCards, PreviewTheOpenBoxesAndCountTheRest)
{
    const struct {
        const char *name;
        int open;
        int done;
        int previews;
        QString more;
        QString checked;
    } cases[] = {
        { "8 boxes, 2 done", 6, 2, 6, u"<none>"_s, u"2 cases cochées"_s },
        { "9 open boxes", 9, 0, 6, u"+ 3 autres"_s, u"<none>"_s },
        { "all done", 0, 3, 0, u"<none>"_s, u"3 cases cochées"_s },
        { "one done", 2, 1, 2, u"<none>"_s, u"1 case cochée"_s },
    };
    for (const auto &c : cases) {
        const NoteCard card(
            note({ { "mode", "list" }, { "checklist", boxes(c.open, c.done) } }), {});
        EXPECT_EQ(card.findChildren<BoxPreview *>().size(), c.previews) << c.name;
        EXPECT_EQ(shown(card, u"noteCardMore"_s), c.more) << c.name;
        EXPECT_EQ(shown(card, u"noteCardChecked"_s), c.checked) << c.name;
        EXPECT_EQ(shown(card, u"noteCardSharing"_s), u"Moi uniquement"_s) << c.name;
    }

    // A text note without text shows its title and who sees it, nothing else.
    const NoteCard empty(note({ { "mode", "text" }, { "title", "Vide" }, { "pinned", true } }), {});
    EXPECT_EQ(shown(empty, u"noteCardTitle"_s), u"Vide"_s);
    EXPECT_EQ(shown(empty, u"noteCardText"_s), u"<none>"_s);
    EXPECT_NE(empty.findChild<QWidget *>(u"noteCardPin"_s), nullptr);
    EXPECT_FALSE(empty.tint().isValid());
    const NoteCard text(note({ { "text", "Une ligne\nUne autre" }, { "color", "orange" } }), {});
    EXPECT_EQ(shown(text, u"noteCardText"_s), u"Une ligne\nUne autre"_s);
    EXPECT_EQ(text.findChild<QWidget *>(u"noteCardPin"_s), nullptr);
    EXPECT_FALSE(text.tint().isValid());
    const NoteCard blue(note({ { "color", "blue" } }), {});
    EXPECT_EQ(blue.tint(), QColor::fromRgba(0xFFE1EDFA));
}

TEST(CardGrids, ColumnsFollowTheWidth)
{
    CardGrid grid({ { 900, 3 }, { 560, 2 } }, 12);
    const struct {
        int width;
        int columns;
        int card;
    } cases[] = { { 900, 3, 292 }, { 899, 2, 443 }, { 560, 2, 274 }, { 559, 1, 559 } };
    for (const auto &c : cases) {
        EXPECT_EQ(grid.columnsAt(c.width), c.columns) << c.width;
        EXPECT_EQ(grid.cardWidthAt(c.width), c.card) << c.width;
    }
}

using NotesList = NotesTest;

TEST_F(NotesList, ShowsThePinnedNotesFirstAndOpensThem)
{
    // An unpinned note changed just now still comes after the pinned one changed long ago.
    saved(u"note"_s, Json { { "mode", "text" }, { "title", "Récente" }, { "text", "Du jour" } });
    workspace->openSpace(u"Notes"_s);
    QApplication::processEvents();
    auto *tab = qobject_cast<NotesTab *>(page());
    ASSERT_NE(tab, nullptr);
    tab->ensureRefreshed();
    QList<NoteCard *> cards = tab->findChildren<NoteCard *>();
    // Cards of an earlier refresh may wait for their deletion, out of the grid.
    cards.removeIf([tab](NoteCard *card) { return tab->grid()->indexOf(card) < 0; });
    ASSERT_EQ(cards.size(), 3);
    std::sort(cards.begin(), cards.end(), [tab](NoteCard *a, NoteCard *b) {
        return tab->grid()->indexOf(a) < tab->grid()->indexOf(b);
    });
    EXPECT_EQ(cards[0]->accessibleName(), u"Courses"_s);
    EXPECT_EQ(cards[1]->accessibleName(), u"Récente"_s);
    EXPECT_TRUE(tab->findChild<QAbstractButton *>(u"newNote"_s)->isVisible());
    EXPECT_TRUE(tab->findChild<QPushButton *>(u"newList"_s)->isVisible());
    EXPECT_FALSE(tab->findChild<QWidget *>(u"notesHint"_s)->isVisible());

    cards[0]->click();
    QApplication::processEvents();
    auto *editor = qobject_cast<NotePage *>(page());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->base()->id(), titled(u"Courses"_s)->id());
    leave();

    tab->findChild<QPushButton *>(u"newList"_s)->click();
    QApplication::processEvents();
    editor = qobject_cast<NotePage *>(page());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->base(), nullptr);
    EXPECT_EQ(editor->mode(), u"list"_s);
    // A new list is typed into at once.
    EXPECT_TRUE(waitUntil([&] { return window->focusWidget() == editor->addField(); }));
    leave();

    // Any record routed to its page: a note opens in the editor.
    workspace->openRecord(titled(u"Idées de cadeaux"_s)->id());
    QApplication::processEvents();
    editor = qobject_cast<NotePage *>(page());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->textField()->toPlainText(), titled(u"Idées de cadeaux"_s)->text("text"));
}

TEST_F(NotesList, AReaderWithoutNotesSeesTheHintAlone)
{
    for (const EntityPtr &note : liveNotes())
        await(controller->remove(*note));
    Json memberships = Json::array();
    for (Json membership : controller->memberships()) {
        if (plainText(membership.value("userId", Json())) == controller->userId())
            membership["role"] = "reader";
        memberships.push_back(std::move(membership));
    }
    await(controller->vault().put(u"meta"_s, u"memberships"_s, Json { { "value", memberships } }));
    await(controller->refresh(true).result());

    workspace->openSpace(u"Notes"_s);
    QApplication::processEvents();
    auto *tab = qobject_cast<NotesTab *>(page());
    ASSERT_NE(tab, nullptr);
    tab->ensureRefreshed();
    EXPECT_FALSE(tab->mayAdd());
    EXPECT_TRUE(tab->findChild<QWidget *>(u"notesHint"_s)->isVisible());
    EXPECT_TRUE(tab->findChildren<NoteCard *>().isEmpty());
    EXPECT_FALSE(tab->findChild<QAbstractButton *>(u"newNote"_s)->isVisible());
    EXPECT_FALSE(tab->findChild<QPushButton *>(u"newList"_s)->isVisible());

    // A reader's editor is read-only and never saves.
    NotePage *editor = openNew();
    EXPECT_FALSE(editor->editable());
    EXPECT_TRUE(editor->textField()->isReadOnly());
}

} // namespace
} // namespace toravel::notes_ui::test
