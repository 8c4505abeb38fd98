/*
 * Holds the fixed table of spaces, each pairing a name and a domain with the function that
 * computes its figures. Lookups by name go through that table, and figuresOn puts a cache in front
 * of the function.
 */
#include "ui/spaces/space.h"

#include "core/entity.h"

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

Space space(
    const QString &name, QStringView kind, QList<Figure> (*figures)(const RecordSource &, QDate))
{
    // The address of the domain is kept in a static list, so domainOf must return a reference that
    // lasts as long as the program.
    return Space { name, &domainOf(kind), figures };
}

} // namespace

const QList<Space> &Space::all()
{
    static const QList<Space> spaces = [] {
        QList<Space> list { space(u"Maison"_s, u"home", spaces_tab::houseFigures),
            space(u"Véhicules"_s, u"vehicle", spaces_tab::vehicleFigures),
            space(u"Famille"_s, u"person", spaces_tab::familyFigures),
            space(u"Notes"_s, u"note", spaces_tab::noteFigures) };
        std::stable_sort(list.begin(), list.end(),
            [](const Space &a, const Space &b) { return fold(a.name) < fold(b.name); });
        return list;
    }();
    return spaces;
}

QList<Figure> Space::figuresOn(const RecordSource &source, QDate today) const
{
    // The key carries the name and the day: spaces never share a result, and a new day is computed
    // afresh.
    return *derivedOf<QList<Figure>>(source, u"space figures/%1/%2"_s.arg(name, isoDate(today)),
        [&] { return std::make_shared<const QList<Figure>>(figures(source, today)); });
}

std::optional<Space> Space::named(const QString &name)
{
    for (const Space &space : all()) {
        if (space.name == name)
            return space;
    }
    return std::nullopt;
}

} // namespace toravel
