#include "core/controller/search.h"

#include "core/record_reading.h"
#include "core/vocabulary.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

using reading::mapsAt;
using reading::textAt;
using reading::titleOf;

// Keys whose raw values never enter the search text; some give words through the derived words.
constexpr std::array<std::string_view, 52> technicalKeys { "title", "homeId", "vehicleId",
    "parentId", "panelId", "rowId", "protectedBy", "circuitId", "position", "modules", "sha256",
    "size", "mime", "done", "repeat", "unit", "care", "careType", "setup", "outlets", "items",
    "todo", "water", "setupDismissed", "rows", "device", "point", "status", "rating", "sensitivity",
    "loads", "spare", "supplies", "stage", "finished", "neutered", "source", "measures",
    "reminders", "mode", "color", "pinned", "autoTitle", "checklist", "purpose", "account",
    "repeatEvery", "repeatUnit", "afterDone", "weekdays", "until", "skipped" };

bool isTechnical(const std::string &key)
{
    return std::find(technicalKeys.begin(), technicalKeys.end(), key) != technicalKeys.end();
}

bool isTrue(const Json &data, const char *key)
{
    const Json *value = reading::valueAt(data, key);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

// The record of that id when it exists and is not deleted.
EntityPtr living(const RecordSource &source, const QString &id)
{
    EntityPtr record = source.find(id);
    return record && !record->deleted() ? record : nullptr;
}

// The titles of the records naming a circuit, given by the caller (an index, or a scan).
using CircuitTitles = std::function<QStringList(const QString &circuitId)>;

QStringList titlesOnCircuit(const RecordSource &source, const QString &circuitId)
{
    QStringList titles;
    for (const EntityPtr &record : source.entities()) {
        if (!record->deleted() && record->text("circuitId") == circuitId)
            titles.append(titleOf(*record));
    }
    return titles;
}

void labelsOfItems(QStringList &words, const Json &data, const char *list)
{
    for (const Json &item : mapsAt(data, list))
        words.append(textAt(item, "label"));
}

QStringList derived(
    const RecordSource &source, const Entity &record, const CircuitTitles &onCircuit)
{
    const QString &kind = record.kind();
    const Json &data = record.data();
    QStringList words;

    if (kind == u"circuit") {
        words.append(deviceLabels().label(record.text("device")));
        if (const QString rating = record.text("rating"); !rating.isEmpty())
            words.append(rating + u" A"_s);
        if (const QString sensitivity = record.text("sensitivity"); !sensitivity.isEmpty())
            words.append(sensitivity + u" mA"_s);
        words.append(u"tableau électrique"_s);
        for (const Json &load : mapsAt(data, "loads"))
            words.append(textAt(load, "label") + u' ' + textAt(load, "room"));
        if (isTrue(data, "spare"))
            words.append(u"libre non relié réserve"_s);
        words.append(onCircuit(record.id()));
    }
    if (kind == u"equipment" || kind == u"plumbing") {
        if (const EntityPtr circuit = living(source, record.text("circuitId")))
            words.append(circuit->text("number") + u" disjoncteur"_s);
    }
    if (kind == u"equipment") {
        const Json *supplies = reading::valueAt(data, "supplies");
        if (supplies != nullptr && supplies->is_array()) {
            for (const Json &reference : *supplies) {
                const QString text = reference.is_null() ? QString() : plainText(reference);
                if (const EntityPtr supply = living(source, text.section(u'/', 0, 0)))
                    words.append(
                        titleOf(*supply) + u' ' + waterLabels().label(supply->text("water")));
            }
        }
    }
    if (kind == u"project") {
        words.append(u"travaux"_s);
        words.append(stageLabels().label(record.text("stage")));
    }
    if (kind == u"note") {
        words.append(u"note"_s);
        labelsOfItems(words, data, "checklist");
    }
    if (kind == u"pet") {
        words.append(u"animal"_s);
        if (isTrue(data, "neutered"))
            words.append(u"stérilisé"_s);
        labelsOfItems(words, data, "todo");
    }
    if (kind == u"person") {
        words.append(u"famille personne santé"_s);
        labelsOfItems(words, data, "todo");
    }
    if (kind == u"plumbing") {
        words.append(pointLabels().label(record.text("point")));
        words.append(u"plomberie"_s);
        words.append(waterLabels().label(record.text("water")));
        for (const Json &outlet : mapsAt(data, "outlets"))
            words.append(textAt(outlet, "label") + u' ' + textAt(outlet, "rooms"));
    }
    if (kind == u"plant") {
        words.append(u"jardin"_s);
        for (const auto &[action, months] : reading::careOf(record))
            words.append(careLabels().label(action));
    }
    if (kind == u"vehicle")
        labelsOfItems(words, data, "todo");
    if (kind == u"intervention")
        labelsOfItems(words, data, "items");
    if (record.text("status") == u"check")
        words.append(u"à vérifier"_s);
    return words;
}

QString titleOfId(const RecordSource &source, const std::optional<QString> &id)
{
    if (!id || id->isEmpty())
        return {};
    const EntityPtr record = source.find(*id);
    return record ? titleOf(*record) : QString();
}

// Everything but the title, joined; the caller folds it.
QString restOf(const RecordSource &source, const Entity &record, const CircuitTitles &onCircuit)
{
    QStringList pieces;
    for (const auto &[key, value] : record.data().items()) {
        if (!isTechnical(key))
            pieces.append(value.is_null() ? QString() : plainText(value));
    }
    pieces.append(derived(source, record, onCircuit));
    pieces.append(titleOfId(source, homeIdOf(source, record)));
    pieces.append(titleOfId(source, record.text("vehicleId")));
    pieces.append(titleOfId(source, record.text("parentId")));
    return pieces.join(u' ');
}

qsizetype kindRank(const QString &kind)
{
    const auto found = std::find(kinds.begin(), kinds.end(), QStringView(kind));
    return found - kinds.begin(); // an unknown kind comes last
}

} // namespace

