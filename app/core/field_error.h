#pragma once

#include "core/errors.h"

#include <QString>

#include <string_view>
#include <utility>

namespace toravel {

// A record refused for one of its values: `field` names its data key, so that a form can show
// the user what to correct.
class FieldError : public FormatError {
public:
    FieldError(const QString &message, QString field)
        : FormatError(message)
        , _field(std::move(field))
    {
    }

    const QString &field() const { return _field; }

private:
    QString _field;
};

// The sentence refusing a "counter", a "weight" or another amount that is not a number of zero
// or more.
QString amountRefusal(std::string_view key);

} // namespace toravel
