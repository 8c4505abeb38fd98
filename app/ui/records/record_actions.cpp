/*
 * Holds the steps that record screens share: reading a record again before changing it, taking one
 * date out of a repeated event, asking the user, and wording or saving a document. The lookups and
 * data edits return new values and save nothing, while the coroutines show dialogs and run the
 * write or fetch through a PagePart. Removals, skipped dates and document fetches pass through
 * storedForChange(), so a record that went meanwhile ends in a UserError instead of being acted
 * on.
 */
#include "ui/records/record_actions.h"

#include "core/data_values.h"
#include "core/errors.h"
#include "core/recurrence.h"
#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "ui/components/components.h"
#include "ui/components/dialogs.h"
#include "ui/components/page.h"
#include "ui/components/tiles.h"
#include "ui/scope.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace toravel::records {

using namespace Qt::StringLiterals;

namespace {

// The keys alone() erases. A key that describes the series but is not listed here would stay on
// the detached date.
constexpr std::array<const char *, 7> seriesKeys { "repeat", "every", "unit", "weekdays", "until",
    "skipped", "source" };

} // namespace

QString goneText()
{
    return u"Cette fiche n’existe plus."_s;
}

EntityPtr nowOf(const RecordSource &source, const EntityPtr &given)
{
    const EntityPtr stored = source.find(given->id());
    if (!stored)
        return given;
    // An occurrence carries the id of its series, so find() gives back the series and only the
    // given date tells which day was opened. A weekly series stored from 3 March and opened on 17
    // March becomes the occurrence of 17 March, with the stored title and notes. If the given date
    // cannot be read, the series itself is returned.
    if (stored->kind() == u"event" && repeats(stored->data())) {
        const std::optional<QDateTime> date = isoMoment(given->text("date"));
        if (date)
            return Entity::share(occurrence(*stored, date->date()));
    }
    return stored;
}

Entity storedForChange(const RecordSource &source, const QString &id)
{
    const EntityPtr stored = source.find(id);
    // Stricter than nowOf(), which still returns a deleted record for display.
    if (!stored || stored->deleted())
        throw UserError(goneText());
    return *stored;
}

Json alone(const Entity &event)
{
    // "date" is not a series key and stays, so the event passed in must already be the occurrence
    // wanted, not the series with its first date.
    Json data = event.data();
    for (const char *key : seriesKeys)
        data.erase(key);
    return data;
}

Entity skipping(const RecordSource &source, const Entity &occurrence)
{
    const Entity series = storedForChange(source, occurrence.id());
    Json data = series.data();
    // The list is rebuilt in order with the new date last: "2024-05-06" stored and an occurrence
    // on "2024-05-13" give both, in that order.
    Json skipped = Json::array();
    for (const Json &date : dataList(data, "skipped"))
        skipped.push_back(date);
    skipped.push_back(occurrence.text("date").toStdString());
    data["skipped"] = std::move(skipped);
    // A changed copy; the caller has to save it.
    return series.copy({ .data = std::move(data) });
}

QCoro::Task<std::optional<bool>> askOnce(QWidget *context, QString verb)
{
    // The dialog is a child of the context and can be destroyed with it while the coroutine waits,
    // so it is tested before each later use.
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(u"onceDialog"_s);
    QVBoxLayout *column = dialogColumn(*dialog, verb + u" ce rendez-vous répété"_s, u"onceTitle"_s);
    auto *question = plainLabel(u"Seulement cette date, ou toutes les dates de la série\u00a0?"_s);
    question->setWordWrap(true);
    column->addWidget(question);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // Each button ends the dialog with its own result. The values 2 and 3 keep clear of QDialog's
    // Rejected (0) and Accepted (1). The click handler copies what it needs, because it runs after
    // this lambda has returned.
    const auto answer
        = [&](const QString &text, ButtonStyle style, const QString &name, int result) {
              QPushButton *button = makeButton(text, style, name);
              QObject::connect(button, &QPushButton::clicked, dialog, [dialog, result] {
                  if (dialog)
                      dialog->done(result);
              });
              row->addWidget(button);
              return button;
          };
    answer(u"Annuler"_s, ButtonStyle::text, u"onceCancel"_s, QDialog::Rejected);
    answer(u"Toutes les fois"_s, ButtonStyle::text, u"onceAllDates"_s, onceAllDates);
    // The default button, so Enter picks the narrower change.
    answer(u"Cette fois-ci"_s, ButtonStyle::filled, u"onceThisDate"_s, onceThisDate)
        ->setDefault(true);
    column->addLayout(row);
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    if (dialog)
        dialog->deleteLater();
    if (result == onceThisDate)
        co_return true;
    if (result == onceAllDates)
        co_return false;
    co_return std::nullopt;
}

