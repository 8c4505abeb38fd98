#pragma once

#include "core/controller/folded_search_text.h"
#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVarLengthArray>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace toravel {

// The most records one search yields.
inline constexpr qsizetype searchLimit = 50;

// What the search reads of a record alone, folded: its title, its readable data values and the
// words its kind and coded fields give, with the ids its links name. It depends on nothing but
// the record, so it is made once per record object, on any thread.
struct OwnSearchText {
    FoldedSearchText text;
    // The title is the start of the text.
    qsizetype titleLength = 0;
    std::size_t idHash = 0;
    // The ids of the home, vehicle, parent, circuit and supplies the record names.
    QVarLengthArray<std::size_t, 4> linkHashes;
    // Without a home of its own, its home is found through its parent or vehicle.
    bool homeThroughLinks = false;
    // An appliance or a plumbing point on a circuit, whose text holds the circuit's number.
    bool onCircuit = false;
    // An appliance fed by plumbing, whose text holds the supplies' water.
    bool supplied = false;
    bool isCircuit = false;
    // The circuit it names, when it names one.
    std::optional<std::size_t> circuitHash;
};
using OwnSearchTextPtr = std::shared_ptr<const OwnSearchText>;

// The record's own search text, built anew.
OwnSearchTextPtr ownSearchText(const Entity &record);

class OwnTextBuild;

// The search texts of the records of the source's list. Each record's own text is kept per
// record object, for as long as the object lives, whatever list it is in. The words a record
// gets from others (the titles of its home, vehicle and parent, of what a circuit feeds, of the
// breaker and supplies an appliance names) are looked at only when the record's own text lacks
// a word and a record it names holds it; they are built at most once per record: when the
// source replaces its list, they are kept only when their record is still there and none of the
// records they read from changed.
class SearchTexts {
public:
    explicit SearchTexts(const RecordSource &source)
        : _source(source)
    {
    }
    ~SearchTexts();
    Q_DISABLE_COPY(SearchTexts)

    // The whole text of a record: its own text, then the words it gets from others.
    QString of(const EntityPtr &record);
    // The own text of the record at that position of the source's list.
    const OwnSearchText &ownAt(qsizetype position);
    // The own texts of every record of the list, by position, each built if missing.
    const std::vector<OwnSearchTextPtr> &allOwn();
    // The words the record at that position gets from others.
    const QString &linkedAt(qsizetype position);
    // The source has replaced its list, which was `previous`.
    void listReplaced(const QList<EntityPtr> &previous);
    // Starts building the own texts still missing on up to `workers` threads of the pool. A
    // search that needs them first builds the share no thread has taken yet and waits only for
    // the rest; replacing the list stops the build.
    void buildAside(QThreadPool &pool, int workers);
    // Takes the own texts built aside once all are; true when none is being built any more.
    bool tookBuiltAside();
    // Finished once the texts being built aside are all built; at once when none are.
    QFuture<void> builtAside() const;
    // Builds the missing own texts in list order until the deadline has passed, at least one;
    // true once every record of the list has its own text.
    bool buildMissing(const QDeadlineTimer &deadline);
    bool complete() const;
    // Forgets every text.
    void clear();

private:
    struct Text {
        QString text;
        // The ids looked up while building it, found or not.
        QStringList reads;
        // A circuit's text holds the titles of the records naming it.
        bool readsNaming = false;
    };
    struct Kept {
        std::weak_ptr<const Entity> record;
        OwnSearchTextPtr text;
    };
    Text build(const Entity &record);
    void takeBuiltAside();
    void stopBuildingAside();
    const Text &entryAt(qsizetype position);
    // Fits the texts to the source's list when it was replaced without a word.
    void align();
    // Moves the records naming each circuit to their places in the new list (`from`: where each
    // record of the new list stood in the previous one, or -1) and adds those that changed.
    void renumberNaming(const std::vector<qsizetype> &from, const QSet<QString> &circuits);

    const RecordSource &_source;
    // The own texts by record object; an entry whose object has died is dropped at the next
    // replacement of the list.
    QHash<const Entity *, Kept> _kept;
    // By position in the source's list: the own texts, and the linked words built on first use.
    std::vector<OwnSearchTextPtr> _own;
    qsizetype _ownBuilt = 0;
    std::vector<std::optional<Text>> _texts;
    // The own texts being built aside, and where in the list each of its records stands.
    std::shared_ptr<OwnTextBuild> _aside;
    std::vector<qsizetype> _asidePositions;
    // Where the next idle build looks for a missing own text.
    qsizetype _nextMissing = 0;
    // Where each record of the list stands, for lookups by record.
    std::optional<QHash<const Entity *, qsizetype>> _positions;
    // The non-deleted records naming each circuit with their place in the list, in list order:
    // gathered in one pass the first time a circuit's text is built, then kept up to date.
    struct Naming {
        qsizetype position;
        EntityPtr record;
    };
    std::optional<QHash<QString, std::vector<Naming>>> _onCircuit;
    // The folded titles of the homes, vehicles and parents named, by id.
    QHash<QString, QString> _titles;
};

// The record's search text built anew: title, readable data values, derived words, then the
// titles of its home, vehicle and parent, all folded.
QString searchableText(const RecordSource &source, const Entity &record);
// The words a record gets from its kind and coded fields.
QStringList derivedWords(const RecordSource &source, const Entity &record);

// The folded words of a query, split at white space.
QStringList searchWords(const QString &query);
// True when the text holds every word.
bool holdsEvery(QStringView text, const QStringList &words);
// The records of every household holding every word of the query, households and deleted
// records left out: those whose title holds the words first, then by kind, then by title; at
// most `searchLimit`.
QList<EntityPtr> searchRecords(
    const RecordSource &source, SearchTexts &texts, const QString &query);

} // namespace toravel
