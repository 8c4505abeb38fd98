#pragma once

#include "ui/components/dialogs.h"
#include "ui/components/messenger.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QScrollBar;
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class FilePicker;

// The counter of tabs brought back to their root; the time grid follows it to scroll back
// to the present moment.
class ShownAgain : public QObject {
    Q_OBJECT
public:
    int value() const { return _value; }
    void increment();

Q_SIGNALS:
    void changed(int value);

private:
    int _value = 0;
};

// Ends a page's coroutine whose page has gone during an await (see guarded in page.h):
// nothing it would still do can be seen. attempt takes it quietly.
struct PageClosed { };

namespace components {

// A user action: started when called, awaited by attempt.
using Action = std::function<QCoro::Task<>()>;

// The window width from which the layout is wide (sidebar, dialogs).
inline constexpr int wideWidth = 900;
// How long an undo stays offered. Tests shorten it.
extern std::chrono::milliseconds undoOfferDuration;

// The sentence shown for a failure that carries none of its own.
QString unexpectedFailureText();
// The sentence shown when a file could not be written.
QString saveFailureText();

// Runs a user action; its failure, of any kind, becomes one message at the bottom of the
// window, worded by failureText, unless `context` has gone meanwhile. Never throws.
QCoro::Task<> attempt(QWidget *context, Action action);
// Starts attempt without waiting for it, from a slot; it can never end the process.
void launch(QWidget *context, Action action);

// The French sentence shown for a failure. Failures meant for the user (UserError and its
// subclasses, the server's and the network's failures among them) carry it; anything else
// reads as unexpected.
QString failureText(std::exception_ptr failure);

// Asks a confirmation: "Annuler" and a filled button labelled `action` (red when
// destructive). True only when that button was pressed.
QCoro::Task<bool> confirm(
    QWidget *context, QString action, QString message, QString title, bool destructive = false);

// What a confirmation asks, as confirm takes it.
struct Question {
    QString action;
    QString message;
    QString title;
    bool destructive = false;
};
// Asks `question`, then runs `act` through attempt. False when not confirmed or when `context`
// went away meanwhile; true once `act` ran, even when it failed (its failure is shown).
QCoro::Task<bool> confirmThen(QWidget *context, Question question, Action act);

// Tells something that needs no answer: `message` under `title` and one filled button
// labelled `button` that closes it. Ends when the dialog closes.
QCoro::Task<void> inform(QWidget *context, QString title, QString message, QString button);

// What a removal asks of the record titled `title`, with `dependents` records depending on it.
Question removalQuestion(QString title, int dependents);

// Replaces the message shown by `text` with "Annuler" for undoOfferDuration; pressing it runs
// `undo`, whose failure is shown as a plain message. The messenger is taken by the caller
// before its own awaited work, so the offer still shows after the page has closed.
void toastUndo(Messenger *messenger, QString text, Action undo);

// Whether the window holding `context` is at least wideWidth wide.
bool isWide(const QWidget *context);

// `date` kept within [first, last]: the bounds themselves when outside.
QDate dateWithin(QDate date, QDate first, QDate last);

// The date picker in French, between first and last, opened on dateWithin(initial); no value
// when cancelled.
QCoro::Task<std::optional<QDate>> pickDate(
    QWidget *context, QDate first, QDate initial, QDate last);

// A name to propose to the save dialog, made from a title written on any device: every "/"
// and control character becomes "-", so that the dialog never reads a folder in it.
QString proposedFileName(const QString &title);

// Scrolls `bar` to `target` (kept within its range), over `milliseconds` with an ease-in-out
// curve, or at once for none.
void scrollSmoothly(QScrollBar *bar, int target, int milliseconds);

// Asks where to save a file proposed as `proposedName` and writes `bytes` there at once and
// whole. False when the user cancelled; a failed write throws saveFailureText() (so no
// success message follows it).
// `ownerOnly` files (personal data in the clear) are readable by the user alone, also when
// they replace a file others could read.
QCoro::Task<bool> saveAs(std::shared_ptr<FilePicker> picker, QString proposedName, QByteArray bytes,
    bool ownerOnly = false);
// Writes `bytes` at `path` whole, as saveAs does once the user has chosen where: for bytes made
// only then.
void writeSaved(const QString &path, const QByteArray &bytes, bool ownerOnly = false);

// The process-wide counter of tabs shown again.
ShownAgain &shownAgain();

} // namespace components

} // namespace toravel
