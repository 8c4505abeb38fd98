/*
 * Decides what a search matches and where the page scrolls. The typed text becomes folded words,
 * Search tests them against points and outlets, and listing sorts a home's records into the page's
 * sections. The resulting Listing then feeds matchCount and revealTarget, which rely on its
 * `points` staying unfiltered, manifolds included.
 */
#include "ui/house/water/plumbing_search.h"

#include "core/data_values.h"
#include "core/meters.h"
#include "core/plumbing.h"
#include "core/queries.h"
#include "data/orvo_controller.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel::plumbing {

namespace {

// Words match as substrings in any order, so "lav" finds "lavabo". No words at all gives true,
// which is why callers test active() before outlining.
bool holdsAll(const QStringList &words, const QString &haystack)
{
    return std::all_of(
        words.begin(), words.end(), [&](const QString &word) { return haystack.contains(word); });
}

} // namespace

QStringList searchWords(const QString &text)
{
    static const QRegularExpression spaces(u"\\s+"_s);
    return fold(text).split(spaces, Qt::SkipEmptyParts);
}

Search::Search(const OrvoController &controller, QStringList words)
    : _controller(controller)
    , _words(std::move(words))
{
}

bool Search::pointMatches(const EntityPtr &point) const
{
    return holdsAll(_words, _controller.searchable(point));
}

bool Search::outletMatches(const Entity &manifold, const Json &outlet) const
{
    // The words may be spread over the outlet's own texts and the titles of the appliances it
    // feeds: "cuisine lave" finds an outlet whose room is "cuisine" feeding a "lave-linge". The
    // joining space keeps a word from matching across two parts.
    QStringList parts { dataText(outlet, "label"), dataText(outlet, "rooms"),
        dataText(outlet, "notes") };
    for (const EntityPtr &appliance :
        fedBy(_controller, supplyReference(manifold.id(), dataText(outlet, "id"))))
        parts.append(titleText(*appliance));
    return holdsAll(_words, fold(parts.join(u' ')));
}

bool Search::recordMatches(const EntityPtr &point) const
{
    // A manifold is judged by its outlets alone, not by its own title, so one without outlets does
    // not match even a search without words.
    if (point->text("point") == u"manifold") {
        const QList<Json> outlets = outletsOf(*point);
        return std::any_of(outlets.begin(), outlets.end(),
            [&](const Json &outlet) { return outletMatches(*point, outlet); });
    }
    return pointMatches(point);
}

QString pointType(const Entity &point)
{
    const QString type = point.text("point");
    return type.isEmpty() ? u"other"_s : type;
}

Listing listing(const OrvoController &controller, const QString &homeId, const Search &search)
{
    Listing result;
    result.points = inHome(controller, u"plumbing"_s, homeId);
    result.waterMeters = waterMetersOf(controller, homeId);
    for (const EntityPtr &point : std::as_const(result.points)) {
        const QString type = point->text("point");
        // Only the last branch filters by the search; valves, meters, manifolds and documents are
        // listed whole.
        if (type == u"main_valve")
            result.mainValves.append(point);
        else if (type == u"meter")
            result.waterMeters.append(point);
        else if (type != u"manifold" && (!search.active() || search.pointMatches(point)))
            result.others.append(point);
    }
    result.manifolds = manifoldsOf(controller, homeId);
    for (const EntityPtr &document : controller.list(u"document"_s)) {
        if (document->text("homeId") == homeId && document->text("category") == u"Plomberie")
            result.documents.append(document);
    }
    return result;
}

QString countLine(int matches)
{
    if (matches == 0)
        return u"Rien ne correspond."_s;
    if (matches == 1)
        return u"1 élément trouvé, mis en évidence ci-dessous"_s;
    return QString::number(matches) + u" éléments trouvés, mis en évidence ci-dessous"_s;
}

// A manifold counts once per matching outlet and not for itself: two matching points and a
// manifold with three matching outlets out of five give 5.
int matchCount(const Listing &listing, const Search &search)
{
    int count = 0;
    for (const EntityPtr &point : listing.points) {
        if (point->text("point") != u"manifold" && search.pointMatches(point))
            ++count;
    }
    for (const EntityPtr &manifold : listing.manifolds) {
        for (const Json &outlet : outletsOf(*manifold)) {
            if (search.outletMatches(*manifold, outlet))
                ++count;
        }
    }
    return count;
}

std::optional<Target> revealTarget(const OrvoController &controller, const Listing &listing,
    const Search &search, const std::optional<QString> &revealId)
{
    QString id;
    // An active search wins over the record the page was opened for; with the words gone, that
    // record is the target again.
    if (!revealId || search.active()) {
        const auto first = std::find_if(listing.points.begin(), listing.points.end(),
            [&](const EntityPtr &point) { return search.recordMatches(point); });
        if (first == listing.points.end())
            return std::nullopt;
        id = (*first)->id();
    } else {
        id = *revealId;
    }
    const EntityPtr record = controller.find(id);
    if (!record || record->deleted())
        return std::nullopt;
    Target target { id, std::nullopt };
    // The first matching outlet is named only during a search; otherwise the target is the whole
    // manifold.
    if (search.active() && record->text("point") == u"manifold") {
        for (const Json &outlet : outletsOf(*record)) {
            if (search.outletMatches(*record, outlet)) {
                target.outletId = dataText(outlet, "id");
                break;
            }
        }
    }
    return target;
}

} // namespace toravel::plumbing
