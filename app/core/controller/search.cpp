#include "core/controller/search.h"

#include "core/controller/own_text_build.h"
#include "core/data_values.h"
#include "core/queries.h"
#include "core/record_reading.h"
#include "core/vocabulary.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

using reading::mapsAt;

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
    // Asked for every value of every record: a search among the keys sorted by length first,
    // so that most steps compare two lengths and only keys of the same length compare bytes.
    const auto shorterFirst = [](std::string_view a, std::string_view b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    };
    static const auto sorted = [&shorterFirst] {
        auto keys = technicalKeys;
        std::sort(keys.begin(), keys.end(), shorterFirst);
        return keys;
    }();
    return std::binary_search(sorted.begin(), sorted.end(), std::string_view(key), shorterFirst);
}

// The record of that id when it exists and is not deleted.
EntityPtr living(const FindRecord &find, const QString &id)
{
    EntityPtr record = find(id);
    return record && !record->deleted() ? record : nullptr;
}

FindRecord finder(const RecordSource &source)
{
    return [&source](const QString &id) { return source.find(id); };
}

// The titles of the records naming a circuit, given by the caller (an index, or a scan).
using CircuitTitles = std::function<QStringList(const QString &circuitId)>;

QStringList titlesOnCircuit(const RecordSource &source, const QString &circuitId)
{
    QStringList titles;
    for (const EntityPtr &record : source.entities()) {
        if (!record->deleted() && record->text("circuitId") == circuitId)
            titles.append(titleText(*record));
    }
    return titles;
}

// Takes the words a record gets from its kind and coded fields into a list.
class WordList {
public:
    void begin() { _words.append(QString()); }
    void add(QStringView piece) { _words.last() += piece; }
    void addValue(const Json *value)
    {
        if (value != nullptr)
            _words.last() += plainText(*value);
    }
    QStringList take() { return std::move(_words); }

private:
    QStringList _words;
};

// Each word begins with `begin`, then its pieces follow: the text a list of the words would
// hold, without a text made for each.
template <typename Words> void word(Words &words, QStringView text)
{
    words.begin();
    words.add(text);
}

template <typename Words> void labelsOfItems(Words &words, const Json &data, const char *list)
{
    for (const Json &item : dataList(data, list)) {
        if (!item.is_object())
            continue;
        words.begin();
        words.addValue(dataValue(item, "label"));
    }
}

// Each map of the list as its label, a space and its `place`.
template <typename Words>
void labelsWithPlaces(Words &words, const Json &data, const char *list, const char *place)
{
    for (const Json &item : dataList(data, list)) {
        if (!item.is_object())
            continue;
        words.begin();
        words.addValue(dataValue(item, "label"));
        words.add(u" ");
        words.addValue(dataValue(item, place));
    }
}

bool isString(const Json *value, std::string_view text)
{
    return value != nullptr && value->is_string() && value->get_ref<const std::string &>() == text;
}

// The words a record gets from its kind and coded fields alone.
template <typename Words> void ownDerived(Words &words, const Entity &record)
{
    const QString &kind = record.kind();
    const Json &data = record.data();

    if (kind == u"circuit"_s) {
        word(words, deviceLabels().label(record.text("device")));
        if (const QString rating = record.text("rating"); !rating.isEmpty()) {
            word(words, rating);
            words.add(u" A");
        }
        if (const QString sensitivity = record.text("sensitivity"); !sensitivity.isEmpty()) {
            word(words, sensitivity);
            words.add(u" mA");
        }
        word(words, u"tableau électrique");
        labelsWithPlaces(words, data, "loads", "room");
        if (dataFlag(data, "spare"))
            word(words, u"libre non relié réserve");
    }
    if (kind == u"project"_s) {
        word(words, u"travaux");
        word(words, stageLabels().label(record.text("stage")));
    }
    if (kind == u"note"_s) {
        word(words, u"note");
        labelsOfItems(words, data, "checklist");
    }
    if (kind == u"pet"_s) {
        word(words, u"animal");
        if (dataFlag(data, "neutered"))
            word(words, u"stérilisé");
        labelsOfItems(words, data, "todo");
    }
    if (kind == u"person"_s) {
        word(words, u"famille personne santé");
        labelsOfItems(words, data, "todo");
    }
    if (kind == u"plumbing"_s) {
        word(words, pointLabels().label(record.text("point")));
        word(words, u"plomberie");
        word(words, waterLabels().label(record.text("water")));
        labelsWithPlaces(words, data, "outlets", "rooms");
    }
    if (kind == u"plant"_s) {
        word(words, u"jardin");
        for (const auto &[action, months] : reading::careOf(record))
            word(words, careLabels().label(action));
    }
    if (kind == u"vehicle"_s)
        labelsOfItems(words, data, "todo");
    if (kind == u"intervention"_s)
        labelsOfItems(words, data, "items");
    if (isString(dataValue(data, "status"), "check"))
        word(words, u"à vérifier");
}

