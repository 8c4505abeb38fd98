/*
 * Checks the notes' list, from the words and the face of a single card up to the whole tab driven
 * by mouse and keyboard. The first tests build notes or column rules in memory and need no
 * workspace. Those on NotesList run over the sample household: they save or remove notes through
 * the controller, open the tab, and read the result from its model and its grid. Saves, refreshes
 * and layout go through the event loop, so a test settles or refreshes the tab before it trusts
 * rows or positions.
 */
#include "notes_fixture.h"

#include "support/person.h"
#include "ui/components/card_grid.h"
#include "ui/notes/note_cards.h"
#include "ui/notes/note_colors.h"
#include "ui/notes/notes_tab.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>

namespace toravel::notes_ui::test {
namespace {

// Builds a note in memory without saving it. The title is filled in only when the data has none,
// so a case gives just the field it is about. note({}) passes a null Json: contains is false on
// it, and the assignment by key turns it into an object. The ids are the same for each note built
// here, so they cannot tell two of them apart.
Entity note(Json data, const QString &visibility = u"private"_s, QStringList readers = {})
{
    if (!data.contains("title"))
        data["title"] = "Note";
    return Entity(u"n1"_s, u"note"_s, u"u1"_s, u"h1"_s, std::move(data), visibility, 1, false,
        std::move(readers));
}

// The open boxes come first: boxes(6, 2) gives Case 0 to Case 5 open, then Case 6 and Case 7 done.
// An open box has no "done" key at all, so the cards must read a missing key as open.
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

namespace person = toravel::test::person;

TEST(NoteWords, WhoSeesTheNote)
{
    EXPECT_EQ(sharedWith(note({})), u"Moi uniquement"_s);
    EXPECT_EQ(sharedWith(note({}, u"household"_s)), u"Tout le foyer"_s);
    // Under "selected" the words count the readers, and a list left out counts as zero. One reader
    // alone takes the singular.
    EXPECT_EQ(sharedWith(note({}, u"selected"_s)), u"0 personnes"_s);
    EXPECT_EQ(sharedWith(note({}, u"selected"_s, { u"u2"_s })), u"1 personne"_s);
    EXPECT_EQ(sharedWith(note({}, u"selected"_s, { u"u2"_s, u"u3"_s, u"u4"_s })), u"3 personnes"_s);
    EXPECT_EQ(sharingIcon(u"private"_s), u"lock"_s);
    EXPECT_EQ(sharingIcon(u"selected"_s), u"people"_s);

    EXPECT_EQ(noteColors().size(), 6);
    EXPECT_EQ(noteColorOf(note({ { "color", "pink" } }))->domain.label, u"Rose"_s);
    // A name outside the palette, a number and a null must all give a null pointer rather than
    // throw, so odd colour data leaves a note without a tint.
    for (const Json &color : { Json("orange"), Json(""), Json(3), Json() })
        EXPECT_EQ(noteColorOf(note({ { "color", color } })), nullptr) << color.dump();
}

TEST(NoteCards, PreviewTheOpenBoxesAndCountTheRest)
{
    // A card previews six open boxes at most and counts the open ones beyond: 9 open give 6
    // previews and "+ 3 autres". Done boxes are never previewed and have their own count, so 6
    // open and 2 done leave `more` empty although the list holds eight.
    const struct {
        const char *name;
        int open;
        int done;
        int previews;
        QString more;
        QString checked;
    } cases[] = {
        { "8 boxes, 2 done", 6, 2, 6, QString(), u"2 cases cochées"_s },
        { "9 open boxes", 9, 0, 6, u"+ 3 autres"_s, QString() },
        { "all done", 0, 3, 0, QString(), u"3 cases cochées"_s },
        { "one done", 2, 1, 2, QString(), u"1 case cochée"_s },
    };
    for (const auto &c : cases) {
        const NoteFace card(note({ { "mode", "list" }, { "checklist", boxes(c.open, c.done) } }));
        EXPECT_EQ(card.boxes().size(), c.previews) << c.name;
        // With all boxes done there is no preview, and constFirst must not be called on an empty
        // list.
        if (c.previews > 0) {
            EXPECT_EQ(card.boxes().constFirst(), u"Case 0"_s) << c.name;
        }
        EXPECT_EQ(card.more(), c.more) << c.name;
        EXPECT_EQ(card.checked(), c.checked) << c.name;
        EXPECT_EQ(card.sharing(), u"Moi uniquement"_s) << c.name;
        EXPECT_TRUE(card.text().isEmpty()) << c.name;
    }

    // A text note without text shows its title and who sees it, nothing else.
    const NoteFace empty(note({ { "mode", "text" }, { "title", "Vide" }, { "pinned", true } }));
    EXPECT_EQ(empty.title(), u"Vide"_s);
    EXPECT_TRUE(empty.text().isEmpty());
    EXPECT_TRUE(empty.pinned());
    EXPECT_FALSE(empty.tint().isValid());
    const NoteFace text(note({ { "text", "Une ligne\nUne autre" }, { "color", "orange" } }));
    EXPECT_EQ(text.text(), u"Une ligne\nUne autre"_s);
    EXPECT_FALSE(text.pinned());
    EXPECT_FALSE(text.tint().isValid());
    const NoteFace blue(note({ { "color", "blue" } }));
    // fromRgba reads the alpha from the top byte, so this tint is fully opaque.
    EXPECT_EQ(blue.tint(), QColor::fromRgba(0xFFE1EDFA));

    // The card grows with what it shows, and with the lines a narrow card wraps.
    const int plain = empty.heightAt(300);
    EXPECT_GT(
        NoteFace(note({ { "mode", "list" }, { "checklist", boxes(3, 0) } })).heightAt(300), plain);
    std::string words;
    // Forty words make 160 characters, enough to wrap onto more lines at 150 than at 600.
    for (int i = 0; i < 40; ++i)
        words += "mot ";
    const NoteFace wordy(note({ { "text", words } }));
    EXPECT_GT(wordy.heightAt(150), wordy.heightAt(600));
}

TEST(CardGrids, ColumnsFollowTheWidth)
{
    // Each pair is a least width and its number of columns, and 12 is the gap between cards. A
    // card takes what the gaps leave, rounded down: at 900, (900 - 2 * 12) / 3 = 292; at 899, (899
    // - 12) / 2 = 443. Below 560 a single card takes the full width. The cases sit on both sides
    // of each threshold.
    const CardColumns grid { { { 900, 3 }, { 560, 2 } }, 12 };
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
    settle();
    NoteCardsModel *cards = tab->cards();
    // Watches the model for the rest of the test and aborts as soon as one of its signals or
    // answers breaks the rules of item models.
    QAbstractItemModelTester tester(cards, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The note just saved, and the household's two: "Courses" and "Idées de cadeaux".
    ASSERT_EQ(cards->rowCount(), 3);
    EXPECT_EQ(cards->noteAt(0)->id(), titled(u"Courses"_s)->id());
    EXPECT_EQ(cards->noteAt(1)->id(), titled(u"Récente"_s)->id());
    EXPECT_TRUE(tab->findChild<QAbstractButton *>(u"newNote"_s)->isVisible());
    EXPECT_TRUE(tab->findChild<QPushButton *>(u"newList"_s)->isVisible());
    EXPECT_FALSE(tab->findChild<QWidget *>(u"notesHint"_s)->isVisible());

    // A reader hears each card by its title, then what it shows.
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(tab->grid());
    ASSERT_NE(grid, nullptr);
    QStringList heard;
    for (int i = 0; i < grid->childCount(); ++i)
        heard.append(grid->child(i)->text(QAccessible::Name));
    // The accessible children must come in the order of the model's rows, pinned note first.
    EXPECT_EQ(heard, (QStringList { u"Courses"_s, u"Récente"_s, u"Idées de cadeaux"_s }))
        << grid->childCount();
    EXPECT_TRUE(
        cards->index(1).data(Qt::AccessibleDescriptionRole).toString().contains(u"Du jour"_s));

    person::clickItem(tab->grid(), cards->index(0));
    auto *editor = qobject_cast<NotePage *>(page());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->base()->id(), titled(u"Courses"_s)->id());
    leave();

    person::click(tab->findChild<QPushButton *>(u"newList"_s));
    editor = qobject_cast<NotePage *>(page());
    ASSERT_NE(editor, nullptr);
    // A new note has no record behind it yet, so its base is null; the mode shows which of the two
    // buttons was used.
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

TEST_F(NotesList, CardsFlowByWidthAndOpenFromTheKeyboard)
{
    // With the household's notes this makes at least six cards, two full lines on three columns.
    // "Carte 2" alone gets a long text, so that cards side by side differ in height.
    for (int i = 0; i < 4; ++i) {
        saved(u"note"_s,
            Json { { "mode", "text" }, { "title", "Carte " + std::to_string(i) },
                { "text", i == 2 ? std::string(300, 'x') + " fin" : "" } });
    }
    NotesTab *tab = shownNotes();
    ASSERT_NE(tab, nullptr);
    CardGrid *grid = tab->grid();
    NoteCardsModel *cards = tab->cards();
    QAbstractItemModelTester tester(cards, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(cards->rowCount(), liveNotes().size());
    // The keyboard steps below read the card at row 3, so a shorter list must stop the test here.
    ASSERT_GE(cards->rowCount(), 6);

    // Read row by row: as many cards side by side as the width holds, each row below the
    // tallest card of the one above, and the grid as tall as its cards.
    const struct {
        QSize window;
        int columns;
    } widths[] = { { { 1280, 800 }, 3 }, { { 760, 800 }, 2 }, { { 420, 800 }, 1 } };
    for (const auto &w : widths) {
        resize(w.window);
        settle();
        const int width = grid->viewport()->width();
        // The loop below finds the start of each line from this number of columns, so a wrong one
        // ends the test at once.
        ASSERT_EQ(grid->columns().columnsAt(width), w.columns) << w.window.width();
        int rowTop = 0;
        // One less than the first possible top, so that a first card at 0 passes the same check as
        // the later lines.
        int rowBottom = -1;
        for (int row = 0; row < cards->rowCount(); ++row) {
            const QRect card = grid->visualRect(cards->index(row));
            EXPECT_EQ(card.width(), grid->columns().cardWidthAt(width));
            // The first card of a line. rowBottom still holds the lowest edge of the cards before
            // it: on three columns, card 3 must start below the tallest of cards 0 to 2.
            if (row % w.columns == 0) {
                EXPECT_EQ(card.left(), 0) << row;
                EXPECT_GT(card.top(), rowBottom) << row;
                rowTop = card.top();
            } else {
                EXPECT_EQ(card.top(), rowTop) << row;
                EXPECT_GT(card.left(), grid->visualRect(cards->index(row - 1)).right()) << row;
            }
            rowBottom = std::max(rowBottom, card.bottom());
            EXPECT_EQ(grid->indexAt(card.center()).row(), row);
        }
        // QRect::bottom() is the last row of pixels inside the card, top + height - 1, hence the +
        // 1.
        EXPECT_EQ(grid->height(), rowBottom + 1) << w.window.width();
    }
    // Back to three columns, which the Down key below relies on.
    resize(QSize(1280, 800));
    settle();

    // The keyboard reaches the cards: Tab to the grid, an arrow to the next card, Return or
    // Space to open it.
    const auto tabToGrid = [grid] {
        QStringList passed;
        // The cap makes a grid that Tab cannot reach fail the test instead of looping forever; the
        // names of the widgets passed then go into the message.
        for (int i = 0; i < 40 && person::focused() != grid; ++i) {
            person::press(Qt::Key_Tab);
            passed.append(person::focused() ? person::focused()->objectName() : u"-"_s);
        }
        EXPECT_EQ(person::focused(), grid) << passed.join(u", "_s).toStdString();
        return person::focused() == grid;
    };
    ASSERT_TRUE(tabToGrid());
    // Home sets the starting card, so the result does not depend on which one was current before:
    // Right then leads from row 0 to row 1.
    person::press(Qt::Key_Home);
    person::press(Qt::Key_Right);
    person::press(Qt::Key_Return);
    auto *editor = qobject_cast<NotePage *>(page());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->base()->id(), cards->noteAt(1)->id());
    leave();
    ASSERT_TRUE(tabToGrid());
    // Down moves by a whole line, from row 0 to row 3 on three columns.
    person::press(Qt::Key_Home);
    person::press(Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    person::press(Qt::Key_Space);
    editor = qobject_cast<NotePage *>(page());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->base()->id(), cards->noteAt(3)->id());
    leave();

    // A change to the first note redraws its card alone, the others kept as they were.
    QSignalSpy resets(cards, &QAbstractItemModel::modelReset);
    // The spies start only now, so the saves and resizes above are not counted.
    QSignalSpy changes(cards, &QAbstractItemModel::dataChanged);
    const EntityPtr first = cards->noteAt(0);
    // A copy is edited and saved as a new entity; the one the model handed out stays as it is. The
    // first note is the pinned one, so the save does not move it and its row remains 0.
    Json data = first->data();
    data["title"] = "Courses du samedi";
    await(controller->save(first->copy({ .data = std::move(data) })));
    tab->ensureRefreshed();
    settle();
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changes.size(), 1);
    // The first argument of dataChanged is the top left index, here the row of the changed card.
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(cards->faceAt(0).title(), u"Courses du samedi"_s);
    EXPECT_EQ(cards->index(0).data(Qt::AccessibleTextRole), u"Courses du samedi"_s);
}

TEST_F(NotesList, TheCardsBelowTheWindowAreMeasuredOnceThePageHasAppeared)
{
    // Cards of three heights, far more than a short window shows.
    for (int i = 0; i < 30; ++i) {
        // The texts are 0, 120 and 240 characters long in turn.
        saved(u"note"_s,
            Json { { "mode", "text" }, { "title", "Carte " + std::to_string(i) },
                { "text", std::string(size_t(i % 3) * 120, 'x') } });
    }
    resize(QSize(1280, 400));
    NotesTab *tab = shownNotes();
    ASSERT_NE(tab, nullptr);
    CardGrid *grid = tab->grid();
    NoteCardsModel *cards = tab->cards();
    ASSERT_GE(cards->rowCount(), 30);

    // Every card as tall as its face, none left at a stand-in height, and the grid as tall.
    QStyleOptionViewItem option;
    // The width is what the delegate needs to wrap the text. The height is left at 0, since it is
    // what sizeHint is asked for.
    option.rect = QRect(0, 0, grid->columns().cardWidthAt(grid->viewport()->width()), 0);
    const NoteCardDelegate delegate;
    int bottom = -1;
    for (int row = 0; row < cards->rowCount(); ++row) {
        const QRect card = grid->visualRect(cards->index(row));
        // The expected height comes from a delegate of the test's own, not from the grid, so a
        // card below the window that was never measured shows up as a difference.
        EXPECT_EQ(card.height(), delegate.sizeHint(option, cards->index(row)).height()) << row;
        bottom = std::max(bottom, card.bottom());
    }
    EXPECT_EQ(grid->height(), bottom + 1);

    // The last card is reached with the wheel and opens.
    const QModelIndex last = cards->index(cards->rowCount() - 1);
    const auto inWindow = [&] {
        // The card's rectangle is in the viewport's coordinates; whether it is in sight depends on
        // its place in the window.
        const QPoint centre
            = grid->viewport()->mapTo(window.get(), grid->visualRect(last).center());
        return centre.y() > 0 && centre.y() < window->height();
    };
    // A negative turn scrolls down. The limit of 100 turns keeps a list that does not scroll from
    // hanging the test, and the assertion after it stops before clicking a card out of sight.
    for (int i = 0; i < 100 && !inWindow(); ++i)
        person::wheel(grid, -3);
    ASSERT_TRUE(inWindow());
    person::clickItem(grid, last);
    auto *editor = qobject_cast<NotePage *>(page());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->base()->id(), cards->noteAt(last.row())->id());
}

TEST_F(NotesList, AReaderWithoutNotesSeesTheHintAlone)
{
    // liveNotes returns a list of its own, so removing notes does not disturb the loop.
    for (const EntityPtr &note : liveNotes())
        await(controller->remove(*note));
    Json memberships = Json::array();
    // Only the user's own membership becomes a reader's. The others are copied as they are,
    // because the put below replaces the whole array.
    for (Json membership : controller->memberships()) {
        if (plainText(membership.value("userId", Json())) == controller->userId())
            membership["role"] = "reader";
        memberships.push_back(std::move(membership));
    }
    await(controller->vault().put(u"meta"_s, u"memberships"_s, Json { { "value", memberships } }));
    // The memberships were written straight into the vault, past the controller, so the refresh
    // must finish before the tab asks what the user may do.
    await(controller->refresh(true).result());

    workspace->openSpace(u"Notes"_s);
    QApplication::processEvents();
    auto *tab = qobject_cast<NotesTab *>(page());
    ASSERT_NE(tab, nullptr);
    tab->ensureRefreshed();
    EXPECT_FALSE(tab->mayAdd());
    EXPECT_TRUE(tab->findChild<QWidget *>(u"notesHint"_s)->isVisible());
    EXPECT_EQ(tab->cards()->rowCount(), 0);
    EXPECT_FALSE(tab->findChild<QAbstractButton *>(u"newNote"_s)->isVisible());
    EXPECT_FALSE(tab->findChild<QPushButton *>(u"newList"_s)->isVisible());

    // A reader's editor is read-only and never saves.
    NotePage *editor = openNew();
    // The route to a new note still opens although its buttons are hidden, so the editor has to
    // refuse input by itself.
    EXPECT_FALSE(editor->editable());
    EXPECT_TRUE(editor->textField()->isReadOnly());
}

} // namespace
} // namespace toravel::notes_ui::test
