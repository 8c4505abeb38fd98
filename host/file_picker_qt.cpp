/*
 * Turns the user's choice into a file's contents, or into a path to save to. Both coroutines look
 * in their own scripted slot first, then set up a dialog and let runFileDialog wait for it.
 * Opening ends in readPicked, while saving only hands back the path and writes nothing. The slots
 * are shared by the whole process, so an unused answer waits for the next call on any instance.
 */
#include "file_picker_qt.h"

#include "core/errors.h"
#include "file_dialog_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace toravel {

namespace {

NextName &nextFileName()
{
    static NextName next;
    return next;
}

NextName &nextSaveName()
{
    static NextName next;
    return next;
}

[[noreturn]] void unreadable(const QString &name)
{
    throw StateError(QStringLiteral("Le fichier « %1 » n’a pas pu être lu.").arg(name));
}

} // namespace

void QtFilePicker::setNextFileName(const QString &path)
{
    nextFileName().set(path);
}

void QtFilePicker::setNextSaveName(const QString &path)
{
    nextSaveName().set(path);
}

QString QtFilePicker::nameFilter(const QStringList &extensions)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    QStringList patterns;
    for (const QString &extension : extensions) {
        // A space, a parenthesis or a star would alter the filter's syntax, so such extensions are
        // dropped: "PDF", "pdf" and "a b" together give "(*.pdf)".
        if (plain.match(extension).hasMatch())
            patterns.append(QStringLiteral("*.") + extension.toLower());
    }
    patterns.removeDuplicates();
    if (patterns.isEmpty())
        return QStringLiteral("Tous les fichiers (*)");
    return QStringLiteral("Fichiers acceptés (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString QtFilePicker::fileNameOnly(const QString &proposedName)
{
    QString name = proposedName;
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    // Checked after the replacement, which turns "a/b" into "a-b"; the two dot names would mean
    // directories.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("fichier");
    return name;
}

PickedFile QtFilePicker::readPicked(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    PickedFile picked;
    picked.name = info.fileName();
    // Only a plain file: a pipe or a device would block or never end.
    if (!info.isFile())
        unreadable(picked.name);
    // A negative limit counts as zero, which lets only an empty file through.
    const qint64 limit = std::max<qint64>(maxBytes, 0);
    picked.size = info.size();
    // Too large is not an error: the name and size go back with the bytes left unfilled.
    if (picked.size > limit)
        return picked;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(picked.name);
    // One byte past the limit tells a file that grew since it was measured.
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        unreadable(picked.name);
    if (bytes.size() > limit) {
        // Keeps the reported size above the limit: with a limit of 100, a file measured at 90 and
        // since grown reports 101.
        picked.size = std::max<qint64>(picked.size, bytes.size());
        return picked;
    }
    // The file may also have shrunk since it was measured, so the count read wins.
    picked.size = bytes.size();
    picked.bytes = std::move(bytes);
    return picked;
}

QCoro::Task<std::optional<PickedFile>> QtFilePicker::pickFile(
    QStringList extensions, qint64 maxBytes)
{
    std::optional<QString> path;
    // The outer optional says whether an answer was scripted, the inner one whether it is a path
    // or a cancellation.
    if (auto scripted = nextFileName().take()) {
        path = *scripted;
    } else {
        QFileDialog *dialog
            = newFileDialog(QStringLiteral("Choisir un fichier"), QStringLiteral("openFileDialog"));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(nameFilter(extensions));
        QCoro::Task<std::optional<QString>> choosing = runFileDialog(dialog);
        path = co_await std::move(choosing);
    }
    if (!path)
        co_return std::nullopt;
    co_return readPicked(*path, maxBytes);
}

QCoro::Task<std::optional<QString>> QtFilePicker::saveFileName(QString proposedName)
{
    if (auto scripted = nextSaveName().take())
        co_return *scripted;
    QFileDialog *dialog
        = newFileDialog(QStringLiteral("Enregistrer sous"), QStringLiteral("saveFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(fileNameOnly(proposedName));
    QCoro::Task<std::optional<QString>> choosing = runFileDialog(dialog);
    co_return co_await std::move(choosing);
}

} // namespace toravel
