#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace toravel {

class OrvoController;

// What the plumbing page lists for one home and how its search reads it, without widgets.
namespace plumbing {

// The records of the page, read again at every rebuild.
struct Listing {
    QList<EntityPtr> points; // every plumbing record of the home, in list order
    QList<EntityPtr> mainValves;
    QList<EntityPtr> waterMeters; // the meter records, then the points of type "meter"
    QList<EntityPtr> manifolds;
    QList<EntityPtr> others; // the other points; during a search, only those that match
    QList<EntityPtr> documents; // "Plomberie" documents of the home
};

// The search text folded and cut at white space; no words: no search.
QStringList searchWords(const QString &text);

// How the words match the records of one home.
class Search {
public:
    Search(const OrvoController &controller, QStringList words);

    bool active() const { return !_words.isEmpty(); }
    const QStringList &words() const { return _words; }
    bool pointMatches(const EntityPtr &point) const;
    // The outlet's label, rooms, notes and the titles of the equipment it feeds.
    bool outletMatches(const Entity &manifold, const Json &outlet) const;
    // A manifold matches through any of its outlets, any other point through its own text.
    bool recordMatches(const EntityPtr &point) const;

private:
    const OrvoController &_controller;
    QStringList _words;
};

Listing listing(const OrvoController &controller, const QString &homeId, const Search &search);

// The type a point is listed under: its "point", "other" when it has none.
QString pointType(const Entity &point);

// "Rien ne correspond.", "1 élément trouvé, …", "<n> éléments trouvés, …".
QString countLine(int matches);
// The matching points (manifolds left out, meter records not being points) and outlets.
int matchCount(const Listing &listing, const Search &search);

// What the page scrolls to: a record, and for a manifold during a search its first matching
// outlet.
struct Target {
    QString recordId;
    std::optional<QString> outletId;
};
// The first matching point of the home when searching or when nothing is to be revealed;
// else the record to reveal.
std::optional<Target> revealTarget(const OrvoController &controller, const Listing &listing,
    const Search &search, const std::optional<QString> &revealId);

} // namespace plumbing
} // namespace toravel
