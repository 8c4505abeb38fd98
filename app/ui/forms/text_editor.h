#pragma once

#include <QObject>
#include <QString>

namespace toravel {

// The text of one form field, held without any widget: the text typed, the selection in it
// and a signal at every change. A form's draft owns one per text-like field so that the data
// can be read, compared and collected with no window open; an input widget binds to it both
// ways: it writes each edit with setValue, and on changed() takes the text and selection back
// when they differ from its own (the comparison stops the echo).
class TextEditor : public QObject {
    Q_OBJECT

public:
    explicit TextEditor(const QString &text = {}, QObject *parent = nullptr);

    const QString &text() const { return _text; }
    // The text without its leading and trailing white space: what a form stores.
    QString trimmed() const { return _text.trimmed(); }
    // Where the selection starts (the fixed end) and where the cursor is; equal when nothing
    // is selected. Both lie within the text, in UTF-16 units.
    int anchor() const { return _anchor; }
    int cursor() const { return _cursor; }
    bool hasSelection() const { return _anchor != _cursor; }

    // Replaces the text and puts the cursor at its end.
    void setText(const QString &text);
    // Moves the selection; positions outside the text are brought to its nearest end.
    void setSelection(int anchor, int cursor);
    // The text and its selection in one change, as an input widget reports an edit.
    void setValue(const QString &text, int anchor, int cursor);
    void clear() { setText({}); }

Q_SIGNALS:
    // The text or the selection changed; emitted once per change, never for a no-op.
    void changed();

private:
    QString _text;
    int _anchor = 0;
    int _cursor = 0;
};

} // namespace toravel
