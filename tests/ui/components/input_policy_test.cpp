// The shared controls under a person's keys, wheel and mouse: the wheel never changes a value
// that has not the focus, a focused button keeps its whole label, a row that reacts to a tap
// reacts to Return, a dialog is drawn by us alone, and the date and time pickers give what
// they show.

#include "design.h"
#include "support/async.h"
#include "support/person.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <optional>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
namespace person = test::person;
using test::await;
using test::waitUntil;

// A window holding a page, as the pages open their dialogs from.
class InputTest : public ::testing::Test {
protected:
    InputTest()
    {
        applyTheme(*qApp, false);
        window.resize(900, 700);
        column = new QVBoxLayout(&window);
        window.show();
        QApplication::processEvents();
    }

    // The dialog open now whose part of that name shows.
    static QDialog *openDialog(const QString &part)
    {
        QDialog *found = nullptr;
        waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(top);
                QWidget *mark = dialog ? dialog->findChild<QWidget *>(part) : nullptr;
                if (mark && mark->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        });
        return found;
    }

    QWidget window;
    QVBoxLayout *column;
};

TEST_F(InputTest, TheWheelChangesAValueOnlyOnceItsControlHasTheFocus)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    auto *before = new QLineEdit;
    inner->addWidget(before);
    auto *list = new CaptionedDropDown(u"Concerne"_s);
    list->setItems(
        { { u"a"_s, u"Rien de particulier"_s }, { u"b"_s, u"Maison"_s }, { u"c"_s, u"Pixel"_s } },
        u"a"_s);
    inner->addWidget(list);
    auto *time = new QTimeEdit(QTime(9, 0));
    inner->addWidget(time);
    inner->addSpacing(1500);
    area->setWidget(content);
    column->addWidget(area);
    QApplication::processEvents();

    person::click(before);
    const int scrolled = area->verticalScrollBar()->value();
    person::wheel(list->box(), -1);
    person::wheel(time, -1);
    EXPECT_EQ(list->value(), u"a"_s) << "scrolling the page chose another item";
    EXPECT_EQ(time->time(), QTime(9, 0));
    EXPECT_EQ(person::focused(), before) << "the wheel gave a control the focus";
    EXPECT_GT(area->verticalScrollBar()->value(), scrolled) << "the page did not scroll";

    // Reached with Tab, the list takes the wheel.
    person::scrollTo(before);
    person::click(before);
    person::press(Qt::Key_Tab);
    ASSERT_EQ(person::focused(), list->box());
    person::wheel(list->box(), -1);
    EXPECT_EQ(list->value(), u"b"_s);
}

// The frame of a focused button is drawn in its padding: the room of its label stays whole.
TEST_F(InputTest, AFocusedButtonKeepsItsWholeLabel)
{
    auto *first = new QLineEdit;
    column->addWidget(first);
    QList<QAbstractButton *> buttons;
    for (const ButtonStyle style :
        { ButtonStyle::filled, ButtonStyle::text, ButtonStyle::danger, ButtonStyle::outlined })
        buttons.append(makeButton(u"Enregistrer"_s, style, u"button"_s));
    buttons.append(new Chip(u"Cette fois-ci"_s, true));
    auto *row = new QHBoxLayout;
    for (QAbstractButton *button : std::as_const(buttons))
        row->addWidget(button, 0, Qt::AlignLeft);
    row->addStretch(1);
    column->addLayout(row);
    QApplication::processEvents();

    const auto labelRoom = [](QAbstractButton *button) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    };
    person::click(first);
    for (QAbstractButton *button : std::as_const(buttons)) {
        const QRect unfocused = labelRoom(button);
        person::press(Qt::Key_Tab);
        ASSERT_EQ(person::focused(), button);
        EXPECT_EQ(labelRoom(button).width(), unfocused.width())
            << button->text().toStdString() << " loses room for its label when focused";
        EXPECT_GE(
            labelRoom(button).width(), button->fontMetrics().horizontalAdvance(button->text()));
    }
}

TEST_F(InputTest, ARowThatReactsToATapReactsToReturnAndSpace)
{
    auto *first = new QLineEdit;
    column->addWidget(first);
    int taps = 0;
    auto *row = new ItemTile({ .title = u"Rangée 2"_s, .onTap = [&taps] { ++taps; } });
    column->addWidget(row);
    // An inert row may still hold a control of its own, as a device's "Déconnecter".
    int signedOut = 0;
    auto *signOut = new QPushButton(u"Déconnecter"_s);
    QObject::connect(signOut, &QPushButton::clicked, [&signedOut] { ++signedOut; });
    auto *inert = new ItemTile({ .title = u"Texte seul"_s, .trailing = signOut });
    column->addWidget(inert);
    column->addStretch(1);
    QApplication::processEvents();

    person::click(row);
    EXPECT_EQ(taps, 1);
    person::click(first);
    person::press(Qt::Key_Tab);
    ASSERT_EQ(person::focused(), row);
    person::press(Qt::Key_Return);
    EXPECT_EQ(taps, 2);
    person::press(Qt::Key_Space);
    EXPECT_EQ(taps, 3);
    // A row without a tap is text: a click on it does nothing and takes no focus, while the
    // control it holds takes its own clicks.
    person::click(first);
    person::click(inert, QPoint(8, inert->height() / 2));
    EXPECT_EQ(person::focused(), first);
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(inert->focusPolicy(), Qt::NoFocus);
    person::click(signOut);
    EXPECT_EQ(signedOut, 1);
}

