#pragma once

#include <QLoggingCategory>

namespace toravel {

// One category per subsystem, so a user can turn one on with QT_LOGGING_RULES. No secret
// (key, token, record content) is ever written to any of them.
Q_DECLARE_LOGGING_CATEGORY(lcVault)
Q_DECLARE_LOGGING_CATEGORY(lcSync)
Q_DECLARE_LOGGING_CATEGORY(lcApi)
Q_DECLARE_LOGGING_CATEGORY(lcNotify)
Q_DECLARE_LOGGING_CATEGORY(lcAccounts)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcUi)

} // namespace toravel
