#include "ui/forms/capture.h"

#include "core/documents.h"
#include "core/entity.h"
#include "core/errors.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "design.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/messenger.h"
#include "ui/components/tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace toravel {

using namespace Qt::StringLiterals;

namespace capture {

namespace {

// The title a file proposes: its name without the last "." and what follows it.
QString titleOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// A new document of the current household keeping the file described by `fileData`. The
// title is required, as in the entry form.
Entity newDocument(const OrvoController &controller, const QString &title, const Json &fileData)
{
    if (title.isEmpty())
        throw FormatError(u"Indiquez un nom."_s);
    Json data { { "title", title.toStdString() } };
    for (const auto &[key, value] : fileData.items())
        data[key] = value;
    // A new document starts private, as the entry form makes it.
    return Entity::create(u"document"_s, controller.userId(), std::move(data),
        { .householdId = controller.householdId() });
}

FieldsDialog *titleDialog(QWidget *context, QPointer<OrvoController> controller,
    const QString &name, const Json &fileData)
{
    const auto build
        = [controller, name, fileData](FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
              QLineEdit *field = fields.front();
              QVBoxLayout *column = dialogColumn(dialog, u"Nouveau document"_s, u"importTitle"_s);
              // The name comes from outside: plain text, never markup.
              auto *file = plainLabel(name, TextStyle::bodySmall);
              file->setObjectName(u"importFile"_s);
              column->addWidget(file);
              auto *caption = plainLabel(u"Nom"_s, TextStyle::labelLarge);
              caption->setBuddy(field);
              column->addWidget(caption);
              column->addWidget(field);
              field->setFocus();
              auto *failure = plainLabel(QString(), TextStyle::bodyMedium);
              failure->setObjectName(u"importFailure"_s);
              failure->setProperty("textStyle", u"danger"_s);
              failure->hide();
              column->addWidget(failure);

              QPushButton *save = addDialogActions(
                  dialog, *column, u"Enregistrer"_s, u"importCancel"_s, u"importSave"_s)
                                      .action;
              // Refused in place, with what was typed kept: the same record is built again once
              // the dialog has closed.
              QObject::connect(save, &QPushButton::clicked, &dialog,
                  [&dialog, field, failure, controller, fileData] {
                      if (!controller) {
                          dialog.reject();
                          return;
                      }
                      try {
                          newDocument(*controller, field->text().trimmed(), fileData).validate();
                      } catch (const UserError &refusal) {
                          failure->setText(QString::fromUtf8(refusal.what()));
                          failure->show();
                          return;
                      }
                      dialog.accept();
                  });
              dialog.setMinimumWidth(360);
              dialog.setMaximumWidth(560);
          };
    return new FieldsDialog({ titleOf(name) }, build, context);
}

QCoro::Task<void> keep(QPointer<QWidget> context, QPointer<OrvoController> controller,
    documents::DocumentFile file, Json fileData)
{
    if (!context || !controller)
        co_return;
    // As the entry form does: a document always goes to a household, made when none is.
    QCoro::Task<void> household = ensureHousehold(*controller);
    co_await household;
    if (!context || !controller)
        co_return;

    const QPointer<FieldsDialog> dialog = titleDialog(context, controller, file.name, fileData);
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    if (!dialog)
        co_return;
    const QString title = dialog->texts().front().trimmed();
    dialog->deleteLater();
    if (result != QDialog::Accepted || !context || !controller)
        co_return;

    const Entity document = newDocument(*controller, title, fileData);
    std::vector<VaultFile> files;
    files.push_back(VaultFile { document.id(), file.bytes,
        Json { { "id", document.id().toStdString() }, { "uploaded", false } } });
    QCoro::Task<void> save = controller->saveAll(QList<Entity> { document }, std::move(files));
    co_await save;
}

QCoro::Task<void> doImport(
    QPointer<QWidget> context, QPointer<OrvoController> controller, documents::DocumentFile file)
{
    if (!context || !controller)
        co_return;
    Json fileData;
    try {
        fileData = documents::documentData(file);
    } catch (const UserError &refusal) {
        toast(context, QString::fromUtf8(refusal.what()));
        co_return;
    }
    QCoro::Task<> steps = components::attempt(context, [context, controller, file, fileData] {
        return keep(context, controller, file, fileData);
    });
    co_await steps;
}

} // namespace

QCoro::Task<void> importDocument(
    QWidget *context, OrvoController &controller, QString name, QByteArray bytes)
{
    return doImport(QPointer<QWidget>(context), QPointer<OrvoController>(&controller),
        documents::DocumentFile { std::move(bytes), std::move(name) });
}

} // namespace capture

} // namespace toravel
