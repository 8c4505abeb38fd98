#include "ui/notes/note_line_row.h"

#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/layouts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace toravel::notes_ui {

using namespace Qt::StringLiterals;

void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() == text)
        return;
    const int cursor = field->cursorPosition();
    field->setText(text);
    field->setCursorPosition(std::min(cursor, int(text.size())));
}

NoteLineRow::NoteLineRow(const QString &id, const QString &label, QWidget *parent)
    : QWidget(parent)
    , _id(id)
{
    setObjectName(u"noteLine"_s);
    auto *row = makeRow(this, gap::small);
    _tick = new QCheckBox(this);
    _tick->setObjectName(u"lineDone"_s);
    _tick->setAccessibleName(u"Cochée"_s);
    row->addWidget(_tick);
    _label = new QLineEdit(label, this);
    _label->setObjectName(u"lineLabel"_s);
    _label->setProperty("bare", true);
    _label->setCursorPosition(0);
    row->addWidget(_label, 1);
    _remove = makeIconButton(u"close"_s, u"Retirer"_s, u"lineRemove"_s, this);
    _remove->setIconSize(QSize(20, 20));
    row->addWidget(_remove);

    connect(_tick, &QCheckBox::clicked, this, &NoteLineRow::ticked);
    connect(_label, &QLineEdit::textEdited, this, &NoteLineRow::edited);
    connect(_remove, &QAbstractButton::clicked, this, &NoteLineRow::removeRequested);
}

QString NoteLineRow::label() const
{
    return _label->text();
}

void NoteLineRow::setLabel(const QString &label)
{
    setTextKeepingCursor(_label, label);
}

void NoteLineRow::setDone(bool done)
{
    _tick->setChecked(done);
    if (done == _done && _label->property("textStyle").isValid())
        return;
    _done = done;
    // Struck through by the style sheet: a font set on the field would give way to the sheet's
    // when a row made just now is first polished, and the box would read as open until the
    // note is opened again.
    _label->setProperty("struck", done);
    _label->setProperty("textStyle", done ? u"muted"_s : u"ink"_s);
    _label->style()->unpolish(_label);
    _label->style()->polish(_label);
}

void NoteLineRow::setEditable(bool editable)
{
    _tick->setEnabled(editable);
    _label->setReadOnly(!editable);
    _remove->setVisible(editable);
}

} // namespace toravel::notes_ui
