/*
 * Carries out the steps around a user's action: asking, running, telling of a failure, offering an
 * undo, picking a date, saving a file. Public functions wrap the widget they are given in a
 * QPointer before handing over to private coroutines, which test it again after an await because
 * the page may have closed. Failures travel as exceptions up to attempt, which words them with
 * failureText and shows a toast; writeSaved and saveAs let theirs out to the caller. A dialog is
 * built first, then awaited, and the coroutine that awaited it also deletes it.
 */
#include "ui/components/components.h"

#include "core/errors.h"
#include "core/logging.h"
#include "data/api.h"
#include "design.h"
#include "platform/file_picker.h"
#include "platform/whole_file.h"
#include "ui/components/breaking_label.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/tiles.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

void ShownAgain::increment()
{
    ++_value;
    // Emitted after the new value is stored, so a slot that calls value() reads the number it was
    // passed.
    Q_EMIT changed(_value);
}

namespace components {

// Read at each toastUndo call: a new value applies from the next offer.
std::chrono::milliseconds undoOfferDuration = 6s;

namespace {

// Climbs past window borders, which window() would not: for a label in a dialog opened over the
// main window, the result is the main window, because the dialog's parent chain leads there.
QWidget *rootOf(const QWidget *widget)
{
    auto *top = const_cast<QWidget *>(widget);
    while (top->parentWidget())
        top = top->parentWidget();
    return top;
}

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle once the caller goes on after the first suspension.
QCoro::Task<> doAttempt(QPointer<QWidget> context, Action action)
{
    try {
        // When the action is a lambda coroutine, its captures stay in the function object, not in
        // its own frame. The copy in `action` therefore has to outlive the await, which it does as
        // a parameter here.
        auto running = action();
        co_await running;
        co_return;
    } catch (const PageClosed &) {
        // The page went during the action: nobody is left to tell.
    } catch (...) {
        const QString text = failureText(std::current_exception());
        if (context)
            toast(context, text);
    }
}

// Reports through the messenger instead of a page, since the page that offered the undo may be
// closed by the time the button is pressed.
QCoro::Task<> doUndo(QPointer<Messenger> messenger, Action undo)
{
    try {
        auto undoing = undo();
        co_await undoing;
    } catch (...) {
        const QString text = failureText(std::current_exception());
        if (messenger)
            messenger->show(text);
    }
}

// Only builds and wires the dialog; doConfirm awaits and deletes it. The button's label comes
// first and the message before the title, unlike the order inform takes.
QDialog *confirmDialog(QWidget *context, const QString &action, const QString &message,
    const QString &title, bool destructive, bool cancellable = true)
{
    auto *dialog = new QDialog(context);
    dialog->setObjectName(u"confirmDialog"_s);
    QVBoxLayout *column = dialogColumn(*dialog, title, u"confirmTitle"_s);
    // Messages quote record titles: plain text, a long word broken.
    auto *body = new BreakingLabel(message, TextStyle::bodyMedium);
    body->setObjectName(u"confirmMessage"_s);
    column->addWidget(body);
    const DialogActions actions = addDialogActions(*dialog, *column, action, u"confirmCancel"_s,
        u"confirmAction"_s, destructive ? ButtonStyle::danger : ButtonStyle::filled, cancellable);
    QObject::connect(actions.action, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->setMinimumWidth(360);
    dialog->setMaximumWidth(560);
    return dialog;
}

QCoro::Task<bool> doConfirm(QPointer<QDialog> dialog)
{
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    // The dialog goes with its parent if the page closes during the await, hence the test.
    // Deletion is deferred because this may be resumed from one of the dialog's own signals.
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

QCoro::Task<bool> doConfirmThen(QPointer<QWidget> context, Question question, Action act)
{
    auto asking = confirm(context, std::move(question.action), std::move(question.message),
        std::move(question.title), question.destructive);
    const bool confirmed = co_await asking;
    // A page destroyed while the question was open stops `act` even after a yes.
    if (!confirmed || !context)
        co_return false;
    auto acting = attempt(context, std::move(act));
    co_await acting;
    co_return true;
}

// The date picker's calendar: the day chosen moves with the month shown, so that OK gives
// the date seen; a year typed with Return is applied and the picker stays open on it; the
// arrows are the kit's.
class DateCalendar : public QCalendarWidget {
public:
    DateCalendar()
    {
        connect(this, &QCalendarWidget::currentPageChanged, this, &DateCalendar::followPage);
        // These child names are internal to QCalendarWidget, so each lookup accepts finding
        // nothing: the calendar then works without that adjustment.
        if (QSpinBox *year = findChild<QSpinBox *>(u"qt_calendar_yearedit"_s)) {
            year->setButtonSymbols(QAbstractSpinBox::NoButtons);
            year->installEventFilter(this);
        }
        // The grid of days takes the focus: a reader names it before reading the day.
        if (auto *days = findChild<QAbstractItemView *>(u"qt_calendar_calendarview"_s))
            days->setAccessibleName(u"Jours du mois"_s);
        showArrows();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && qobject_cast<QSpinBox *>(watched)) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Leaving the year applies it, as a click elsewhere does.
                setFocus(Qt::OtherFocusReason);
                // Consumed here, or the key could go on to the dialog and press its default
                // button, closing the picker before the new year is seen.
                return true;
            }
        }
        // QCalendarWidget filters its own children through this same function, so whatever is not
        // taken above must reach it.
        return QCalendarWidget::eventFilter(watched, event);
    }