QStringList ownDerived(const Entity &record)
{
    WordList words;
    ownDerived(words, record);
    return words.take();
}

// The ids of the supplies an appliance names.
QStringList suppliesOf(const Entity &record)
{
    QStringList ids;
    const Json *supplies = dataValue(record.data(), "supplies");
    if (record.kind() != u"equipment"_s || supplies == nullptr || !supplies->is_array())
        return ids;
    for (const Json &reference : *supplies) {
        const QString text = reference.is_null() ? QString() : plainText(reference);
        ids.append(text.section(u'/', 0, 0));
    }
    return ids;
}

// The words a record gets from the records it names: what a circuit feeds, the breaker and
// the supplies of an appliance.
QStringList linkedDerived(
    const FindRecord &find, const Entity &record, const CircuitTitles &onCircuit)
{
    const QString &kind = record.kind();
    QStringList words;
    if (kind == u"circuit"_s)
        words.append(onCircuit(record.id()));
    if (kind == u"equipment"_s || kind == u"plumbing"_s) {
        if (const EntityPtr circuit = living(find, record.text("circuitId")))
            words.append(circuit->text("number") + u" disjoncteur"_s);
    }
    for (const QString &id : suppliesOf(record)) {
        if (const EntityPtr supply = living(find, id))
            words.append(titleText(*supply) + u' ' + waterLabels().label(supply->text("water")));
    }
    return words;
}

// Where the run of ASCII bytes starting at `from` ends: eight bytes at a time, since most of a
// record's text is ASCII and every byte of it is looked at.
std::size_t asciiEnd(std::string_view bytes, std::size_t from)
{
    constexpr quint64 highBits = 0x8080808080808080;
    std::size_t end = from;
    for (quint64 eight = 0; end + sizeof eight <= bytes.size(); end += sizeof eight) {
        std::memcpy(&eight, bytes.data() + end, sizeof eight);
        if ((eight & highBits) != 0)
            break;
    }
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80)
        ++end;
    return end;
}

// The folded form of one UTF-16 code unit that is not ASCII, nor half of a surrogate pair;
// lower-casing maps each code point on its own, so folding unit by unit folds the whole.
const QString &foldedUnit(char16_t unit)
{
    // The accented letters of French are all below 256: looked up without hashing.
    static const std::array<QString, 256> latin1 = [] {
        std::array<QString, 256> folded;
        for (char16_t c = 0; c < 256; ++c)
            folded[c] = fold(QStringView(&c, 1));
        return folded;
    }();
    if (unit < latin1.size())
        return latin1[unit];
    // Own texts are built on worker threads too.
    thread_local QHash<char16_t, QString> cache;
    auto found = cache.constFind(unit);
    if (found == cache.cend())
        found = cache.insert(unit, fold(QStringView(&unit, 1)));
    return *found;
}

char16_t unitOf(QChar c)
{
    return c.unicode();
}
char16_t unitOf(char c)
{
    return static_cast<unsigned char>(c);
}

// Builds a folded text piece by piece, without the intermediate copies of folding the joined
// text: ASCII is lowered on the way and other characters are folded one by one.
class FoldedText {
public:
    FoldedText() = default;

