#include "ui/settings/household_section.h"

#include "core/data_values.h"

#include "core/entity.h"
#include "data/invitations.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/messenger.h"
#include "ui/components/tiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace toravel {

using namespace Qt::StringLiterals;

namespace household_section {

namespace {

FieldsDialog *joinDialog(QWidget *context, const std::optional<QString> &given)
{
    const bool handedOver = given.has_value();
    const auto build = [handedOver](FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
        QLineEdit *field = fields.front();
        dialog.setFixedWidth(420);
        QVBoxLayout *column = dialogColumn(dialog, u"Rejoindre un foyer"_s, u"joinTitle"_s);
        auto *text = plainLabel(handedOver
                ? u"Vous avez reçu une invitation à rejoindre un foyer."_s
                : u"Collez le lien ou le code reçu de l’administrateur du foyer."_s,
            TextStyle::bodyMedium);
        text->setObjectName(u"joinText"_s);
        column->addWidget(text);
        if (handedOver) {
            // The text handed over is joined as it is: nothing to type.
            field->hide();
        } else {
            auto *caption = plainLabel(u"Lien ou code d’invitation"_s, TextStyle::labelLarge);
            caption->setObjectName(u"joinCaption"_s);
            caption->setBuddy(field);
            column->addWidget(caption);
            auto *row = new QHBoxLayout;
            row->addWidget(field, 1);
            auto *paste = makeIconButton(u"content_paste"_s, u"Coller"_s, u"joinPaste"_s);
            row->addWidget(paste);
            column->addLayout(row);
            QObject::connect(paste, &QAbstractButton::clicked, field, [field] {
                // The whole field is replaced, so a link pasted twice never doubles up.
                field->setText(QGuiApplication::clipboard()->text());
                field->deselect();
            });
            field->setFocus();
        }

        QPushButton *join
            = addDialogActions(dialog, *column, u"Rejoindre"_s, u"joinCancel"_s, u"joinAccept"_s)
                  .action;
        QObject::connect(join, &QPushButton::clicked, &dialog, &QDialog::accept);
        // A truncated link can never be sent: without a whole token there is nothing to press.
        const auto follow
            = [field, join] { join->setEnabled(invitationToken(field->text()).has_value()); };
        QObject::connect(field, &QLineEdit::textChanged, join, follow);
        follow();
    };
    return new FieldsDialog({ given.value_or(QString()) }, build, context);
}

QString welcome(const OrvoController &controller)
{
    const EntityPtr household = controller.find(controller.householdId());
    if (!household || household->deleted())
        return u"Bienvenue dans ce foyer."_s;
    // A title of any shape the server sent is read, never refused once the household is joined.
    return u"Bienvenue dans « "_s + titleText(*household) + u" »."_s;
}

QCoro::Task<void> joinAndWelcome(
    QPointer<QWidget> context, QPointer<OrvoController> controller, QString token)
{
    if (!controller)
        co_return;
    QCoro::Task<void> join = controller->join(token);
    co_await join;
    if (context && controller)
        toast(context, welcome(*controller));
}

QCoro::Task<void> doJoin(
    QPointer<QWidget> context, QPointer<OrvoController> controller, std::optional<QString> given)
{
    if (!context)
        co_return;
    const QPointer<FieldsDialog> dialog = joinDialog(context, given);
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    if (!dialog)
        co_return;
    const std::optional<QString> token = invitationToken(dialog->texts().front());
    dialog->deleteLater();
    if (result != QDialog::Accepted || !token || !context || !controller)
        co_return;
    QCoro::Task<> joining = components::attempt(context, [context, controller, token = *token] {
        return joinAndWelcome(context, controller, token);
    });
    co_await joining;
}

} // namespace

QCoro::Task<void> joinHousehold(
    QWidget *context, OrvoController &controller, std::optional<QString> given)
{
    return doJoin(
        QPointer<QWidget>(context), QPointer<OrvoController>(&controller), std::move(given));
}

} // namespace household_section

} // namespace toravel
