/*
 * Builds the inputs of the entry forms from standard Qt controls, and a dialog that asks for a
 * time. Text fields share their content with a TextEditor through bindText, where a comparison of
 * the two texts stops a change from echoing back and forth. Drop-downs, radio buttons and chips
 * take their state from the program through setters that emit none of these widgets' own signals,
 * and report user choices through signals. FreeChoices is built on ChipRow: a tap comes back as an
 * index, the new value is worked out from it, and the chips are then redrawn from that value.
 */
#include "ui/forms/form_inputs.h"

#include "design.h"
#include "ui/components/aside_chip.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/input_policy.h"
#include "ui/components/spoken.h"
#include "ui/components/tiles.h"
#include "ui/forms/text_editor.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

QString frenchSpacing(const QString &text)
{
    // Matches a plain space followed by one of the four signs and puts the captured sign back
    // after U+00A0. "Type :" changes, while "12:30" has no space to replace and stays as it is.
    // Running it twice is harmless, since a non-breaking space no longer matches.
    static const QRegularExpression beforeSign(uR"( ([?!:;]))"_s);
    QString spaced = text;
    spaced.replace(beforeSign, u"\u00a0\\1"_s);
    return spaced;
}

namespace {

QLabel *captionLabel(const QString &text, bool dense, QWidget *parent)
{
    auto *caption = plainLabel(frenchSpacing(text), TextStyle::bodySmall, parent);
    caption->setObjectName(u"caption"_s);
    caption->setWordWrap(true);
    // A hidden widget takes no room in a layout, so a field without a caption leaves no gap above
    // it.
    caption->setHidden(text.isEmpty());
    if (!dense)
        caption->setProperty("textStyle", u"ink"_s);
    return caption;
}

} // namespace

void bindText(QLineEdit *edit, TextEditor *editor)
{
    edit->setText(editor->text());
    // textEdited fires for the user's edits but not for setText, so the text put in by the slot
    // below never comes back through here. The editor is the context object, which ends the
    // connection when either side is destroyed.
    QObject::connect(edit, &QLineEdit::textEdited, editor, [edit, editor](const QString &text) {
        const int cursor = edit->cursorPosition();
        // QLineEdit gives the two ends of the selection and the cursor, but not the anchor. The
        // anchor is the end where the cursor is not: with 2 to 5 selected and the cursor at 2, it
        // is 5. Without a selection both are the same position.
        const int anchor = edit->hasSelectedText()
            ? (edit->selectionStart() == cursor ? edit->selectionEnd() : edit->selectionStart())
            : cursor;
        editor->setValue(text, anchor, cursor);
    });
    QObject::connect(editor, &TextEditor::changed, edit, [edit, editor] {
        // The edit's own changes come back equal and stop here.
        if (edit->text() == editor->text())
            return;
        edit->setText(editor->text());
        // The length is negative when the cursor stands before the anchor: anchor 5 and cursor 2
        // give setSelection(5, -3), which leaves the cursor at 2. An empty selection is placed by
        // setCursorPosition instead.
        edit->setSelection(editor->anchor(), editor->cursor() - editor->anchor());
        if (editor->anchor() == editor->cursor())
            edit->setCursorPosition(editor->cursor());
    });
}