    void add(QStringView piece)
    {
        for (qsizetype i = 0; i < piece.size();) {
            qsizetype end = i;
            while (end < piece.size() && piece[end].unicode() < 0x80)
                ++end;
            if (end > i) {
                appendAscii(piece.sliced(i, end - i));
                i = end;
                continue;
            }
            const QChar c = piece[i];
            if (c.isSurrogate()) {
                const qsizetype length = c.isHighSurrogate() && i + 1 < piece.size() ? 2 : 1;
                append(fold(piece.sliced(i, length)));
                i += length;
            } else {
                append(foldedUnit(c.unicode()));
                ++i;
            }
        }
    }
    void addUtf8(std::string_view piece)
    {
        for (std::size_t i = 0; i < piece.size();) {
            std::size_t end = asciiEnd(piece, i);
            if (end > i) {
                appendAscii(piece.substr(i, end - i));
                i = end;
                continue;
            }
            while (end < piece.size() && static_cast<unsigned char>(piece[end]) >= 0x80)
                ++end;
            if (addTwoByteRun(piece.substr(i, end - i))) {
                i = end;
                continue;
            }
            const QByteArrayView run(piece.data() + i, qsizetype(end - i));
            _decoded.resize(_decoder.requiredSpace(run.size()));
            const QChar *last = _decoder.appendToBuffer(_decoded.data(), run);
            add(QStringView(_decoded.data(), last - _decoded.data()));
            i = end;
        }
    }
    // A run of characters between U+0080 and U+00FF, each two bytes (lead 0xC2 or 0xC3, then
    // a continuation byte), as nearly every accented run of French is: read straight, where
    // the decoder's set-up costs more than the run. False, adding nothing, for any other run.
    bool addTwoByteRun(std::string_view run)
    {
        if (run.size() % 2 != 0)
            return false;
        for (std::size_t k = 0; k < run.size(); k += 2) {
            const auto lead = static_cast<unsigned char>(run[k]);
            const auto next = static_cast<unsigned char>(run[k + 1]);
            if ((lead != 0xC2 && lead != 0xC3) || (next & 0xC0) != 0x80)
                return false;
        }
        for (std::size_t k = 0; k < run.size(); k += 2) {
            const auto lead = static_cast<unsigned char>(run[k]);
            const auto next = static_cast<unsigned char>(run[k + 1]);
            append(foldedUnit(char16_t(((lead & 0x1F) << 6) | (next & 0x3F))));
        }
        return true;
    }
    // Text already folded.
    void addFolded(const QString &piece) { append(piece); }
    void space() { _text.append(u' '); }
    // A word the record gets from its kind and coded fields: after a space.
    void begin() { space(); }
    // A data value as its plain text would read.
    void addValue(const Json *value)
    {
        if (value == nullptr)
            return;
        if (value->is_string())
            addUtf8(value->get_ref<const std::string &>());
        else
            add(plainText(*value));
    }
    qsizetype size() const { return _text.size(); }
    // Made at its length in one allocation: ten thousand texts are kept and scanned side by
    // side, and growing then trimming each one costs more than building it.
    QString take() const
    {
        return QString(reinterpret_cast<const QChar *>(_text.constData()), _text.size());
    }
    // In the compact form the texts kept for every record take.
    FoldedSearchText takeCompact() const
    {
        return FoldedSearchText(QStringView(_text.constData(), _text.size()),
            _wide ? FoldedSearchText::Width::Wide : FoldedSearchText::Width::OneByte);
    }

private:
    template <typename Ascii> void appendAscii(Ascii run)
    {
        const qsizetype start = _text.size();
        _text.resize(start + qsizetype(run.size()));
        char16_t *out = _text.data() + start;
        for (std::size_t k = 0; k < std::size_t(run.size()); ++k) {
            const char16_t c = unitOf(run[k]);
            out[k] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        }
    }

    void append(const QString &piece)
    {
        // Every unit beyond ASCII comes through here: noted on the way, the kept form is known
        // without looking at the whole text again.
        _wide = _wide || std::any_of(piece.cbegin(), piece.cend(), [](QChar c) {
            return c.unicode() >= 0x100;
        });
        _text.append(reinterpret_cast<const char16_t *>(piece.constData()), piece.size());
    }

    // On the stack: most texts are a few hundred characters.
    QVarLengthArray<char16_t, 1024> _text;
    // A unit of the text does not fit in one byte.
    bool _wide = false;
    // Each run decoded on its own, as QString::fromUtf8 would, into a buffer kept for the next.
    QStringDecoder _decoder { QStringDecoder::Utf8, QStringDecoder::Flag::Stateless };
    QVarLengthArray<QChar, 64> _decoded;
};

// The folded title of the record of that id, deleted or not; empty when there is none.
using FoldedTitle = std::function<QString(const QString &id)>;

QString foldedTitleOf(const FindRecord &find, const QString &id)
{
    const EntityPtr record = id.isEmpty() ? nullptr : find(id);
    if (!record)
        return {};
    // Folded as the record's own title is, without the copies of folding the whole at once.
    FoldedText folded;
    folded.add(titleText(*record));
    return folded.take();
}

// The values of a record naming others, picked up on the way through its data; null for one
// absent or null.
struct LinkValues {
    const Json *home = nullptr;
    const Json *vehicle = nullptr;
    const Json *parent = nullptr;
    const Json *circuit = nullptr;
    const Json *supplies = nullptr;

    void note(std::string_view key, const Json &value)
    {
        const Json **slot = key == "homeId" ? &home
            : key == "vehicleId"            ? &vehicle
            : key == "parentId"             ? &parent
            : key == "circuitId"            ? &circuit
            : key == "supplies"             ? &supplies
                                            : nullptr;
        if (slot != nullptr && !value.is_null())
            *slot = &value;
    }
};