QCoro::Task<bool> confirmRemoval(PagePart from, Entity record)
{
    // Counted before asking, because the question states the number.
    const int dependents = int(from.context().controller().dependents(record).size());
    auto asking = from.confirmedAttempt(components::removalQuestion(titleText(record), dependents),
        [id = record.id()](OrvoController &controller) {
            // Removed meanwhile on another device: nothing to remove, and the user is told.
            return controller.remove(storedForChange(controller, id));
        });
    const bool removed = co_await asking;
    co_return removed;
}

QString documentState(const OrvoController &controller, const Entity &document)
{
    // The demonstration sends nothing: what it plans to upload stays on this device for good.
    const Json *upload = controller.demo()
        ? nullptr
        : dataValue(controller.uploads(), document.id().toStdString().c_str());
    // The order matters: a refused upload is still listed among the uploads and would read as
    // waiting if the error were tested second. Both come before the local copy, so a file held
    // here but not yet sent shows its upload state.
    if (upload != nullptr && dataValue(*upload, "error") != nullptr)
        return u"Envoi du fichier refusé"_s;
    if (upload != nullptr)
        return u"Envoi en attente"_s;
    if (controller.localFiles().contains(document.id()))
        return u"Disponible sur cet appareil"_s;
    return u"À télécharger"_s;
}

QString safeFileName(const QString &name)
{
    // For example "..\docs\.plan.pdf " becomes "../docs/.plan.pdf ", then ".plan.pdf " as the bare
    // name, and finally "plan.pdf".
    QString bare = name;
    // Either separator, whatever the system: the name comes from another device.
    bare.replace(u'\\', u'/');
    bare = QFileInfo(bare).fileName();
    QString kept;
    for (const QChar c : std::as_const(bare)) {
        // Format characters are invisible and include the marks that reverse text direction, which
        // can make an extension read differently from what it is.
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            kept.append(c);
    }
    kept = kept.trimmed();
    while (kept.startsWith(u'.'))
        kept.remove(0, 1);
    kept = kept.trimmed();
    return kept.isEmpty() ? u"document"_s : kept;
}

QCoro::Task<> saveCopy(PagePart from, Entity document)
{
    Scope *scope = Scope::maybeOf(from.widget());
    PluginRegistry *plugins = scope ? scope->plugins() : nullptr;
    // Checked before the fetch, so a file that could not be saved is not fetched first.
    if (!plugins || !plugins->filePicker())
        throw UserError(components::saveFailureText());
    std::shared_ptr<FilePicker> picker = plugins->filePicker();
    if (!from.context().hasController())
        co_return;
    auto fetching = from.attemptingInline([id = document.id()](OrvoController &controller) {
        // A document removed meanwhile is not fetched.
        return controller.document(storedForChange(controller, id));
    });
    QByteArray bytes = co_await fetching;
    // The page can close during the fetch, and then no save dialog may open.
    if (!from.widget())
        throw PageClosed();
    // The document in the clear, out of the vault: for the user's eyes only.
    auto saving
        = components::saveAs(picker, safeFileName(document.text("name")), std::move(bytes), true);
    const bool saved = co_await saving;
    // False is a cancelled dialog and stays silent. The page is tested again because it may have
    // closed while the dialog was open.
    if (saved && from.widget())
        toast(from.widget(), u"Copie enregistrée."_s);
}

} // namespace toravel::records
