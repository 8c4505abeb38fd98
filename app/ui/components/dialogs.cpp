#include "ui/components/dialogs.h"

#include "ui/components/breaking_label.h"
#include "ui/components/double_click_guard.h"
#include "ui/components/input_policy.h"
#include "ui/components/tiles.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// Turns "finished" and "destroyed" into one signal, so that an awaiting coroutine always
// resumes, whichever comes first.
class Settled : public QObject {
    Q_OBJECT
public:
    explicit Settled(QDialog *dialog)
    {
        connect(dialog, &QDialog::finished, this, &Settled::settle);
        connect(dialog, &QObject::destroyed, this, [this] { settle(QDialog::Rejected); });
    }

    bool done = false;
    int result = QDialog::Rejected;

Q_SIGNALS:
    void settled();

private:
    void settle(int value)
    {
        if (done)
            return;
        done = true;
        result = value;
        // Queued, so that the awaiting code resumes from the event loop and never inside the
        // dialog's own done(), where deleting the dialog or its page would pull the stack
        // from under Qt.
        QMetaObject::invokeMethod(this, &Settled::settled, Qt::QueuedConnection);
    }
};

// A dialog window is drawn by us alone: the window manager's title and buttons would repeat
// its own header and close button, and minimising or maximising a question makes no sense. It
// stays transient for the window that opened it, and moves when its background is dragged.
//
// It follows the pointer itself wherever a program may place its windows. Handing the drag to
// the window manager (a system move) loses a quick click: the manager takes over once the
// button is already up, and the window then follows the pointer until the next click, out of
// the screen. Only where the compositor alone places windows is the drag handed over; it
// starts from the press itself there and ends with it.
class OwnFrame : public QObject {
public:
    explicit OwnFrame(QDialog *dialog)
        : QObject(dialog)
        , _dialog(dialog)
    {
        dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        // Its edge, which no window manager draws now.
        dialog->setProperty("ownFrame", true);
        dialog->style()->unpolish(dialog);
        dialog->style()->polish(dialog);
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != _dialog)
            return false;
        if (event->type() == QEvent::Show) {
            _checkPlace = true;
            if (_arrival)
                _arrival->arrived();
            else if (_dialog->windowHandle())
                _arrival = new DoubleClickGuard(_dialog->windowHandle());
        }
        // Painted means mapped: the window manager has framed the window by then.
        if (event->type() == QEvent::Paint && _checkPlace) {
            _checkPlace = false;
            QMetaObject::invokeMethod(this, &OwnFrame::keepPlace, Qt::QueuedConnection);
        }
        // A press that no control inside took, and the moves and release that follow it. A
        // press soon after a click comes as a double-click: the hand may drag all the same.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                && startDrag(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        case QEvent::MouseMove:
            if (!_drag || !(static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
                return false;
            if (QWindow *window = _dialog->windowHandle()) {
                const QPoint pointer
                    = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
                window->setPosition(_drag->from + pointer - _drag->pressedAt);
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (!_drag || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
                return false;
            _drag.reset();
            return true;
        default:
            return false;
        }
    }

private:
    struct Drag {
        QPoint pressedAt;
        QPoint from;
    };

    bool startDrag(QPoint pointer)
    {
        QWindow *window = _dialog->windowHandle();
        if (!window)
            return false;
        if (QGuiApplication::platformName().startsWith(u"wayland"_s))
            return window->startSystemMove();
        // The window's own place, not its frame's: the frame a window manager reports while
        // it is still building it can be anything.
        _drag = Drag { pointer, window->position() };
        return true;
    }

    // A window manager that takes the window into a frame of its own can answer Qt's question
    // "where is it now?" before it has put the frame where asked, and send nothing once it
    // has: the window then believes it stands at the frame's first corner while the dialog
    // knows better, and drop-downs and further dialogs open that far away. A window place
    // that strays from the dialog's is asked for again.
    void keepPlace()
    {
        QWindow *window = _dialog->windowHandle();
        if (const QPoint placed = _dialog->geometry().topLeft();
            window && window->position() != placed)
            window->setPosition(placed);
    }

    QDialog *_dialog;
    bool _checkPlace = false;
    std::optional<Drag> _drag;
    QPointer<DoubleClickGuard> _arrival;
};

// What every dialog gets before it shows: its own frame when it is a window of its own, the
// height its content needs, and the keyboard of a form (Tab in reading order, Return
// submitting).
void present(QDialog *dialog)
{
    if (dialog->isWindow()) {
        if (!dialog->property("ownFrame").toBool())
            new OwnFrame(dialog);
        if (!dialog->testAttribute(Qt::WA_Resized))
            dialog->adjustSize();
        fitToContent(*dialog);
    }
    input::makeScope(dialog);
    input::orderForReaders(dialog);
}

} // namespace

QCoro::Task<int> awaitDialog(QDialog *dialog)
{
    if (!dialog)
        co_return QDialog::Rejected;
    // Deleted later: the coroutine resumes from within this object's own signal.
    const auto deleteLater = [](Settled *object) { object->deleteLater(); };
    std::unique_ptr<Settled, decltype(deleteLater)> settled(new Settled(dialog), deleteLater);
    present(dialog);
    // Where the keyboard was, to go back there once the dialog is gone.
    const QPointer<QWidget> opener
        = QApplication::focusWidget() ? QApplication::focusWidget() : dialog->parentWidget();
    // Whether the last move of the keyboard took it out of the dialog.
    auto handedOn = std::make_shared<bool>(false);
    QObject::connect(qApp, &QApplication::focusChanged, settled.get(),
        [held = QPointer<QWidget>(dialog), handedOn](QWidget *old, QWidget *now) {
            const auto inside = [&held](QWidget *widget) {
                return widget && held && (widget == held || held->isAncestorOf(widget));
            };
            *handedOn = inside(old) && !inside(now);
        });
    // The field the dialog chose to start in, if any; else where a person starts.
    QWidget *chosen = dialog->focusWidget();
    dialog->open();
    input::focusStart(dialog, chosen);
    if (!settled->done) {
        auto settling = qCoro(settled.get(), &Settled::settled);
        co_await settling;
    }
    // A sheet inside the window that holds the keyboard hands it, as it hides, to the next
    // control of the window: that move is its going, not a choice, and the opener takes it back.
    if (*handedOn) {
        if (QWidget *movedTo = QApplication::focusWidget())
            movedTo->clearFocus();
    }
    input::focusBack(opener);
    co_return settled->result;
}

void fitToContent(QDialog &dialog)
{
    QLayout *column = dialog.layout();
    if (!column || !column->hasHeightForWidth())
        return;
    // Measured with the fonts and margins the style sheet gives.
    dialog.ensurePolished();
    column->activate();
    const int least = column->totalMinimumSize().height();
    const int needed = std::max(column->totalHeightForWidth(dialog.width()), least);
    // A margin of the window that opened it stays in sight above and below.
    const QWidget *opener = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const int room = opener ? std::max(opener->height() - 48, least) : needed;
    dialog.resize(dialog.width(), std::min(needed, room));
}

QVBoxLayout *dialogColumn(QDialog &dialog, const QString &title, const QString &headingName)
{
    dialog.setWindowTitle(title);
    auto *column = new QVBoxLayout(&dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto *heading = new BreakingLabel(title, TextStyle::titleLarge);
    heading->setObjectName(headingName);
    column->addWidget(heading);
    return column;
}

DialogActions addDialogActions(QDialog &dialog, QBoxLayout &column, const QString &action,
    const QString &cancelName, const QString &actionName, ButtonStyle style, bool cancellable)
{
    DialogActions actions;
    actions.refusal = plainLabel({}, TextStyle::bodyMedium);
    actions.refusal->setObjectName(u"dialogRefusal"_s);
    actions.refusal->setProperty("textStyle", u"danger"_s);
    actions.refusal->setWordWrap(true);
    actions.refusal->hide();
    column.addWidget(actions.refusal);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    if (cancellable) {
        actions.cancel = makeButton(QStringLiteral("Annuler"), ButtonStyle::text, cancelName);
        QObject::connect(actions.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        row->addWidget(actions.cancel);
    }
    actions.action = makeButton(action, style, actionName);
    // Return confirms only what loses nothing: a destructive action is reached on purpose.
    actions.action->setDefault(style != ButtonStyle::danger);
    row->addWidget(actions.action);
    column.addLayout(row);
    return actions;
}

void showRefusal(const DialogActions &actions, const QString &sentence, QWidget *field)
{
    if (!actions.refusal)
        return;
    actions.refusal->setText(sentence);
    actions.refusal->show();
    // The line takes room: the dialog grows rather than squeezing what it holds.
    if (auto *dialog = qobject_cast<QDialog *>(actions.refusal->window()))
        fitToContent(*dialog);
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

FieldsDialog::FieldsDialog(const QStringList &initial, const Builder &builder, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fieldsDialog"));
    for (qsizetype i = 0; i < initial.size(); ++i) {
        auto *field = new QLineEdit(initial.at(i), this);
        field->setObjectName(QStringLiteral("field%1").arg(i));
        _fields.append(field);
    }
    if (builder)
        builder(*this, _fields);
}

QStringList FieldsDialog::texts() const
{
    QStringList texts;
    for (const QLineEdit *field : _fields)
        texts.append(field->text());
    return texts;
}

QCoro::Task<std::optional<QStringList>> acceptedTexts(QPointer<FieldsDialog> dialog)
{
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    if (!dialog)
        co_return std::nullopt;
    const QStringList texts = dialog->texts();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return texts;
}

} // namespace toravel

#include "dialogs.moc"
