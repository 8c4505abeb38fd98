#pragma once

#include <QCoro/QCoroTask>
#include <QFileDialog>
#include <QStandardPaths>
#include <QString>

#include <optional>

namespace toravel {

// Shows a file dialog with open(), never exec(), and waits for it to close. Yields the first
// selected path when the user accepted it; absent when he cancelled or the dialog went away
// with its parent. Deletes the dialog.
QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog);

// A file dialog of the application: Qt's own (the same everywhere, and drivable in tests), in
// French, over the active window, found by tests under objectName. It opens in the folder
// where the user last accepted one (kept across runs), else in `fallback`.
QFileDialog *newFileDialog(const QString &title, const QString &objectName,
    QStandardPaths::StandardLocation fallback = QStandardPaths::DocumentsLocation);

// The answer a test scripted for the next dialog of one kind, in place of the dialog.
// An empty name stands for a cancelled dialog.
class NextName {
public:
    void set(const QString &name) { _name = name; }
    // Takes the scripted answer, if any: absent when no answer was scripted.
    std::optional<std::optional<QString>> take();

private:
    std::optional<QString> _name;
};

} // namespace toravel
