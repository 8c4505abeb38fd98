/*
 * Runs the dialogs that change a home's emergency data, and writes its sheet as a PDF. Both edits
 * follow one path: open a dialog, wait for it to close, copy its texts out, look the home up again
 * by id, lay the new texts over its data and save the result through the controller. The laying
 * over is done by functions that touch neither widgets nor storage. The page or a dialog can
 * vanish during a wait, so guarded pointers are tested before either is used again.
 */
#include "ui/emergency/emergency_editing.h"

#include "core/data_values.h"
#include "core/format.h"
#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/flow_layout.h"
#include "ui/components/tiles.h"
#include "ui/components/worker.h"
#include "ui/emergency/emergency_pdf.h"
#include "ui/scope.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace toravel::emergency {

using namespace Qt::StringLiterals;

namespace {

// The buddy link ties the caption to its field for keyboard shortcuts and assistive tools, which
// would otherwise see two unrelated widgets.
void addField(QVBoxLayout &column, const QString &caption, QWidget *field)
{
    QLabel *label = plainLabel(caption, TextStyle::labelLarge);
    label->setBuddy(field);
    column.addWidget(label);
    column.addWidget(field);
}

// "Fiche d’urgence": where to cut the gas (one line) and the instructions (several).
FieldsDialog *sheetDialog(QWidget *context, const Entity &home)
{
    // Copied so that the lambda holds its own text and does not depend on `home`, which is only a
    // reference here.
    const QString instructions = home.text("instructions");
    const auto build = [instructions](FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
        dialog.setFixedWidth(480);
        QVBoxLayout *column = dialogColumn(dialog, u"Fiche d’urgence"_s, u"sheetDialogTitle"_s);
        // The fields come in the order of the texts given to the FieldsDialog constructor, so
        // index 0 is the gas valve.
        QLineEdit *gas = fields.at(0);
        gas->setPlaceholderText(u"Robinet jaune du coffret, sur la façade…"_s);
        addField(*column, u"Où couper le gaz ?"_s, gas);
        column->addWidget(
            plainLabel(u"Laissé vide si la maison n’a pas le gaz."_s, TextStyle::bodySmall));
        column->addSpacing(gap::small);
        auto *text = new QPlainTextEdit(instructions, &dialog);
        // editEmergency finds this editor by this name once the dialog has closed and uses the
        // result without a test, so the two strings must stay the same.
        text->setObjectName(u"instructionsField"_s);
        text->setPlaceholderText(
            u"Clés de secours chez la voisine du n° 14, chat à nourrir matin et soir…"_s);
        // Tab goes on to the next control, as in the one-line fields, instead of typing a tab
        // character into the text.
        text->setTabChangesFocus(true);
        // From three visible lines to eight, then it scrolls.
        const int line = text->fontMetrics().lineSpacing();
        // The frame and the document margin count on both sides. With a line of 20, a frame of 1
        // and a margin of 4 this is 10, so the editor is between 70 and 170 high.
        const int frame = 2 * text->frameWidth() + 2 * int(text->document()->documentMargin());
        text->setMinimumHeight(3 * line + frame);
        text->setMaximumHeight(8 * line + frame);
        addField(*column, u"Consignes"_s, text);
        QPushButton *save
            = addDialogActions(dialog, *column, u"Enregistrer"_s, u"sheetCancel"_s, u"sheetSave"_s)
                  .action;
        QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    };
    return new FieldsDialog({ home.text("gasValve") }, build, context);
}

// Serves both adding and editing: without a contact it offers suggestion chips, with one it offers
// a button to remove it. It closes with Accepted, Rejected or removeContactResult, which
// editContact tells apart.
FieldsDialog *contactDialog(QWidget *context, const std::optional<Json> &contact)
{
    const bool isNew = !contact;
    const auto build = [isNew](FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
        dialog.setFixedWidth(440);
        QVBoxLayout *column = dialogColumn(
            dialog, isNew ? u"Contact utile"_s : u"Modifier le contact"_s, u"contactDialogTitle"_s);
        QLineEdit *label = fields.at(0);
        QList<Chip *> chips;
        if (isNew) {
            auto *holder = new QWidget(&dialog);
            holder->setObjectName(u"contactSuggestions"_s);
            auto *flow = new FlowLayout(holder, 6, 6);
            for (const QString &suggestion : contactSuggestions()) {
                auto *chip = new Chip(suggestion, true, holder);
                chip->setObjectName(u"contactSuggestion"_s);
                // Only the field is written here. Its textChanged signal then runs `update`, so a
                // suggestion typed by hand checks its chip just as a tapped one does.
                QObject::connect(chip, &QAbstractButton::clicked, label,
                    [label, suggestion] { label->setText(suggestion); });
                flow->addWidget(chip);
                chips.append(chip);
            }
            column->addWidget(holder);
            column->addSpacing(gap::tiny);
        }
        label->setPlaceholderText(u"Plombier, voisine qui a les clés…"_s);
        addField(*column, u"Qui est-ce ? *"_s, label);
        column->addSpacing(gap::tiny);
        addField(*column, u"Nom"_s, fields.at(1));
        column->addSpacing(gap::tiny);
        // This steers on-screen keyboards only; it does not check what is typed.
        fields.at(2)->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        addField(*column, u"Téléphone"_s, fields.at(2));
        const DialogActions actions = addDialogActions(
            dialog, *column, u"Enregistrer"_s, u"contactCancel"_s, u"contactSave"_s);
        QObject::connect(actions.action, &QPushButton::clicked, &dialog, &QDialog::accept);
        if (!isNew) {
            QPushButton *remove = makeButton(u"Retirer"_s, ButtonStyle::text, u"contactRemove"_s);
            remove->setProperty("textStyle", u"danger"_s);
            const Palette &palette = currentPalette();
            remove->setStyleSheet(
                u"color: %1;"_s.arg(palette.color(palette.danger).name(QColor::HexArgb)));
            // A result of its own, different from Accepted (1) and Rejected (0), so that removal
            // is not mistaken for saving or cancelling.
            QObject::connect(remove, &QPushButton::clicked, &dialog,
                [dialog = &dialog] { dialog->done(removeContactResult); });
            // The row of buttons is the column's last item because addDialogActions has just put
            // it there. Anything added to the column in between would make this pick the wrong
            // item.
            auto *row = static_cast<QBoxLayout *>(column->itemAt(column->count() - 1)->layout());
            row->insertWidget(1, remove);
        }
        // Captures the pointers by value, as it goes on running after this function has returned.
        // A label of spaces alone keeps saving disabled, while chips compare the text exactly:
        // "Plombier " can be saved but checks no chip.
        const auto update = [label, save = actions.action, chips] {
            save->setEnabled(!label->text().trimmed().isEmpty());
            for (Chip *chip : chips)
                chip->setChecked(label->text() == chip->text());
        };
        QObject::connect(label, &QLineEdit::textChanged, &dialog, update);
        // The signal reports later changes only, so the first state is set by hand: a new contact,
        // its label empty, opens with saving disabled.
        update();
        // A new contact is typed at once; an existing one opens on no field, so that a key
        // pressed by chance changes nothing.
        if (isNew)
            label->setFocus();
        else
            dialog.setFocus();
    };
    // Gives three empty texts for a new contact. The order label, name, phone is the one in which
    // withContact reads them back.
    const auto text
        = [&](const char *key) { return contact ? dataText(*contact, key) : QString(); };
    return new FieldsDialog({ text("label"), text("name"), text("phone") }, build, context);
}

} // namespace