// With a window manager, its frame would repeat the dialog's own title and close button and
// add minimise and maximise: a dialog is drawn by us alone, in front of the window it belongs to.
TEST_F(InputTest, ADialogShowsOnlyItsOwnHeader)
{
    auto asking = components::confirm(
        &window, u"Envoyer"_s, u"Le document partira."_s, u"Envoyer ?"_s, false);
    QDialog *dialog = openDialog(u"confirmTitle"_s);
    ASSERT_TRUE(dialog);
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    ASSERT_TRUE(dialog->windowHandle());
    EXPECT_EQ(dialog->windowHandle()->transientParent(), window.windowHandle());
    ASSERT_TRUE(waitUntil([&] { return dialog->isAncestorOf(person::focused()); }));
    person::press(Qt::Key_Escape);
    EXPECT_FALSE(await(std::move(asking)));
}

TEST_F(InputTest, ReturnConfirmsOnlyWhatLosesNothing)
{
    struct Case {
        bool destructive;
        QString startsOn;
        bool confirmed;
    };
    for (const Case &c :
        { Case { false, u"confirmAction"_s, true }, Case { true, u"confirmCancel"_s, false } }) {
        SCOPED_TRACE(c.destructive ? "destructive" : "harmless");
        auto asking = components::confirm(&window, u"Supprimer"_s,
            u"Cette suppression sera appliquée sur tous vos appareils."_s, u"Supprimer « Q6 » ?"_s,
            c.destructive);
        QDialog *dialog = openDialog(u"confirmTitle"_s);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(waitUntil(
            [&] { return person::focused() == dialog->findChild<QWidget *>(c.startsOn); }));
        person::press(Qt::Key_Return);
        EXPECT_EQ(await(std::move(asking)), c.confirmed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The date picker gives the day it shows: moving by month, or to a typed year, takes the chosen
// day along; its arrows are the kit's and its year box has no spin arrows.
TEST_F(InputTest, TheDatePickerGivesTheDateItShows)
{
    auto picking
        = components::pickDate(&window, QDate(1900, 1, 1), QDate(2026, 12, 17), QDate(2200, 1, 1));
    QDialog *dialog = openDialog(u"datePickerCalendar"_s);
    ASSERT_TRUE(dialog);
    auto *next = dialog->findChild<QToolButton *>(u"qt_calendar_nextmonth"_s);
    ASSERT_TRUE(next);
    const QColor ink = currentPalette().color(currentPalette().ink);
    EXPECT_EQ(next->icon().pixmap(24, 24).toImage(),
        icon(u"chevron_right"_s, ink).pixmap(24, 24).toImage());
    for (int month = 0; month < 4; ++month)
        person::click(next);
    person::click(dialog->findChild<QPushButton *>(u"datePickerOk"_s));
    EXPECT_EQ(await(std::move(picking)), QDate(2027, 4, 17));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    picking
        = components::pickDate(&window, QDate(1900, 1, 1), QDate(2026, 12, 17), QDate(2200, 1, 1));
    dialog = openDialog(u"datePickerCalendar"_s);
    ASSERT_TRUE(dialog);
    person::click(dialog->findChild<QToolButton *>(u"qt_calendar_yearbutton"_s));
    auto *year = dialog->findChild<QSpinBox *>(u"qt_calendar_yearedit"_s);
    ASSERT_TRUE(waitUntil([&] { return person::focused() == year; }));
    EXPECT_EQ(year->buttonSymbols(), QAbstractSpinBox::NoButtons);
    person::type(u"2031"_s);
    person::press(Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(dialog->isVisible()) << "Return in the year closed the picker";
    auto *calendar = dialog->findChild<QCalendarWidget *>();
    EXPECT_EQ(calendar->selectedDate(), QDate(2031, 12, 17));
    // The next Return, on the days, gives that date.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<QAbstractItemView *>(person::focused()); }));
    person::press(Qt::Key_Return);
    EXPECT_EQ(await(std::move(picking)), QDate(2031, 12, 17));
}

TEST_F(InputTest, TheTimePickerIsSetWithTheKeysWithoutSpinArrows)
{
    auto picking = pickTime(&window, QTime(9, 0));
    QDialog *dialog = openDialog(u"timeEdit"_s);
    ASSERT_TRUE(dialog);
    auto *edit = dialog->findChild<QTimeEdit *>(u"timeEdit"_s);
    EXPECT_EQ(edit->buttonSymbols(), QAbstractSpinBox::NoButtons);
    ASSERT_TRUE(waitUntil([&] { return person::focused() == edit; }));
    person::press(Qt::Key_Up);
    person::press(Qt::Key_Return);
    EXPECT_EQ(await(std::move(picking)), QTime(10, 0));
}

} // namespace
} // namespace toravel
