/*
 * Lets the user add or edit one upkeep line of a vehicle, home, pet or person. editUpkeep drives
 * it: it fills a DialogState from the existing line, opens the dialog, waits for the answer and
 * saves. The three typed fields come back as texts, while the date and the person in charge travel
 * through the state shared with the dialog's handlers. itemOf turns an answer into the stored
 * form, both for the check made before the dialog closes and for the save, so both judge the same
 * values. withItem then merges it into the owner's list by id.
 */
#include "ui/spaces/upkeep_dialogs.h"

#include "core/catalog.h"
#include "core/data_values.h"
#include "core/errors.h"
#include "core/family.h"
#include "core/field_error.h"
#include "core/format.h"
#include "core/todos.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/aside_chip.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/fit_scroll_area.h"
#include "ui/components/flow_layout.h"
#include "ui/components/messenger.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft_inputs.h"
#include "ui/forms/fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace toravel::upkeep {

using namespace Qt::StringLiterals;

bool isHealth(const Entity &owner)
{
    return owner.kind() == u"pet" || owner.kind() == u"person";
}

bool isVehicle(const Entity &owner)
{
    return owner.kind() == u"vehicle";
}

// The texts are given by position and must follow the order of the fields of OwnerTexts. An owner
// that is not a vehicle, pet or person gets the wording for a home.
OwnerTexts textsFor(const Entity &owner)
{
    const QString hintBook
        = u"Cochez ce qui a été fait pour le noter dans le carnet, en un seul entretien."_s;
    const QString hintHealth = u"Cochez ce qui a été fait pour le noter dans le carnet de "
                               u"santé, en une seule visite."_s;
    if (isVehicle(owner)) {
        return { u"Entretiens à faire"_s,
            u"Notez ce qu’il faudra faire : pneus usés, bruit, vidange à prévoir…"_s,
            u"Pneus arrière, bruit au freinage…"_s, u"Entretien à faire"_s, hintBook };
    }
    if (owner.kind() == u"pet") {
        return { u"Soins à faire"_s,
            u"Notez les soins à prévoir : vaccin, vermifuge, toilettage…"_s,
            u"Rappel de vaccin, vermifuge…"_s, u"Soin à faire"_s, hintHealth };
    }
    if (owner.kind() == u"person") {
        return { u"Soins à faire"_s, u"Notez les soins à prévoir : vaccin, visite, dentiste…"_s,
            u"Rappel de vaccin, dentiste…"_s, u"Soin à faire"_s, hintHealth };
    }
    return { u"Entretiens à faire"_s,
        u"Notez ce qu’il faudra faire : ramonage, joint qui fuit, gouttières…"_s,
        u"Joint de douche, gouttière qui fuit…"_s, u"Entretien à faire"_s, hintBook };
}

// The list depends on more than the kind: the type of a vehicle, the species of a pet, and for a
// person whether they are a child on the given day.
QStringList suggestionsFor(const Entity &owner, const QDateTime &today)
{
    QStringList all;
    if (isVehicle(owner))
        all = vehicleOperations(owner.text("type"));
    else if (owner.kind() == u"pet")
        all = petCareFor(owner.text("species"));
    else if (owner.kind() == u"person")
        all = personCare(isChild(owner, today));
    else
        all = homeOperations();
    // At most the first twelve are kept; a shorter list is returned whole.
    return all.mid(0, 12);
}

