/*
 * Runs the meter dialogs as coroutines: each one prepares its starting values, opens a window,
 * waits for it and, for a new meter or a reading, saves through the page part's attempting. Text
 * answers come back as a list in the order of the fields given to FieldsDialog. The energy and the
 * date are not text fields, so they live in shared pointers that the dialog's handlers change and
 * the coroutine reads after the wait. The reminder saves nothing itself and hands prepared values
 * to the task form.
 */
#include "ui/house/water/meter_dialogs.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/meters.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/choices.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/icons.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/house/water/meter_values.h"
#include "ui/records/record_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace toravel::meter_dialogs {

namespace {

QDateTime nowOf(const PageContext &page)
{
    return page.now();
}

QLabel *caption(const QString &text, QWidget *buddy)
{
    // The buddy tells Qt which field the label names, for keyboard shortcuts and accessibility.
    QLabel *label = plainLabel(text, TextStyle::labelLarge);
    label->setBuddy(buddy);
    return label;
}

// A field followed by its unit.
QHBoxLayout *withUnit(QLineEdit *field, QLabel *unit)
{
    auto *row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(unit);
    return row;
}

} // namespace

// The parameters are taken by value because the coroutine goes on after the caller has returned; a
// reference could be dangling by the time the dialog closes.
QCoro::Task<> createMeter(PagePart from, QString homeId)
{
    if (!from.widget())
        co_return;
    const PageContext &page = from.context();
    QStringList present;
    for (const EntityPtr &meter : metersOf(page.controller(), homeId))
        present.append(meter->text("energy"));
    // Shared between the chips' handler and the code after the wait. It starts at the energy
    // proposed from the meters the home already has.
    auto energy = std::make_shared<QString>(meter_values::proposedEnergy(present));

    const auto build = [energy](FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
        dialog.setObjectName(u"newMeter"_s);
        dialog.setFixedWidth(440);
        QVBoxLayout *column = dialogColumn(dialog, u"Nouveau compteur"_s, u"newMeterTitle"_s);
        QStringList labels;
        // The first chip stays selected when no energy has the proposed key.
        int current = 0;
        for (const meter_values::Energy &one : meter_values::energies()) {
            if (one.key == *energy)
                current = int(labels.size());
            labels.append(one.label);
        }
        auto *chips = new ChoiceChips(labels, current, u"Énergie"_s);
        chips->setObjectName(u"meterEnergy"_s);
        // Chips, labels and energies share one order, so the same index works for the icon here
        // and for the chosen energy below.
        for (int i = 0; i < labels.size(); ++i)
            chips->chip(i)->setIcon(icon(meter_values::energies().at(i).icon));
        column->addWidget(chips);
        QLineEdit *place = fields.at(0);
        place->setPlaceholderText(u"Regard devant le portail, garage…"_s);
        column->addWidget(caption(u"Où se trouve-t-il ?"_s, place));
        column->addWidget(place);
        QLineEdit *number = fields.at(1);
        column->addWidget(caption(u"Numéro"_s, number));
        column->addWidget(number);
        QLineEdit *index = fields.at(2);
        index->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(caption(u"Index actuel (facultatif)"_s, index));
        QLabel *unit = plainLabel({}, TextStyle::bodyMedium);
        unit->setObjectName(u"meterUnit"_s);
        column->addLayout(withUnit(index, unit));
        // Brings the number hint and the unit in line with the chosen energy. An energy that is
        // unknown or has no unit hides the unit label.
        const auto follow = [energy, number, unit] {
            number->setPlaceholderText(meter_values::numberHint(*energy));
            const auto known = meter_values::energyOf(*energy);
            unit->setText(known ? known->unit : QString());
            unit->setVisible(!unit->text().isEmpty());
        };
        QObject::connect(
            chips, &ChoiceChips::chosen, &dialog, [energy, follow](std::optional<int> chosen) {
                // A signal without a choice leaves the last energy in place, so there is always
                // one to save.
                if (chosen)
                    *energy = meter_values::energies().at(*chosen).key;
                follow();
            });
        // The chips have sent no choice to this handler yet, so the first hint and unit are filled
        // in here.
        follow();
        QPushButton *create = addDialogActions(
            dialog, *column, u"Créer"_s, u"newMeterCancel"_s, u"newMeterCreate"_s)
                                  .action;
        QObject::connect(create, &QPushButton::clicked, &dialog, &QDialog::accept);
    };
    // One empty text for each field: place, number, index. The builder's fields.at and the
    // texts.at below rely on this count and order.
    const QPointer<FieldsDialog> dialog
        = new FieldsDialog({ QString(), QString(), QString() }, build, from.widget());
    auto answering = acceptedTexts(dialog);
    const std::optional<QStringList> answer = co_await answering;
    // The controller is checked again because it may have gone while the dialog was open, and it
    // is needed below.
    if (!answer || !page.hasController())
        co_return;
    const QStringList &texts = *answer;
    const OrvoController &controller = page.controller();
    Entity made = Entity::create(u"meter"_s, dataText(controller.user(), "id"),
        meter_values::newMeterData(homeId, *energy, texts.at(0), texts.at(1), texts.at(2),
            format::today(nowOf(page)).date()),
        NewEntity { controller.householdId(), u"household"_s });
    auto saving = from.attempting([made](OrvoController &writable) { return writable.save(made); });
    co_await saving;
}

