/*
 * Builds controls that read a draft when synced and write to it through the host's update. Each
 * builder creates its widgets, connects their signals, registers a sync function and ends with a
 * first sync, which fills the chips, lists and visibility. A tap or keystroke then goes to update,
 * which runs the change and syncs again, so the handlers leave chips and visibility to the sync.
 * What a sync works out and a later tap needs, such as the choice behind a chip, sits in shared
 * pointers held by both. Dates and times take a longer path: a coroutine waits for the picker and
 * calls update once a value was picked.
 */
#include "core/assignees.h"
#include "core/entity.h"
#include "core/format.h"
#include "core/plumbing.h"
#include "design.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/section.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft_inputs.h"
#include "ui/forms/draft_values.h"
#include "ui/forms/form_inputs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

// The pickers of the fields that are more than one text field: who is in charge, a text with
// choice chips (rooms among them), the compact list of a chips field, dates and times.
namespace toravel::draft_inputs {

using namespace Qt::StringLiterals;
using namespace draft_values;

namespace {

// Stands in the compact list for "Autre…": never a stored value.
const QString freeMarker = QString(QChar(u'\0'));

QVBoxLayout *columnOf(QWidget *widget)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap::tiny);
    return column;
}

// Reads the stored values, not the text editors of the draft; the pickers use it for the home, the
// choice lists and the moments, while names and picks are read from their editor.
QString valueText(const FormDraft &draft, const QString &key)
{
    return textOf(valueAt(draft.values(), key));
}

std::optional<QString> householdOf(const FormDraft &draft)
{
    return draft.household();
}

// Puts one person, or nobody for nullopt, in the name editor and in "assigneeId". It also leaves
// the free name mode, so a caller that wants that mode must set the flag after this call.
void give(FormDraft &draft, const Field &field, const std::optional<Assignee> &assignee)
{
    draft.display().customAssignee = false;
    if (TextEditor *name = draft.text(field.key))
        name->setText(assignee ? assignee->name : QString());
    // The old id goes first and comes back only for a person who has one; otherwise a new name
    // would keep the id of the person before.
    draft.values().erase("assigneeId");
    if (assignee && assignee->id)
        draft.values()["assigneeId"] = assignee->id->toStdString();
}

// Stores the turn in order, replacing the one before. An empty turn is stored as an empty array,
// which still counts as rotating in the sync; leaving the rotation means erasing the key instead.
void setTurn(FormDraft &draft, const QList<Assignee> &turn)
{
    Json list = Json::array();
    for (const Assignee &person : turn) {
        Json entry { { "name", person.name.toStdString() } };
        // A person without an id is stored by name alone, with no "id" key at all.
        if (person.id)
            entry["id"] = person.id->toStdString();
        list.push_back(entry);
    }
    draft.values()["rotation"] = list;
}

// The text field and its choice chips, shared by the pick and room pickers.
struct Pick {
    CaptionedField *text = nullptr;
    ChipRow *chips = nullptr;
    // Shared because the tap handler keeps a copy of this struct made before the first sync:
    // showPick fills the list later, and the copy must see it.
    std::shared_ptr<QStringList> choices = std::make_shared<QStringList>();
    std::shared_ptr<QString> more = std::make_shared<QString>();
};

