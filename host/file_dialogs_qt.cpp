/*
 * Asks for a folder, answering from a path set beforehand when there is one and otherwise through
 * a directories-only dialog that runFileDialog waits on and deletes.
 */
#include "file_dialogs_qt.h"

#include "file_dialog_run.h"

#include <QStandardPaths>

namespace toravel {

namespace {

NextName &nextFolder()
{
    static NextName next;
    return next;
}

} // namespace

void QtFileDialogs::setNextFolder(const QString &path)
{
    nextFolder().set(path);
}

QCoro::Task<std::optional<QString>> QtFileDialogs::chooseFolder(QString title)
{
    // Taking the answer empties the slot, so the following call shows the dialog again.
    if (auto scripted = nextFolder().take())
        co_return *scripted;
    QFileDialog *dialog
        = newFileDialog(title, QStringLiteral("folderDialog"), QStandardPaths::HomeLocation);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    QCoro::Task<std::optional<QString>> choosing = runFileDialog(dialog);
    co_return co_await std::move(choosing);
}

} // namespace toravel