void bindText(QPlainTextEdit *edit, TextEditor *editor)
{
    edit->setPlainText(editor->text());
    // Unlike textEdited, textChanged also fires for setPlainText. The comparison therefore has to
    // come first: when the slot below loads the editor's text, this one returns before it can
    // write the not yet restored cursor over the editor's selection.
    QObject::connect(edit, &QPlainTextEdit::textChanged, editor, [edit, editor] {
        const QString text = edit->toPlainText();
        if (text == editor->text())
            return;
        const QTextCursor cursor = edit->textCursor();
        editor->setValue(text, cursor.anchor(), cursor.position());
    });
    QObject::connect(editor, &TextEditor::changed, edit, [edit, editor] {
        if (edit->toPlainText() == editor->text())
            return;
        edit->setPlainText(editor->text());
        QTextCursor cursor = edit->textCursor();
        // The first move sets anchor and cursor together, the second carries the cursor alone.
        // Swapping them would lose the direction of the selection.
        cursor.setPosition(editor->anchor());
        cursor.setPosition(editor->cursor(), QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    });
}

// --- CaptionedField --------------------------------------------------------------------------

CaptionedField::CaptionedField(Fields fields, QWidget *parent)
    : QWidget(parent)
    , _lines(fields.lines)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(fields.dense ? 2 : gap::tiny);
    _caption = captionLabel(fields.caption, fields.dense, this);
    column->addWidget(_caption);

    auto *row = new QHBoxLayout;
    row->setSpacing(gap::small);
    // Exactly one of _edit and _area is created here and the other stays null for the life of the
    // widget. input(), text() and bind() rely on that to tell the two kinds apart.
    if (fields.multiline) {
        _area = new QPlainTextEdit(this);
        _area->setObjectName(u"fieldArea"_s);
        _area->setPlaceholderText(fields.hint);
        // Tab moves on to the next field instead of typing a tab character into the text.
        _area->setTabChangesFocus(true);
        _area->setAccessibleName(fields.caption);
        connect(_area, &QPlainTextEdit::textChanged, this, [this] {
            fitLines();
            Q_EMIT edited();
        });
        row->addWidget(_area, 1);
        fitLines();
    } else {
        _edit = new QLineEdit(this);
        _edit->setObjectName(u"fieldEdit"_s);
        _edit->setPlaceholderText(fields.hint);
        _edit->setAccessibleName(fields.caption);
        _edit->setClearButtonEnabled(false);
        if (fields.dense)
            _edit->setFont(textFont(TextStyle::bodyMedium));
        else
            _edit->setMinimumHeight(40);
        connect(_edit, &QLineEdit::textEdited, this, &CaptionedField::edited);
        row->addWidget(_edit, 1);
    }
    // Has to follow the creation of the edit, as input() would return null before it.
    _caption->setBuddy(input());
    if (!fields.suffix.isEmpty()) {
        auto *suffix = plainLabel(fields.suffix, TextStyle::bodyMedium, this);
        suffix->setObjectName(u"suffix"_s);
        row->addWidget(suffix);
    }
    column->addLayout(row);
    if (!fields.help.isEmpty()) {
        auto *help = ElidedLabel::styled(frenchSpacing(fields.help), TextStyle::bodySmall, 2, this);
        help->setObjectName(u"help"_s);
        column->addWidget(help);
    }
}

// Takes the larger of the explicit minimum and the style's size hint: a normal field is at least
// 40 high, while a dense one follows its smaller font. The probe is never shown, so it must be
// polished by hand before its size hint reflects the style. Needs a running QApplication, since it
// creates a widget.
int CaptionedField::lineHeight(bool dense)
{
    // Measured on a field made as the captioned ones are, under the application's style.
    QLineEdit probe;
    if (dense)
        probe.setFont(textFont(TextStyle::bodyMedium));
    else
        probe.setMinimumHeight(40);
    probe.ensurePolished();
    return std::max(probe.minimumHeight(), probe.sizeHint().height());
}

QWidget *CaptionedField::input() const
{
    // The cast gives both branches a common type, as the two edit classes do not convert to each
    // other.
    return _edit ? static_cast<QWidget *>(_edit) : _area;
}

void CaptionedField::bind(TextEditor *editor)
{
    // Slots run in the order they were connected: the editor learns an edit before the host
    // hears of it, so what the host reads again is what was typed.
    if (_edit) {
        // Taking the connection off and adding it again moves it behind the one made by bindText.
        // Connecting without the disconnect would emit edited() twice for each keystroke.
        disconnect(_edit, &QLineEdit::textEdited, this, &CaptionedField::edited);
        bindText(_edit, editor);
        connect(_edit, &QLineEdit::textEdited, this, &CaptionedField::edited);
    } else {
        // The slot is a lambda and cannot be named, so this drops whatever connects this signal to
        // this widget. Any other connection of the kind added later must be made again below.
        // While it is off, the editor's first text is loaded without being reported as an edit.
        disconnect(_area, &QPlainTextEdit::textChanged, this, nullptr);
        bindText(_area, editor);
        connect(_area, &QPlainTextEdit::textChanged, this, [this] {
            fitLines();
            Q_EMIT edited();
        });
    }
}

QString CaptionedField::text() const
{
    return _edit ? _edit->text() : _area->toPlainText();
}

