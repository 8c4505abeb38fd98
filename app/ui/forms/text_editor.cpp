/*
 * Funnels each later change of text or selection through setValue, which bounds the positions,
 * drops no-ops and signals once the new state is stored.
 */
#include "ui/forms/text_editor.h"

#include <algorithm>

namespace toravel {

TextEditor::TextEditor(const QString &text, QObject *parent)
    : QObject(parent)
    , _text(text)
    , _anchor(int(text.size()))
    , _cursor(int(text.size()))
{
}

void TextEditor::setText(const QString &text)
{
    setValue(text, int(text.size()), int(text.size()));
}

void TextEditor::setSelection(int anchor, int cursor)
{
    setValue(_text, anchor, cursor);
}

void TextEditor::setValue(const QString &text, int anchor, int cursor)
{
    const int size = int(text.size());
    anchor = std::clamp(anchor, 0, size);
    cursor = std::clamp(cursor, 0, size);
    // Compared after clamping: with "abc" and the cursor at its end, setSelection(3, 9) becomes 3,
    // 3 and emits nothing.
    if (text == _text && anchor == _anchor && cursor == _cursor)
        return;
    _text = text;
    _anchor = anchor;
    _cursor = cursor;
    Q_EMIT changed();
}

} // namespace toravel