// The record's own text: its title, then each readable value and derived word after a space;
// `links`, when given, gets the values naming others. Returns the length of the folded title.
qsizetype addOwn(FoldedText &text, const Entity &record, LinkValues *links = nullptr)
{
    // Most titles are short texts: folded straight from the record's UTF-8, as its value would
    // be, without the text `titleText` makes of it; a circuit's title may be rewritten.
    const Json *title = dataValue(record.data(), "title");
    if (title == nullptr && record.kind() != u"circuit"_s) {
        // No title: an empty one.
    } else if (title != nullptr && title->is_string() && record.kind() != u"circuit"_s
        && qsizetype(title->get_ref<const std::string &>().size()) <= titleTextLength) {
        // No longer in UTF-16 than in UTF-8: never cut.
        text.addUtf8(title->get_ref<const std::string &>());
    } else {
        text.add(titleText(record));
    }
    const qsizetype titleLength = text.size();
    for (const auto &[key, value] : record.data().items()) {
        if (isTechnical(key)) {
            if (links != nullptr)
                links->note(key, value);
            continue;
        }
        text.space();
        if (value.is_string())
            text.addUtf8(value.get_ref<const std::string &>());
        else if (!value.is_null())
            text.add(plainText(value));
    }
    ownDerived(text, record);
    return titleLength;
}

// The words from the records it names, each after a space.
void addLinked(FoldedText &text, const FindRecord &find, const Entity &record,
    const CircuitTitles &onCircuit, const FoldedTitle &titleOfId)
{
    for (const QString &word : linkedDerived(find, record, onCircuit)) {
        text.space();
        text.add(word);
    }
    for (const QString &id : { homeIdOf(find, record).value_or(QString()), record.text("vehicleId"),
             record.text("parentId") }) {
        text.space();
        if (!id.isEmpty())
            text.addFolded(titleOfId(id));
    }
}

std::size_t idHash(QStringView id)
{
    return qHash(id);
}

// The hash of a text of UTF-8 `bytes`, as idHash gives it for the text decoded; an id is short
// ASCII, widened on the stack where the decoding would make a text of it.
std::size_t idHashOfUtf8(std::string_view bytes)
{
    constexpr std::size_t shortId = 128;
    if (bytes.size() <= shortId) {
        std::array<char16_t, shortId> units;
        bool ascii = true;
        for (std::size_t i = 0; i < bytes.size() && ascii; ++i) {
            units[i] = static_cast<unsigned char>(bytes[i]);
            ascii = units[i] < 0x80;
        }
        if (ascii)
            return idHash(QStringView(units.data(), qsizetype(bytes.size())));
    }
    return idHash(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
}

// The hash of the plain text of a data value (null when absent or null), as
// `idHash(record.text(key))` gives it; none when that text is empty.
std::optional<std::size_t> linkHash(const Json *value)
{
    if (value == nullptr)
        return std::nullopt;
    if (value->is_string()) {
        const std::string &text = value->get_ref<const std::string &>();
        if (text.empty())
            return std::nullopt;
        return idHashOfUtf8(text);
    }
    const QString text = plainText(*value);
    if (text.isEmpty())
        return std::nullopt;
    return idHash(text);
}

// The hashes of the ids of the supplies an appliance names, as suppliesOf gives them.
QVarLengthArray<std::size_t, 4> supplyHashes(const Entity &record, const Json *supplies)
{
    QVarLengthArray<std::size_t, 4> hashes;
    if (record.kind() != u"equipment"_s || supplies == nullptr || !supplies->is_array())
        return hashes;
    for (const Json &reference : *supplies) {
        if (reference.is_string()) {
            const std::string_view text = reference.get_ref<const std::string &>();
            hashes.push_back(idHashOfUtf8(text.substr(0, text.find('/'))));
        } else {
            const QString text = reference.is_null() ? QString() : plainText(reference);
            hashes.push_back(idHash(text.section(u'/', 0, 0)));
        }
    }
    return hashes;
}

// A set of ids by their hashes, answering "perhaps" or "no": a search asks it once per record,
// where a hash set of the ids themselves would hash each id again. Most answers come from two
// bits per id; those the bits let through are checked against the hashes themselves, so that a
// "perhaps" is rare and the words the record gets from others are read only then.
class IdFilter {
public:
    void add(std::size_t hash)
    {
        if (_bits.empty())
            _bits.assign(words, 0);
        set(hash);
        set(hash >> 32);
        _hashes.push_back(hash);
        _sorted = false;
    }
    bool mayHold(std::size_t hash)
    {
        if (_bits.empty() || !isSet(hash) || !isSet(hash >> 32))
            return false;
        if (!_sorted) {
            std::sort(_hashes.begin(), _hashes.end());
            _sorted = true;
        }
        return std::binary_search(_hashes.cbegin(), _hashes.cend(), hash);
    }
    bool empty() const { return _bits.empty(); }

private:
    // 16 KiB: a search asks it for most records, so it stays in the fastest cache.
    static constexpr std::size_t words = std::size_t(1) << 11;
    void set(std::size_t hash) { _bits[(hash >> 6) & (words - 1)] |= quint64(1) << (hash & 63); }
    bool isSet(std::size_t hash) const
    {
        return (_bits[(hash >> 6) & (words - 1)] >> (hash & 63)) & 1;
    }
    std::vector<quint64> _bits;
    std::vector<std::size_t> _hashes;
    bool _sorted = true;
};

// The record that `kept` points to is `record`, alive: told without the atomic counts of
// locking it.
bool sameObject(const std::weak_ptr<const Entity> &kept, const EntityPtr &record)
{
    return !kept.owner_before(record) && !record.owner_before(kept);
}

// Fewer missing own texts than this are not worth the workers' start.
constexpr std::size_t fewTexts = 64;

qsizetype kindRank(const QString &kind)
{
    const auto found = std::find(kinds.begin(), kinds.end(), QStringView(kind));
    return found - kinds.begin(); // an unknown kind comes last
}

} // namespace

