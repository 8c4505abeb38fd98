#include "file_dialog_run.h"

#include "file_list_french.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

namespace toravel {

namespace {

const QString lastFolderKey = QStringLiteral("fileDialogs/lastFolder");

// Ends once, whether the dialog finished or was destroyed under the wait.
class DialogEnd : public QObject {
    Q_OBJECT
public:
    explicit DialogEnd(QFileDialog *dialog)
    {
        connect(dialog, &QDialog::finished, this, &DialogEnd::ended);
        connect(dialog, &QObject::destroyed, this, [this] { Q_EMIT ended(QDialog::Rejected); });
    }

Q_SIGNALS:
    void ended(int result);
};

} // namespace

QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog)
{
    QPointer<QFileDialog> alive(dialog);
    DialogEnd end(dialog);
    dialog->open();
    auto ending = qCoro(&end, &DialogEnd::ended);
    const int result = co_await std::move(ending);
    if (!alive)
        co_return std::nullopt;
    const QStringList chosen = alive->selectedFiles();
    const bool folders = alive->fileMode() == QFileDialog::Directory;
    alive->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    // Where the file went (a path typed whole included), or the folder chosen.
    QSettings().setValue(
        lastFolderKey, folders ? chosen.first() : QFileInfo(chosen.first()).absolutePath());
    co_return chosen.first();
}

QFileDialog *newFileDialog(
    const QString &title, const QString &objectName, QStandardPaths::StandardLocation fallback)
{
    // A window already closed (a dialog waiting for its deletion) would take the new dialog
    // down with it.
    QWidget *parent = QApplication::activeWindow();
    if (parent && !parent->isVisible())
        parent = nullptr;
    auto *dialog = new QFileDialog(parent, title);
    dialog->setObjectName(objectName);
    // Qt's dialog rather than the desktop's: the same on every desktop, and one that never
    // runs a nested event loop behind our back.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new FileListInFrench(dialog));
    const QString last = QSettings().value(lastFolderKey).toString();
    dialog->setDirectory(
        !last.isEmpty() && QDir(last).exists() ? last : QStandardPaths::writableLocation(fallback));
    return dialog;
}

std::optional<std::optional<QString>> NextName::take()
{
    if (!_name)
        return std::nullopt;
    std::optional<QString> answer;
    if (!_name->isEmpty())
        answer = *_name;
    _name.reset();
    return answer;
}

} // namespace toravel

#include "file_dialog_run.moc"
