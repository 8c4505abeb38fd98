#pragma once

#include "core/controller/record_source.h"
#include "design.h"
#include "ui/spaces/space_figures.h"

#include <QDate>

#include <QList>
#include <QString>

#include <optional>

namespace toravel {

// One of the four spaces through which the household's records are browsed.
struct Space {
    // The space's title, the argument of the route under which its page shows (Route::space),
    // and its key.
    QString name;
    const Domain *domain = nullptr;
    // What the space's card sums up for the current household on a day, worked out anew.
    QList<Figure> (*figures)(const RecordSource &source, QDate today) = nullptr;

    // The same, worked out once per records and day: the cards of the Accueil and of the
    // spaces tab are built again on every visit while the records stay the same.
    QList<Figure> figuresOn(const RecordSource &source, QDate today) const;

    // The four spaces sorted by folded name: "Famille", "Maison", "Notes", "Véhicules".
    static const QList<Space> &all();
    // The space of that exact name.
    static std::optional<Space> named(const QString &name);
};

} // namespace toravel
