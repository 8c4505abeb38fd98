#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QDateTime>
#include <QString>

namespace toravel::records {

// The second line of a search result: a few facts chosen by kind ("Q3 · 20 A · Cuisine,
// Salon · Rangée 1"), then where the record is; empty parts left out.
QString describeResult(const RecordSource &source, const Entity &record, const QDateTime &today);

} // namespace toravel::records
