/*
 * Reads and converts the JSON data of notes, and merges two edited versions of a note against
 * their common base. A note holds either a text or a checklist, and `switchMode` turns one into
 * the other. `mergeNotes` settles each key with `pick`, while checklists go through `mergeBoxes`,
 * which matches boxes by id. A conflict raises `Clash`, which abandons the entire merge, so no
 * half-merged note is returned. `joinedWith` sits on top and falls back to the local edit when
 * merging is impossible.
 */
#include "core/notes.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace toravel {

namespace {

using namespace Qt::StringLiterals;

// Thrown when both sides changed one value differently; never leaves this file.
struct Clash { };

std::string toStd(const QString &text)
{
    return text.toStdString();
}

// A value "as text": absent and null read as the empty text.
QString textAt(const Json &map, const char *key)
{
    if (!map.is_object())
        return {};
    const auto found = map.find(key);
    return found == map.end() || found->is_null() ? QString() : plainText(*found);
}

// The first `limit` code units, one fewer when the cut would split a surrogate pair.
QString cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype length = limit;
    // Cutting after a high surrogate would leave half a character, which has no valid UTF-8 form
    // once converted for JSON.
    if (length > 0 && text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

bool isBullet(QChar c)
{
    return c == u'-' || c == u'\u2022' || c == u'*' || c == u'\u2713';
}

// The line trimmed, stripped of its leading run of bullet marks, trimmed again.
QString labelOfLine(const QString &trimmed)
{
    qsizetype at = 0;
    // Marks may be separated by spaces, so "- * milk" yields "milk"; a line made of marks alone
    // yields an empty label.
    while (at < trimmed.size() && isBullet(trimmed[at])) {
        ++at;
        while (at < trimmed.size() && trimmed[at].isSpace())
            ++at;
    }
    return trimmed.mid(at).trimmed();
}

std::string jsonText(const Json &value)
{
    // By default the library throws on invalid UTF-8 when dumping; replacing the bad bytes keeps
    // the comparison in `pick` from ending in an exception `mergeNotes` does not catch.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One value of three versions: the side that changed it wins; both changing it alike agree.
Json pick(const Json &base, const Json &local, const Json &remote)
{
    // Values are compared by their printed form, so key order counts and 1 differs from 1.0. With
    // base "a", local "a" and remote "b" the result is "b"; a side that removed the key takes part
    // as null, so a removal can win too.
    const std::string baseText = jsonText(base);
    const std::string localText = jsonText(local);
    const std::string remoteText = jsonText(remote);
    if (localText == baseText)
        return remote;
    if (remoteText == baseText)
        return local;
    if (localText == remoteText)
        return local;
    throw Clash();
}

Json valueAt(const Json &map, const char *key)
{
    const auto found = map.find(key);
    // A missing key becomes null, which makes absent and null equal in the comparison.
    return found == map.end() ? Json() : *found;
}

// One side's boxes by id, in the side's order; a repeated id keeps its first place and takes
// the later box.
struct Side {
    std::vector<QString> order;
    QHash<QString, Box> boxes;

    explicit Side(const Json &data)
    {
        for (Box &box : boxesOf(data)) {
            if (!boxes.contains(box.id))
                order.push_back(box.id);
            boxes.insert(box.id, std::move(box));
        }
    }

    const Box *find(const QString &id) const
    {
        const auto found = boxes.constFind(id);
        return found == boxes.constEnd() ? nullptr : &*found;
    }
};

std::vector<Box> mergeBoxes(const Json &baseData, const Json &localData, const Json &remoteData)
{
    // The three sides stay constant for the whole merge, so the pointers `find` returns into their
    // tables remain valid.
    const Side base(baseData);
    const Side local(localData);
    const Side remote(remoteData);

    // The remote order, with boxes added locally placed after their local predecessor.
    std::vector<QString> order = remote.order;
    const auto holds = [&](const QString &id) {
        return std::find(order.begin(), order.end(), id) != order.end();
    };
    std::optional<QString> previous;
    for (const QString &id : local.order) {
        // An id that the base knows but the remote order lacks was removed remotely; it is not put
        // back here but considered after the main loop.
        if (!holds(id) && !base.find(id)) {
            auto at = order.begin();
            // The predecessor is recorded only once it is in the order, so this search succeeds
            // and stepping past it is valid. With remote A, B and local A, X, B the result is A,
            // X, B; a new box with no predecessor goes first.
            if (previous)
                at = std::find(order.begin(), order.end(), *previous) + 1;
            order.insert(at, id);
        }
        if (holds(id))
            previous = id;
    }

    std::vector<Box> merged;
    for (const QString &id : order) {
        const Box *b = base.find(id);
        const Box *l = local.find(id);
        const Box *r = remote.find(id);
        // A box unknown to the base is new. If both sides hold that id, the remote box is taken.
        if (!b) {
            merged.push_back(r ? *r : *l);
        } else if (!l) {
            // Removed locally: a remote change survives the removal.
            if (r && *r != *b)
                merged.push_back(*r);
        } else if (r) {
            // Labels changed differently on both sides throw here and end the merge of the note.
            const Json label = pick(toStd(b->label), toStd(l->label), toStd(r->label));
            // A tick has two states, so two sides that both changed it agree: the local value is
            // taken if it moved away from the base, otherwise the remote one.
            merged.push_back({ .done = l->done != b->done ? l->done : r->done,
                .id = id,
                .label = QString::fromStdString(label.get<std::string>()) });
        }
    }
    // Removed remotely but changed locally: kept, at the end.
    for (const QString &id : local.order) {
        if (holds(id))
            continue;
        const Box *b = base.find(id);
        const Box *l = local.find(id);
        // A box left untouched locally stays removed.
        if (b && *l != *b)
            merged.push_back(*l);
    }
    return merged;
}

bool isNote(const Json &map)
{
    const auto kind = map.find("kind");
    return kind != map.end() && kind->is_string() && *kind == "note";
}

bool isDeleted(const Json &map)
{
    const auto deleted = map.find("deleted");
    return deleted != map.end() && deleted->is_boolean() && deleted->get<bool>();
}

// A "data" the merge can read: a map whose "checklist", when present, is a list.
const Json *readableData(const Json &map)
{
    const auto data = map.find("data");
    if (data == map.end() || !data->is_object())
        return nullptr;
    const auto checklist = data->find("checklist");
    if (checklist != data->end() && !checklist->is_null() && !checklist->is_array())
        return nullptr;
    // The pointer refers into the given map, which must outlive its use.
    return &*data;
}

bool hasChecklist(const Json &data)
{
    const auto checklist = data.find("checklist");
    return checklist != data.end() && !checklist->is_null();
}

} // namespace

std::vector<Box> boxesOf(const Json &data)
{
    std::vector<Box> boxes;
    if (!data.is_object())
        return boxes;
    const auto checklist = data.find("checklist");
    if (checklist == data.end() || !checklist->is_array())
        return boxes;
    for (const Json &element : *checklist) {
        if (!element.is_object())
            continue;
        const auto done = element.find("done");
        // A box counts as done only when the value is the boolean true; a missing value or another
        // type reads as not done.
        boxes.push_back({ .done = done != element.end() && done->is_boolean() && done->get<bool>(),
            .id = textAt(element, "id"),
            .label = textAt(element, "label") });
    }
    return boxes;
}

qsizetype openBoxCount(const Json &data)
{
    if (!data.is_object())
        return 0;
    const auto checklist = data.find("checklist");
    if (checklist == data.end() || !checklist->is_array())
        return 0;
    // Applies the same rule as `boxesOf` without building the boxes: an element that is not an
    // object is ignored, and one without a boolean true is open.
    return std::count_if(checklist->begin(), checklist->end(), [](const Json &element) {
        if (!element.is_object())
            return false;
        const auto done = element.find("done");
        return !(done != element.end() && done->is_boolean() && done->get<bool>());
    });
}

Json boxesData(const std::vector<Box> &boxes)
{
    Json list = Json::array();
    for (const Box &box : boxes) {
        Json map { { "id", toStd(box.id) }, { "label", toStd(box.label) } };
        // The key is left out for an open box, which reads back as not done.
        if (box.done)
            map["done"] = true;
        list.push_back(std::move(map));
    }
    return list;
}

Json switchMode(Json data, QStringView mode)
{
    if (!data.is_object())
        data = Json::object();
    const auto stored = data.find("mode");
    // A note without a mode counts as text, so asking for "text" returns its data unchanged.
    const QString current
        = stored == data.end() || stored->is_null() ? u"text"_s : plainText(*stored);
    if (current == mode)
        return data;

    // The old content is still read from `data` while `result` receives the new form, so one map
    // would not do.
    Json result = data;
    result["mode"] = mode.toString().toStdString();
    if (mode != u"list") {
        QStringList lines;
        // The check mark carries the done state into the text: a ticked "milk" becomes "✓ milk",
        // which the opposite switch turns back into a ticked box labelled "milk".
        for (const Box &box : boxesOf(data))
            lines.append(box.done ? u"\u2713 "_s + box.label : box.label);
        result["text"] = toStd(lines.join(u'\n'));
        result.erase("checklist");
        return result;
    }

    std::vector<Box> boxes;
    // Each nonblank line becomes a box with a fresh id, so ids do not survive a trip through text.
    // Lines holding bullets alone vanish, and labels stop at 180 code units.
    const QStringList lines = textAt(data, "text").split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        const QString label = labelOfLine(trimmed);
        if (label.isEmpty())
            continue;
        boxes.push_back(
            { .done = trimmed.startsWith(u'\u2713'), .id = newBoxId(), .label = cut(label, 180) });
    }
    result["checklist"] = boxesData(boxes);
    result.erase("text");
    return result;
}

QString noteTitle(const Json &data)
{
    const QString typed = textAt(data, "title").trimmed();
    if (!typed.isEmpty())
        return typed;

    QString candidate;
    // Only the first box is considered: if its label is empty the title is "Note", even when later
    // boxes have text. In a text note, blank leading lines are skipped.
    if (textAt(data, "mode") == u"list") {
        const std::vector<Box> boxes = boxesOf(data);
        if (!boxes.empty())
            candidate = boxes.front().label;
    } else {
        const QStringList lines = textAt(data, "text").split(u'\n');
        for (const QString &line : lines) {
            if (!line.trimmed().isEmpty()) {
                candidate = line.trimmed();
                break;
            }
        }
    }
    if (candidate.isEmpty())
        return u"Note"_s;
    if (candidate.size() <= 60)
        return candidate;
    // At most 59 code units plus the ellipsis keep the title within the 60 tested above.
    return cut(candidate, 59) + u'\u2026';
}

QString newBoxId()
{
    // The short id serves to match boxes within one note's checklist during a merge.
    return newUuid().left(8);
}

std::optional<Json> mergeNotes(const Json &base, const Json &local, const Json &remote)
{
    if (!base.is_object() || !local.is_object() || !remote.is_object())
        return std::nullopt;
    // A deletion on either side is not merged; the caller gets nothing and decides.
    if (!isNote(base) || !isNote(local) || !isNote(remote) || isDeleted(local) || isDeleted(remote))
        return std::nullopt;
    // Records from the server are not validated: an unreadable note waits for the user.
    const Json *baseData = readableData(base);
    const Json *localData = readableData(local);
    const Json *remoteData = readableData(remote);
    if (!baseData || !localData || !remoteData)
        return std::nullopt;

    try {
        // Starting from the remote record means that its top-level fields other than the sharing
        // keys and the data are kept as the remote has them.
        Json result = remote;
        for (const char *key : { "visibility", "readers", "writers" })
            result[key] = pick(valueAt(base, key), valueAt(local, key), valueAt(remote, key));

        // Keys are collected in order of first appearance, base first, then local, then remote, so
        // the merged data keeps the base's key order and new keys follow.
        std::vector<std::string> keys;
        for (const Json *data : { baseData, localData, remoteData })
            for (const auto &[key, value] : data->items())
                if (std::find(keys.begin(), keys.end(), key) == keys.end())
                    keys.push_back(key);

        Json merged = Json::object();
        for (const std::string &key : keys) {
            if (key == "checklist")
                continue;
            Json value = pick(valueAt(*baseData, key.c_str()), valueAt(*localData, key.c_str()),
                valueAt(*remoteData, key.c_str()));
            // Null here means the key was removed or had no value, so it is left out of the merged
            // data.
            if (!value.is_null())
                merged[key] = std::move(value);
        }
        // The checklist is merged box by box instead of as one value, so edits to different boxes
        // on each side do not clash. It is written after the other keys.
        if (hasChecklist(*baseData) || hasChecklist(*localData) || hasChecklist(*remoteData))
            merged["checklist"] = boxesData(mergeBoxes(*baseData, *localData, *remoteData));
        result["data"] = std::move(merged);
        return result;
    } catch (const Clash &) {
        return std::nullopt;
    }
}

Entity joinedWith(const Entity &base, const Entity &edited, const Entity *stored)
{
    // Local edits never change the revision: the same one means no newer server version.
    if (!stored || stored->revision() == base.revision())
        return edited;
    // If the versions cannot be merged, the edited entity is returned untouched, still based on
    // the older revision.
    const std::optional<Json> merged = mergeNotes(base.toJson(), edited.toJson(), stored->toJson());
    return merged ? Entity::fromJson(*merged) : edited;
}

} // namespace toravel