OwnSearchTextPtr ownSearchText(const Entity &record)
{
    auto own = std::make_shared<OwnSearchText>();
    FoldedText folded;
    LinkValues links;
    own->titleLength = addOwn(folded, record, &links);
    own->text = folded.takeCompact();
    own->idHash = idHash(record.id());
    const std::optional<std::size_t> home = linkHash(links.home);
    const std::optional<std::size_t> vehicle = linkHash(links.vehicle);
    const std::optional<std::size_t> parent = linkHash(links.parent);
    for (const std::optional<std::size_t> &link : { home, vehicle, parent }) {
        if (link)
            own->linkHashes.push_back(*link);
    }
    own->homeThroughLinks = record.kind() != u"home"_s && !home && (vehicle || parent);
    const std::optional<std::size_t> circuit = linkHash(links.circuit);
    if ((record.kind() == u"equipment"_s || record.kind() == u"plumbing"_s) && circuit) {
        own->linkHashes.push_back(*circuit);
        own->onCircuit = true;
    }
    for (const std::size_t supply : supplyHashes(record, links.supplies)) {
        own->linkHashes.push_back(supply);
        own->supplied = true;
    }
    own->isCircuit = record.kind() == u"circuit"_s;
    if (!record.deleted() && circuit)
        own->circuitHash = *circuit;
    return own;
}

SearchTexts::Text SearchTexts::build(const Entity &record)
{
    Text built;
    // Every id looked up is noted, found or not: a record added under it later changes the text
    // as much as one changed or deleted.
    // Each id is kept as the record found or the title kept holds it, so that the many texts
    // naming one home share its id instead of each holding a copy read from its own data.
    const FindRecord find = [this, &built](const QString &id) -> EntityPtr {
        if (id.isEmpty())
            return nullptr;
        EntityPtr found = _source.find(id);
        built.reads.append(found ? found->id() : id);
        return found;
    };
    const CircuitTitles onCircuit = [this, &built](const QString &circuitId) {
        built.readsNaming = true;
        if (!_onCircuit) {
            _onCircuit.emplace();
            const QList<EntityPtr> &records = _source.entities();
            for (qsizetype i = 0; i < records.size(); ++i) {
                if (records[i]->deleted())
                    continue;
                if (const QString circuit = records[i]->text("circuitId"); !circuit.isEmpty())
                    (*_onCircuit)[circuit].push_back({ i, records[i] });
            }
        }
        QStringList titles;
        for (const Naming &naming : _onCircuit->value(circuitId))
            titles.append(titleText(*naming.record));
        return titles;
    };
    const FoldedTitle titleOfId = [this, &built](const QString &id) {
        auto found = _titles.constFind(id);
        if (found == _titles.cend())
            found = _titles.insert(id, foldedTitleOf(finder(_source), id));
        built.reads.append(found.key());
        return *found;
    };
    FoldedText folded;
    addLinked(folded, find, record, onCircuit, titleOfId);
    built.text = folded.take();
    return built;
}

SearchTexts::~SearchTexts()
{
    stopBuildingAside();
}

void SearchTexts::align()
{
    const qsizetype count = _source.entities().size();
    if (qsizetype(_texts.size()) == count && qsizetype(_own.size()) == count)
        return;
    stopBuildingAside();
    _texts.assign(std::size_t(count), std::nullopt);
    _own.assign(std::size_t(count), nullptr);
    _ownBuilt = 0;
    _nextMissing = 0;
    _positions.reset();
}