// `home` is taken by value because the coroutine outlives the call that starts it; a reference
// could dangle while the dialog is open.
QCoro::Task<> editEmergency(PagePart from, Entity home)
{
    if (!from.widget())
        co_return;
    const PageContext &page = from.context();
    // Becomes null if the dialog is deleted during the wait, which the test after the wait looks
    // for.
    const QPointer<FieldsDialog> dialog = sheetDialog(from.widget(), home);
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    if (!dialog)
        co_return;
    // Both texts are copied before the dialog is released, and whatever the result, so that a
    // cancelled dialog is deleted too.
    const QString gas = dialog->texts().at(0).trimmed();
    const QString instructions
        = dialog->findChild<QPlainTextEdit *>(u"instructionsField"_s)->toPlainText().trimmed();
    dialog->deleteLater();
    if (result != QDialog::Accepted || !from.widget() || !page.hasController())
        co_return;
    // A home no longer found falls back to the copy handed in. Keys other than the two edited ones
    // keep their stored values; those two take the dialog's texts, even over a change made
    // meanwhile.
    const EntityPtr stored = page.controller().find(home.id());
    const Entity &base = stored ? *stored : home;
    Entity changed = base.copy({ .data = withSheetTexts(base.data(), gas, instructions) });
    auto saving = from.attempting(
        [changed](OrvoController &controller) { return controller.save(changed); });
    co_await saving;
}

// Adds, changes or removes one contact. The whole list is read again after the dialog, so contacts
// added elsewhere in the meantime stay in what is saved.
QCoro::Task<> editContact(PagePart from, Entity home, std::optional<Json> contact)
{
    if (!from.widget())
        co_return;
    const PageContext &page = from.context();
    const QPointer<FieldsDialog> dialog = contactDialog(from.widget(), contact);
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    if (!dialog)
        co_return;
    QStringList texts;
    for (const QString &text : dialog->texts())
        texts.append(text.trimmed());
    dialog->deleteLater();
    if (!from.widget() || !page.hasController())
        co_return;
    // An empty list is how withContact is told to remove. Removal is tested first, since it must
    // work even when the label has been cleared; saving needs a label.
    if (result == removeContactResult && contact)
        texts.clear();
    else if (result != QDialog::Accepted || texts.value(0).isEmpty())
        co_return;
    const EntityPtr stored = page.controller().find(home.id());
    // A copy, not a reference as in editEmergency, because the saving lambda takes it along.
    const Entity base = stored ? *stored : home;
    const QList<Json> contacts = withContact(contactsOf(base), contact, texts);
    auto saving = from.attempting([base, contacts](OrvoController &controller) {
        return saveContacts(controller, base, contacts);
    });
    co_await saving;
}