void CaptionedField::fitLines()
{
    // Between its first height and 6 lines, as many as the text takes.
    const QFontMetrics metrics(_area->font());
    int lines = 0;
    // Counts lines after wrapping, paragraph by paragraph. A paragraph that has not been laid out
    // yet reports 0 lines and still counts as one, so paragraphs of 2, 0 and 1 lines give 4.
    for (QTextBlock block = _area->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // std::clamp requires its lower bound not to exceed the upper one, so the first height given
    // in Fields must be 6 or less. With the default of 3, a text of one line still gets 3 and one
    // of nine lines gets 6, the rest being reached by scrolling.
    lines = std::clamp(lines, _lines, 6);
    _area->setFixedHeight(lines * metrics.lineSpacing() + 16);
}

// --- CaptionedDropDown -----------------------------------------------------------------------

CaptionedDropDown::CaptionedDropDown(const QString &caption, bool dense, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(dense ? 2 : gap::tiny);
    QLabel *label = captionLabel(caption, dense, this);
    column->addWidget(label);
    _box = new QComboBox(this);
    _box->setObjectName(u"dropDown"_s);
    nameDropDown(_box, caption);
    // The width follows the minimum length of 8 characters rather than the longest label, which
    // would otherwise widen the whole form. Long labels are elided in the open list.
    _box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _box->setMinimumContentsLength(8);
    _box->view()->setTextElideMode(Qt::ElideRight);
    if (!dense)
        _box->setMinimumHeight(40);
    label->setBuddy(_box);
    column->addWidget(_box);
    _help = plainLabel({}, TextStyle::bodySmall, this);
    _help->setObjectName(u"help"_s);
    _help->setWordWrap(true);
    _help->hide();
    column->addWidget(_help);
    // activated fires when the user picks an item, even the one already selected, and not for
    // setCurrentIndex. What setItems selects is thus never reported as a choice.
    connect(_box, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < _items.size())
            Q_EMIT chosen(_items.at(index).first);
    });
}

void CaptionedDropDown::setItems(const Items &items, const std::optional<QString> &value)
{
    // Stays -1, which shows no selection, when there is no value or it is not among the items.
    // With duplicate keys the first one wins.
    int index = -1;
    for (int i = 0; value && i < items.size(); ++i) {
        if (items.at(i).first == *value) {
            index = i;
            break;
        }
    }
    if (items != _items) {
        _items = items;
        // Clearing and refilling moves the current index several times. The blocker keeps those
        // passing states from whoever listens to the box.
        const QSignalBlocker quiet(_box);
        _box->clear();
        for (const auto &[key, label] : items)
            _box->addItem(label, key);
    }
    // Also needed right after a refill: adding the first item to an empty box selects it, so
    // without this step a wanted index of -1 would show item 0.
    if (_box->currentIndex() != index) {
        const QSignalBlocker quiet(_box);
        _box->setCurrentIndex(index);
    }
}

std::optional<QString> CaptionedDropDown::value() const
{
    const int index = _box->currentIndex();
    if (index < 0 || index >= _items.size())
        return std::nullopt;
    return _items.at(index).first;
}

void CaptionedDropDown::setHelp(const QString &help)
{
    _help->setText(frenchSpacing(help));
    _help->setHidden(help.isEmpty());
}

// --- RadioChoices ----------------------------------------------------------------------------

RadioChoices::RadioChoices(const QString &caption, const QList<RadioChoice> &choices,
    const QString &current, QWidget *parent)
    : QWidget(parent)
    , _group(new QButtonGroup(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap::tiny);
    column->addWidget(captionLabel(caption, false, this));
    for (const RadioChoice &choice : choices) {
        auto *button = new QRadioButton(frenchSpacing(choice.label), this);
        button->setObjectName(u"radio_"_s + choice.value);
        button->setChecked(choice.value == current);
        // The id is the position the value is about to take in _values, so the id must be computed
        // before the append. The other methods go from id to value and back through this match. A
        // current value that is not in the list leaves all the buttons unchecked.
        _group->addButton(button, int(_values.size()));
        _values.append(choice.value);
        column->addWidget(button);
        if (choice.description.isEmpty())
            continue;
        const QString description = frenchSpacing(choice.description);
        button->setAccessibleDescription(description);
        auto *under = plainLabel(description, TextStyle::bodySmall, this);
        under->setObjectName(u"radioDescription_"_s + choice.value);
        under->setWordWrap(true);
        // Under the label, past the circle, as a second line of the same choice.
        QStyleOptionButton option;
        option.initFrom(button);
        // The style is asked where the text of a radio button starts, so the description lines up
        // with the label whatever the size of the circle.
        under->setIndent(button->style()
                             ->subElementRect(QStyle::SE_RadioButtonContents, &option, button)
                             .left());
        column->addWidget(under);
    }
    // idClicked comes from clicks and not from setChecked, so setValue does not emit chosen.
    connect(_group, &QButtonGroup::idClicked, this,
        [this](int id) { Q_EMIT chosen(_values.value(id)); });
}

