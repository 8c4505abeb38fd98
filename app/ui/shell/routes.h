#pragma once

#include "ui/components/navigation.h"
#include "ui/components/page.h"

namespace toravel::routes {

// The page a route names, built with `context` (the navigation's own); null for a route no
// page answers. A new screen gets its line in this table, nowhere else.
QWidget *pageFor(const Route &route, const PageContext &context);

} // namespace toravel::routes
