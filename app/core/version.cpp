/*
 * Returns the version text set at build time through TORAVEL_VERSION.
 */
#include "core/version.h"

namespace toravel {

QString applicationVersion()
{
    return QStringLiteral(TORAVEL_VERSION);
}

} // namespace toravel
