#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace toravel {

// A failure meant for the user: what() is the complete French sentence, shown unchanged.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString &message);
    explicit UserError(const char *message);

    QString message() const;
};

// Input that does not have the expected form (a record that fails validation, a bad file).
class FormatError : public UserError {
public:
    using UserError::UserError;
};

// An action that the current state forbids (a locked vault, a right the user lacks).
class StateError : public UserError {
public:
    using UserError::UserError;
};

} // namespace toravel
