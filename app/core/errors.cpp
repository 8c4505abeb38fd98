/*
 * Keeps the sentence as UTF-8 inside the standard exception and decodes it back on request.
 */
#include "core/errors.h"

namespace toravel {

UserError::UserError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

UserError::UserError(const char *message)
    : std::runtime_error(message)
{
}

QString UserError::message() const
{
    return QString::fromUtf8(what());
}

} // namespace toravel