const SearchTexts::Text &SearchTexts::entry(const EntityPtr &record)
{
    const auto found = _texts.find(record);
    if (found != _texts.end())
        return found->second;
    const CircuitTitles onCircuit = [this](const QString &circuitId) {
        if (!_onCircuit) {
            _onCircuit.emplace();
            for (const EntityPtr &other : _source.entities()) {
                if (other->deleted())
                    continue;
                if (const QString circuit = other->text("circuitId"); !circuit.isEmpty())
                    (*_onCircuit)[circuit].append(titleOf(*other));
            }
        }
        return _onCircuit->value(circuitId);
    };
    Text text;
    text.text = fold(titleOf(*record));
    text.titleLength = text.text.size();
    text.text += u' ' + fold(restOf(_source, *record, onCircuit));
    return _texts.emplace(record, std::move(text)).first->second;
}

const QString &SearchTexts::of(const EntityPtr &record)
{
    return entry(record).text;
}

bool SearchTexts::titleHolds(const EntityPtr &record, const QStringList &words)
{
    const Text &text = entry(record);
    return holdsEvery(QStringView(text.text).first(text.titleLength), words);
}

void SearchTexts::clear()
{
    _texts.clear();
    _onCircuit.reset();
}

QString searchableText(const RecordSource &source, const Entity &record)
{
    const CircuitTitles scan
        = [&source](const QString &circuitId) { return titlesOnCircuit(source, circuitId); };
    return fold(titleOf(record)) + u' ' + fold(restOf(source, record, scan));
}

QStringList derivedWords(const RecordSource &source, const Entity &record)
{
    return derived(source, record,
        [&source](const QString &circuitId) { return titlesOnCircuit(source, circuitId); });
}

std::optional<QString> homeIdOf(const RecordSource &source, const Entity &record, int depth)
{
    if (record.kind() == u"home")
        return record.id();
    if (QString home = record.text("homeId"); !home.isEmpty())
        return home;
    if (depth < 4) {
        for (const char *key : { "parentId", "vehicleId" }) {
            const QString id = record.text(key);
            if (id.isEmpty())
                continue;
            if (const EntityPtr linked = source.find(id))
                return homeIdOf(source, *linked, depth + 1);
        }
    }
    return std::nullopt;
}

QStringList searchWords(const QString &query)
{
    static const QRegularExpression space(u"\\s+"_s);
    return fold(query).split(space, Qt::SkipEmptyParts);
}

bool holdsEvery(QStringView text, const QStringList &words)
{
    for (const QString &word : words) {
        if (!text.contains(word))
            return false;
    }
    return true;
}

QList<EntityPtr> searchRecords(const RecordSource &source, SearchTexts &texts, const QString &query)
{
    const QStringList words = searchWords(query);
    if (words.isEmpty())
        return {};

    struct Candidate {
        bool titleMatch;
        qsizetype kind;
        QString title;
        qsizetype order;
        EntityPtr record;
    };
    std::vector<Candidate> candidates;
    qsizetype order = 0;
    for (const EntityPtr &record : source.entities()) {
        if (record->deleted() || record->kind() == u"household")
            continue;
        if (!holdsEvery(texts.of(record), words))
            continue;
        candidates.push_back({ texts.titleHolds(record, words), kindRank(record->kind()),
            titleOf(*record), order++, record });
    }
    // The list order breaks ties, so the first results are those a stable sort would give.
    const auto before = [](const Candidate &a, const Candidate &b) {
        if (a.titleMatch != b.titleMatch)
            return a.titleMatch;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.title != b.title)
            return a.title < b.title;
        return a.order < b.order;
    };
    const auto end = candidates.begin()
        + std::min<std::ptrdiff_t>(searchLimit, std::ptrdiff_t(candidates.size()));
    std::partial_sort(candidates.begin(), end, candidates.end(), before);

    QList<EntityPtr> result;
    for (auto it = candidates.begin(); it != end; ++it)
        result.append(it->record);
    return result;
}

} // namespace toravel
