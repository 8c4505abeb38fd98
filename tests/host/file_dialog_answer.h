#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <functional>

namespace toravel::test {

// What the test saw of the dialog it answered.
struct Seen {
    bool shown = false;
    bool qtDialog = false;
    QString name; // objectName
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList filters;
    QStringList preselected;
};

// Answers the next file dialog from inside the wait, as a user would.
inline void answerNextDialog(Seen &seen, std::function<void(QFileDialog *)> act)
{
    QTimer::singleShot(0, [&seen, act] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            seen.shown = true;
            seen.qtDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
            seen.name = dialog->objectName();
            seen.mode = dialog->acceptMode();
            seen.filters = dialog->nameFilters();
            seen.preselected = dialog->selectedFiles();
            act(dialog);
            return;
        }
    });
}

} // namespace toravel::test
