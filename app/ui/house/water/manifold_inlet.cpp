/*
 * Turns a manifold's stored data into a ManifoldInlet with its gaps filled in, and turns one back
 * into the keys to store.
 */
#include "ui/house/water/manifold_inlet.h"

#include "core/data_values.h"

using namespace Qt::StringLiterals;

namespace toravel {

QString defaultSource(const QString &water)
{
    return water == u"hot" ? u"Chauffe-eau"_s : u"Compteur"_s;
}

ManifoldInlet inletOf(const Json &data)
{
    ManifoldInlet inlet;
    inlet.from = dataText(data, "inletFrom").trimmed();
    if (inlet.from.isEmpty())
        inlet.from = defaultSource(dataText(data, "water"));
    // Anything but an exact "right" becomes left, so after reading, side holds one of two values
    // and fromRight needs no third case.
    inlet.side = dataText(data, "inlet") == u"right" ? u"right"_s : u"left"_s;
    inlet.to = dataText(data, "endTo").trimmed();
    return inlet;
}

Json inletData(const ManifoldInlet &inlet)
{
    const auto textOrNull = [](const QString &text) {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? Json() : Json(trimmed.toStdString());
    };
    Json data = Json::object();
    data["inlet"] = inlet.fromRight() ? Json("right") : Json();
    data["inletFrom"] = textOrNull(inlet.from);
    data["endTo"] = textOrNull(inlet.to);
    return data;
}

} // namespace toravel
