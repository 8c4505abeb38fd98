#include "ui/components/dialogs.h"

#include "ui/components/breaking_label.h"
#include "ui/components/tiles.h"

#include <QBoxLayout>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <deque>
#include <memory>
#include <utility>

namespace toravel {

namespace {

struct Answer {
    int result;
    DialogService::Inspect inspect;
};

std::deque<Answer> &answers()
{
    static std::deque<Answer> queue;
    return queue;
}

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

} // namespace

void DialogService::setNextAnswer(int result, Inspect inspect)
{
    answers().push_back({ result, std::move(inspect) });
}

bool DialogService::hasAnswers()
{
    return !answers().empty();
}

void DialogService::clearAnswers()
{
    answers().clear();
}

QCoro::Task<int> awaitDialog(QDialog *dialog)
{
    if (!dialog)
        co_return QDialog::Rejected;
    // Deleted later: the coroutine resumes from within this object's own signal.
    const auto deleteLater = [](Settled *object) { object->deleteLater(); };
    std::unique_ptr<Settled, decltype(deleteLater)> settled(new Settled(dialog), deleteLater);
    dialog->open();
    if (!answers().empty()) {
        Answer answer = std::move(answers().front());
        answers().pop_front();
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard, answer = std::move(answer)] {
            if (!guard)
                return;
            if (answer.inspect)
                answer.inspect(*guard);
            if (guard)
                guard->done(answer.result);
        });
    }
    if (!settled->done) {
        auto settling = qCoro(settled.get(), &Settled::settled);
        co_await settling;
    }
    co_return settled->result;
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
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    DialogActions actions;
    if (cancellable) {
        actions.cancel = makeButton(QStringLiteral("Annuler"), ButtonStyle::text, cancelName);
        QObject::connect(actions.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        row->addWidget(actions.cancel);
    }
    actions.action = makeButton(action, style, actionName);
    actions.action->setDefault(true);
    row->addWidget(actions.action);
    column.addLayout(row);
    return actions;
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