QString RadioChoices::value() const
{
    // checkedId() is -1 when nothing is checked, and value(-1) then gives an empty string rather
    // than failing.
    return _values.value(_group->checkedId());
}

void RadioChoices::setValue(const QString &value)
{
    // An unknown value leaves the current choice alone. For a known one, the exclusive group
    // unchecks the previous button by itself.
    if (QAbstractButton *radio = button(value))
        radio->setChecked(true);
}

QAbstractButton *RadioChoices::button(const QString &value) const
{
    const qsizetype index = _values.indexOf(value);
    return index < 0 ? nullptr : _group->button(int(index));
}

// --- ChipRow ---------------------------------------------------------------------------------

ChipRow::ChipRow(QWidget *parent)
    : QWidget(parent)
    , _flow(new FlowLayout(this, gap::small, gap::small))
{
    _flow->setContentsMargins(0, 0, 0, 0);
}

void ChipRow::setChips(const QList<ChipItem> &chips)
{
    // Compares everything a chip is built from, but leaves out the checked mark, which can be
    // changed on a living chip. A new member of ChipItem that affects the look must be added to
    // this test, or its changes will not show.
    bool same = chips.size() == _items.size();
    for (int i = 0; same && i < chips.size(); ++i) {
        const ChipItem &a = chips.at(i);
        const ChipItem &b = _items.at(i);
        same = a.text == b.text && a.checkable == b.checkable && a.icon == b.icon
            && a.objectName == b.objectName && a.aside == b.aside;
    }
    if (!same) {
        // A chip that had the focus hands it to its twin, or to the one now in its place.
        input::FocusKeeper focus(this);
        // Later: the chip tapped may be the one whose signal is being handled.
        for (QAbstractButton *chip : std::as_const(_chips)) {
            // Deletion waits for the event loop, so the old chip is taken out of the layout and
            // hidden at once to keep it from showing beside its replacement.
            _flow->removeWidget(chip);
            chip->hide();
            chip->deleteLater();
        }
        _chips.clear();
        for (int i = 0; i < chips.size(); ++i) {
            const ChipItem &item = chips.at(i);
            Chip *chip = nullptr;
            if (item.aside.isEmpty()) {
                chip = new Chip(frenchSpacing(item.text), item.checkable, this);
                if (!item.icon.isEmpty())
                    chip->setIcon(icon(item.icon, QColor::fromRgba(currentPalette().primary)));
            } else {
                chip = new AsideChip(frenchSpacing(item.text), frenchSpacing(item.aside),
                    item.checkable, item.icon, this);
            }
            if (!item.objectName.isEmpty())
                chip->setObjectName(item.objectName);
            chip->setAccessibleName(item.text);
            // The owner decides what is checked: a click only reports.
            connect(chip, &QAbstractButton::clicked, this, [this, i, chip] {
                // Qt has already toggled a checkable chip when clicked arrives. Putting the mark
                // back first means a handler of tapped that reads the chips sees the state before
                // the tap, which FreeChoices depends on. The index stays right because a different
                // list rebuilds the chips and these connections.
                chip->setChecked(_items.value(i).checked);
                Q_EMIT tapped(i);
            });
            _flow->addWidget(chip);
            _chips.append(chip);
        }
        _items = chips;
        // Runs once the new chips exist and are in place, as there would be nothing to hand the
        // focus to before that.
        focus.restore();
    }
    // Stored even when the chips are kept, since the click handler restores its marks from _items
    // and would otherwise bring back old ones.
    _items = chips;
    for (int i = 0; i < _chips.size(); ++i)
        _chips.at(i)->setChecked(chips.at(i).checked);
    setHidden(chips.isEmpty());
}

QAbstractButton *ChipRow::chip(int index) const
{
    return _chips.value(index);
}

