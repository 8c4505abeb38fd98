#include "notes_fixture.h"

#include "core/notes.h"
#include "design.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/person_menus.h"
#include "ui/components/menu_button.h"
#include "ui/components/messenger.h"
#include "ui/forms/form_inputs.h"
#include "ui/notes/note_share_dialog.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

namespace toravel::notes_ui::test {
namespace {

using NoteEditor = NotesTest;
namespace person = toravel::test::person;

QAction *noteMenuItem(MenuButton *menu, const QString &name)
{
    for (QAction *action : menu->itemMenu()->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// Opens the menu with a click and clicks its entry named `name`, as a person would.
void chooseNoteEntry(MenuButton *menu, const QString &name)
{
    QAction *action = noteMenuItem(menu, name);
    ASSERT_NE(action, nullptr) << name.toStdString();
    person::choose(menu, action->text().remove(u'&'));
}

TEST_F(NoteEditor, ANewNoteIsCreatedOnlyOnceItHoldsSomething)
{
    const qsizetype before = liveNotes().size();
    // Left untouched.
    openNew();
    leave();
    // Given only a colour and a pin: still nothing written.
    NotePage *editor = openNew(u"list"_s);
    chooseNoteEntry(editor->colorMenu(), u"color_green"_s);
    person::click(editor->findChild<QAbstractButton *>(u"notePin"_s));
    leave();
    settle();
    EXPECT_EQ(liveNotes().size(), before);

    // One line of text, no title: stored with that line as its title, made automatically.
    editor = openNew();
    const qint64 start = writes();
    type(editor->textField(), u"Acheter du pain"_s);
    ASSERT_TRUE(writtenSince(start));
    ASSERT_TRUE(editor->base());
    const EntityPtr stored = controller->find(editor->base()->id());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text("title"), u"Acheter du pain"_s);
    EXPECT_EQ(stored->data().value("autoTitle", false), true);
    EXPECT_EQ(stored->text("text"), u"Acheter du pain"_s);
    EXPECT_EQ(stored->visibility(), u"private"_s);
    EXPECT_EQ(liveNotes().size(), before + 1);
    leave();
    // Reopened, the automatic title leaves the title field empty.
    editor = openNote(stored->id());
    EXPECT_TRUE(editor->titleField()->text().isEmpty());
    EXPECT_EQ(editor->textField()->toPlainText(), u"Acheter du pain"_s);
}

TEST_F(NoteEditor, AColouredNoteRestsOnceShownAndFollowsTheTheme)
{
    NotePage *editor = openNote(titled(u"Courses"_s)->id());
    // Its tint changes its palette: that must not start another refresh, and so on for ever.
    settle();
    const int refreshes = editor->refreshes();
    settle();
    EXPECT_EQ(editor->refreshes(), refreshes);
    const QString light = editor->styleSheet();
    EXPECT_FALSE(light.isEmpty());

    applyTheme(*qApp, true);
    settle();
    const QString dark = editor->styleSheet();
    applyTheme(*qApp, false);
    settle();
    EXPECT_NE(dark, light);
    EXPECT_EQ(editor->styleSheet(), light);
}

TEST_F(NoteEditor, TypingSavesOnceWhenTheKeysPause)
{
    NotePage *editor = openNote(titled(u"Idées de cadeaux"_s)->id());
    editor->textField()->moveCursor(QTextCursor::End);
    const qint64 start = writes();
    // The keys arrive without the event loop running in between: no timer can fire.
    type(editor->textField(), u"abc"_s);
    EXPECT_EQ(writes(), start);
    EXPECT_TRUE(editor->changed());
    EXPECT_TRUE(editor->saveTimer().isActive());
    EXPECT_TRUE(editor->saveTimer().isSingleShot());
    EXPECT_EQ(editor->saveTimer().intervalAsDuration(), NotePage::saveDelay);
    EXPECT_EQ(NotePage::saveDelay, std::chrono::milliseconds(700));

    // Each key starts the wait again.
    ASSERT_TRUE(waitUntil([&] { return editor->saveTimer().remainingTime() < 350; }));
    EXPECT_EQ(writes(), start);
    type(editor->textField(), u"d"_s);
    EXPECT_GT(editor->saveTimer().remainingTime(), 350);

    ASSERT_TRUE(writtenSince(start));
    settle();
    EXPECT_EQ(writes(), start + 1);
    EXPECT_FALSE(editor->changed());
    EXPECT_TRUE(controller->find(editor->base()->id())->text("text").endsWith(u"abcd"_s));
}

// Someone who types without ever pausing: the wait for a pause never ends, yet what is typed
// is written 2 seconds (by the page's clock) after the first key not yet written, and again
// 2 seconds after the next.
TEST_F(NoteEditor, TypingThatNeverPausesIsWrittenEveryTwoSeconds)
{
    NotePage *editor = openNote(titled(u"Idées de cadeaux"_s)->id());
    const QString id = editor->base()->id();
    editor->saveTimer().setInterval(std::chrono::hours(1));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    person::click(editor->textField());
    person::press(Qt::Key_End, Qt::ControlModifier);
    const QString before = editor->textField()->toPlainText();
    const qint64 start = writes();
    QString typed;
    // One key every 100 ms, `keys` of them.
    const auto typeKeys = [&](int keys) {
        for (int key = 0; key < keys; ++key) {
            const QString letter(QChar(char16_t(u'a' + typed.size() % 26)));
            person::type(letter);
            typed += letter;
            now = now.addMSecs(100);
        }
        settle();
    };

    typeKeys(20);
    EXPECT_EQ(writes(), start);
    EXPECT_TRUE(editor->changed());
    typeKeys(1);
    ASSERT_TRUE(writtenSince(start));
    EXPECT_EQ(controller->find(id)->text("text"), before + typed);

    typeKeys(20);
    EXPECT_EQ(writes(), start + 1);
    typeKeys(1);
    ASSERT_TRUE(writtenSince(start, 2));
    EXPECT_EQ(controller->find(id)->text("text"), before + typed);
    EXPECT_FALSE(editor->changed());
}

// A note from another device holding 20,000 boxes opens with the boxes of its first screens,
// builds the next ones as the user scrolls down to them, and composes every box: none is lost
// from what is saved, the one typed in included.
TEST_F(NoteEditor, ANoteOfTwentyThousandBoxesBuildsTheBoxesScrolledTo)
{
    const EntityPtr note = titled(u"Courses"_s);
    arrive(*note, [](Json &data) {
        Json boxes = Json::array();
        for (int i = 0; i < 20'000; ++i)
            boxes.push_back(Json {
                { "id", "b" + std::to_string(i) }, { "label", "Article " + std::to_string(i) } });
        data["checklist"] = boxes;
    });
    NotePage *editor = openNote(note->id());
    settle();
    const auto built = [&] { return editor->findChildren<NoteLineRow *>().size(); };
    const qsizetype first = built();
    EXPECT_GE(first, NotePage::boxesAtOnce);
    EXPECT_LT(first, 5 * NotePage::boxesAtOnce);
    ASSERT_TRUE(editor->row(u"b0"_s));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(editor->row(u"b0"_s)->label(), u"Article 0"_s);
    EXPECT_FALSE(editor->row(u"b19999"_s));

    person::click(editor->row(u"b1"_s)->labelField());
    person::press(Qt::Key_End);
    person::type(u" bio"_s);

    QWidget *body = editor->findChild<QWidget *>(u"noteBody"_s);
    ASSERT_TRUE(waitUntil([&] {
        person::wheel(body, -30);
        return built() > first;
    }));
    EXPECT_LT(built(), 20'000);
    const std::vector<Box> composed = boxesOf(editor->composedData());
    ASSERT_EQ(composed.size(), 20'000u);
    EXPECT_EQ(composed.at(1).label, u"Article 1 bio"_s);
    EXPECT_EQ(composed.back().label, u"Article 19999"_s);
}

TEST_F(NoteEditor, ALockJustAfterAKeystrokeStillSaves)
{
    NotePage *editor = openNote(titled(u"Idées de cadeaux"_s)->id());
    const QString id = editor->base()->id();
    editor->textField()->moveCursor(QTextCursor::End);
    const qint64 start = writes();
    type(editor->textField(), u"Z"_s);
    // About 300 ms later, the timer still running, the account locks.
    waitUntil([&] { return editor->saveTimer().remainingTime() <= 400; });
    auto closing = controller->shutdown().result();
    await(std::move(closing));
    EXPECT_TRUE(controller->find(id)->text("text").endsWith(u"Z"_s));
    EXPECT_EQ(writes(), start + 1);
    EXPECT_FALSE(editor->changed());
}

TEST_F(NoteEditor, TheSaveOfAClosingPageOutlivesIt)
{
    NotePage *editor = openNote(titled(u"Idées de cadeaux"_s)->id());
    const QString id = editor->base()->id();
    const qint64 start = writes();
    editor->titleField()->clear();
    type(editor->titleField(), u"Cadeaux de Noël"_s);
    // Closed before the pause ends: the page and its fields are gone when the write runs.
    workspace->pop(editor);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(writtenSince(start));
    settle();
    EXPECT_EQ(writes(), start + 1);
    EXPECT_EQ(controller->find(id)->text("title"), u"Cadeaux de Noël"_s);
    // Nothing is left in the controller's deferred writes.
    EXPECT_TRUE(controller->deferredWrites().empty());
}

TEST_F(NoteEditor, ListBoxesTickMoveAndSaveAtOnce)
{
    const EntityPtr shopping = titled(u"Courses"_s);
    NotePage *editor = openNote(shopping->id());
    const QStringList order = editor->lineIds();
    ASSERT_EQ(order.size(), 4);
    // "Lait" is done: below the divider, after the add row.
    QWidget *list = editor->findChild<QWidget *>(u"noteList"_s);
    const auto placeOf = [&](QWidget *widget) { return list->layout()->indexOf(widget); };
    QWidget *addRow = editor->findChild<QWidget *>(u"noteAddRow"_s);
    EXPECT_GT(placeOf(editor->row(order[1])), placeOf(addRow));
    EXPECT_LT(placeOf(editor->row(order[0])), placeOf(addRow));
    EXPECT_EQ(editor->findChild<QLabel *>(u"noteDoneCount"_s)->text(), u"1 case cochée"_s);

    // Ticking "Pain" saves at once and moves its row; the stored order stays.
    const qint64 start = writes();
    person::click(editor->row(order[0])->tick());
    ASSERT_TRUE(writtenSince(start));
    EXPECT_GT(placeOf(editor->row(order[0])), placeOf(addRow));
    EXPECT_EQ(editor->findChild<QLabel *>(u"noteDoneCount"_s)->text(), u"2 cases cochées"_s);
    std::vector<Box> boxes = boxesOf(controller->find(shopping->id())->data());
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].label, u"Pain"_s);
    EXPECT_TRUE(boxes[0].done);
    EXPECT_TRUE(boxes[1].done);

    // A label erased is dropped, one typed with spaces is kept trimmed; Enter adds a box and
    // keeps the add field ready for the next one.
    person::retype(editor->row(order[2])->labelField(), QString());
    person::retype(editor->row(order[3])->labelField(), u"  Pommes vertes  "_s);
    type(editor->addField(), u"  Beurre "_s);
    QTest::keyClick(editor->addField(), Qt::Key_Return);
    EXPECT_TRUE(editor->addField()->text().isEmpty());
    settle();
    boxes = boxesOf(controller->find(shopping->id())->data());
    QStringList labels;
    for (const Box &box : boxes)
        labels.append(box.label);
    EXPECT_EQ(labels, (QStringList { u"Pain"_s, u"Lait"_s, u"Pommes vertes"_s, u"Beurre"_s }));
    // A blank entry adds nothing.
    const qsizetype lines = editor->lineIds().size();
    type(editor->addField(), u"   "_s);
    QTest::keyClick(editor->addField(), Qt::Key_Return);
    EXPECT_EQ(editor->lineIds().size(), lines);

    // "Tout décocher", then ticking two and "Retirer les cases cochées".
    settle();
    ASSERT_NE(noteMenuItem(editor->moreMenu(), u"uncheckAll"_s), nullptr);
    chooseNoteEntry(editor->moreMenu(), u"uncheckAll"_s);
    settle();
    EXPECT_EQ(noteMenuItem(editor->moreMenu(), u"uncheckAll"_s), nullptr);
    for (const Box &box : boxesOf(controller->find(shopping->id())->data()))
        EXPECT_FALSE(box.done) << box.label.toStdString();
    person::click(editor->row(order[0])->tick());
    person::click(editor->row(order[1])->tick());
    settle();
    ASSERT_NE(noteMenuItem(editor->moreMenu(), u"removeChecked"_s), nullptr);
    chooseNoteEntry(editor->moreMenu(), u"removeChecked"_s);
    settle();
    labels.clear();
    for (const Box &box : boxesOf(controller->find(shopping->id())->data()))
        labels.append(box.label);
    EXPECT_EQ(labels, (QStringList { u"Pommes vertes"_s, u"Beurre"_s }));
}

// A box ticked by a person reads as done at once, as one stored done does: struck through and
// muted; unticked, it reads as before.
TEST_F(NoteEditor, ATickedBoxIsStruckThroughAtOnce)
{
    // Under the application's style sheet, which gives the fields their fonts.
    applyTheme(*qApp, false);
    const EntityPtr shopping = titled(u"Courses"_s);
    NotePage *editor = openNote(shopping->id());
    const QStringList order = editor->lineIds();
    ASSERT_EQ(order.size(), 4);
    const auto struck = [&](const QString &id) {
        QLineEdit *field = editor->row(id)->labelField();
        return field->font().strikeOut() && field->property("textStyle").toString() == u"muted"_s;
    };
    ASSERT_TRUE(struck(order[1])) << "Lait is stored done";
    ASSERT_FALSE(struck(order[0]));

    const qint64 start = writes();
    person::click(editor->row(order[0])->tick());
    ASSERT_TRUE(writtenSince(start));
    settle();
    EXPECT_TRUE(struck(order[0]));
    person::click(editor->row(order[0])->tick());
    settle();
    EXPECT_FALSE(struck(order[0]));

    // A box of a note being written, ticked as soon as it is added: its row is new.
    leave();
    editor = openNew(u"list"_s);
    person::click(editor->addField());
    person::type(u"Beurre"_s);
    person::press(Qt::Key_Return);
    settle();
    ASSERT_EQ(editor->lineIds().size(), 1);
    const QString id = editor->lineIds().first();
    person::click(editor->row(id)->tick());
    settle();
    EXPECT_TRUE(struck(id));
}

TEST_F(NoteEditor, SwitchingModesConvertsLinesAndBoxes)
{
    NotePage *editor = openNew(u"list"_s);
    type(editor->addField(), u"Lait"_s);
    QTest::keyClick(editor->addField(), Qt::Key_Return);
    type(editor->addField(), u"Œufs"_s);
    QTest::keyClick(editor->addField(), Qt::Key_Return);
    const QStringList ids = editor->lineIds();
    person::click(editor->row(ids[0])->tick());
    settle();

    person::click(editor->findChild<QAbstractButton *>(u"noteMode"_s));
    EXPECT_EQ(editor->mode(), u"text"_s);
    EXPECT_EQ(editor->textField()->toPlainText(), u"✓ Lait\nŒufs"_s);
    EXPECT_FALSE(editor->composedData().contains("checklist"));

    person::click(editor->findChild<QAbstractButton *>(u"noteMode"_s));
    EXPECT_EQ(editor->mode(), u"list"_s);
    const std::vector<Box> boxes = boxesOf(editor->composedData());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].done);
    EXPECT_EQ(boxes[0].label, u"Lait"_s);
    EXPECT_FALSE(boxes[1].done);
    EXPECT_FALSE(ids.contains(boxes[0].id));
    EXPECT_FALSE(editor->composedData().contains("text"));
    settle();
    EXPECT_EQ(boxesOf(controller->find(editor->base()->id())->data()).size(), 2u);
}

TEST_F(NoteEditor, AConcurrentChangeMergesWithWhatIsBeingTyped)
{
    const EntityPtr gifts = titled(u"Idées de cadeaux"_s);
    NotePage *editor = openNote(gifts->id());
    QPlainTextEdit *text = editor->textField();
    text->setFocus();
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(3);
    text->setTextCursor(cursor);
    type(text, u"XY"_s);
    const QString typed = text->toPlainText();
    ASSERT_EQ(text->textCursor().position(), 5);
    // Held, so that the copy below arrives while the typing is still pending.
    editor->saveTimer().stop();

    // Another device renames the note and colours it blue meanwhile.
    arrive(*gifts, [](Json &data) {
        data["title"] = "Cadeaux";
        data["color"] = "blue";
    });
    settle();
    // Nothing moves under the keys.
    EXPECT_EQ(text->toPlainText(), typed);
    EXPECT_EQ(text->textCursor().position(), 5);
    EXPECT_TRUE(editor->titleField()->text() == u"Idées de cadeaux"_s);

    // The save takes both.
    await(controller->flush());
    settle();
    EXPECT_EQ(text->toPlainText(), typed);
    EXPECT_EQ(text->textCursor().position(), 5);
    EXPECT_EQ(editor->titleField()->text(), u"Cadeaux"_s);
    const EntityPtr stored = controller->find(gifts->id());
    EXPECT_EQ(stored->text("text"), typed);
    EXPECT_EQ(stored->text("title"), u"Cadeaux"_s);
    EXPECT_EQ(stored->text("color"), u"blue"_s);

    // Both sides changing the text: the text typed here is kept.
    type(text, u"!"_s);
    editor->saveTimer().stop();
    arrive(*stored, [](Json &data) { data["text"] = "Autre chose"; });
    EXPECT_EQ(text->toPlainText(), typed.left(5) + u"!"_s + typed.mid(5));
    await(controller->flush());
    EXPECT_EQ(controller->find(gifts->id())->text("text"), typed.left(5) + u"!"_s + typed.mid(5));
}

TEST_F(NoteEditor, WithNothingPendingANewerCopyReplacesTheFields)
{
    const EntityPtr shopping = titled(u"Courses"_s);
    NotePage *editor = openNote(shopping->id());
    const QString first = editor->lineIds().first();
    NoteLineRow *row = editor->row(first);
    QLineEdit *label = row->labelField();
    label->setFocus();
    label->setCursorPosition(2);
    arrive(*shopping, [](Json &data) {
        data["checklist"][0]["label"] = "Pain complet";
        data["checklist"][0]["done"] = true;
    });
    settle();
    // The same row, edited in place.
    EXPECT_EQ(editor->row(first), row);
    EXPECT_EQ(label->text(), u"Pain complet"_s);
    EXPECT_EQ(label->cursorPosition(), 2);
    EXPECT_TRUE(label->hasFocus());
    EXPECT_TRUE(editor->row(first)->done());

    // The same data under a newer revision changes nothing and writes nothing.
    const qint64 start = writes();
    arrive(*controller->find(shopping->id()), [](Json &) {});
    settle();
    EXPECT_EQ(writes(), start + 1); // the copy brought in, nothing of the editor's
    EXPECT_FALSE(editor->changed());
    EXPECT_EQ(editor->base()->revision(), shopping->revision() + 2);
}

TEST_F(NoteEditor, ANoteDeletedElsewhereTurnsReadOnlyAndTakesNoTyping)
{
    const EntityPtr gifts = titled(u"Idées de cadeaux"_s);
    NotePage *editor = openNote(gifts->id());
    QLabel *goneLine = editor->findChild<QLabel *>(u"noteGone"_s);
    EXPECT_FALSE(goneLine->isVisible());
    arrive(
        *gifts, [](Json &) {}, true);
    settle();
    EXPECT_TRUE(editor->gone());
    EXPECT_FALSE(editor->editable());
    EXPECT_TRUE(goneLine->isVisible());
    EXPECT_EQ(goneLine->text(), u"Cette fiche n’existe plus."_s);
    EXPECT_TRUE(editor->textField()->isReadOnly());
    EXPECT_TRUE(editor->titleField()->isReadOnly());
    for (const char16_t *action : { u"notePin", u"noteMode", u"noteShare" })
        EXPECT_FALSE(editor->findChild<QWidget *>(QString::fromUtf16(action))->isVisible());
    EXPECT_FALSE(editor->moreMenu()->isVisible());

    const qint64 start = writes();
    type(editor->textField(), u"perdu"_s);
    type(editor->titleField(), u"perdu"_s);
    QApplication::processEvents();
    leave();
    settle();
    EXPECT_EQ(writes(), start);
    EXPECT_TRUE(controller->find(gifts->id())->deleted());
    EXPECT_FALSE(controller->find(gifts->id())->text("text").contains(u"perdu"_s));
}

TEST_F(NoteEditor, AFailedSaveIsToldAndKeptForTheNextOne)
{
    NotePage *editor = openNote(titled(u"Idées de cadeaux"_s)->id());
    const QString id = editor->base()->id();
    editor->titleField()->setFocus();
    // Longer than any title may be: the controller refuses it.
    type(editor->titleField(), QString(200, u'a'));
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
    EXPECT_TRUE(message().contains(u"titre"_s, Qt::CaseInsensitive)) << message().toStdString();
    EXPECT_TRUE(editor->changed());
    EXPECT_EQ(controller->find(id)->text("title"), u"Idées de cadeaux"_s);
    // Shortened again, the next save goes through.
    editor->titleField()->clear();
    type(editor->titleField(), u"Cadeaux"_s);
    ASSERT_TRUE(waitUntil([&] { return controller->find(id)->text("title") == u"Cadeaux"_s; }));
    EXPECT_FALSE(editor->changed());
}

TEST_F(NoteEditor, SharingIsOfferedToTheOwnerWithOthersToShareWith)
{
    // The owner of a note in a household of three.
    NotePage *editor = openNew();
    EXPECT_TRUE(editor->shareButton()->isVisibleTo(editor));
    EXPECT_EQ(noteMenuItem(editor->moreMenu(), u"deleteNote"_s), nullptr);
    leave();

    // A note of another member.
    const QString other = [&] {
        for (const Json &membership : controller->memberships()) {
            const QString user = plainText(membership.value("userId", Json()));
            if (user != controller->userId() && membership.value("role", "") == "member")
                return user;
        }
        return QString();
    }();
    ASSERT_FALSE(other.isEmpty());
    Entity theirs = Entity::create(u"note"_s, other,
        Json { { "mode", "text" }, { "title", "À eux" }, { "text", "Bonjour" } },
        NewEntity { .householdId = controller->householdId(), .visibility = u"household"_s });
    await(controller->vault().put(u"records"_s, theirs.id(), theirs.toJson()));
    await(controller->refresh(true).result());
    editor = openNote(theirs.id());
    EXPECT_TRUE(editor->editable());
    EXPECT_FALSE(editor->shareButton()->isVisibleTo(editor));
    leave();

    // Alone in the household: nobody to share with.
    Json alone = Json::array();
    for (const Json &membership : controller->memberships()) {
        if (plainText(membership.value("userId", Json())) == controller->userId())
            alone.push_back(membership);
    }
    await(controller->vault().put(u"meta"_s, u"memberships"_s, Json { { "value", alone } }));
    await(controller->refresh(true).result());
    editor = openNew();
    EXPECT_FALSE(editor->shareButton()->isVisibleTo(editor));
}

TEST_F(NoteEditor, TheSharingDialogChoosesReadersAndWriters)
{
    NotePage *editor = openNote(titled(u"Idées de cadeaux"_s)->id());
    const QString id = editor->base()->id();
    QString member;
    bool inspected = false;
    person::whenDialogOpens([&](QDialog &dialog) {
        auto *share = qobject_cast<NoteShareDialog *>(&dialog);
        ASSERT_NE(share, nullptr);
        person::click(share->findChild<QRadioButton *>(u"radio_selected"_s));
        QApplication::processEvents();
        QList<QCheckBox *> ticks = share->findChildren<QCheckBox *>(u"shareReader"_s);
        ASSERT_EQ(ticks.size(), 2);
        member = ticks.first()->accessibleName();
        person::click(ticks.first());
        QApplication::processEvents();
        EXPECT_EQ(share->findChild<QLabel *>(u"shareRight"_s)->text(), u"Peut la modifier"_s);
        person::click(share->findChild<QAbstractButton *>(u"shareWriter"_s));
        QApplication::processEvents();
        EXPECT_EQ(share->findChild<QLabel *>(u"shareRight"_s)->text(), u"Peut seulement la lire"_s);
        inspected = true;
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    person::click(editor->shareButton());
    ASSERT_TRUE(waitUntil([&] { return inspected; }));
    ASSERT_TRUE(waitUntil([&] { return controller->find(id)->visibility() == u"selected"_s; }));
    EntityPtr stored = controller->find(id);
    ASSERT_EQ(stored->readers().size(), 1);
    EXPECT_TRUE(stored->writers().isEmpty());

    inspected = false;
    person::whenDialogOpens([&](QDialog &dialog) {
        person::click(dialog.findChild<QRadioButton *>(u"radio_household"_s));
        inspected = true;
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    person::click(editor->shareButton());
    ASSERT_TRUE(waitUntil([&] { return inspected; }));
    ASSERT_TRUE(waitUntil([&] { return controller->find(id)->visibility() == u"household"_s; }));
    stored = controller->find(id);
    EXPECT_TRUE(stored->readers().isEmpty());
    EXPECT_TRUE(stored->writers().isEmpty());
}

TEST_F(NoteEditor, DeletingAsksFirstThenClosesThePage)
{
    const EntityPtr gifts = titled(u"Idées de cadeaux"_s);
    NotePage *editor = openNote(gifts->id());
    QPointer<NotePage> guard(editor);
    type(editor->textField(), u"en cours"_s);
    // Still pending when the deletion is confirmed, whatever the time the dialog takes.
    editor->saveTimer().stop();
    QString asked;
    person::whenDialogOpens([&](QDialog &dialog) {
        asked = dialog.findChild<QLabel *>(u"confirmTitle"_s)->text() + u" / "_s
            + dialog.findChild<QLabel *>(u"confirmMessage"_s)->text();
        person::clickButton(dialog, u"Supprimer"_s);
    });
    chooseNoteEntry(editor->moreMenu(), u"deleteNote"_s);
    ASSERT_TRUE(waitUntil([&] { return controller->find(gifts->id())->deleted(); }));
    ASSERT_TRUE(waitUntil([&] { return !guard; }));
    EXPECT_EQ(asked, u"Supprimer cette note\u00a0? / Idées de cadeaux"_s);
    EXPECT_FALSE(controller->find(gifts->id())->text("text").contains(u"en cours"_s));
}

} // namespace
} // namespace toravel::notes_ui::test