    void changeEvent(QEvent *event) override
    {
        QCalendarWidget::changeEvent(event);
        // The calendar puts the style's arrows back when the style or direction changes.
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutDirectionChange)
            showArrows();
    }

private:
    void followPage(int year, int month)
    {
        const QDate chosen = selectedDate();
        // Selecting a day can itself turn the page and call back here; a date already in the month
        // shown ends the round.
        if (chosen.year() == year && chosen.month() == month)
            return;
        const QDate first(year, month, 1);
        // The day number is kept if the month has it, else its last day is used: from 31 January
        // to February 2023 gives 28 February.
        const QDate day(year, month, std::min(chosen.day(), first.daysInMonth()));
        // The range may cover only part of the month: with a minimum of 10 March, arriving on 5
        // March selects the 10th.
        setSelectedDate(dateWithin(day, minimumDate(), maximumDate()));
    }

    // Can be called repeatedly: each call replaces the icons with ones inked from the palette
    // current at that moment.
    void showArrows()
    {
        const QColor ink = currentPalette().color(currentPalette().ink);
        if (auto *back = findChild<QToolButton *>(u"qt_calendar_prevmonth"_s)) {
            back->setIcon(icon(u"chevron_left"_s, ink));
            back->setAccessibleName(u"Mois précédent"_s);
        }
        if (auto *next = findChild<QToolButton *>(u"qt_calendar_nextmonth"_s)) {
            next->setIcon(icon(u"chevron_right"_s, ink));
            next->setAccessibleName(u"Mois suivant"_s);
        }
    }
};

QDialog *datePicker(QWidget *context, QDate first, QDate initial, QDate last)
{
    auto *dialog = new QDialog(context);
    dialog->setObjectName(u"datePicker"_s);
    QVBoxLayout *column = dialogColumn(*dialog, u"Choisir une date"_s, u"datePickerTitle"_s);
    auto *calendar = new DateCalendar;
    calendar->setObjectName(u"datePickerCalendar"_s);
    calendar->setLocale(QLocale(QLocale::French, QLocale::France));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Weekends in the text colour like the other days, not the widget's default red.
    QTextCharFormat days;
    days.setForeground(currentPalette().color(currentPalette().ink));
    for (const Qt::DayOfWeek day : { Qt::Saturday, Qt::Sunday })
        calendar->setWeekdayTextFormat(day, days);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    const DialogActions actions
        = addDialogActions(*dialog, *column, u"OK"_s, u"datePickerCancel"_s, u"datePickerOk"_s);
    QObject::connect(actions.action, &QPushButton::clicked, dialog, &QDialog::accept);
    // A double click or Return on a day accepts it, as OK does.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    // The arrow keys move the day from the start.
    calendar->setFocus();
    return dialog;
}

QCoro::Task<std::optional<QDate>> doPickDate(QPointer<QDialog> dialog)
{
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    if (!dialog)
        co_return std::nullopt;
    // The calendar holds a date even when the user cancels, so it is read only on acceptance, and
    // before the dialog is handed over for deletion.
    std::optional<QDate> chosen;
    if (result == QDialog::Accepted)
        chosen = dialog->findChild<QCalendarWidget *>()->selectedDate();
    dialog->deleteLater();
    co_return chosen;
}

// Holding the shared pointer in the frame keeps the picker alive while its dialog is open.
QCoro::Task<bool> doSaveAs(
    std::shared_ptr<FilePicker> picker, QString proposedName, QByteArray bytes, bool ownerOnly)
{
    auto choosing = picker->saveFileName(proposedName);
    const std::optional<QString> path = co_await choosing;
    // No path and an empty path both count as a cancelled choice, and nothing is written.
    if (!path || path->isEmpty())
        co_return false;
    writeSaved(*path, bytes, ownerOnly);
    co_return true;
}

} // namespace

void writeSaved(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    // writeWholeFile returns a reason only on failure. The reason goes to the log, and the user
    // gets the general sentence through the exception.
    if (const std::optional<QString> failure
        = writeWholeFile(path, bytes, ownerOnly ? FileReaders::ownerOnly : FileReaders::usual)) {
        qCWarning(lcUi) << "file not saved:" << *failure;
        throw UserError(saveFailureText());
    }
}

QString unexpectedFailureText()
{
    // The qualification is needed: a bare call would find this very function and recurse without
    // end.
    return toravel::unexpectedFailureText();
}