const SearchTexts::Text &SearchTexts::entryAt(qsizetype position)
{
    align();
    std::optional<Text> &text = _texts[std::size_t(position)];
    if (!text)
        text = build(*_source.entities()[position]);
    return *text;
}

const QString &SearchTexts::linkedAt(qsizetype position)
{
    return entryAt(position).text;
}

const OwnSearchText &SearchTexts::ownAt(qsizetype position)
{
    align();
    OwnSearchTextPtr &own = _own[std::size_t(position)];
    if (!own) {
        const EntityPtr &record = _source.entities()[position];
        own = ownSearchText(*record);
        ++_ownBuilt;
    }
    return *own;
}

const std::vector<OwnSearchTextPtr> &SearchTexts::allOwn()
{
    align();
    if (_aside) {
        _aside->finish();
        takeBuiltAside();
    }
    if (_ownBuilt < qsizetype(_own.size())) {
        for (qsizetype i = 0; i < qsizetype(_own.size()); ++i)
            ownAt(i);
    }
    return _own;
}

QString SearchTexts::of(const EntityPtr &record)
{
    align();
    if (!_positions) {
        _positions.emplace();
        const QList<EntityPtr> &records = _source.entities();
        _positions->reserve(records.size());
        for (qsizetype i = 0; i < records.size(); ++i)
            _positions->insert(records[i].get(), i);
    }
    const auto found = _positions->constFind(record.get());
    if (found != _positions->cend())
        return ownAt(*found).text.toString() + linkedAt(*found);
    const auto kept = _kept.constFind(record.get());
    const OwnSearchTextPtr own = kept != _kept.cend() && kept->record.lock() == record
        ? kept->text
        : ownSearchText(*record);
    return own->text.toString() + build(*record).text;
}

void SearchTexts::listReplaced(const QList<EntityPtr> &previous)
{
    stopBuildingAside();
    const QList<EntityPtr> &records = _source.entities();
    // The own texts follow their records, whatever list they were in before: those of the list
    // replaced join the others here, rather than one by one as they are built, which is while
    // the user waits for a search.
    if (_own.size() == std::size_t(previous.size())) {
        for (qsizetype j = 0; j < previous.size(); ++j) {
            const OwnSearchTextPtr &own = _own[std::size_t(j)];
            if (!own)
                continue;
            const auto kept = _kept.constFind(previous[j].get());
            if (kept == _kept.cend() || kept->text != own)
                _kept.insert(previous[j].get(), { previous[j], own });
        }
    }
    _kept.removeIf([](const auto &entry) { return entry.value().record.expired(); });
    _own.assign(std::size_t(records.size()), nullptr);
    _ownBuilt = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const auto kept = _kept.constFind(records[i].get());
        if (kept != _kept.cend() && sameObject(kept->record, records[i])) {
            _own[std::size_t(i)] = kept->text;
            ++_ownBuilt;
        }
    }
    std::vector<std::optional<Text>> old = std::move(_texts);
    _texts.assign(std::size_t(records.size()), std::nullopt);
    _nextMissing = 0;
    _positions.reset();
    if (old.size() != std::size_t(previous.size()) || previous.isEmpty() || records.isEmpty()) {
        // Nothing was built for that list, or it was replaced without a word, or nothing of
        // it stays (the first read, a closing).
        _titles.clear();
        _onCircuit.reset();
        return;
    }

    // Where each record of the new list stood in the previous one, when it is the very same
    // object. Rows mostly keep their order: follow it, and look an object up only when a record
    // was added, moved or removed.
    std::vector<qsizetype> from(std::size_t(records.size()), -1);
    std::vector<bool> kept(std::size_t(previous.size()), false);
    std::optional<QHash<const Entity *, qsizetype>> byObject;
    qsizetype next = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Entity *record = records[i].get();
        qsizetype found = -1;
        if (next < previous.size() && previous[next].get() == record) {
            found = next;
        } else {
            if (!byObject) {
                byObject.emplace();
                byObject->reserve(previous.size());
                for (qsizetype j = 0; j < previous.size(); ++j)
                    byObject->insert(previous[j].get(), j);
            }
            found = byObject->value(record, -1);
        }
        if (found < 0)
            continue;
        from[std::size_t(i)] = found;
        kept[std::size_t(found)] = true;
        next = found + 1;
    }

    // The ids of the records added, changed or gone, and the circuits they name or named.
    QSet<QString> changed;
    QSet<QString> circuits;
    const auto note = [&](const Entity &record) {
        changed.insert(record.id());
        if (const QString circuit = record.text("circuitId"); !circuit.isEmpty())
            circuits.insert(circuit);
    };
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (from[std::size_t(i)] < 0)
            note(*records[i]);
    }
    for (qsizetype j = 0; j < previous.size(); ++j) {
        if (!kept[std::size_t(j)])
            note(*previous[j]);
    }

    for (qsizetype i = 0; i < records.size(); ++i) {
        const qsizetype j = from[std::size_t(i)];
        if (j < 0 || !old[std::size_t(j)])
            continue;
        Text &text = *old[std::size_t(j)];
        if (!changed.isEmpty()) {
            if (text.readsNaming && circuits.contains(records[i]->id()))
                continue;
            if (std::any_of(text.reads.cbegin(), text.reads.cend(),
                    [&changed](const QString &id) { return changed.contains(id); }))
                continue;
        }
        _texts[std::size_t(i)] = std::move(text);
    }
    for (const QString &id : std::as_const(changed))
        _titles.remove(id);
    if (_onCircuit && !changed.isEmpty())
        renumberNaming(from, circuits);
}