// Builds the text field with an empty chip row under it and wires both. The chips come from
// showPick, which the caller's sync must run; onMore is the change made when the chip after the
// choices is tapped.
Pick pickIn(DraftControl *control, FormDraft &draft, const Field &field, const QString &caption,
    const DraftUpdate &update, bool dense, std::function<void(FormDraft &)> onMore)
{
    Pick pick;
    QVBoxLayout *column = columnOf(control);
    pick.text
        = new CaptionedField({ .caption = caption, .hint = field.hint, .dense = dense }, control);
    TextEditor *editor = draft.text(field.key);
    if (editor)
        pick.text->bind(editor);
    // The field is bound to the draft's editor, so a keystroke needs no change of its own; the
    // empty update is there to sync the host, which moves the check mark to the chip that now
    // matches.
    QObject::connect(pick.text, &CaptionedField::edited, control, [update] { update({}); });
    column->addWidget(pick.text);
    pick.chips = new ChipRow(control);
    column->addWidget(pick.chips);
    QObject::connect(
        pick.chips, &ChipRow::tapped, control, [&draft, editor, update, pick, onMore](int i) {
            // The chip for more comes right after the choices, so its index equals their number:
            // with 8 choices, 0 to 7 are choices and 8 is the extra chip.
            if (i >= pick.choices->size()) {
                update([&draft, onMore] { onMore(draft); });
                return;
            }
            const QString choice = pick.choices->at(i);
            update([editor, choice] {
                if (!editor)
                    return;
                // A tap on the chip that already matches clears the text, and any other tap
                // replaces it. The comparison is folded and trimmed like the one in showPick, so a
                // chip drawn as checked is the one a tap clears.
                const bool selected = fold(editor->trimmed()) == fold(choice);
                editor->setText(selected ? QString() : choice);
            });
        });
    return pick;
}

// Refills the shared choices and the chips together, in the same order, since a tap is resolved by
// index. The typed text decides which chip is checked; an empty text checks none, even if a choice
// were empty.
void showPick(const Pick &pick, TextEditor *editor, const QStringList &choices, const QString &more)
{
    *pick.choices = choices;
    *pick.more = more;
    const QString typed = editor ? fold(editor->trimmed()) : QString();
    QList<ChipItem> chipItems;
    for (const QString &choice : choices)
        chipItems.append({ .text = choice, .checked = !typed.isEmpty() && fold(choice) == typed });
    if (!more.isEmpty())
        chipItems.append({ .text = more,
            .checkable = false,
            .icon = u"expand_more"_s,
            .objectName = u"more"_s });
    pick.chips->setChips(chipItems);
}

// Opens the date or time picker of the field and writes what was picked; the draft is read
// only while the control still stands, since they go together.
QCoro::Task<> pickMoment(
    QPointer<DraftControl> guard, FormDraft *draft, Field field, DraftUpdate update)
{
    // The value is read before the first wait. Draft, field and update arrive by pointer or by
    // value because the coroutine goes on after its caller has returned.
    const QString value = valueText(*draft, field.key);
    QString picked;
    if (field.input == Input::date) {
        // An empty or unreadable date makes the picker open on the draft's own today instead.
        QDate initial = QDate::fromString(value, Qt::ISODate);
        if (!initial.isValid())
            initial = draft->today();
        auto picking = components::pickDate(guard, QDate(1900, 1, 1), initial, QDate(2200, 1, 1));
        const std::optional<QDate> date = co_await picking;
        // The control may have been deleted while the picker was open, so the guard is tested
        // before the draft is touched again. A picker closed without a date also ends here,
        // leaving the stored value as it was.
        if (!guard || !date)
            co_return;
        picked = isoDate(*date);
    } else {
        // The picker opens at 9:00 unless the stored text is exactly two valid numbers around a
        // colon: "7:05" opens at 7:05, while "25:00", "08:30:00" or an empty value keeps 9:00.
        QTime initial(9, 0);
        const QStringList parts = value.split(u':');
        if (parts.size() == 2) {
            bool hoursOk = false;
            bool minutesOk = false;
            const int hours = parts.at(0).trimmed().toInt(&hoursOk);
            const int minutes = parts.at(1).trimmed().toInt(&minutesOk);
            if (hoursOk && minutesOk && QTime::isValid(hours, minutes, 0))
                initial = QTime(hours, minutes);
        }
        auto picking = pickTime(guard, initial);
        const std::optional<QTime> time = co_await picking;
        if (!guard || !time)
            co_return;
        // Written with two digits each, so 7:05 is stored as "07:05".
        picked = time->toString(u"HH:mm"_s);
    }
    update([draft, field, picked] { draft->values()[keyOf(field.key)] = picked.toStdString(); });
}

} // namespace

