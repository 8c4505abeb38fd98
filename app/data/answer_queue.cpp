#include "data/answer_queue.h"

#include "core/errors.h"
#include "core/logging.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace toravel {

namespace {

// One answer is a short line; the file holds the answers of a few days at most. Beyond that it
// is damaged and reads as empty, and the next answer saved replaces it.
constexpr qsizetype lineLimit = 4 * 1024;
constexpr qsizetype fileLimit = 4 * 1024 * 1024;

[[noreturn]] void notSaved(const QString &path, const QString &reason)
{
    qCWarning(lcNotify) << "answer queue not saved:" << path << reason;
    throw StateError(QStringLiteral(
        "Les réponses aux notifications n’ont pas pu être enregistrées sur cet appareil."));
}

QByteArray lineOf(const NotificationAnswer &answer)
{
    return QByteArray::fromStdString(answer.toJson().dump()) + '\n';
}

std::optional<NotificationAnswer> readLine(const QByteArray &line)
{
    const std::optional<Json> json = readJson(line, lineLimit);
    return json ? NotificationAnswer::fromJson(*json) : std::nullopt;
}
} // namespace

std::optional<AnswerQueue> AnswerQueue::of(const QString &directory)
{
    if (directory.isEmpty())
        return std::nullopt;
    return AnswerQueue(QDir(directory).filePath(QStringLiteral("notification-answers.jsonl")));
}

AnswerQueue::AnswerQueue(QString path)
    : _path(std::move(path))
{
}

void AnswerQueue::add(const NotificationAnswer &answer) const
{
    // Added to, a damaged queue would stay damaged: it is replaced by this answer.
    if (QFileInfo(_path).size() > fileLimit) {
        keep({ answer });
        return;
    }
    QFile file(_path);
    const QByteArray line = lineOf(answer);
    // Unbuffered: what a failed write left is on disk, where it can be cut off again.
    if (!QDir().mkpath(QFileInfo(_path).absolutePath())
        || !file.open(QIODevice::Append | QIODevice::Unbuffered))
        notSaved(_path, file.errorString());
    const qint64 before = file.size();
    if (file.write(line) != line.size()) {
        const QString why = file.errorString();
        // Part of a line left at the end would swallow the next answer added after it.
        if (!file.resize(before))
            qCWarning(lcNotify) << "a partial answer stays at the end of the queue";
        notSaved(_path, why);
    }
}

QList<NotificationAnswer> AnswerQueue::take(const QString &account) const
{
    Split parts = split(account);
    if (!parts.matching.isEmpty())
        keep(parts.others);
    return std::move(parts.matching);
}

void AnswerQueue::putBack(const QList<NotificationAnswer> &answers) const
{
    if (answers.isEmpty())
        return;
    keep(answers + split(std::nullopt).matching);
}

void AnswerQueue::clear(const QString &account) const
{
    keep(split(account).others);
}

AnswerQueue::Split AnswerQueue::split(const std::optional<QString> &account) const
{
    Split parts;
    QFile file(_path);
    if (!file.exists())
        return parts;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNotify) << "answer queue unreadable:" << _path << file.errorString();
        throw StateError(QStringLiteral(
            "Les réponses aux notifications n’ont pas pu être lues sur cet appareil."));
    }
    const QByteArray content = file.read(fileLimit + 1);
    if (content.size() > fileLimit) {
        qCWarning(lcNotify) << "answer queue damaged, left out:" << _path;
        return parts;
    }
    for (const QByteArray &line : content.split('\n')) {
        std::optional<NotificationAnswer> answer = readLine(line);
        if (!answer)
            continue;
        const bool matches = !account || !answer->account || *answer->account == *account;
        (matches ? parts.matching : parts.others).append(std::move(*answer));
    }
    return parts;
}

void AnswerQueue::keep(const QList<NotificationAnswer> &answers) const
{
    if (answers.isEmpty()) {
        QFile file(_path);
        if (file.exists() && !file.remove())
            notSaved(_path, file.errorString());
        return;
    }
    QByteArray content;
    for (const NotificationAnswer &answer : answers)
        content += lineOf(answer);
    if (!QDir().mkpath(QFileInfo(_path).absolutePath()))
        notSaved(_path, QStringLiteral("no directory"));
    if (const std::optional<QString> failure = writeWholeFile(_path, content))
        notSaved(_path, *failure);
}

} // namespace toravel