void SearchTexts::renumberNaming(const std::vector<qsizetype> &from, const QSet<QString> &circuits)
{
    const QList<EntityPtr> &records = _source.entities();
    // Where each record of the previous list now stands, or -1 for one changed or gone.
    qsizetype previousCount = 0;
    for (const qsizetype j : from)
        previousCount = std::max(previousCount, j + 1);
    for (const auto &namings : std::as_const(*_onCircuit)) {
        for (const Naming &naming : namings)
            previousCount = std::max(previousCount, naming.position + 1);
    }
    std::vector<qsizetype> to(std::size_t(previousCount), -1);
    for (qsizetype i = 0; i < qsizetype(from.size()); ++i) {
        if (from[std::size_t(i)] >= 0)
            to[std::size_t(from[std::size_t(i)])] = i;
    }
    for (auto &namings : *_onCircuit) {
        std::erase_if(namings, [&to](Naming &naming) {
            naming.position = to[std::size_t(naming.position)];
            return naming.position < 0;
        });
    }
    // The records added or changed that name a circuit take their place among the others.
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (from[std::size_t(i)] >= 0 || records[i]->deleted())
            continue;
        if (const QString circuit = records[i]->text("circuitId"); !circuit.isEmpty())
            (*_onCircuit)[circuit].push_back({ i, records[i] });
    }
    for (const QString &circuit : circuits) {
        const auto found = _onCircuit->find(circuit);
        if (found != _onCircuit->end())
            std::sort(found->begin(), found->end(),
                [](const Naming &a, const Naming &b) { return a.position < b.position; });
    }
}

void SearchTexts::buildAside(QThreadPool &pool, int workers)
{
    align();
    stopBuildingAside();
    std::vector<EntityPtr> missing;
    const QList<EntityPtr> &records = _source.entities();
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!_own[std::size_t(i)]) {
            missing.push_back(records[i]);
            _asidePositions.push_back(i);
        }
    }
    // A few texts (after a save) are built here sooner than a worker starts.
    if (missing.size() < fewTexts) {
        _asidePositions.clear();
        return;
    }
    _aside = std::make_shared<OwnTextBuild>(std::move(missing));
    OwnTextBuild::start(_aside, pool, workers);
}

bool SearchTexts::tookBuiltAside()
{
    align();
    if (!_aside)
        return true;
    if (!_aside->done())
        return false;
    takeBuiltAside();
    return true;
}

QFuture<void> SearchTexts::builtAside() const
{
    return _aside ? _aside->finished() : QtFuture::makeReadyFuture();
}

void SearchTexts::takeBuiltAside()
{
    const std::shared_ptr<OwnTextBuild> aside = std::exchange(_aside, nullptr);
    const std::vector<qsizetype> positions = std::exchange(_asidePositions, {});
    const QList<EntityPtr> &records = _source.entities();
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const qsizetype i = positions[k];
        const EntityPtr &record = aside->records()[k];
        // A text built here meanwhile stays; a list replaced without a word is not followed.
        if (i >= qsizetype(_own.size()) || _own[std::size_t(i)] || records[i] != record)
            continue;
        _own[std::size_t(i)] = aside->texts()[k];
        ++_ownBuilt;
    }
}

void SearchTexts::stopBuildingAside()
{
    if (_aside)
        _aside->stop();
    _aside.reset();
    _asidePositions.clear();
}

