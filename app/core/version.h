#pragma once

#include <QString>

namespace toravel {

// The version of this build, as the project declares it ("1.4.0").
QString applicationVersion();

} // namespace toravel
