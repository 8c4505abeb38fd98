#include "ui/notes/note_share_dialog.h"

#include "design.h"
#include "support/async.h"
#include "support/person.h"
#include "ui/components/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>

namespace toravel::notes_ui {
namespace {

using namespace Qt::StringLiterals;
namespace person = test::person;
using test::await;
using test::waitUntil;

// A household of twelve members besides the user: the list is taller than some windows.
QList<Member> twelveMembers()
{
    QList<Member> members;
    for (int i = 1; i <= 12; ++i)
        members.append({ u"u%1"_s.arg(i), u"Membre %1"_s.arg(i) });
    return members;
}

QCoro::Task<Sharing> askSharing(QPointer<NoteShareDialog> dialog)
{
    auto closing = awaitDialog(dialog);
    co_await closing;
    const Sharing chosen = dialog ? dialog->chosen() : Sharing {};
    co_return chosen;
}

// The members get the room they need, within the window, and a tick keeps the list where it
// is and the focus on the tick.
TEST(NoteShareDialog, TheMembersHaveTheirRoomAndATickKeepsTheListWhereItIs)
{
    applyTheme(*qApp, false);
    QWidget window;
    window.resize(1000, 700);
    window.show();
    QPointer<NoteShareDialog> dialog = new NoteShareDialog({}, twelveMembers(), &window);
    auto asking = askSharing(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    // On its round mark: a radio button takes a click on its mark and label only.
    auto *selected = dialog->findChild<QAbstractButton *>(u"radio_selected"_s);
    person::click(selected, QPoint(8, selected->height() / 2));
    const QList<QCheckBox *> ticks = dialog->findChildren<QCheckBox *>(u"shareReader"_s);
    ASSERT_EQ(ticks.size(), 12);
    QApplication::processEvents();
    auto *area = dialog->findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    // Far more than a line or two of members shows at once.
    const int rowHeight = ticks.at(1)->parentWidget()->y() - ticks.at(0)->parentWidget()->y();
    EXPECT_GE(area->viewport()->height(), 6 * rowHeight);
    EXPECT_LE(dialog->height(), window.height());

    QCheckBox *last = ticks.last();
    person::scrollTo(last);
    const int scrolled = area->verticalScrollBar()->value();
    person::click(last);
    QApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled) << "the list jumped";
    EXPECT_TRUE(last->isChecked());
    EXPECT_EQ(person::focused(), last);
    EXPECT_EQ(person::whyNotClickable(last), QString());

    person::click(dialog->findChild<QAbstractButton *>(u"shareSave"_s));
    const Sharing chosen = await(std::move(asking));
    EXPECT_EQ(chosen.visibility, u"selected"_s);
    EXPECT_EQ(chosen.readers, QStringList { u"u12"_s });
    EXPECT_EQ(chosen.writers, QStringList { u"u12"_s });
    delete dialog.data();
}

} // namespace
} // namespace toravel::notes_ui