bool SearchTexts::buildMissing(const QDeadlineTimer &deadline)
{
    align();
    const qsizetype count = qsizetype(_own.size());
    bool first = true;
    while (_nextMissing < count) {
        if (!_own[std::size_t(_nextMissing)]) {
            if (!first && deadline.hasExpired())
                return false;
            ownAt(_nextMissing);
            first = false;
        }
        ++_nextMissing;
    }
    return true;
}

bool SearchTexts::complete() const
{
    return qsizetype(_own.size()) == _source.entities().size()
        && _ownBuilt == _source.entities().size();
}

void SearchTexts::clear()
{
    stopBuildingAside();
    _kept.clear();
    _own.clear();
    _ownBuilt = 0;
    _texts.clear();
    _nextMissing = 0;
    _positions.reset();
    _titles.clear();
    _onCircuit.reset();
}

QString searchableText(const RecordSource &source, const Entity &record)
{
    const CircuitTitles scan
        = [&source](const QString &circuitId) { return titlesOnCircuit(source, circuitId); };
    const FindRecord find = finder(source);
    FoldedText folded;
    addOwn(folded, record);
    addLinked(
        folded, find, record, scan, [&find](const QString &id) { return foldedTitleOf(find, id); });
    return folded.take();
}

QStringList derivedWords(const RecordSource &source, const Entity &record)
{
    return ownDerived(record)
        + linkedDerived(finder(source), record,
            [&source](const QString &circuitId) { return titlesOnCircuit(source, circuitId); });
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
    const QList<EntityPtr> &records = source.entities();
    const qsizetype count = records.size();

    // A word a record's own text lacks can only come from a record it names: a title, a
    // circuit's number, a supply's title (all in that record's own text), the water of a
    // supply, or "disjoncteur". The records holding the first word in their own text are noted
    // first, so that the words from others are read only for records naming one of them; the
    // other words are looked for only in the records holding the first.
    const QString &first = words.front();
    const std::vector<SearchWord> kept = searchWordsOf(words);
    const std::vector<OwnSearchTextPtr> &owns = texts.allOwn();
    std::vector<bool> holdsFirst(std::size_t(count), false);
    IdFilter holders;
    IdFilter namedCircuits;
    // The records lacking the first word that name others, with what they name, side by side
    // for the second look.
    struct Naming {
        qsizetype position;
        const OwnSearchText *own;
    };
    std::vector<Naming> naming;
    naming.reserve(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const OwnSearchText &own = *owns[std::size_t(i)];
        if (!own.text.contains(kept.front())) {
            if (!own.linkHashes.isEmpty() || own.isCircuit)
                naming.push_back({ i, &own });
            continue;
        }
        holdsFirst[std::size_t(i)] = true;
        holders.add(own.idHash);
        if (own.circuitHash)
            namedCircuits.add(*own.circuitHash);
    }
    const bool inBreaker = u"disjoncteur"_s.contains(first);
    const bool inWater = std::any_of(waterLabels().begin(), waterLabels().end(),
        [&first](const Labelled &row) { return fold(row.label).contains(first); });
    for (const Naming &record : naming) {
        const OwnSearchText &own = *record.own;
        const bool mayGet = (own.homeThroughLinks && !holders.empty())
            || std::any_of(own.linkHashes.cbegin(), own.linkHashes.cend(),
                [&holders](std::size_t hash) { return holders.mayHold(hash); })
            || (own.onCircuit && inBreaker) || (own.supplied && inWater)
            || (own.isCircuit && namedCircuits.mayHold(own.idHash));
        if (mayGet && texts.linkedAt(record.position).contains(first))
            holdsFirst[std::size_t(record.position)] = true;
    }

    struct Candidate {
        bool titleMatch;
        qsizetype kind;
        QString title;
        qsizetype order;
        EntityPtr record;
    };
    std::vector<Candidate> candidates;
    for (qsizetype i = 0; i < count; ++i) {
        // Most records fail here: the record itself is looked at only once its texts hold the
        // first word.
        if (!holdsFirst[std::size_t(i)])
            continue;
        const OwnSearchText &own = *owns[std::size_t(i)];
        const EntityPtr &record = records[i];
        if (record->deleted() || record->kind() == u"household"_s)
            continue;
        const bool holdsRest
            = std::all_of(kept.cbegin() + 1, kept.cend(), [&](const SearchWord &word) {
                  return own.text.contains(word) || texts.linkedAt(i).contains(word.text);
              });
        if (!holdsRest)
            continue;
        const bool titleMatch = std::all_of(kept.cbegin(), kept.cend(),
            [&own](const SearchWord &word) { return own.text.contains(word, own.titleLength); });
        candidates.push_back(
            { titleMatch, kindRank(record->kind()), titleText(*record), i, record });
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
