#pragma once

#include "core/json.h"
#include "platform/notifier.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace toravel {

// What the user did with a notification: clicked it (open) or chose one of its two actions.
enum class Answer { open, done, postpone };

// "open", "done", "postpone".
QString answerName(Answer answer);
std::optional<Answer> answerNamed(const QString &name);

// An answer to one notification, kept until the account it belongs to can apply it.
struct NotificationAnswer {
    QString key; // the alert's key
    Answer answer = Answer::open;
    QDateTime at; // local time of the answer
    std::optional<QString> account; // the user id the alert was planned for

    // {"key", "answer", "at", "account" only when set}; "at" is local time with milliseconds
    // and no zone.
    Json toJson() const;
    // None unless "key" is a text, "answer" one of the three names and "at" a date and time.
    static std::optional<NotificationAnswer> fromJson(const Json &json);

    // The key, the answer's name and the time, joined by spaces.
    QString toString() const;

    friend bool operator==(const NotificationAnswer &, const NotificationAnswer &) = default;
};

// Decodes a response of the notification service: its payload must be a JSON object whose
// "key" is a text, else there is no answer. A payload's own "answer" wins over the action
// chosen; anything but "done" or "postpone" is a click.
std::optional<NotificationAnswer> answerOf(
    const NotificationResponse &response, const QDateTime &at);

} // namespace toravel