// Shows the meter as it was when the dialog opened, with its unit and last reading, but saves on
// the meter read again at the end. The dialog can therefore stay open while the meter changes
// elsewhere without writing an old copy over it.
QCoro::Task<> addReading(PagePart from, QString meterId)
{
    if (!from.widget())
        co_return;
    const PageContext &page = from.context();
    const Entity meter = records::storedForChange(page.controller(), meterId);
    const QString unit = meters::meterUnit(meter);
    const QList<meters::Reading> readings = meters::readingsOf(meter);
    const QDate today = format::today(nowOf(page)).date();
    // Starts at today and is changed by the date button; its final value goes into the saved
    // reading.
    auto date = std::make_shared<QDate>(today);

    const auto build = [=](FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
        dialog.setObjectName(u"readingDialog"_s);
        dialog.setFixedWidth(420);
        QVBoxLayout *column
            = dialogColumn(dialog, u"Relevé · "_s + titleText(meter), u"readingTitle"_s);
        // last() needs a list that is not empty, so a first reading has no line about a previous
        // one.
        if (!readings.isEmpty()) {
            const meters::Reading &last = readings.last();
            QLabel *previous = plainLabel(u"Précédent : "_s + meters::quantity(unit, last.value)
                    + u" le "_s + format::shortDate(isoDate(last.date.date())),
                TextStyle::bodySmall);
            previous->setObjectName(u"previousReading"_s);
            column->addWidget(previous);
        }
        QLineEdit *index = fields.at(0);
        // This hint guides on-screen keyboards but does not stop other text from being typed, so
        // the text is still checked in follow and again after the dialog closes.
        index->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(caption(u"Index lu sur le compteur *"_s, index));
        QLabel *unitLabel = plainLabel(unit);
        unitLabel->setVisible(!unit.isEmpty());
        column->addLayout(withUnit(index, unitLabel));
        QLabel *warning = plainLabel({}, TextStyle::bodySmall);
        warning->setObjectName(u"readingWarning"_s);
        warning->setProperty("textStyle", u"warning"_s);
        warning->setWordWrap(true);
        column->addWidget(warning);
        QPushButton *day = makeButton({}, ButtonStyle::outlined, u"readingDate"_s);
        day->setIcon(icon(u"calendar_today"));
        column->addWidget(day, 0, Qt::AlignLeft);
        QLineEdit *note = fields.at(1);
        note->setPlaceholderText(u"Relevé de la facture, fuite réparée…"_s);
        column->addWidget(caption(u"Note"_s, note));
        column->addWidget(note);
        QPushButton *save = addDialogActions(
            dialog, *column, u"Enregistrer"_s, u"readingCancel"_s, u"readingSave"_s)
                                .action;
        QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
        // Refreshes the date button, the save button and the warning together, after a change of
        // text or date. Saving depends on indexProblem alone: a value below the previous reading
        // only brings up a question, since the meter may have been replaced. That question takes
        // the place of any other message.
        const auto follow = [=] {
            day->setText(u"Le "_s + format::longDate(isoDate(*date)));
            const QString text = index->text();
            const std::optional<QString> problem = meter_values::indexProblem(text);
            save->setEnabled(!problem);
            const std::optional<double> value = meter_values::readNumber(text);
            QString shown;
            if (value && *value >= 0 && meter_values::belowPrevious(readings, *value))
                shown = u"Plus bas que le précédent : un nouveau compteur ?"_s;
            else if (problem && !text.trimmed().isEmpty())
                shown = *problem;
            warning->setText(shown);
            warning->setVisible(!shown.isEmpty());
        };
        QObject::connect(index, &QLineEdit::textChanged, &dialog, follow);
        QObject::connect(day, &QPushButton::clicked, &dialog, [=, d = &dialog] {
            components::launch(d, [=, self = QPointer<QDialog>(d)]() -> QCoro::Task<> {
                auto picking = components::pickDate(self, QDate(2000, 1, 1), *date, today);
                const std::optional<QDate> chosen = co_await picking;
                // The dialog may be closed while the date picker is open. follow uses its widgets,
                // so it must not run once self is null.
                if (chosen && self) {
                    *date = *chosen;
                    follow();
                }
            });
        });
        // Sets the date text, the button and the warning before anything is typed.
        follow();
        index->setFocus();
    };
    const QPointer<FieldsDialog> dialog
        = new FieldsDialog({ QString(), QString() }, build, from.widget());
    auto answering = acceptedTexts(dialog);
    const std::optional<QStringList> answer = co_await answering;
    if (!answer)
        co_return;
    const QStringList &texts = *answer;
    // The dialog gives back text, so the number is read again; a missing or negative value ends
    // here without saving.
    const std::optional<double> value = meter_values::readNumber(texts.at(0));
    if (!value || *value < 0)
        co_return;
    // Appended to the meter as stored now: a meter removed meanwhile stays removed.
    auto saving = from.attempting(
        [meterId, reading = meter_values::readingData(*value, *date, texts.at(1))](
            OrvoController &controller) {
            // The namespace is written out because this coroutine has the same name as the
            // function that stores the reading.
            return toravel::addReading(
                controller, records::storedForChange(controller, meterId), reading);
        });
    co_await saving;
}

// Opens the task form already filled in for this home, with values worked out from today's date.
QCoro::Task<> remindReadings(PagePart from, QString homeId)
{
    if (!from.widget())
        co_return;
    const PageContext &page = from.context();
    const Json values = meter_values::reminderValues(homeId, format::today(nowOf(page)).date());
    auto opening
        = page.navigation->openForm(from.widget(), { .kind = u"task"_s, .values = values });
    co_await opening;
}

} // namespace toravel::meter_dialogs
