#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

namespace toravel::records {

// (label, value) pairs, in the order they are shown.
using Facts = QList<QPair<QString, QString>>;

// The facts of any record, worded in French: its known data keys in a fixed order, each through
// its own rule, then what is computed from the household (reminders, next roadworthiness test,
// renewal, mandatory service). Keys in `skip` are left out ("stage" where a project shows its
// stage otherwise, "rooms" for a module whose loads are listed). `today` is a local midnight.
Facts factsOf(const RecordSource &source, const Entity &record, const QDateTime &today,
    const QSet<QString> &skip = {});

// The label of a data key as the facts first word it ("born" is "Né le" whatever the kind),
// "Nom" for "title", "Notes" for "notes", and the key itself when no fact has it.
QString factLabel(const QString &key);

// How a linked record reads: "Q3 · Cuisine" for a record with a number, else its title; empty
// when no stored record has that id or it was deleted.
QString linkedName(const RecordSource &source, const QString &id);

} // namespace toravel::records
