#pragma once

#include "data/notification_answer.h"

#include <QList>
#include <QString>

#include <optional>

namespace toravel {

// The answers to notifications that wait until their account is open, in
// "notification-answers.jsonl": one answer's JSON per line, oldest first. The file is deleted
// when no answer is left in it; lines that are not answers are skipped.
//
// Every operation reads and rewrites the file without returning to the event loop (the file
// is tiny), so an answer added while the application runs always falls before or after a
// take or a clear, never between its read and its rewrite. Failures throw a StateError.
class AnswerQueue {
public:
    // The queue of `directory`; none when no directory could be found.
    static std::optional<AnswerQueue> of(const QString &directory);

    const QString &path() const { return _path; }

    // Appends one answer, creating the directory when missing.
    void add(const NotificationAnswer &answer) const;

    // Removes and yields, in file order, the answers of that account and those without an
    // account; the file is rewritten only when at least one is taken.
    QList<NotificationAnswer> take(const QString &account) const;

    // Puts answers taken earlier back at the head of the queue, for when applying them failed.
    // Applying an answer twice does no harm, so a later take may hand them out again.
    void putBack(const QList<NotificationAnswer> &answers) const;

    // Drops the answers of that account and those without an account; the file is rewritten
    // even when none was dropped, which also removes lines that are not answers.
    void clear(const QString &account) const;

private:
    explicit AnswerQueue(QString path);

    struct Split {
        QList<NotificationAnswer> matching; // of the account, or without account
        QList<NotificationAnswer> others;
    };
    Split split(const std::optional<QString> &account) const;
    void keep(const QList<NotificationAnswer> &answers) const;

    QString _path;
};

} // namespace toravel
