#include "support/person_dialogs.h"

#include "support/async.h"
#include "support/person.h"
#include "support/person_menus.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <deque>
#include <exception>
#include <utility>

namespace toravel::test::person {

namespace {

// How long a turn waits for the dialog's window to take the keyboard before it goes ahead
// anyway (the person then finds the keys going nowhere and says so).
constexpr qint64 keyboardWait = 5000;
constexpr std::chrono::milliseconds lookAgain { 10 };

// Watches for dialogs opening and gives each the next turn, once it can be acted in.
class DialogWatch : public QObject {
public:
    std::deque<DialogTurn> waiting;
    int taking = 0;

    static DialogWatch &instance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || waiting.empty())
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        // A dialog opened is modal; one shown again (its window shown after it) is not new.
        if (!dialog || !dialog->isModal() || dialog->property("personAnswers").toBool())
            return false;
        dialog->setProperty("personAnswers", true);
        DialogTurn turn = std::move(waiting.front());
        waiting.pop_front();
        ++taking;
        QElapsedTimer since;
        since.start();
        QTimer::singleShot(
            0, this, [this, guard = QPointer<QDialog>(dialog), turn = std::move(turn), since] {
                takeWhenReady(guard, turn, since);
            });
        return false;
    }

private:
    // The turn goes once the dialog's window is the active one, where keys and clicks land.
    void takeWhenReady(
        const QPointer<QDialog> &dialog, const DialogTurn &turn, const QElapsedTimer &since)
    {
        if (!dialog || !dialog->isVisible()) {
            --taking;
            ADD_FAILURE() << "a dialog closed before a person could act in it";
            return;
        }
        if (QApplication::activeWindow() != dialog->window() && !since.hasExpired(keyboardWait)) {
            // Looked at again a little later, not on every turn: a loop that never rests is
            // what the waits of the tests take for a fault.
            QTimer::singleShot(lookAgain, this,
                [this, dialog, turn, since] { takeWhenReady(dialog, turn, since); });
            return;
        }
        const std::string title = dialog->windowTitle().toStdString();
        try {
            turn(*dialog);
        } catch (const std::exception &failure) {
            ADD_FAILURE() << "in the dialog « " << title << " »: " << failure.what();
        }
        // Not a person's answer: the end of a failed test, so that nothing awaits the dialog
        // forever.
        if (::testing::Test::HasFailure() && dialog && dialog->isVisible())
            dialog->reject();
        --taking;
    }
};

// Fails a test that ends with turns no dialog took, and forgets them before the next test.
class LeftOverTurns : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        DialogWatch &watch = DialogWatch::instance();
        if (watch.waiting.empty())
            return;
        ADD_FAILURE() << watch.waiting.size()
                      << " turn(s) given to dialogs that never opened before the test ended";
        watch.waiting.clear();
    }
};

DialogWatch &DialogWatch::instance()
{
    static DialogWatch *watch = [] {
        auto *made = new DialogWatch;
        made->setParent(qApp);
        qApp->installEventFilter(made);
        // Appended listeners hear of a test's end first: the failure still counts for it.
        ::testing::UnitTest::GetInstance()->listeners().Append(new LeftOverTurns);
        return made;
    }();
    return *watch;
}

} // namespace

void whenDialogOpens(DialogTurn turn)
{
    DialogWatch::instance().waiting.push_back(std::move(turn));
}

void clickButton(QDialog &dialog, const QString &text)
{
    QPushButton *button = buttonReading(&dialog, text);
    if (!button)
        throw Unreachable(QStringLiteral("« %1 » has no button « %2 »")
                              .arg(dialog.windowTitle(), text)
                              .toStdString());
    click(button);
}

void pickDay(QCalendarWidget *calendar, const QDate &date)
{
    if (!calendar)
        throw Unreachable("cannot pick a day: there is no calendar");
    const auto shownMonth
        = [calendar] { return calendar->yearShown() * 12 + calendar->monthShown(); };
    const int wanted = date.year() * 12 + date.month();
    while (shownMonth() != wanted) {
        const int before = shownMonth();
        auto *arrow = calendar->findChild<QToolButton *>(before < wanted
                ? QStringLiteral("qt_calendar_nextmonth")
                : QStringLiteral("qt_calendar_prevmonth"));
        click(arrow);
        if (shownMonth() == before)
            throw Unreachable(QStringLiteral("cannot reach %1 in the calendar")
                                  .arg(date.toString(Qt::ISODate))
                                  .toStdString());
    }
    auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    const QAbstractItemModel *grid = days ? days->model() : nullptr;
    QModelIndex found;
    // The grid begins with the end of the month before and ends with the start of the next:
    // a late day is the month's own at its last place, an early one at its first.
    for (int row = 0; grid && row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QModelIndex cell = grid->index(row, column);
            bool isDay = false;
            if (cell.data().toInt(&isDay) != date.day() || !isDay)
                continue;
            if (!found.isValid() || date.day() >= 15)
                found = cell;
        }
    }
    if (!found.isValid())
        throw Unreachable(QStringLiteral("the calendar does not show %1")
                              .arg(date.toString(Qt::ISODate))
                              .toStdString());
    clickItem(days, found);
}

::testing::AssertionResult dialogsAnswered()
{
    DialogWatch &watch = DialogWatch::instance();
    if (waitUntil([&watch] { return watch.waiting.empty() && watch.taking == 0; }))
        return ::testing::AssertionSuccess();
    const auto left = watch.waiting.size();
    watch.waiting.clear();
    return ::testing::AssertionFailure()
        << left << " dialog(s) a person was to answer did not open";
}

} // namespace toravel::test::person