QAbstractButton *ChipRow::chip(const QString &text) const
{
    for (int i = 0; i < _items.size(); ++i) {
        if (_items.at(i).text == text)
            return _chips.at(i);
    }
    return nullptr;
}

QStringList ChipRow::texts() const
{
    QStringList texts;
    for (const ChipItem &item : _items)
        texts.append(item.text);
    return texts;
}

// --- FreeChoices -----------------------------------------------------------------------------

FreeChoices::FreeChoices(
    const QString &caption, const QList<QPair<QString, QString>> &choices, QWidget *parent)
    : QWidget(parent)
    , _choices(choices)
    , _chips(new ChipRow(this))
    , _other(new QLineEdit(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap::tiny);
    column->addWidget(captionLabel(caption, false, this));
    column->addWidget(_chips);
    _other->setObjectName(u"otherValue"_s);
    _other->setPlaceholderText(u"Autre"_s);
    _other->setAccessibleName(caption + u" (autre)"_s);
    _other->setMaximumWidth(200);
    column->addWidget(_other);
    showValue(std::nullopt);
    connect(_chips, &ChipRow::tapped, this, [this](int index) {
        // Tapping the chosen chip unselects it. With "a" chosen, a tap on "a" gives no value and a
        // tap on "b" gives "b". value() still answers with the state before the tap, because
        // ChipRow has undone the toggle.
        const QString key = _choices.value(index).first;
        setValue(value() == key ? std::nullopt : std::optional(key));
        Q_EMIT changed();
    });
    connect(_other, &QLineEdit::textEdited, this, [this] {
        // Typed text takes precedence in value(), so this unchecks the chips, or checks the one
        // whose key equals the text.
        showValue(value());
        Q_EMIT changed();
    });
}

std::optional<QString> FreeChoices::value() const
{
    const QString typed = _other->text().trimmed();
    if (!typed.isEmpty())
        return typed;
    // Chips are created in the order of _choices, so one index serves for both lists.
    for (int i = 0; i < _choices.size(); ++i) {
        if (_chips->chip(i) && _chips->chip(i)->isChecked())
            return _choices.at(i).first;
    }
    return std::nullopt;
}

void FreeChoices::setValue(const std::optional<QString> &value)
{
    bool among = false;
    for (const auto &choice : std::as_const(_choices))
        among = among || (value && choice.first == *value);
    if (!value || among)
        _other->clear();
    else if (_other->text().trimmed() != *value)
        _other->setText(*value);
    showValue(value);
}

void FreeChoices::showValue(const std::optional<QString> &value)
{
    QList<ChipItem> chipItems;
    // Apart from the mark, the items are the same at each call, so after the first one setChips
    // keeps the chips and their focus.
    for (const auto &[key, label] : std::as_const(_choices))
        chipItems.append({ .text = label, .checked = value && key == *value });
    _chips->setChips(chipItems);
}

// --- Time picker -----------------------------------------------------------------------------

QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial)
{
    // The dialog belongs to the context widget and can be destroyed with it while the coroutine is
    // suspended. The QPointer then turns null, which a plain pointer would not.
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(u"timePicker"_s);
    QVBoxLayout *column = dialogColumn(*dialog, u"Choisir l’heure"_s, u"timePickerTitle"_s);
    auto *edit = new QTimeEdit(initial.isValid() ? initial : QTime(9, 0), dialog);
    edit->setObjectName(u"timeEdit"_s);
    edit->setDisplayFormat(u"HH:mm"_s);
    edit->setAccessibleName(u"Heure"_s);
    edit->setMinimumHeight(40);
    // Typed, or moved with the arrow keys or the wheel once focused: the style's spin arrows
    // do not fit the kit.
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    column->addWidget(edit);
    QPushButton *ok
        = addDialogActions(*dialog, *column, u"OK"_s, u"timeCancel"_s, u"timeOk"_s).action;
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    edit->setFocus();
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    // Must come before any use of edit, a child of the dialog that is gone when the dialog is.
    if (!dialog)
        co_return std::nullopt;
    const QTime picked = edit->time();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    // Rebuilt from hour and minute to drop finer parts the initial time may have had: 08:15:42
    // accepted unchanged gives 08:15:00.
    co_return QTime(picked.hour(), picked.minute());
}

} // namespace toravel
