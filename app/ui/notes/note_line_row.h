#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QCheckBox;
class QLineEdit;
QT_END_NAMESPACE

namespace toravel::notes_ui {

// One box of a list note being edited: its tick, its label and the button that removes it.
// The row only reports what the user does; the editor decides and tells it back.
class NoteLineRow : public QWidget {
    Q_OBJECT
public:
    NoteLineRow(const QString &id, const QString &label, QWidget *parent = nullptr);

    const QString &id() const { return _id; }
    QString label() const;
    // Replaces the label unless it already reads so, keeping the cursor where it was.
    void setLabel(const QString &label);
    bool done() const { return _done; }
    // A done box is struck through in the muted colour.
    void setDone(bool done);
    void setEditable(bool editable);

    QCheckBox *tick() const { return _tick; }
    QLineEdit *labelField() const { return _label; }
    QAbstractButton *removeButton() const { return _remove; }

Q_SIGNALS:
    void ticked(bool done);
    void edited();
    void removeRequested();

private:
    QString _id;
    bool _done = false;
    QCheckBox *_tick;
    QLineEdit *_label;
    QAbstractButton *_remove;
};

// Sets an input's text unless it already holds it; the cursor stays where it was, brought
// within the new text.
void setTextKeepingCursor(QLineEdit *field, const QString &text);

} // namespace toravel::notes_ui
