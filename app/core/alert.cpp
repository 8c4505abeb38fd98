/*
 * Stores a notification by value and derives its answerability and one-line text from the stored
 * fields.
 */
#include "core/alert.h"

#include <utility>

namespace toravel {

Alert::Alert(QString key, QDateTime when, QString title, QString body)
    : _key(std::move(key))
    , _when(std::move(when))
    , _title(std::move(title))
    , _body(std::move(body))
{
}

bool Alert::answerable() const
{
    // The colon stops a longer prefix like "tasks:" from matching.
    return _key.startsWith(u"task:");
}

QString Alert::toString() const
{
    return _when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u' ' + _title
        + QStringLiteral(" · ") + _body;
}

} // namespace toravel