Json itemOf(const std::optional<Json> &edited, const ItemAnswer &answer)
{
    // Starting from the edited item keeps whatever keys it holds that the dialog does not show;
    // only the keys set below are overwritten.
    Json item = edited && edited->is_object() ? *edited : Json::object();
    const QString id = edited ? dataText(*edited, "id") : QString();
    // An edited item keeps its id, by which withItem finds it again. A new one gets the first
    // eight characters of a fresh UUID.
    item["id"] = (id.isEmpty() ? newUuid().left(8) : id).toStdString();
    item["label"] = answer.label.trimmed().toStdString();
    // An absent date is written as an empty string so that the loop below removes the key: this is
    // how a date taken off in the dialog disappears from an edited item.
    item["date"] = answer.date.value_or(QString()).toStdString();
    QString counter = answer.counter;
    // Spaces are dropped and the decimal comma becomes a point: "12 500,5" is stored as "12500.5".
    counter.remove(QRegularExpression(u"\\s"_s)).replace(u',', u'.');
    item["counter"] = counter.toStdString();
    item["note"] = answer.note.trimmed().toStdString();
    // Name and id are always written together. Choosing someone without an id, or nobody,
    // therefore clears the id left by the previous person instead of pairing it with another name.
    item["assignee"] = answer.assignee ? answer.assignee->name.toStdString() : std::string();
    item["assigneeId"] = answer.assignee && answer.assignee->id ? answer.assignee->id->toStdString()
                                                                : std::string();
    // Nothing empty is kept, the label aside: it tells whether the answer is usable.
    for (auto it = item.begin(); it != item.end();) {
        // Erasing returns the next element, so the iterator is advanced by hand only when the
        // element is kept.
        if (it.key() != "label"
            && (it->is_null() || (it->is_string() && it->get<std::string>().empty())))
            it = item.erase(it);
        else
            ++it;
    }
    return item;
}

// Replaces the item of the same id where it stands, or appends it when there is none. With ids a,
// b, c, a new b stays second and a d goes to the end. The list is taken by value, so the caller's
// own is untouched.
QList<Json> withItem(QList<Json> items, const Json &item)
{
    const QString id = dataText(item, "id");
    for (Json &existing : items) {
        if (dataText(existing, "id") == id) {
            existing = item;
            return items;
        }
    }
    items.append(item);
    return items;
}