// The chips show the keys of the options, and a tap writes that key into the text. The options are
// asked for again at each sync because they depend on the draft's other values. No label for more
// is passed, so the change for it does nothing.
DraftControl *pickPicker(
    FormDraft &draft, const Field &field, const QString &caption, DraftUpdate update, bool dense)
{
    auto *control = new DraftControl(field);
    const Pick pick = pickIn(control, draft, field, caption, update, dense, [](FormDraft &) {});
    control->onSync([&draft, field, pick] {
        QStringList keys;
        for (const Labelled &option : fields::optionsOf(field, draft.values()))
            keys.append(option.key);
        showPick(pick, draft.text(field.key), keys, {});
    });
    control->sync();
    return control;
}

DraftControl *roomPicker(
    FormDraft &draft, const Field &field, const QString &caption, DraftUpdate update, bool dense)
{
    auto *control = new DraftControl(field);
    // The extra chip just raises a display flag; the sync that follows then shows all the rooms,
    // nothing is hidden any more and the chip disappears.
    const Pick pick = pickIn(control, draft, field, caption, update, dense,
        [](FormDraft &draft) { draft.display().allRooms = true; });
    control->onSync([&draft, field, pick] {
        const QString home = valueText(draft, u"homeId"_s);
        // Without a home there are no named rooms to prefer, and the full list is asked for with
        // no home given.
        const QStringList named
            = home.isEmpty() ? QStringList() : roomsNamedIn(draft.controller(), home);
        const QStringList all = roomsIn(
            draft.controller(), home.isEmpty() ? std::optional<QString>() : std::optional(home));
        // Shows all rooms once asked to, else the rooms named in the home, else the first eight.
        // With 12 rooms and none named, 8 chips appear and the extra one reads "Plus de pièces
        // (4)".
        QStringList shown = draft.display().allRooms ? all
            : named.isEmpty()                        ? all.mid(0, 8)
                                                     : named;
        const qsizetype hidden = all.size() - shown.size();
        showPick(pick, draft.text(field.key), shown,
            hidden > 0 ? u"Plus de pièces (%1)"_s.arg(hidden) : QString());
    });
    control->sync();
    return control;
}

