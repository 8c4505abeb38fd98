/*
 * Puts what the user types in a line edit into capitals. attach hands the field's state after each
 * edit to formatEditUpdate and writes the result back only when the text differs.
 */
#include "ui/components/capitals.h"

#include <QLineEdit>

namespace toravel {

EditValue Capitals::formatEditUpdate(const EditValue &, const EditValue &newValue)
{
    const QString upper = newValue.text.toUpper();
    if (upper.size() == newValue.text.size()) {
        EditValue kept = newValue;
        kept.text = upper;
        return kept;
    }
    return { upper, int(upper.size()), -1, 0 };
}

void Capitals::attach(QLineEdit *field)
{
    // textEdited is emitted for the user's edits only, so the setText below does not bring control
    // back here.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        const EditValue typed { text, field->cursorPosition(), field->selectionStart(),
            int(field->selectedText().size()) };
        const EditValue shown = formatEditUpdate({}, typed);
        if (shown.text == text)
            return;
        // setText moves the cursor to the end and drops the selection, so either one is restored
        // after it.
        field->setText(shown.text);
        if (shown.selectionStart >= 0 && shown.selectionLength > 0)
            field->setSelection(shown.selectionStart, shown.selectionLength);
        else
            field->setCursorPosition(shown.cursor);
    });
}

} // namespace toravel