namespace {

QString noLabelText()
{
    return u"Indiquez ce qu’il faudra faire."_s;
}

// Why an answer cannot be kept, and whether the counter is the field to correct (else the
// label is).
struct Refusal {
    QString sentence;
    bool counter = false;
};

// Checked before the dialog closes, the owner's list as it would be saved included: a refusal
// after closing would lose what was typed.
std::optional<Refusal> refusalOf(
    const Entity &owner, const std::optional<Json> &edited, const ItemAnswer &answer)
{
    // Tested first and on the trimmed text, so a label made of spaces is refused with its own
    // sentence.
    if (answer.label.trimmed().isEmpty())
        return Refusal { noLabelText() };
    // The counter is checked in its stored form, so "12 500,5" is judged as "12500.5" and the
    // spaces do not get it refused.
    const Json item = itemOf(edited, answer);
    if (const QString counter = dataText(item, "counter"); !counter.isEmpty()) {
        const std::optional<double> number = decimalNumber(counter);
        // Zero is accepted; a negative number or a text that is not a number is refused and points
        // to the counter.
        if (!number || *number < 0)
            return Refusal { amountRefusal("counter"), true };
    }
    // The whole owner is validated with the item merged in, so rules that bear on the full list
    // apply as well. A FormatError becomes a sentence shown at the label, as nothing here tells
    // which field caused it.
    try {
        withUpkeep(owner, withItem(upkeepOf(owner), item)).validate();
    } catch (const FormatError &error) {
        return Refusal { error.message() };
    }
    return std::nullopt;
}

// What the dialog holds besides its three fields.
struct DialogState {
    // The date is kept as ISO text, the form in which the item stores it; an empty optional means
    // no date.
    std::optional<QString> date;
    std::optional<Assignee> assignee;
};

// Ids decide when both sides have one, so two people of the same name with different ids stay
// apart. When either lacks an id, the folded names are compared instead.
bool samePerson(const Assignee &a, const Assignee &b)
{
    if (a.id && b.id)
        return *a.id == *b.id;
    return fold(a.name) == fold(b.name);
}

FieldsDialog *itemDialog(QWidget *context, const Entity &owner, const std::optional<Json> &item,
    const QList<Assignee> &choices, std::shared_ptr<DialogState> state, QDate today)
{
    const OwnerTexts texts = textsFor(owner);
    // Suggestions are offered only for a new item; when editing, they would invite replacing a
    // label already chosen.
    const QStringList suggestions
        = item ? QStringList() : suggestionsFor(owner, today.startOfDay());
    const bool vehicle = isVehicle(owner);
    const QString unit = fields::counterUnit(&owner);
    // Captured by value, the owner and the item included, because the handlers connected inside
    // run long after this function has returned.
    const auto build = [=](FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
        // 440 wide, narrower on a narrow window; a fixed width gives the dialog the height its
        // suggestions take once wrapped at that width, every line of them shown.
        const int room = dialog.parentWidget()
            ? dialog.parentWidget()->window()->width() - 2 * gap::large
            : 440;
        // The width never falls under 280, even when the window leaves less room.
        dialog.setFixedWidth(std::clamp(room, 280, 440));
        QVBoxLayout *outer
            = dialogColumn(dialog, item ? u"Modifier"_s : texts.newTitle, u"upkeepDialogTitle"_s);
        // The fields scroll between the title and the buttons on a window too short for them.
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *scroll = new FitScrollArea(content, &dialog);
        scroll->setObjectName(u"upkeepScroll"_s);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(outer->spacing());
        // The positions are those of the initial texts below: label, counter, note. editUpkeep
        // reads the answer in the same order.
        QLineEdit *label = fields.at(0);
        QLineEdit *counter = fields.at(1);
        QLineEdit *note = fields.at(2);

        if (!suggestions.isEmpty()) {
            auto *chips = new QWidget(&dialog);
            chips->setObjectName(u"upkeepSuggestions"_s);
            auto *flow = new FlowLayout(chips, 6, 6);
            flow->setContentsMargins(0, 0, 0, 0);
            for (const QString &suggestion : suggestions) {
                const QString aside = draft_inputs::vaccineAside(suggestion);
                Chip *chip = aside.isEmpty() ? new Chip(suggestion, true, chips)
                                             : new AsideChip(suggestion, aside, true, {}, chips);
                chip->setObjectName(u"suggestion"_s);
                flow->addWidget(chip);
                // The chips hold no answer of their own. A click writes the suggestion into the
                // label, and the label's change then checks the chip whose text it equals and
                // unchecks the others; typing one more letter unchecks it too.
                QObject::connect(chip, &QPushButton::clicked, label,
                    [label, suggestion] { label->setText(suggestion); });
                const auto follow = [chip, suggestion](const QString &typed) {
                    chip->setChecked(typed == suggestion);
                };
                QObject::connect(label, &QLineEdit::textChanged, chip, follow);
                // Called once by hand, since no change signal has been sent yet for the text the
                // label starts with.
                follow(label->text());
            }
            column->addWidget(chips);
        }

        // The field and its buddy are given apart because the widget placed under the title may be
        // a row that only contains the input, as for the counter.
        const auto caption = [&](const QString &text, QWidget *field, QLineEdit *buddy) {
            QLabel *title = plainLabel(text, TextStyle::labelLarge);
            title->setBuddy(buddy);
            column->addWidget(title);
            column->addWidget(field);
        };
        label->setPlaceholderText(texts.placeholder);
        label->setAccessibleName(u"Quoi ?"_s);
        caption(u"Quoi ? *"_s, label, label);
        if (!item)
            label->setFocus();

        auto *dateRow = new QHBoxLayout;
        QPushButton *dateButton = makeButton({}, ButtonStyle::outlined, u"upkeepDate"_s);
        dateButton->setIcon(QIcon());
        QPushButton *clearDate
            = makeButton(u"Retirer la date"_s, ButtonStyle::text, u"clearDate"_s);
        // Both buttons are drawn from the state alone, so whatever changes the date has to call
        // this afterwards.
        const auto showDate = [state, dateButton, clearDate] {
            dateButton->setText(state->date ? u"Avant le "_s + format::longDate(*state->date)
                                            : u"Avant une date (facultatif)"_s);
            clearDate->setVisible(state->date.has_value());
        };
        showDate();
        QObject::connect(clearDate, &QPushButton::clicked, &dialog, [state, showDate] {
            state->date.reset();
            showDate();
        });
        QObject::connect(dateButton, &QPushButton::clicked, &dialog,
            [state, showDate, today, from = QPointer<QPushButton>(dateButton)] {
                components::launch(from, [=]() -> QCoro::Task<> {
                    // The picker opens on the date already set; a stored text that is not a valid
                    // ISO date falls back to today.
                    const QDate initial
                        = state->date ? QDate::fromString(*state->date, Qt::ISODate) : today;
                    auto picking = components::pickDate(from, QDate(1900, 1, 1),
                        initial.isValid() ? initial : today, QDate(2200, 1, 1));
                    const std::optional<QDate> picked = co_await picking;
                    // The dialog may have been closed while the picker was open, which the guarded
                    // pointer reveals; a cancelled pick leaves the date as it was.
                    if (!from || !picked)
                        co_return;
                    state->date = isoDate(*picked);
                    showDate();
                });
            });
        dateRow->addWidget(dateButton);
        dateRow->addWidget(clearDate);
        dateRow->addStretch();
        column->addLayout(dateRow);

        if (vehicle) {
            auto *row = new QWidget(&dialog);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            counter->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            line->addWidget(counter, 1);
            line->addWidget(plainLabel(unit, TextStyle::bodyMedium, row));
            caption(u"À quel compteur ? (facultatif)"_s, row, counter);
        } else {
            // The field is hidden, not dropped: it keeps its position among the three texts, and a
            // counter already stored on the item comes back unchanged.
            counter->hide();
        }

        // The people who may be put in charge, the one already named included.
        QList<Assignee> people = choices;
        // Someone named on the item but missing from the choices is added, so that their chip can
        // be shown checked: two choices and one such person give three people.
        if (state->assignee && std::none_of(people.begin(), people.end(), [&](const Assignee &a) {
                return samePerson(a, *state->assignee);
            }))
            people.append(*state->assignee);
        // With a single choice and nobody named there is nothing to decide, so the row is left
        // out. With one choice and someone named it appears, so that the name can be taken off.
        // Without any choice it is left out and the person already named stays in the state.
        if (choices.size() >= 2 || (!choices.isEmpty() && state->assignee)) {
            column->addWidget(plainLabel(u"Qui s’en charge ?"_s, TextStyle::labelLarge));
            auto *box = new QWidget(&dialog);
            box->setObjectName(u"assigneeChips"_s);
            auto *flow = new FlowLayout(box, 6, 6);
            flow->setContentsMargins(0, 0, 0, 0);
            // The list is shared because mark is made before any chip exists and runs again at
            // each click, after this function has ended.
            auto all = std::make_shared<QList<std::pair<Chip *, std::optional<Assignee>>>>();
            const auto mark = [state, all] {
                for (const auto &[chip, person] : *all) {
                    // An entry without a person stands for the whole household and is checked when
                    // nobody is named.
                    chip->setChecked(person
                            ? state->assignee && samePerson(*person, *state->assignee)
                            : !state->assignee);
                }
            };
            const auto add = [&](const QString &text, std::optional<Assignee> person) {
                auto *chip = new Chip(text, true, box);
                chip->setObjectName(u"assignee"_s);
                flow->addWidget(chip);
                all->append({ chip, person });
                // The choice is stored first, then every chip is set again from the state, so a
                // new choice unchecks the old one.
                QObject::connect(chip, &QPushButton::clicked, box, [state, person, mark] {
                    state->assignee = person;
                    mark();
                });
            };
            add(u"Tout le foyer"_s, std::nullopt);
            for (const Assignee &person : people)
                add(person.name, person);
            mark();
            column->addWidget(box);
        }

        caption(u"Note"_s, note, note);
        outer->addWidget(scroll, 1);
        const DialogActions actions = addDialogActions(
            dialog, *outer, u"Enregistrer"_s, u"upkeepCancel"_s, u"upkeepSave"_s);
        // The dialog is accepted only once the answer passes; on a refusal it stays open with
        // everything typed, and the message goes to the field to correct.
        QObject::connect(actions.action, &QPushButton::clicked, &dialog, [=, d = &dialog] {
            const ItemAnswer answer { label->text(), counter->text(), note->text(), state->date,
                state->assignee };
            if (const std::optional<Refusal> refusal = refusalOf(owner, item, answer)) {
                showRefusal(actions, refusal->sentence, refusal->counter ? counter : label);
                return;
            }
            d->accept();
        });
    };
    // These three texts, in this order, become the line edits handed to build; a new item starts
    // with all three empty.
    const QStringList initial = item ? QStringList { dataText(*item, "label"),
        dataText(*item, "counter"), dataText(*item, "note") }
                                     : QStringList { QString(), QString(), QString() };
    auto *dialog = new FieldsDialog(initial, build, context);
    dialog->setObjectName(u"upkeepDialog"_s);
    return dialog;
}

} // namespace