// Works in two modes. Normally one chip is chosen: the whole household, a person, or a free name
// typed in the field below. While rotating, the chips edit an ordered turn instead. The sync picks
// the mode from the draft and records it in the shared state, which the tap handler follows.
DraftControl *assigneePicker(
    FormDraft &draft, const Field &field, const QString &caption, DraftUpdate update, bool dense)
{
    auto *control = new DraftControl(field);
    QVBoxLayout *column = columnOf(control);
    auto *label = plainLabel(frenchSpacing(caption), TextStyle::bodySmall, control);
    label->setObjectName(u"caption"_s);
    column->addWidget(label);
    auto *chips = new ChipRow(control);
    column->addWidget(chips);
    auto *name = new CaptionedField({ .caption = u"Prénom"_s,
                                        .hint = u"Une personne sans compte, un enfant…"_s,
                                        .dense = dense },
        control);
    name->setObjectName(u"customAssignee"_s);
    TextEditor *editor = draft.text(field.key);
    if (editor)
        name->bind(editor);
    QObject::connect(name, &CaptionedField::edited, control, [update] { update({}); });
    column->addWidget(name);
    // The subtitle changes with the turn: it starts with the sentence shown most.
    auto *rotation = new SwitchRow(
        u"À tour de rôle"_s, u"« Fait » passe la main à la personne suivante."_s, control);
    rotation->setObjectName(u"rotation"_s);
    column->addWidget(rotation);

    // Rewritten by each sync and read by the handlers. The entries of chipPeople must match the
    // chips one for one, as a tap brings just an index.
    struct State {
        QList<Assignee> choices;
        QList<Assignee> turn;
        bool rotating = false;
        QList<std::optional<Assignee>> chipPeople; // what each chip stands for
        int otherChip = -1;
    };
    auto state = std::make_shared<State>();
    const auto typed = [editor] { return editor ? fold(editor->trimmed()) : QString(); };

    control->onSync([&draft, chips, name, rotation, state, typed] {
        state->choices = assigneeChoices(draft.controller(), householdOf(draft));
        state->turn = draft.turn();
        // A stored turn counts only while the draft repeats. If it stops repeating, the chips
        // return to the single choice, but the stored turn is left in place.
        state->rotating
            = valueAt(draft.values(), u"rotation"_s).is_array() && repeating(draft.values());
        state->chipPeople.clear();
        state->otherChip = -1;
        const bool custom = draft.display().customAssignee;
        QList<ChipItem> chipItems;
        // People in the turn come first, numbered and checked, then the others unchecked. With the
        // turn B, A and the choices A, B, C, the chips read "1. B", "2. A", "C". Each one stands
        // for a person, so the tap handler can read the person without a test in this mode.
        if (state->rotating) {
            for (int i = 0; i < state->turn.size(); ++i) {
                chipItems.append({ .text = u"%1. %2"_s.arg(i + 1).arg(state->turn.at(i).name),
                    .checked = true });
                state->chipPeople.append(state->turn.at(i));
            }
            for (const Assignee &choice : std::as_const(state->choices)) {
                bool inTurn = false;
                for (const Assignee &person : std::as_const(state->turn))
                    inTurn = inTurn || person.same(choice);
                if (inTurn)
                    continue;
                chipItems.append({ .text = choice.name, .checked = false });
                state->chipPeople.append(choice);
            }
        } else {
            chipItems.append(
                { .text = u"Tout le foyer"_s, .checked = typed().isEmpty() && !custom });
            state->chipPeople.append(std::nullopt);
            for (const Assignee &choice : std::as_const(state->choices)) {
                // In free name mode no person is checked, even when the typed name matches one, so
                // that "Autre…" stays the one checked chip.
                chipItems.append(
                    { .text = choice.name, .checked = !custom && fold(choice.name) == typed() });
                state->chipPeople.append(choice);
            }
            // Taken before the chip is appended, so it is that chip's index: after the household
            // and 3 people it is 4. The empty entry added for it keeps both lists the same length.
            state->otherChip = int(chipItems.size());
            chipItems.append({ .text = u"Autre…"_s, .checked = custom });
            state->chipPeople.append(std::nullopt);
        }
        chips->setChips(chipItems);
        name->setVisible(custom && !state->rotating);

        const bool repeats = repeating(draft.values());
        // Taking turns needs a repeating draft and at least two people to choose from.
        rotation->setVisible(repeats && state->choices.size() >= 2);
        QString subtitle = u"« Fait » passe la main à la personne suivante."_s;
        if (state->rotating) {
            std::optional<Assignee> now;
            // The turn is now with the person whose name is in the editor; if nobody in the turn
            // matches, the first one is shown. An empty turn gets the prompt to touch people in
            // order.
            for (const Assignee &person : std::as_const(state->turn)) {
                if (fold(person.name) == typed()) {
                    now = person;
                    break;
                }
            }
            if (!now && !state->turn.isEmpty())
                now = state->turn.first();
            subtitle = now ? u"Cette fois : "_s + now->name
                    + u". « Fait » passe la main à la personne suivante."_s
                           : u"Touchez les personnes dans l’ordre de leur tour."_s;
        }
        if (auto *line = rotation->findChild<QLabel *>(u"switchRowSubtitle"_s))
            line->setText(frenchSpacing(subtitle));
        // Setting the switch would otherwise emit toggled, and the handler below would take it for
        // the user's own action, start a new turn over the stored one and call update from within
        // a sync.
        const QSignalBlocker quiet(rotation->toggle());
        rotation->toggle()->setChecked(state->rotating);
    });

    QObject::connect(chips, &ChipRow::tapped, control, [&draft, field, update, state](int i) {
        if (i < 0 || i >= state->chipPeople.size())
            return;
        const std::optional<Assignee> person = state->chipPeople.at(i);
        if (state->rotating) {
            // A tap takes a person out of the turn or adds them at its end. From A, B, C, a tap on
            // B gives A, C, and a second tap gives A, C, B, so the order of taps is the order of
            // the turn.
            update([&draft, state, person] {
                QList<Assignee> turn;
                bool was = false;
                for (const Assignee &other : std::as_const(state->turn)) {
                    if (other.same(*person))
                        was = true;
                    else
                        turn.append(other);
                }
                if (!was)
                    turn.append(*person);
                setTurn(draft, turn);
            });
        } else if (i == state->otherChip) {
            update([&draft, field] {
                // The order matters: give clears the free name flag, so it is raised afterwards.
                // The name starts empty and the id is gone.
                give(draft, field, std::nullopt);
                draft.display().customAssignee = true;
            });
        } else {
            update([&draft, field, person] { give(draft, field, person); });
        }
    });
    QObject::connect(rotation->toggle(), &QAbstractButton::toggled, control,
        [&draft, update, state, typed](bool on) {
            update([&draft, state, typed, on] {
                // Switching off erases the turn but leaves the name and id, so whoever was in
                // charge remains.
                if (!on) {
                    draft.values().erase("rotation");
                    return;
                }
                draft.display().customAssignee = false;
                // The turn starts with the person already named, if they are among the choices.
                // Otherwise it starts empty, which still turns the chips to the rotating mode.
                QList<Assignee> first;
                for (const Assignee &choice : std::as_const(state->choices)) {
                    if (fold(choice.name) == typed()) {
                        first.append(choice);
                        break;
                    }
                }
                setTurn(draft, first);
            });
        });
    control->sync();
    return control;
}

