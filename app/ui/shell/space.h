#pragma once

#include "design.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class Workspace;

// One of the four spaces through which the household's records are browsed.
struct Space {
    // The space's title, the argument of the route under which its page shows, and its key.
    QString name;
    const Domain *domain = nullptr;
    // Builds the page pushed when the space is opened in that workspace.
    std::function<QWidget *(Workspace &)> page;

    // The four spaces sorted by folded name: "Famille", "Maison", "Notes", "Véhicules".
    static const QList<Space> &all();
    // The space of that exact name.
    static std::optional<Space> named(const QString &name);
};

} // namespace toravel
