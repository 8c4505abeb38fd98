#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QDate>
#include <QList>
#include <QString>

namespace toravel {

// One short figure of a space's card, already worded: a plain count ("2 maisons") goes in the
// card's subtitle, something to do ("3 entretiens à faire") in a coloured pill.
struct Figure {
    QString text;
    bool toDo = false;

    friend bool operator==(const Figure &, const Figure &) = default;
};

namespace spaces_tab {

// How many upkeep lines the records hold together.
qsizetype noted(const QList<EntityPtr> &records);

// The figures of each space for the current household on `today`, in the order they show.
QList<Figure> houseFigures(const RecordSource &source, QDate today);
QList<Figure> vehicleFigures(const RecordSource &source, QDate today);
QList<Figure> familyFigures(const RecordSource &source, QDate today);
QList<Figure> noteFigures(const RecordSource &source, QDate today);

} // namespace spaces_tab
} // namespace toravel
