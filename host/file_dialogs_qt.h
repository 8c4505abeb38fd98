#pragma once

#include "platform/file_dialogs.h"

namespace toravel {

// Qt's own folder dialog.
class QtFileDialogs final : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseFolder(QString title) override;

    // For tests: the next chooseFolder takes this folder instead of showing its dialog; an
    // empty path stands for the user cancelling. Used once.
    static void setNextFolder(const QString &path);
};

} // namespace toravel
