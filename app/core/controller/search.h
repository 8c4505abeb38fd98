#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace toravel {

// The most records one search yields.
inline constexpr qsizetype searchLimit = 50;

// The folded search text of each record of the source's list, built at most once per record.
// Records are known by identity. A text also holds words from other records (the titles of its
// home, vehicle and parent, of what a circuit feeds, of the breaker and supplies an appliance
// names): when the source replaces its list, a text is kept only when its record is still there
// and none of the records it read from changed.
class SearchTexts {
public:
    explicit SearchTexts(const RecordSource &source)
        : _source(source)
    {
    }

    // The text of a record; kept while the record is in the source's list.
    QString of(const EntityPtr &record);
    // The text of the record at that position of the source's list.
    const QString &at(qsizetype position);
    // Whether every word occurs in that record's folded title (the start of its text).
    bool titleHoldsAt(qsizetype position, const QStringList &words);
    // The source has replaced its list, which was `previous`.
    void listReplaced(const QList<EntityPtr> &previous);
    // Builds the missing texts in list order until the deadline has passed, at least one;
    // true once every record of the list has its text.
    bool buildMissing(const QDeadlineTimer &deadline);
    bool complete() const;
    // Forgets every text.
    void clear();

private:
    struct Text {
        QString text;
        qsizetype titleLength = 0;
        // The ids looked up while building it, found or not.
        QStringList reads;
        // A circuit's text holds the titles of the records naming it.
        bool readsNaming = false;
    };
    Text build(const Entity &record);
    const Text &entryAt(qsizetype position);
    // Fits the texts to the source's list when it was replaced without a word.
    void align();
    // Moves the records naming each circuit to their places in the new list (`from`: where each
    // record of the new list stood in the previous one, or -1) and adds those that changed.
    void renumberNaming(const std::vector<qsizetype> &from, const QSet<QString> &circuits);

    const RecordSource &_source;
    // By position in the source's list, built on first use.
    std::vector<std::optional<Text>> _texts;
    qsizetype _built = 0;
    // Where the next idle build looks for a missing text.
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
