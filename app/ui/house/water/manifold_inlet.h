#pragma once

#include "core/json.h"

#include <QString>

// Where the water enters a manifold and where its collector leads, as the drawing and the
// inlet choice see it, and the data keys that store it.
namespace toravel {

struct ManifoldInlet {
    QString from; // where the water comes from
    QString side; // "left" or "right", for a person facing the manifold
    QString to; // where the collector continues; empty for a plug

    bool fromRight() const { return side == u"right"; }
    friend bool operator==(const ManifoldInlet &, const ManifoldInlet &) = default;
};

// The source a manifold of that water has when none is written: "Chauffe-eau" for "hot",
// "Compteur" for anything else.
QString defaultSource(const QString &water);
// The inlet a manifold's data describes; any value is read through its text form.
ManifoldInlet inletOf(const Json &data);
// The keys "inlet", "inletFrom" and "endTo", in that order; a null value means the key is to
// be removed (the left side and blank texts are never written).
Json inletData(const ManifoldInlet &inlet);

} // namespace toravel