// Built once, at the first call, and shared by later ones, so the reference stays valid.
const QStringList &contactSuggestions()
{
    static const QStringList suggestions { u"Plombier"_s, u"Électricien"_s, u"Chauffagiste"_s,
        u"Serrurier"_s, u"Voisin qui a les clés"_s, u"Assurance habitation"_s, u"Syndic"_s,
        u"Propriétaire"_s, u"Médecin traitant"_s, u"Vétérinaire"_s };
    return suggestions;
}

Json withSheetTexts(Json data, const QString &gasValve, const QString &instructions)
{
    // Erasing by key needs an object, so data of another kind, such as null, starts again as an
    // empty one.
    if (!data.is_object())
        data = Json::object();
    for (const auto &[key, text] :
        { std::pair { "gasValve", gasValve }, std::pair { "instructions", instructions } }) {
        // With an empty gas text and "b" as instructions, { "type": "x", "gasValve": "a" } becomes
        // { "type": "x", "instructions": "b" }.
        if (text.isEmpty())
            data.erase(key);
        else
            data[key] = text.toStdString();
    }
    return data;
}

QList<Json> withContact(
    QList<Json> contacts, const std::optional<Json> &edited, const QStringList &texts)
{
    const QString editedId = edited ? dataText(*edited, "id") : QString();
    // An empty id matches nothing, so a new contact cannot replace or remove stored ones that lack
    // an id.
    const auto sameId = [&](const Json &contact) {
        return !editedId.isEmpty() && dataText(contact, "id") == editedId;
    };
    if (texts.isEmpty()) {
        contacts.removeIf(sameId);
        return contacts;
    }
    // Built from nothing, so just the id and the filled texts are kept: clearing the phone drops
    // its key.
    Json made = Json::object();
    // An edited contact keeps its id even when it has left the stored list meanwhile; it is then
    // appended under that same id.
    made["id"] = (editedId.isEmpty() ? newUuid().left(8) : editedId).toStdString();
    const char *keys[] = { "label", "name", "phone" };
    for (qsizetype index = 0; index < 3; ++index) {
        // A list shorter than three gives empty texts for the missing places instead of failing.
        const QString text = texts.value(index);
        if (!text.isEmpty())
            made[keys[index]] = text.toStdString();
    }
    const auto found = std::find_if(contacts.begin(), contacts.end(), sameId);
    if (found != contacts.end())
        *found = made;
    else
        contacts.append(made);
    return contacts;
}

QString pdfFileName(const QString &homeTitle)
{
    // The extension is added last, so nothing done to the title can alter it.
    return components::proposedFileName(u"Fiche d’urgence – "_s + homeTitle) + u".pdf"_s;
}

QCoro::Task<> exportEmergency(QWidget *context, PageContext page, EmergencySheet sheet)
{
    const QPointer<QWidget> caller(context);
    // Without a scope, plugins or a file picker this stays null, and the export ends before asking
    // anything.
    std::shared_ptr<FilePicker> picker
        = page.scope && page.scope->plugins() ? page.scope->plugins()->filePicker() : nullptr;
    // Taken before the save dialog opens, so the sheet bears the date of the request even if the
    // choice runs past midnight.
    const QDateTime now = page.now();
    return components::attempt(context, [caller, picker, sheet, now]() -> QCoro::Task<> {
        if (!caller || !picker || !sheet.home)
            co_return;
        // The dialog comes at once; the sheet is set once the user has chosen where, on a
        // worker thread, so that the window keeps answering meanwhile.
        auto choosing = picker->saveFileName(pdfFileName(titleText(*sheet.home)));
        const std::optional<QString> path = co_await choosing;
        if (!path || path->isEmpty() || !caller)
            co_return;
        const PdfFonts fonts = PdfFonts::load();
        const QString date = format::longDate(isoDate(now));
        // The worker gets copies of the sheet, the fonts and the date, and touches no widget.
        auto making = onWorker<QByteArray>(
            [sheet, fonts, date] { return emergencyPdf(sheet, fonts, date); });
        const QByteArray bytes = co_await making;
        // Written even if the page has closed while the PDF was being made, since the user has
        // already chosen the place; only the message needs the page.
        components::writeSaved(*path, bytes, true);
        if (caller)
            toast(caller,
                u"Fiche enregistrée. Elle n’est pas chiffrée : imprimez-la et rangez-la "
                u"à l’abri des regards."_s);
    });
}

} // namespace toravel::emergency