// Pairs a drop-down with a free field for values outside its options. The free text has its own
// editor, so what is typed there is copied to the stored value by the change below.
DraftControl *choiceList(
    FormDraft &draft, const Field &field, const QString &caption, DraftUpdate update)
{
    auto *control = new DraftControl(field);
    auto *row = new QHBoxLayout(control);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::small);
    auto *list = new CaptionedDropDown(caption, true, control);
    row->addWidget(list, 1);
    auto *free = new CaptionedField(
        { .caption = caption, .suffix = field.suffix, .dense = true }, control);
    free->setObjectName(u"freeValue"_s);
    free->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(free);
    TextEditor *editor = draft.freeText(field.key);
    if (editor)
        free->bind(editor);
    QObject::connect(free, &CaptionedField::edited, control, [&draft, field, update, editor] {
        update([&draft, field, editor] {
            // A blank text removes the key rather than storing an empty string.
            if (!editor || editor->trimmed().isEmpty())
                draft.values().erase(keyOf(field.key));
            else
                draft.values()[keyOf(field.key)] = editor->trimmed().toStdString();
        });
    });
    control->onSync([&draft, field, list, free] {
        const Options choices = fields::optionsOf(field, draft.values());
        const QString current = valueText(draft, field.key);
        // Free mode is on when the user chose "Autre…" or when the stored value is not an option:
        // with the options 10, 16 and 20, a stored 25 opens the free field. It needs a field that
        // allows other values.
        const bool freeMode = field.other
            && (draft.display().freeMode.contains(field.key)
                || (!current.isEmpty() && !fields::hasOption(choices, current)));
        // With nothing to list, the free field stands alone if the field allows it, and so needs
        // its own caption; beside the list, that caption is hidden and a placeholder takes its
        // place.
        if (choices.isEmpty()) {
            list->hide();
            free->setVisible(field.other);
            free->caption()->show();
            free->edit()->setPlaceholderText({});
            return;
        }
        list->show();
        CaptionedDropDown::Items items;
        for (const Labelled &choice : choices)
            items.append({ choice.key, choice.label });
        if (field.other)
            items.append({ freeMarker, u"Autre…"_s });
        // A value that is neither an option nor free selects nothing in the list.
        list->setItems(items,
            freeMode                                  ? std::optional(freeMarker)
                : fields::hasOption(choices, current) ? std::optional(current)
                                                      : std::nullopt);
        free->setVisible(freeMode);
        free->caption()->hide();
        free->edit()->setPlaceholderText(u"Valeur"_s);
        free->edit()->setMaximumWidth(120);
    });
    QObject::connect(
        list, &CaptionedDropDown::chosen, control, [&draft, field, update](const QString &value) {
            update([&draft, field, value] {
                // The marker is never passed on as a value: the choice is set to null and the flag
                // is raised. Without the flag, an empty value would close the free field at the
                // next sync, before anything could be typed.
                if (value == freeMarker) {
                    draft.choose(field, Json());
                    draft.display().freeMode.insert(field.key);
                } else {
                    draft.choose(field, Json(value.toStdString()));
                }
            });
        });
    control->sync();
    return control;
}

