/*
 * Moves an answer between its typed form, the JSON it is kept as, and the raw response it arrives
 * in. toJson and fromJson share the names from answerName, so what one writes the other accepts.
 * answerOf is more lenient about the action than fromJson: an unknown one is a click there, but
 * makes a stored record refused.
 */
#include "data/notification_answer.h"

#include "core/data_values.h"

#include <array>

namespace toravel {

namespace {
// Must hold every Answer: one left out would still be written by toJson, but answerNamed would not
// find it and fromJson would refuse the record.
constexpr std::array answers { Answer::open, Answer::done, Answer::postpone };
// Without a zone in the text, Qt's ISO parser in fromJson takes the time as local, which matches
// what toJson wrote.
const auto localTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");

} // namespace

QString answerName(Answer answer)
{
    switch (answer) {
    case Answer::open:
        return QStringLiteral("open");
    case Answer::done:
        return QStringLiteral("done");
    case Answer::postpone:
        return QStringLiteral("postpone");
    }
    Q_UNREACHABLE();
}

std::optional<Answer> answerNamed(const QString &name)
{
    for (Answer answer : answers) {
        if (answerName(answer) == name)
            return answer;
    }
    return std::nullopt;
}

Json NotificationAnswer::toJson() const
{
    Json json = Json::object();
    json["key"] = key.toStdString();
    json["answer"] = answerName(answer).toStdString();
    json["at"] = at.toLocalTime().toString(localTimeFormat).toStdString();
    if (account)
        json["account"] = account->toStdString();
    return json;
}

std::optional<NotificationAnswer> NotificationAnswer::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const std::optional<QString> key = dataString(json, "key");
    // A missing answer becomes an empty text, which matches no name, so the check below refuses
    // it.
    const std::optional<Answer> answer
        = answerNamed(dataString(json, "answer").value_or(QString()));
    const QDateTime at
        = QDateTime::fromString(dataString(json, "at").value_or(QString()), Qt::ISODateWithMs);
    if (!key || !answer || !at.isValid())
        return std::nullopt;
    return NotificationAnswer { *key, *answer, at.toLocalTime(), dataString(json, "account") };
}

QString NotificationAnswer::toString() const
{
    return key + u' ' + answerName(answer) + u' '
        + at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

std::optional<NotificationAnswer> answerOf(
    const NotificationResponse &response, const QDateTime &at)
{
    // The payload is ours, a key and an account: anything larger did not come from us.
    constexpr qsizetype payloadLimit = 4 * 1024;
    const std::optional<Json> read = readJson(response.payload.toUtf8(), payloadLimit);
    if (!read || !read->is_object())
        return std::nullopt;
    const Json &decoded = *read;
    const std::optional<QString> key = dataString(decoded, "key");
    if (!key)
        return std::nullopt;
    // The payload's own answer wins when it holds one; a value that is not a name is a click.
    const auto given = decoded.find("answer");
    // A null answer counts as absent and leaves the choice to the action. An unknown text does
    // not: "later" in the payload with the action "done" gives open.
    const QString chosen = given != decoded.end() && !given->is_null()
        ? dataString(decoded, "answer").value_or(QString())
        : response.action.value_or(QString());
    Answer answer = Answer::open;
    if (chosen == u"done")
        answer = Answer::done;
    else if (chosen == u"postpone")
        answer = Answer::postpone;
    return NotificationAnswer { *key, answer, at, dataString(decoded, "account") };
}

} // namespace toravel
