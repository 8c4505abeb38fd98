/*
 * Builds the widget for one form field by switching on its input kind, then ties it to a FormDraft
 * in both directions. Towards the screen, builders register steps with onSync that read the draft
 * again and refill their widgets, and sync() runs those steps. Towards the draft, signal handlers
 * hand `update` a closure that makes the change, or an empty one when a bound text editor already
 * holds it. These closures keep the draft by reference, so the draft has to outlive the controls.
 * Where a tap reports an index, the list behind the chips sits in a shared_ptr that the sync step
 * fills and the tap handler reads, so the index is looked up in the row last shown.
 */
#include "ui/forms/draft_inputs.h"

#include "core/entity.h"
#include "core/plumbing.h"
#include "core/recurrence.h"
#include "core/reminders.h"
#include "design.h"
#include "ui/components/capitals.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/section.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft_values.h"
#include "ui/forms/form_inputs.h"
#include "ui/forms/suggest_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <set>

namespace toravel {

using namespace Qt::StringLiterals;
using namespace draft_values;

// The parameter has been moved from by the time the body runs, so the object name reads the member
// `_field`, not `field`. A field with the key "date" gives "input_date".
DraftControl::DraftControl(Field field, QWidget *parent)
    : QWidget(parent)
    , _field(std::move(field))
{
    setObjectName(u"input_"_s + _field.key);
}

// Builders with sync steps call this once at the end, so that the control starts out filled. The
// steps are walked in place, so a step must not register another one while it runs. It must also
// bear being run repeatedly: each run rebuilds what it shows from the draft instead of adding to
// the previous result.
void DraftControl::sync()
{
    for (const auto &step : _syncs)
        step();
}

namespace draft_inputs {

namespace {

// Passing the widget to the layout's constructor installs the layout at once, and a QWidget takes
// one layout at a time. The widget must therefore have none yet, which is why suppliesInput
// deletes the old one before it calls this again.
QVBoxLayout *columnOf(QWidget *widget, int spacing = gap::tiny)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QLabel *smallText(const QString &text, QWidget *parent, const QString &name = {})
{
    auto *label = plainLabel(frenchSpacing(text), TextStyle::bodySmall, parent);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLabel *titleText(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(frenchSpacing(text), TextStyle::titleMedium, parent);
    label->setWordWrap(true);
    return label;
}

// How many of `count` ideas show: eight at most until the user asked for them all.
qsizetype ideasShown(qsizetype count, bool all)
{
    // Of 12 ideas 8 show and the caller works out 4 hidden; of 5 all 5 show and none is hidden.
    // The template argument is spelled out because the literal 8 is an int and the two types would
    // not deduce to one.
    return all ? count : std::min<qsizetype>(8, count);
}

// The chips after the ideas shown: "more" with how many are left out (its %1), when some are,
// then the chip of a line of one's own, when there is one.
struct IdeaEnds {
    QString more;
    QString moreName;
    QString other = {};
    QString otherName = {};
};
void appendIdeaEnds(QList<ChipItem> &chips, qsizetype hidden, const IdeaEnds &ends)
{
    // The order of these two chips is a contract with ideaTapped, which works out from the index
    // alone which one was tapped. Moving or adding a chip here means changing it there too.
    if (hidden > 0)
        chips.append(
            { .text = ends.more.arg(hidden), .checkable = false, .objectName = ends.moreName });
    if (!ends.other.isEmpty())
        chips.append({ .text = ends.other, .checkable = false, .objectName = ends.otherName });
}

// What a tap on the chip at `index` asks, the ideas shown first (see appendIdeaEnds).
enum class IdeaTap { idea, more, other };
// With 8 shown and 4 hidden, index 8 is "more" and index 9 the chip of one's own. With nothing
// hidden there is no "more" chip, so index 8 already means the latter. `shown` and `hidden` must
// be the values the row was built with, which is why callers keep them from the last sync.
IdeaTap ideaTapped(int index, qsizetype shown, qsizetype hidden)
{
    if (index < shown)
        return IdeaTap::idea;
    if (hidden > 0 && index == shown)
        return IdeaTap::more;
    return IdeaTap::other;
}

QString valueText(const FormDraft &draft, const QString &key)
{
    return textOf(valueAt(draft.values(), key));
}

// A time made of blanks counts as no time, and a draft of another kind counts as untimed even if
// it holds one. remindersInput uses the answer both to pick its presets and to word their labels.
bool timedDraft(const FormDraft &draft)
{
    return (draft.kind() == u"task"_s || draft.kind() == u"event"_s)
        && !valueText(draft, u"time"_s).trimmed().isEmpty();
}

// --- Text, multi-line and number fields -----------------------------------------------------

DraftControl *textInput(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent)
{
    auto *control = new DraftControl(field, parent);
    QVBoxLayout *column = columnOf(control, gap::small);
    // The single-line, multi-line and number kinds share this one widget. Compact forms give it
    // two lines instead of three, which matters to the multi-line kind.
    auto *text = new CaptionedField({ .caption = captionOf(field, options),
                                        .hint = field.hint,
                                        .suffix = field.suffix,
                                        .dense = options.dense,
                                        .multiline = field.input == Input::multiline,
                                        .lines = options.compact ? 2 : 3 },
        control);
    // The draft may have no editor for this key. The field is then left unbound, and the ideas
    // further down are skipped because they need the editor to tell whether anything has been
    // typed.
    TextEditor *editor = draft.text(field.key);
    if (editor)
        text->bind(editor);
    // edit() can be null, so what applies to a single-line editor is set up behind this test.
    if (QLineEdit *edit = text->edit()) {
        if (field.upper)
            Capitals::attach(edit);
        // This is a hint to the input method, for instance to choose an on-screen keyboard. It
        // does not validate, so the text can still hold something other than a number.
        if (field.input == Input::number)
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    // Once bound, the editor already holds the typed text, so there is nothing left to write. The
    // empty change still goes through `update`, which is how the host hears of the edit.
    QObject::connect(text, &CaptionedField::edited, control, [update] { update({}); });
    column->addWidget(text);
    if (options.compact || !editor)
        return control;

    auto *ideas = new ChipRow(control);
    ideas->setObjectName(u"ideas"_s);
    column->addWidget(ideas);
    // The sync step and the tap handler both outlive this function, so they share the list on the
    // heap. The step overwrites its contents and the handler then sees the new ones.
    auto shown = std::make_shared<Ideas>();
    // Ideas are offered while the draft has no entity and the text is blank. In other cases `all`
    // stays empty, the limit and the hidden count are both 0, and the row is handed an empty list,
    // which takes away the chips of the previous sync.
    control->onSync([&draft, field, ideas, editor, shown] {
        Ideas all;
        if (!draft.entity() && editor->trimmed().isEmpty() && field.ideas)
            all = field.ideas(draft.values());
        const qsizetype limit = ideasShown(all.size(), draft.display().allIdeas);
        *shown = all.mid(0, limit);
        QList<ChipItem> chips;
        for (const Idea &idea : std::as_const(*shown))
            chips.append({ .text = idea.title, .checkable = false, .icon = u"add"_s });
        appendIdeaEnds(chips, all.size() - limit, { u"Plus d’idées (%1)"_s, u"moreIdeas"_s });
        ideas->setChips(chips);
    });
    // This row has no chip for a line of one's own, so an index past the ideas can mean just
    // "more" and ideaTapped is not needed.
    QObject::connect(ideas, &ChipRow::tapped, control, [&draft, field, update, shown](int index) {
        if (index < shown->size()) {
            // The idea is copied out before `update` is called, so the change does not depend on
            // `shown`, which a sync may rewrite.
            const Idea idea = shown->at(index);
            update([&draft, field, idea] { draft.takeIdea(field, idea.title, idea.presets); });
        } else {
            update([&draft] { draft.display().allIdeas = true; });
        }
    });
    control->sync();
    return control;
}

// No sync step is registered here: the text lives in the bound editor, and the suggestions come as
// a function instead of a list fixed when the field is built. A caller's function can thus read
// the draft as it stands when it is called.
DraftControl *suggestInput(FormDraft &draft, const Field &field, const QString &caption,
    const DraftUpdate &update, bool dense, std::function<QStringList()> suggestions,
    QWidget *parent)
{
    auto *control = new DraftControl(field, parent);
    auto *suggest = new SuggestField(caption, field.hint, dense, std::move(suggestions), control);
    columnOf(control)->addWidget(suggest);
    if (TextEditor *editor = draft.text(field.key))
        suggest->bind(editor);
    QObject::connect(suggest, &CaptionedField::edited, control, [update] { update({}); });
    return control;
}

// --- Chips with a free value -----------------------------------------------------------------

DraftControl *chipsInput(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent)
{
    auto *control = new DraftControl(field, parent);
    QVBoxLayout *column = columnOf(control);
    column->addWidget(smallText(captionOf(field, options), control, u"caption"_s));
    auto *chips = new ChipRow(control);
    column->addWidget(chips);
    auto offered = std::make_shared<Options>();
    // The options are worked out again from the draft's values at each sync, since another field
    // may change them. The chip whose key equals the stored value's text is checked; a stored
    // value that matches no option leaves them all unchecked.
    control->onSync([&draft, field, chips, offered] {
        *offered = fields::optionsOf(field, draft.values());
        const QString current = valueText(draft, field.key);
        QList<ChipItem> chipItems;
        for (const Labelled &option : std::as_const(*offered))
            chipItems.append({ .text = option.label, .checked = option.key == current });
        chips->setChips(chipItems);
    });
    QObject::connect(chips, &ChipRow::tapped, control, [&draft, field, update, offered](int i) {
        const QString key = offered->value(i).key;
        // Whether the chip was already chosen is read before the change runs. Tapping the chosen
        // chip passes a null Json to choose(), and tapping another passes its key, so a second tap
        // on the same chip takes the choice back.
        const bool selected = valueText(draft, field.key) == key;
        update([&draft, field, key, selected] {
            draft.choose(field, selected ? Json() : Json(key.toStdString()));
        });
    });
    // The free field needs both a field that allows another value and an editor for it in the
    // draft; otherwise the chips stand alone.
    if (field.other) {
        if (TextEditor *free = draft.freeText(field.key)) {
            auto *other = new CaptionedField(
                { .hint = u"Autre"_s, .suffix = field.suffix, .dense = true }, control);
            other->setObjectName(u"otherValue"_s);
            // Its caption is the chips' own, above them.
            other->edit()->setAccessibleName(u"%1 : autre valeur"_s.arg(captionOf(field, options)));
            other->edit()->setMaximumWidth(200);
            other->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            other->bind(free);
            column->addWidget(other);
            QObject::connect(
                other, &CaptionedField::edited, control, [&draft, field, update, free] {
                    // Unlike an ordinary text field, this editor is separate from the stored
                    // value, so the change has to copy it over. " 45 " is stored as the string
                    // "45" under the same key the chips use, so a typed value equal to an option's
                    // key also checks that chip at the next sync. Blank text erases the key
                    // instead of storing an empty string.
                    update([&draft, field, free] {
                        if (free->trimmed().isEmpty())
                            draft.values().erase(keyOf(field.key));
                        else
                            draft.values()[keyOf(field.key)] = free->trimmed().toStdString();
                    });
                });
        }
    }
    control->sync();
    return control;
}

// --- Drop-down with a proposal -----------------------------------------------------------------

DraftControl *dropdownInput(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent)
{
    auto *control = new DraftControl(field, parent);
    auto *list = new CaptionedDropDown(captionOf(field, options), options.dense, control);
    columnOf(control)->addWidget(list);
    // A stored value wins; with none, the proposal is preselected. Showing it writes nothing to
    // the draft from here: choose() is called when the list reports a choice. With neither a value
    // nor a proposal, `shown` is empty and the list is given no selection. The help line asking to
    // check the proposal appears while proposed() returns one.
    control->onSync([&draft, field, list] {
        CaptionedDropDown::Items items;
        for (const Labelled &option : fields::optionsOf(field, draft.live()))
            items.append({ option.key, option.label });
        const std::optional<QString> proposal = draft.proposed(field);
        const Json stored = valueAt(draft.values(), field.key);
        const std::optional<QString> shown = stored.is_null() ? proposal : textOf(stored);
        list->setItems(items, shown);
        list->setHelp(proposal ? u"Proposé d’après son nom : vérifiez-le"_s : QString());
    });
    QObject::connect(
        list, &CaptionedDropDown::chosen, control, [&draft, field, update](const QString &value) {
            update([&draft, field, value] { draft.choose(field, Json(value.toStdString())); });
        });
    control->sync();
    return control;
}

// --- Date and time with presets ----------------------------------------------------------------

DraftControl *momentInput(
    FormDraft &draft, const Field &field, const DraftUpdate &update, const InputOptions &options)
{
    // The picker builds its own control and takes no parent, so input() attaches it to the host
    // afterwards. The presets below are added to the layout that the picker has already installed,
    // so that layout has to exist.
    DraftControl *control
        = momentPicker(draft, field, captionOf(field, options), update, options.dense);
    if (!field.presets)
        return control;
    auto *presets = new ChipRow(control);
    presets->setObjectName(u"presets"_s);
    control->layout()->addWidget(presets);
    auto offered = std::make_shared<DatePresets>();
    // Presets are computed from the draft's current values, so their dates may move when another
    // field changes. A chip is checked when its date equals the stored text exactly, including
    // when that date was picked by other means.
    control->onSync([&draft, field, presets, offered] {
        *offered = field.presets(draft.values());
        const QString current = valueText(draft, field.key);
        QList<ChipItem> chipItems;
        for (const DatePreset &preset : std::as_const(*offered))
            chipItems.append({ .text = preset.label, .checked = preset.date == current });
        presets->setChips(chipItems);
    });
    QObject::connect(presets, &ChipRow::tapped, control, [&draft, field, update, offered](int i) {
        // The date is taken at the moment of the tap, before a sync can replace the list. Tapping
        // a preset that is already checked writes the same date again and does not clear it,
        // unlike the chips of chipsInput.
        const QString date = offered->value(i).date;
        update([&draft, field, date] { draft.values()[keyOf(field.key)] = date.toStdString(); });
    });
    control->sync();
    return control;
}

// --- Toggles ---------------------------------------------------------------------------------

DraftControl *toggleInput(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent)
{
    auto *control = new DraftControl(field, parent);
    const QString caption = options.label.isEmpty() ? field.label : options.label;
    // A stored boolean wins. With nothing stored, the field's automatic rule decides from the
    // other values, so the switch can move by itself as they change. A stored value that is not a
    // boolean counts as off.
    const auto isOn = [&draft, field] {
        Json value = valueAt(draft.values(), field.key);
        if (value.is_null() && field.automatic)
            return field.automatic(draft.values());
        return value.is_boolean() && value.get<bool>();
    };
    // The explicit boolean is written even when it equals what the automatic rule would give. From
    // then on isOn finds a stored value and no longer asks the rule. The handler hangs on
    // clicked(), which Qt emits for a press and not for setChecked(), so a sync does not write its
    // own result back into the draft.
    const auto write = [&draft, field, update](bool on) {
        update([&draft, field, on] { draft.values()[keyOf(field.key)] = on; });
    };
    QAbstractButton *button = nullptr;
    // Both branches leave their checkable button in `button`, so the object name and the sync step
    // below are shared. The compact form has no room for the field's hint and shows a lone chip,
    // kept to the left by the stretch.
    if (options.compact) {
        auto *chip = new Chip(frenchSpacing(caption), true, control);
        QObject::connect(chip, &QAbstractButton::clicked, control, write);
        button = chip;
        auto *row = new QHBoxLayout(control);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(chip);
        row->addStretch(1);
    } else {
        auto *row = new SwitchRow(frenchSpacing(caption), frenchSpacing(field.hint), control);
        columnOf(control)->addWidget(row);
        button = row->toggle();
        QObject::connect(button, &QAbstractButton::clicked, control, write);
    }
    button->setObjectName(u"toggle"_s);
    control->onSync([button, isOn] {
        // setChecked() emits toggled() when the state changes. Blocking it keeps a refresh from
        // reaching listeners as if the user had flipped the switch.
        const QSignalBlocker quiet(button);
        button->setChecked(isOn());
    });
    control->sync();
    return control;
}

// --- Care months -----------------------------------------------------------------------------

DraftControl *careInput(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent)
{
    auto *control = new DraftControl(field, parent);
    QVBoxLayout *column = columnOf(control, gap::small);
    // This writes to the draft while the control is being built, without going through `update`.
    // It gives the draft an empty "care" object even if no month is ever touched, and replaces a
    // value of another type. The contains() test comes first because operator[] on a missing key
    // would insert a null.
    if (!draft.values().contains("care") || !draft.values()["care"].is_object())
        draft.values()["care"] = Json::object();
    if (!options.compact) {
        column->addWidget(
            titleText(options.label.isEmpty() ? field.label : options.label, control));
        column->addWidget(smallText(u"Touchez les mois où chaque soin est à faire. Un rappel "
                                    u"apparaîtra sur l’accueil pendant ces mois."_s,
            control));
    }
    // Without the careTypes option each known type gets a picker; with it, the types it does not
    // list are skipped. Skipping a type hides its picker and leaves the months stored for it
    // alone.
    for (const Labelled &type : careTypes()) {
        if (options.careTypes && !options.careTypes->contains(type.key))
            continue;
        auto *label = plainLabel(type.label, TextStyle::labelLarge, control);
        column->addWidget(label);
        const QString key = type.key;
        auto *picker = new MonthPicker(
            type.label, {},
            [&draft, key, update](
                int month) { update([&draft, key, month] { draft.toggleCareMonth(key, month); }); },
            control);
        picker->setObjectName(u"care_"_s + key);
        column->addWidget(picker);
        // One step is registered per picker. It reads the months from the draft again, so the
        // picker shows what toggleCareMonth left there. A missing entry or one that is not an
        // array gives an empty set, which clears the picker, and entries that integerOf cannot
        // read are passed over.
        control->onSync([&draft, key, picker] {
            QSet<int> months;
            const Json care = valueAt(draft.values(), u"care"_s);
            const Json set = care.is_object() ? valueAt(care, key) : Json();
            if (set.is_array()) {
                for (const Json &month : set) {
                    if (const auto number = integerOf(month))
                        months.insert(int(*number));
                }
            }
            picker->setMonths(months);
        });
    }
    control->sync();
    return control;
}

// --- Reminders -------------------------------------------------------------------------------

DraftControl *remindersInput(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent)
{
    auto *control = new DraftControl(field, parent);
    QVBoxLayout *column = columnOf(control);
    column->addWidget(smallText(captionOf(field, options), control, u"caption"_s));
    auto *chips = new ChipRow(control);
    column->addWidget(chips);
    QLabel *none = smallText(u"Aucune notification"_s, control, u"noReminder"_s);
    column->addWidget(none);
    auto offsets = std::make_shared<QList<qint64>>();
    // The presets depend on whether the draft has a time, so filling in or clearing the time
    // changes the row at the next sync.
    control->onSync([&draft, chips, none, offsets] {
        const bool timed = timedDraft(draft);
        const QList<qint64> presets = timed ? QList<qint64> { 0, 10, 30, 60, 1440 }
                                            : QList<qint64> { -540, 360, 900, 9540 };
        const QList<qint64> current = draft.reminders();
        *offsets = presets;
        // Reminders that are not among the presets get chips of their own at the end, so they can
        // still be seen and switched off. If the draft holds 30 and has no time, the row is -540,
        // 360, 900, 9540, then 30, which is checked.
        for (const qint64 offset : current) {
            if (!offsets->contains(offset))
                offsets->append(offset);
        }
        QList<ChipItem> chipItems;
        for (const qint64 offset : std::as_const(*offsets))
            chipItems.append(
                { .text = reminderLabel(offset, timed), .checked = current.contains(offset) });
        chips->setChips(chipItems);
        none->setHidden(!current.isEmpty());
    });
    QObject::connect(chips, &ChipRow::tapped, control, [&draft, update, offsets](int i) {
        // The index is turned into an offset here because the same position can mean another
        // offset once the presets change.
        const qint64 offset = offsets->value(i);
        update([&draft, offset] { draft.toggleReminder(offset); });
    });
    control->sync();
    return control;
}

// --- Weekdays --------------------------------------------------------------------------------

QList<int> selectedWeekdays(const FormDraft &draft)
{
    // A missing or unreadable date falls back to the draft's today, so weekdaysOf has a valid date
    // to work from. The chips and the tap handler both go through this function, so a tap starts
    // from the set the user sees.
    QDate date = QDate::fromString(valueText(draft, u"date"_s), Qt::ISODate);
    if (!date.isValid())
        date = draft.today();
    return weekdaysOf(draft.values(), date);
}

DraftControl *weekdaysInput(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent)
{
    auto *control = new DraftControl(field, parent);
    QVBoxLayout *column = columnOf(control);
    column->addWidget(smallText(captionOf(field, options), control, u"caption"_s));
    auto *chips = new ChipRow(control);
    column->addWidget(chips);
    // Days run from 1 for Monday to 7 for Sunday, as in QDate, while chips and names count from 0.
    // That is why 1 is taken off here and added back in the tap handler.
    control->onSync([&draft, chips] {
        const QList<int> selected = selectedWeekdays(draft);
        QList<ChipItem> chipItems;
        for (int day = 1; day <= 7; ++day)
            chipItems.append(
                { .text = weekdayNames().at(day - 1), .checked = selected.contains(day) });
        chips->setChips(chipItems);
    });
    QObject::connect(chips, &ChipRow::tapped, control, [&draft, update](int index) {
        const int day = index + 1;
        update([&draft, day] {
            // The set starts from the days in effect, including any that weekdaysOf worked out
            // without them being stored. If it gives Tuesday and the user taps Thursday, [2, 4] is
            // written. std::set keeps the stored list ascending and free of duplicates.
            std::set<int> days;
            for (const int selected : selectedWeekdays(draft))
                days.insert(selected);
            // erase() returns how many it removed, so 0 means the day was not selected and has to
            // be added. From {1, 3}, tapping 3 leaves {1}; tapping 1 then empties the set and the
            // draft is left as it was.
            if (!days.erase(day))
                days.insert(day);
            // The last weekday stays: a weekly rule needs one.
            if (!days.empty())
                draft.values()["weekdays"] = Json(days);
        });
    });
    control->sync();
    return control;
}

// --- Lines: operations and loads -------------------------------------------------------------

// The widgets of the lines of a draft, kept by line id so that a line being typed in survives
// the removal or addition of another.
struct LineRows {
    // Parent of the rows, apart from the rest of the control, so that positions in `column` match
    // line indexes with no other widget in between.
    QWidget *box = nullptr;
    QVBoxLayout *column = nullptr;
    // QPointer turns null when Qt deletes the widget, so a row destroyed elsewhere is built again
    // and not used after its end.
    std::map<QString, QPointer<QWidget>> rows;

    // Brings the rows in line with `ids` in two passes: first it drops the rows whose id is gone,
    // then it builds the missing ones and puts them all in order. `make` receives the index in
    // `ids` and is called just for ids without a live row, so anything that can change on a kept
    // row has to be set by the caller after this returns.
    template <typename Make> void arrange(const QStringList &ids, Make make)
    {
        for (auto it = rows.begin(); it != rows.end();) {
            if (!ids.contains(it->first)) {
                if (it->second) {
                    // Deletion waits for the event loop because this may be running inside the
                    // click of the row's own remove button. Hiding the row makes it vanish at
                    // once.
                    it->second->hide();
                    it->second->deleteLater();
                }
                it = rows.erase(it);
            } else {
                ++it;
            }
        }
        for (int i = 0; i < ids.size(); ++i) {
            // operator[] adds a null pointer for an id not seen before, so a new line and one
            // whose widget has died take the same path below.
            QPointer<QWidget> &row = rows[ids.at(i)];
            if (!row)
                row = make(i);
            // Taking a row out of the layout and putting it back moves it without destroying it,
            // so its contents stay. For a new row the removal finds nothing. Rows still waiting
            // for deletion are pushed behind the live ones, since insertion works up from 0.
            column->removeWidget(row);
            column->insertWidget(i, row);
        }
    }
};

QAbstractButton *removeButton(const QString &tooltip, QWidget *parent)
{
    return makeIconButton(u"close"_s, tooltip, u"removeLine"_s, parent);
}

// The row of one line, its fields side by side.
QHBoxLayout *lineRow(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The button that takes the line `id` out of those `lines` hands, where it stands when pressed
// (`removeAt` takes the line at an index out of the draft).
template <typename Lines, typename RemoveAt>
QAbstractButton *lineRemover(const QString &tooltip, QWidget *row, const DraftUpdate &update,
    const QString &id, Lines lines, RemoveAt removeAt)
{
    // The row is the connection's context, so the connection ends with it. The closure holds the
    // line's id and not its index: a row built third stands at index 1 once the first line has
    // gone.
    QAbstractButton *remove = removeButton(tooltip, row);
    QObject::connect(remove, &QAbstractButton::clicked, row, [id, update, lines, removeAt] {
        update([id, lines, removeAt] {
            // Bound by reference, and the callers' lambdas return `const auto &` for the same
            // reason: the draft's own list is searched instead of a copy.
            const auto &all = lines();
            for (size_t i = 0; i < all.size(); ++i) {
                if (all[i].id == id) {
                    removeAt(qsizetype(i));
                    // removeAt has just changed the list that `all` refers to, so the loop must
                    // not go on. If no line has this id, the change does nothing.
                    return;
                }
            }
        });
    });
    return remove;
}

DraftControl *itemsInput(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent)
{
    auto *control = new DraftControl(field, parent);
    QVBoxLayout *column = columnOf(control, gap::small);
    column->addWidget(titleText(options.label.isEmpty() ? field.label : options.label, control));
    if (!field.hint.isEmpty())
        column->addWidget(smallText(field.hint, control));
    auto lines = std::make_shared<LineRows>();
    lines->box = new QWidget(control);
    lines->column = columnOf(lines->box, gap::small);
    column->addWidget(lines->box);
    auto *ideas = new ChipRow(control);
    column->addWidget(ideas);
    QPushButton *detail = makeButton({}, ButtonStyle::text, u"detailPrices"_s, control);
    detail->setIcon(icon(u"euro_symbol"_s));
    column->addWidget(detail, 0, Qt::AlignLeft);
    auto shown = std::make_shared<QStringList>();
    auto hidden = std::make_shared<qsizetype>(0);

    // Order matters here: lines are read first, then rows are arranged, then captions and prices
    // are set on old and new rows alike, and last come the ideas, which depend on the labels
    // collected at the start.
    control->onSync([&draft, field, lines, ideas, detail, shown, hidden, update] {
        const bool pet = draft.forPet();
        const QString word = pet ? u"soin"_s : u"opération"_s;
        QStringList ids;
        QSet<QString> labels;
        for (const OperationLine &line : draft.operationLines()) {
            ids.append(line.id);
            labels.insert(line.label->trimmed());
        }
        const bool detailed = draft.detailed();
        // Capturing by reference is fine for this builder because arrange() calls it before
        // returning. The slots connected inside it live as long as the row, so they copy `update`
        // and the line's id instead.
        lines->arrange(ids, [&](int index) -> QWidget * {
            // `ids` was filled from operationLines() in order just above, so the same index finds
            // the same line in both.
            const OperationLine &line = draft.operationLines().at(size_t(index));
            auto *row = new QWidget(lines->box);
            QHBoxLayout *layout = lineRow(row);
            auto *label = new CaptionedField({ .dense = true }, row);
            label->setObjectName(u"lineLabel"_s);
            label->edit()->setAccessibleName(pet ? u"Soin"_s : u"Opération"_s);
            // The field is bound to the line's own editor, so typing lands in the draft directly
            // and the edited signal carries an empty change.
            label->bind(line.label.get());
            QObject::connect(label, &CaptionedField::edited, row, [update] { update({}); });
            layout->addWidget(label, 1);
            auto *amount = new CaptionedField(
                { .caption = u"Prix"_s, .suffix = u"€"_s, .dense = true }, row);
            amount->setObjectName(u"lineAmount"_s);
            amount->edit()->setMaximumWidth(100);
            amount->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            amount->bind(line.amount.get());
            QObject::connect(amount, &CaptionedField::edited, row, [update] { update({}); });
            layout->addWidget(amount);
            layout->addWidget(
                lineRemover(
                    pet ? u"Retirer ce soin"_s : u"Retirer cette opération"_s, row, update,
                    line.id, [&draft]() -> const auto & { return draft.operationLines(); },
                    [&draft](qsizetype at) { draft.removeOperation(at); }),
                0, Qt::AlignBottom);
            return row;
        });
        // Numbering is done for the whole list because kept rows are not rebuilt: when the second
        // of three lines goes, the third becomes number 2. The label field was made without a
        // caption, so the text is set and the caption shown here.
        int number = 0;
        for (const QString &id : std::as_const(ids)) {
            QWidget *row = lines->rows[id];
            ++number;
            auto *label = row->findChild<CaptionedField *>(u"lineLabel"_s);
            label->caption()->setText((pet ? u"Soin %1"_s : u"Opération %1"_s).arg(number));
            label->caption()->show();
            // The price field is built with each row and merely hidden until prices are detailed,
            // so switching over does not rebuild the rows or disturb what has been typed.
            row->findChild<CaptionedField *>(u"lineAmount"_s)->setVisible(detailed);
        }

        // Options that already serve as a line's label are left out. The match is exact once the
        // line's text is trimmed, so a label that differs in case does not remove the idea.
        QStringList all;
        for (const Labelled &option : fields::optionsOf(field, draft.values())) {
            if (!labels.contains(option.key))
                all.append(option.key);
        }
        const qsizetype limit = ideasShown(all.size(), draft.display().allOperations);
        *shown = all.mid(0, limit);
        *hidden = all.size() - limit;
        QList<ChipItem> chips;
        for (const QString &idea : std::as_const(*shown))
            chips.append({ .text = idea,
                .checkable = false,
                .icon = u"add"_s,
                .aside = draft_inputs::vaccineAside(idea) });
        appendIdeaEnds(chips, *hidden,
            { pet ? u"Plus de soins (%1)"_s : u"Plus d’opérations (%1)"_s, u"moreItems"_s,
                pet ? u"Autre soin"_s : u"Autre opération"_s, u"otherItem"_s });
        ideas->setChips(chips);
        detail->setText(u"Détailler le prix de chaque "_s + word);
        // The button is offered while there is a line to price and prices are not yet detailed, so
        // it goes away once it has been used.
        detail->setVisible(!detailed && !ids.isEmpty());
    });
    QObject::connect(ideas, &ChipRow::tapped, control, [&draft, update, shown, hidden](int i) {
        switch (ideaTapped(i, shown->size(), *hidden)) {
        case IdeaTap::idea:
            // The init-capture copies the text now, so the change keeps its own idea even when a
            // sync refills `shown`.
            update([&draft, idea = shown->at(i)] { draft.addOperation({ .label = idea }); });
            break;
        case IdeaTap::more:
            update([&draft] { draft.display().allOperations = true; });
            break;
        case IdeaTap::other:
            update([&draft] { draft.addOperation(); });
            break;
        }
    });
    QObject::connect(detail, &QPushButton::clicked, control,
        [&draft, update] { update([&draft] { draft.setDetailed(); }); });
    control->sync();
    return control;
}

DraftControl *loadsInput(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent)
{
    auto *control = new DraftControl(field, parent);
    QVBoxLayout *column = columnOf(control, gap::small);
    if (!options.compact) {
        column->addWidget(
            titleText(options.label.isEmpty() ? field.label : options.label, control));
        column->addWidget(smallText(u"Un disjoncteur peut alimenter plusieurs choses : notez "
                                    u"chacune avec sa pièce."_s,
            control));
    }
    auto lines = std::make_shared<LineRows>();
    lines->box = new QWidget(control);
    lines->column = columnOf(lines->box, gap::small);
    column->addWidget(lines->box);
    auto *ideas = new ChipRow(control);
    column->addWidget(ideas);
    auto shown = std::make_shared<QStringList>();
    auto hidden = std::make_shared<qsizetype>(0);
    // Copied into a local because `options` is a reference that ends with the call, while the sync
    // step goes on running afterwards.
    const bool compact = options.compact;
    // The home is read when the function is called, so the suggestions follow a change of home
    // without rebuilding rows. A blank home is passed to roomsIn as no value, not as an empty id.
    const auto rooms = [&draft] {
        const QString home = valueText(draft, u"homeId"_s);
        return roomsIn(draft.controller(),
            home.isEmpty() ? std::optional<QString>() : std::optional<QString>(home));
    };

    control->onSync([&draft, lines, ideas, shown, hidden, update, compact, rooms] {
        QStringList ids;
        // Labels in use are compared with the ideas after fold() on both sides, a looser match
        // than the exact one in itemsInput.
        QSet<QString> used;
        for (const LoadLine &line : draft.loadLines()) {
            ids.append(line.id);
            used.insert(fold(line.label->trimmed()));
        }
        lines->arrange(ids, [&](int index) -> QWidget * {
            const LoadLine &line = draft.loadLines().at(size_t(index));
            auto *row = new QWidget(lines->box);
            QHBoxLayout *layout = lineRow(row);
            auto *label = new CaptionedField({ .hint = u"Four, prises…"_s, .dense = true }, row);
            label->setObjectName(u"lineLabel"_s);
            label->bind(line.label.get());
            QObject::connect(label, &CaptionedField::edited, row, [update] { update({}); });
            layout->addWidget(label, 3);
            auto *room = new SuggestField(u"Pièce"_s, {}, true, rooms, row);
            room->setObjectName(u"lineRoom"_s);
            room->bind(line.room.get());
            QObject::connect(room, &CaptionedField::edited, row, [update] { update({}); });
            layout->addWidget(room, 2);
            layout->addWidget(lineRemover(
                                  u"Retirer cette ligne"_s, row, update,
                                  line.id, [&draft]() -> const auto & { return draft.loadLines(); },
                                  [&draft](qsizetype at) { draft.removeLoad(at); }),
                0, Qt::AlignBottom);
            return row;
        });
        int number = 0;
        // A single line reads "Alimente"; with two they read "Alimente (1)" and "Alimente (2)".
        // The text is set again on kept rows at each sync because adding or removing a line
        // changes both the wording and the numbers.
        for (const QString &id : std::as_const(ids)) {
            auto *label = lines->rows[id]->findChild<CaptionedField *>(u"lineLabel"_s);
            ++number;
            label->caption()->setText(
                ids.size() == 1 ? u"Alimente"_s : u"Alimente (%1)"_s.arg(number));
            label->caption()->show();
        }

        // In a compact form this stays empty, so nothing is shown or hidden and the row has a
        // single chip, the one that adds a blank line. Its index 0 then comes out of ideaTapped as
        // `other`.
        QStringList all;
        if (!compact) {
            for (const QString &idea : loadIdeas()) {
                if (!used.contains(fold(idea)))
                    all.append(idea);
            }
        }
        const qsizetype limit = ideasShown(all.size(), draft.display().allLoads);
        *shown = all.mid(0, limit);
        *hidden = all.size() - limit;
        QList<ChipItem> chips;
        for (const QString &idea : std::as_const(*shown))
            chips.append({ .text = idea, .checkable = false, .icon = u"add"_s });
        appendIdeaEnds(chips, *hidden,
            { u"Plus d’idées (%1)"_s, u"moreLoads"_s, compact ? u"Autre usage"_s : u"Autre chose"_s,
                u"otherLoad"_s });
        ideas->setChips(chips);
    });
    QObject::connect(ideas, &ChipRow::tapped, control, [&draft, update, shown, hidden](int i) {
        switch (ideaTapped(i, shown->size(), *hidden)) {
        case IdeaTap::idea:
            // An idea first fills a blank line, if there is one, before a new line is added. With
            // the lines "Four" and "", tapping "Hotte" writes it into the second; tapping another
            // idea then adds a third. Returning after the first match keeps one tap from filling
            // several blank lines.
            update([&draft, idea = shown->at(i)] {
                for (const LoadLine &line : draft.loadLines()) {
                    if (line.label->trimmed().isEmpty()) {
                        line.label->setText(idea);
                        return;
                    }
                }
                draft.addLoad({ .label = idea });
            });
            break;
        case IdeaTap::more:
            update([&draft] { draft.display().allLoads = true; });
            break;
        case IdeaTap::other:
            update([&draft] { draft.addLoad(); });
            break;
        }
    });
    control->sync();
    return control;
}

// --- Water supplies --------------------------------------------------------------------------

DraftControl *suppliesInput(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent)
{
    auto *control = new DraftControl(field, parent);
    auto *box = new QWidget(control);
    QVBoxLayout *column = columnOf(control);
    column->addWidget(box);
    auto *add
        = makeButton(u"Ajouter une arrivée d’eau"_s, ButtonStyle::text, u"addSupply"_s, control);
    add->setIcon(icon(u"add"_s));
    column->addWidget(add, 0, Qt::AlignLeft);
    const QString caption = captionOf(field, options);
    // Describes what the box currently shows. It starts empty while a signature holds at least
    // "#", so the first sync builds the rows.
    auto built = std::make_shared<QString>();

    control->onSync([&draft, field, box, add, caption, built, update] {
        const Options choices = fields::optionsOf(field, draft.live());
        QStringList refs;
        for (const Labelled &choice : choices)
            refs.append(choice.key);
        // Stored refs that are no longer among the choices, and repeats, are left out of what is
        // shown. With choices a and b, a stored [a, a, x] shows just a. The draft is not rewritten
        // here, but the next change made through a row starts from `chosen` and so stores the
        // reduced list.
        QStringList chosen;
        const Json stored = valueAt(draft.values(), field.key);
        if (stored.is_array()) {
            for (const Json &item : stored) {
                const QString ref = textOf(item);
                if (refs.contains(ref) && !chosen.contains(ref))
                    chosen.append(ref);
            }
        }
        const bool adding = draft.display().addingSupply;
        // The button is hidden while an empty slot is on screen, when each choice is taken, or
        // once ten are chosen.
        add->setVisible(
            !chosen.isEmpty() && !adding && chosen.size() < refs.size() && chosen.size() < 10);
        // There is one slot per chosen ref, plus an empty one at the end when nothing is chosen or
        // one is being added. A filled slot's index is therefore also its index in `chosen`, which
        // the handlers below rely on.
        QStringList slots = chosen;
        if (chosen.isEmpty() || adding)
            slots.append(QString());
        // Rows are rebuilt when the slots or the choices change, and left alone on other syncs.
        // With a chosen out of a and b the signature is "a#a|b"; once another is being added it is
        // "a|#a|b", which differs and brings in the empty row.
        const QString signature = slots.join(u'|') + u'#' + refs.join(u'|');
        if (signature == *built)
            return;
        *built = signature;
        // Deleting a layout leaves its widgets alive, so the old rows are removed separately. The
        // layout has to go first because columnOf installs a new one on the same box. On the first
        // run it is null, and deleting null does nothing.
        delete box->layout();
        // Just the direct children are listed, since each row takes its own contents with it.
        // deleteLater() matters because this sync may have been set off by a signal from one of
        // these rows.
        for (QWidget *old : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            old->hide();
            old->deleteLater();
        }
        QVBoxLayout *slotsColumn = columnOf(box, gap::small);
        for (int i = 0; i < slots.size(); ++i) {
            auto *row = new QWidget(box);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *list
                = new CaptionedDropDown(i == 0 ? caption : u"Autre arrivée d’eau"_s, false, row);
            CaptionedDropDown::Items items { { QString(), u"Non renseignée"_s } };
            // Each list offers its own ref and those not chosen elsewhere, so the same supply
            // cannot be picked twice. With choices a, b, c and a, b chosen, the first list offers
            // a and c, the second b and c, each after the blank entry.
            for (const Labelled &choice : choices) {
                if (choice.key == slots.at(i) || !chosen.contains(choice.key))
                    items.append({ choice.key, choice.label });
            }
            list->setItems(items, slots.at(i));
            layout->addWidget(list, 1);
            const bool empty = slots.at(i).isEmpty();
            // `chosen`, `i` and `empty` are copied as they were when the row was built. They stay
            // in step with the draft because a change to the chosen refs changes the signature,
            // and the rows are then rebuilt with fresh copies.
            QObject::connect(list, &CaptionedDropDown::chosen, row,
                [&draft, field, chosen, i, empty, update](const QString &value) {
                    update([&draft, field, chosen, i, empty, value] {
                        QStringList copy = chosen;
                        // In the empty slot a choice is appended and adding ends, even if the
                        // blank entry was picked. In a filled slot the blank entry removes the ref
                        // and another value replaces it: from [a, b], the second list gives [a]
                        // for blank and [a, c] for c.
                        if (empty) {
                            draft.display().addingSupply = false;
                            if (!value.isEmpty())
                                copy.append(value);
                        } else if (value.isEmpty()) {
                            copy.removeAt(i);
                        } else {
                            copy[i] = value;
                        }
                        // The whole array is written again, so removing the last ref stores an
                        // empty array and does not erase the key.
                        Json list = Json::array();
                        for (const QString &ref : copy)
                            list.push_back(ref.toStdString());
                        draft.values()[keyOf(field.key)] = list;
                    });
                });
            // The first row has no remove button; its blank entry does that job.
            if (i > 0) {
                QAbstractButton *remove = removeButton(u"Retirer cette arrivée d’eau"_s, row);
                QObject::connect(remove, &QAbstractButton::clicked, row,
                    [&draft, field, chosen, i, empty, update] {
                        update([&draft, field, chosen, i, empty] {
                            // The empty slot has no ref in `chosen`, so removing it just ends
                            // adding and leaves the stored list alone.
                            if (empty) {
                                draft.display().addingSupply = false;
                                return;
                            }
                            Json list = Json::array();
                            for (int j = 0; j < chosen.size(); ++j) {
                                if (j != i)
                                    list.push_back(chosen.at(j).toStdString());
                            }
                            draft.values()[keyOf(field.key)] = list;
                        });
                    });
                layout->addWidget(remove, 0, Qt::AlignBottom);
            }
            slotsColumn->addWidget(row);
        }
    });
    QObject::connect(add, &QPushButton::clicked, control,
        [&draft, update] { update([&draft] { draft.display().addingSupply = true; }); });
    control->sync();
    return control;
}

} // namespace

// Monday comes first, so day n from 1 to 7 is at index n - 1. The list is built on the first call
// and kept until the program ends, so the reference stays valid for callers.
const QStringList &weekdayNames()
{
    static const QStringList names { u"Lun"_s, u"Mar"_s, u"Mer"_s, u"Jeu"_s, u"Ven"_s, u"Sam"_s,
        u"Dim"_s };
    return names;
}

// The key names the entry under "care" in the draft, so changing one would detach the months
// already stored under it. The label is shown and not stored by careInput. The order here is the
// order of the pickers.
const QList<Labelled> &careTypes()
{
    static const QList<Labelled> types { { u"prune"_s, u"Taille"_s }, { u"water"_s, u"Arrosage"_s },
        { u"feed"_s, u"Engrais"_s }, { u"treat"_s, u"Traitement"_s },
        { u"repot"_s, u"Rempotage"_s }, { u"harvest"_s, u"Récolte"_s } };
    return types;
}

// Order counts: the first eight not yet in use show before the user asks for more. With no line
// filled in, the row stops at "Réfrigérateur" and the other eleven wait behind "Plus d’idées
// (11)".
const QStringList &loadIdeas()
{
    static const QStringList ideas { u"Prises"_s, u"Éclairage"_s, u"Four"_s, u"Plaque de cuisson"_s,
        u"Lave-linge"_s, u"Lave-vaisselle"_s, u"Sèche-linge"_s, u"Réfrigérateur"_s,
        u"Congélateur"_s, u"Chauffe-eau"_s, u"Radiateurs"_s, u"Volets roulants"_s, u"VMC"_s,
        u"Hotte"_s, u"Micro-ondes"_s, u"Box internet"_s, u"Pompe à chaleur"_s, u"Portail"_s,
        u"Borne de recharge"_s };
    return ideas;
}

// The lookup is exact, so the keys must match the option keys letter for letter, accents and
// capitals included. An idea without an entry gives an empty string, which is the usual case for
// operations that are not vaccines.
QString vaccineAside(const QString &idea)
{
    static const QHash<QString, QString> asides {
        { u"Vaccin CHPPiL"_s,
            u"Maladie de Carré, hépatite de Rubarth, parvovirose, parainfluenza, leptospirose"_s },
        { u"Vaccin contre la rage"_s, u"Rage"_s },
        { u"Vaccin contre la toux du chenil"_s,
            u"Bordetella bronchiseptica, parainfluenza de type 2"_s },
        { u"Vaccin contre la maladie de Lyme"_s, u"Borréliose"_s },
        { u"Vaccin contre la piroplasmose"_s, u"Babésiose"_s },
        { u"Vaccin typhus-coryza"_s, u"Typhus, calicivirose, herpèsvirose"_s },
        { u"Vaccin contre la leucose"_s, u"Leucose féline (FeLV)"_s },
        { u"Vaccin myxomatose et VHD"_s, u"Myxomatose, maladie hémorragique virale (VHD)"_s },
        { u"Vaccin grippe et tétanos"_s, u"Grippe équine, tétanos"_s },
    };
    return asides.value(idea);
}

namespace {
// Declared ahead because input() uses it before its definition. Both sit in the unnamed namespace,
// so they name the same function.
DraftControl *make(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent);
} // namespace

// A label from the options replaces the field's own. A required field gets a mark after it, so
// "Nom" becomes "Nom *". The headings of the care, items and loads inputs pick the label
// themselves and do not carry the mark.
QString captionOf(const Field &field, const InputOptions &options)
{
    const QString label = options.label.isEmpty() ? field.label : options.label;
    return field.required ? label + u" *"_s : label;
}

// `options` is a copy that ends with this call, so builders must copy what their closures need
// from it. With a null parent the control comes back without one, and the caller has to give it an
// owner.
DraftControl *input(
    FormDraft &draft, const Field &field, DraftUpdate update, InputOptions options, QWidget *parent)
{
    DraftControl *control = make(draft, field, std::move(update), options, parent);
    // The pickers are made on their own: they join the host's widget here.
    if (parent && control->parentWidget() != parent)
        control->setParent(parent);
    return control;
}

namespace {

DraftControl *make(FormDraft &draft, const Field &field, const DraftUpdate &update,
    const InputOptions &options, QWidget *parent)
{
    const QString caption = captionOf(field, options);
    switch (field.input) {
    case Input::text:
    case Input::multiline:
    case Input::number:
        return textInput(draft, field, update, options, parent);
    // The option's key is used as the suggestion, not its label, so accepting one puts the key
    // into the text. The list is computed from the draft when the field asks for it.
    case Input::suggest:
        return suggestInput(
            draft, field, caption, update, options.dense,
            [&draft, field] {
                QStringList keys;
                for (const Labelled &option : fields::optionsOf(field, draft.live()))
                    keys.append(option.key);
                return keys;
            },
            parent);
    // A compact form replaces the room picker with a text field that suggests rooms of the draft's
    // current home, so a room can also be typed freely.
    case Input::room:
        if (options.compact) {
            return suggestInput(
                draft, field, caption, update, options.dense,
                [&draft] {
                    const QString home = valueText(draft, u"homeId"_s);
                    return roomsIn(draft.controller(),
                        home.isEmpty() ? std::optional<QString>() : std::optional(home));
                },
                parent);
        }
        return roomPicker(draft, field, caption, update, options.dense);
    case Input::pick:
        return pickPicker(draft, field, caption, update, options.dense);
    case Input::assignee:
        return assigneePicker(draft, field, caption, update, options.dense);
    case Input::chips:
        return options.compact ? choiceList(draft, field, caption, update)
                               : chipsInput(draft, field, update, options, parent);
    case Input::dropdown:
        return dropdownInput(draft, field, update, options, parent);
    case Input::date:
    case Input::time:
        return momentInput(draft, field, update, options);
    case Input::toggle:
        return toggleInput(draft, field, update, options, parent);
    case Input::care:
        return careInput(draft, field, update, options, parent);
    case Input::reminders:
        return remindersInput(draft, field, update, options, parent);
    case Input::weekdays:
        return weekdaysInput(draft, field, update, options, parent);
    case Input::items:
        return itemsInput(draft, field, update, options, parent);
    case Input::loads:
        return loadsInput(draft, field, update, options, parent);
    case Input::supplies:
        return suppliesInput(draft, field, update, options, parent);
    // An empty control still carries the field and its object name, so callers can treat it like
    // the others.
    case Input::file:
        // The form shows the document's chooser itself.
        return new DraftControl(field, parent);
    }
    // Reached when the value matches no case. The switch has no default, which lets a compiler
    // warn when a new kind is added to Input without a case here.
    return new DraftControl(field, parent);
}

} // namespace

} // namespace draft_inputs
} // namespace toravel
