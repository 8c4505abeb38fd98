#pragma once

#include "design.h"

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

    // The four spaces sorted by folded name: "Famille", "Maison", "Notes", "Véhicules".
    static const QList<Space> &all();
    // The space of that exact name.
    static std::optional<Space> named(const QString &name);
};

} // namespace toravel