QString saveFailureText()
{
    return u"Le fichier n’a pas pu être enregistré. Choisissez un autre emplacement."_s;
}

QCoro::Task<> attempt(QWidget *context, Action action)
{
    // The guard is made while the caller's pointer is still valid; from then on it turns null if
    // the widget is destroyed.
    return doAttempt(QPointer<QWidget>(context), std::move(action));
}

void launch(QWidget *context, Action action)
{
    // attempt catches every failure, so the task may run on unawaited.
    attempt(context, std::move(action));
}

QString failureText(std::exception_ptr failure)
{
    QString text;
    try {
        // A null pointer throws nothing and leaves the text empty, which ends as the unexpected
        // sentence below.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        // Worded where every failure is: the server out of reach in one sentence, ours as
        // they are, a library's English never.
        text = toravel::failureText(error);
    } catch (...) {
        // A failure of the program itself carries no sentence for the user.
    }
    // The prefix is cut out wherever it first stands: "FormatException: date illisible" becomes
    // "date illisible". A text that was nothing else is then blank and falls back too.
    const QString prefix = u"FormatException: "_s;
    if (const qsizetype at = text.indexOf(prefix); at >= 0)
        text.remove(at, prefix.size());
    if (text.trimmed().isEmpty())
        return unexpectedFailureText();
    return text;
}

QCoro::Task<bool> confirm(
    QWidget *context, QString action, QString message, QString title, bool destructive)
{
    // Without a page there is nothing to ask over: awaiting no dialog gives "not confirmed".
    return doConfirm(
        context ? confirmDialog(context, action, message, title, destructive) : nullptr);
}

QCoro::Task<void> inform(QWidget *context, QString title, QString message, QString button)
{
    auto closing = doConfirm(
        context ? confirmDialog(context, button, message, title, false, false) : nullptr);
    co_await closing;
}

QCoro::Task<bool> confirmThen(QWidget *context, Question question, Action act)
{
    return doConfirmThen(QPointer<QWidget>(context), std::move(question), std::move(act));
}

Question removalQuestion(QString title, int dependents)
{
    QString message = dependents == 0
        ? u"Cette suppression sera appliquée sur tous vos appareils."_s
        : u"Les %1 éléments qui en dépendent (modules, historique, rappels…) seront aussi "
          u"supprimés. Les documents et événements liés sont conservés."_s.arg(dependents);
    // The title is joined on instead of passed through arg, so a "%1" typed in it stays as
    // written. The final true makes the button the destructive one.
    return { u"Supprimer"_s, std::move(message), u"Supprimer « "_s + title + u" »\u00a0?"_s, true };
}

void toastUndo(Messenger *messenger, QString text, Action undo)
{
    if (!messenger)
        return;
    messenger->hideCurrent();
    // The button may be pressed much later, so the callback holds a guarded pointer. doUndo
    // receives its own copy of `undo`, which lives on after the callback returns.
    QPointer<Messenger> guard(messenger);
    messenger->showWithAction(
        text, u"Annuler"_s, [guard, undo = std::move(undo)] { doUndo(guard, undo); },
        undoOfferDuration);
}

bool isWide(const QWidget *context)
{
    // A null context counts as narrow. The limit is inclusive: 900 is wide, 899 is not.
    return context && rootOf(context)->width() >= wideWidth;
}

// Expects first not to be after last. Between 10 and 20 March, the 5th gives the 10th, the 25th
// gives the 20th and the 15th stays.
QDate dateWithin(QDate date, QDate first, QDate last)
{
    if (date < first)
        return first;
    if (date > last)
        return last;
    return date;
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate first, QDate initial, QDate last)
{
    return doPickDate(datePicker(context, first, dateWithin(initial, first, last), last));
}

void scrollSmoothly(QScrollBar *bar, int target, int milliseconds)
{
    // The range is read once, here: content that grows during the animation does not move the
    // target.
    target = std::clamp(target, bar->minimum(), bar->maximum());
    if (milliseconds <= 0) {
        bar->setValue(target);
        return;
    }
    // The bar is target and parent at once, so the animation dies with it if the page closes
    // midway; otherwise it deletes itself when it stops.
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Characters are replaced one for one, so the length stays: "Eau 3/4" becomes "Eau 3-4".
QString proposedFileName(const QString &title)
{
    QString name = title;
    for (QChar &character : name) {
        if (character == u'/' || character.category() == QChar::Other_Control)
            character = u'-';
    }
    return name;
}

QCoro::Task<bool> saveAs(
    std::shared_ptr<FilePicker> picker, QString proposedName, QByteArray bytes, bool ownerOnly)
{
    return doSaveAs(std::move(picker), std::move(proposedName), std::move(bytes), ownerOnly);
}

ShownAgain &shownAgain()
{
    // Built on the first call, so it does not depend on the order in which globals are
    // initialised.
    static ShownAgain counter;
    return counter;
}

} // namespace components

} // namespace toravel