// The parameters are taken by value because a coroutine keeps its own copies across each wait,
// whereas references could dangle once the caller has moved on.
QCoro::Task<> editUpkeep(PagePart from, EntityPtr owner, std::optional<Json> item)
{
    const PageContext &page = from.context();
    if (!owner || !from.widget() || !page.hasController())
        co_return;
    const QDate today = page.today().date();
    auto state = std::make_shared<DialogState>();
    const QList<Assignee> choices = assigneeChoices(page.controller(), owner->householdId());
    if (item) {
        const QString date = dataText(*item, "date");
        if (!date.isEmpty())
            state->date = date;
        const QString named = dataText(*item, "assignee").trimmed();
        if (!named.isEmpty()) {
            // A stored name that matches a current choice, letter case and the like aside, takes
            // that choice's name and id. Otherwise the stored name is kept, with its id if it has
            // one, so that editing another field does not lose the person.
            const auto known = std::find_if(choices.begin(), choices.end(),
                [&](const Assignee &a) { return fold(a.name) == fold(named); });
            if (known != choices.end()) {
                state->assignee = *known;
            } else {
                const QString id = dataText(*item, "assigneeId");
                state->assignee
                    = Assignee { named, id.isEmpty() ? std::nullopt : std::optional(id) };
            }
        }
    }
    const QPointer<FieldsDialog> dialog
        = itemDialog(from.widget(), *owner, item, choices, state, today);
    auto answering = acceptedTexts(dialog);
    const std::optional<QStringList> answer = co_await answering;
    // No answer means that the dialog was not accepted; the widget is tested again because it may
    // have been destroyed during the wait.
    if (!answer || !from.widget())
        co_return;
    const QStringList &texts = *answer;
    // Built anew from the accepted answer. For a new item, the id drawn here is the one saved; the
    // id drawn during the dialog's check served only for that check.
    const Json built = itemOf(
        item, ItemAnswer { texts.at(0), texts.at(1), texts.at(2), state->date, state->assignee });
    // The dialog already refuses an empty label; this second test keeps one from being saved
    // should an answer arrive by another way.
    if (dataText(built, "label").isEmpty()) {
        toast(from.widget(), noLabelText());
        co_return;
    }
    auto saving
        = from.attempting([ownerId = owner->id(), owner, built](OrvoController &controller) {
              // The owner as stored now: a change synced while the dialog was open stays.
              const EntityPtr fresh = controller.find(ownerId);
              // When the owner is no longer found, the one the dialog was opened with is used.
              // Otherwise the item is merged into the fresh list: if line c arrived while a was
              // being edited, the result holds both the new a and c.
              const Entity &target = fresh ? *fresh : *owner;
              return saveUpkeep(controller, target, withItem(upkeepOf(target), built));
          });
    co_await saving;
}

} // namespace toravel::upkeep
