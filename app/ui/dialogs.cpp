#include "ui/dialogs.h"

#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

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
    if (!settled->done)
        co_await qCoro(settled.get(), &Settled::settled);
    co_return settled->result;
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

} // namespace toravel

#include "dialogs.moc"
