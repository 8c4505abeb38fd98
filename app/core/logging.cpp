/*
 * Defines the logging categories for the application's subsystems; each one lets info messages and
 * above through, so debug output needs a logging rule.
 */
#include "core/logging.h"

namespace toravel {

Q_LOGGING_CATEGORY(lcVault, "toravel.vault", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "toravel.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApi, "toravel.api", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNotify, "toravel.notify", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAccounts, "toravel.accounts", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "toravel.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "toravel.ui", QtInfoMsg)

} // namespace toravel
