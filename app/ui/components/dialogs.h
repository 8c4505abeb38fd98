#pragma once

#include "ui/components/controls.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QBoxLayout;
class QLabel;
class QVBoxLayout;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace toravel {

// The one way the application shows a dialog and waits for it: every confirmation, panel,
// date picker and edit dialog goes through here.
//
// Opens `dialog` (window-modal, never a nested event loop) and gives its result when it
// finishes; a dialog destroyed before finishing (its page closed, the account locked) gives
// QDialog::Rejected. The caller keeps ownership and must check that the dialog still exists
// before reading from it. A dialog window has no frame of the window manager's (its own
// header is its only title and close), the keyboard of a form (see input_policy.h), and the
// focus on the control the dialog gave it before opening, else where a person starts.
QCoro::Task<int> awaitDialog(QDialog *dialog);

// Makes the dialog as high as its content needs at its width (rows of chips that wrap
// included, which a window's own sizing misses), within the window that opened it, and within
// its own maximum. Dialogs get it as they open; one whose content changes while open calls it
// again.
void fitToContent(QDialog &dialog);

// Lays out a dialog as a column under its title (plain text: titles quote record names and
// links), which is also its window title; `headingName` names the title's label.
QVBoxLayout *dialogColumn(QDialog &dialog, const QString &title, const QString &headingName);

// The actions at the foot of a dialog, added at the end of `column`: "Annuler", a text button
// that rejects the dialog (unless not cancellable), then the button labelled `action`, whose
// effect the caller connects; it is the dialog's default (Return presses it) unless it is
// destructive.
struct DialogActions {
    QPushButton *cancel = nullptr;
    QPushButton *action = nullptr;
    QLabel *refusal = nullptr; // just above the buttons, hidden until showRefusal
};
DialogActions addDialogActions(QDialog &dialog, QBoxLayout &column, const QString &action,
    const QString &cancelName, const QString &actionName, ButtonStyle style = ButtonStyle::filled,
    bool cancellable = true);

// Tells why the dialog cannot close yet, in the danger colour just above its buttons, and gives
// `field` (the one to correct) the focus: the dialog stays open with everything typed.
void showRefusal(const DialogActions &actions, const QString &sentence, QWidget *field = nullptr);

// A small edit dialog holding one line edit per initial text ("field0", "field1", …). The
// builder lays out the dialog around the fields once; the fields keep what is typed until
// the dialog is destroyed.
class FieldsDialog : public QDialog {
    Q_OBJECT
public:
    using Builder = std::function<void(FieldsDialog &dialog, const QList<QLineEdit *> &fields)>;

    FieldsDialog(const QStringList &initial, const Builder &builder, QWidget *parent);

    const QList<QLineEdit *> &fields() const { return _fields; }
    QStringList texts() const;

private:
    QList<QLineEdit *> _fields;
};

// Opens a fields dialog and gives what was typed once it is accepted; nothing when it is
// cancelled or destroyed first. The dialog is deleted once read.
QCoro::Task<std::optional<QStringList>> acceptedTexts(QPointer<FieldsDialog> dialog);

} // namespace toravel
