#pragma once

#include <QString>

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace toravel {

// The text of a field with its cursor and selection (selectionStart -1: none).
struct EditValue {
    QString text;
    int cursor = 0;
    int selectionStart = -1;
    int selectionLength = 0;
};

// Keeps a field in capitals as the user types.
class Capitals {
public:
    // The typed value in capitals. When capitals keep the length, the cursor and the
    // selection stay where they were; when they change it ("ß" gives "SS"), the cursor goes
    // after the last character and nothing stays selected.
    static EditValue formatEditUpdate(const EditValue &oldValue, const EditValue &newValue);

    // Applies formatEditUpdate to every edit the user makes in `field`.
    static void attach(QLineEdit *field);
};

} // namespace toravel
