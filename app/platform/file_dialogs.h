#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace toravel {

// The system's own file dialogs. The host registers them for completeness; the application
// goes through FilePicker instead.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // A folder chosen by the user; absent when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QString title) = 0;
};

} // namespace toravel