// Shows the stored date or time in a row that opens the picker, with a button to erase it. The
// text is a plain label, so a value enters through the picker and never by typing.
DraftControl *momentPicker(
    FormDraft &draft, const Field &field, const QString &caption, DraftUpdate update, bool dense)
{
    auto *control = new DraftControl(field);
    QVBoxLayout *column = columnOf(control);
    auto *label = plainLabel(frenchSpacing(caption), TextStyle::bodySmall, control);
    label->setObjectName(u"caption"_s);
    // Captioned and as tall as a text field, so that a date beside one stands level with it.
    if (!dense)
        label->setProperty("textStyle", u"ink"_s);
    column->addWidget(label);
    auto *frame = new QFrame(control);
    frame->setProperty("card", true);
    frame->setMinimumHeight(CaptionedField::lineHeight(dense));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(gap::medium, dense ? 2 : gap::tiny, gap::tiny, dense ? 2 : gap::tiny);
    const bool isDate = field.input == Input::date;
    // The coroutine started by a tap can outlast the control, so it gets a pointer that turns null
    // on deletion.
    QPointer<DraftControl> guard(control);
    FormDraft *edited = &draft;
    // The value reads like a field's text, from the start of the field; a tap opens the picker.
    auto *open = new TapRow(
        [edited, field, update, guard] {
            components::launch(guard, [edited, field, update, guard] {
                return pickMoment(guard, edited, field, update);
            });
        },
        frame);
    open->setObjectName(u"momentOpen"_s);
    open->setAccessibleName(caption);
    auto *openRow = new QHBoxLayout(open);
    openRow->setContentsMargins(
        gap::tiny, dense ? gap::tiny : gap::small, gap::tiny, dense ? gap::tiny : gap::small);
    auto *text = plainLabel({}, dense ? TextStyle::bodyMedium : TextStyle::bodyLarge, open);
    text->setObjectName(u"momentText"_s);
    // Lets clicks on the label go through to the row beneath, which opens the picker.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    openRow->addWidget(text, 1);
    row->addWidget(open, 1);
    QAbstractButton *erase = makeIconButton(u"close"_s, u"Effacer"_s, u"momentErase"_s, frame);
    row->addWidget(erase);
    auto *glyph
        = new Glyph(isDate ? u"calendar_today"_s : u"schedule"_s, &Palette::muted, 20, frame);
    row->addWidget(glyph);
    column->addWidget(frame);
    if (!field.hint.isEmpty()) {
        // Small and muted, as every help under a field.
        auto *hint
            = ElidedLabel::styled(frenchSpacing(field.hint), TextStyle::bodySmall, 2, control);
        hint->setObjectName(u"help"_s);
        column->addWidget(hint);
    }

    control->onSync([&draft, field, text, erase, glyph, isDate] {
        const QString value = valueText(draft, field.key);
        // A date is formatted for reading, while a time is shown as stored.
        text->setText(value.isEmpty() ? u"Choisir"_s : isDate ? format::longDate(value) : value);
        text->setProperty("textStyle", value.isEmpty() ? u"muted"_s : u"ink"_s);
        // A style sheet does not react to a changed property by itself; the label has to be
        // polished again to switch between muted and ink.
        text->style()->unpolish(text);
        text->style()->polish(text);
        // The erase button and the glyph trade places: a filled value that is not required can be
        // erased, and in all other cases the glyph is shown.
        const bool erasable = !value.isEmpty() && !field.required;
        erase->setVisible(erasable);
        glyph->setVisible(!erasable);
    });
    QObject::connect(erase, &QAbstractButton::clicked, control, [&draft, field, update] {
        update([&draft, field] { draft.values().erase(keyOf(field.key)); });
    });
    control->sync();
    return control;
}

} // namespace toravel::draft_inputs
