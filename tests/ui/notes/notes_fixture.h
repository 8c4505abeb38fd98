#pragma once

#include "ui/notes/note_line_row.h"
#include "ui/notes/note_page.h"
#include "ui/notes/notes_tab.h"
#include "ui/records/records_fixture.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace toravel::notes_ui::test {

using namespace Qt::StringLiterals;
using records::test::fixedNow;
using toravel::test::await;
using toravel::test::waitUntil;

// The workspace over the sample household, with the helpers the notes' tests share: opening
// the editor as the shell does, counting what reaches the vault, and bringing in a copy of a
// note as a synchronisation would.
class NotesTest : public records::test::RecordsTest {
protected:
    NotePage *open(const Route &route)
    {
        workspace->push(nullptr, route);
        QApplication::processEvents();
        auto *editor = qobject_cast<NotePage *>(page());
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    NotePage *openNote(const QString &id) { return open(Route::note(id)); }
    NotePage *openNew(const QString &mode = u"text"_s) { return open(Route::newNote(mode)); }

    // The notes' space opened from the sidebar, once what it queued has run.
    NotesTab *shownNotes()
    {
        workspace->openSpace(u"Notes"_s);
        settle();
        auto *tab = qobject_cast<NotesTab *>(page());
        EXPECT_NE(tab, nullptr);
        return tab;
    }

    // Closes the page on top, as the back arrow does, and lets its closing run.
    void leave()
    {
        workspace->pop(page());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The writes the vault committed so far: each save of the editor is one.
    qint64 writes() const { return controller->vault().writes(); }
    // Lets the event loop run until the vault has seen `count` more writes than `before`.
    bool writtenSince(qint64 before, qint64 count = 1) const
    {
        return waitUntil([&] { return writes() >= before + count; });
    }
    // Runs whatever the last action queued, and what that queues in turn.
    static void settle() { toravel::test::settle(); }

    QList<EntityPtr> liveNotes() const
    {
        QList<EntityPtr> found;
        for (const EntityPtr &record : controller->list(u"note"_s)) {
            if (!record->deleted())
                found.append(record);
        }
        return found;
    }

    // Types `text` into the field key by key, as the keyboard would; QTest's own typing takes
    // only ASCII.
    static void type(QWidget *field, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &release);
        }
    }
};

} // namespace toravel::notes_ui::test
