/*
 * Turns the lines typed in the setup forms into records ready to save. ItemDrafts holds full forms
 * and Lines holds plain text columns; both remember the ids of removed lines. The build functions
 * check the written lines, merge each into its stored record through upsert and append the
 * deletions; they return a list and save nothing themselves. HomeDraft::save is the exception, as
 * it writes its home directly. A null in a draft's data means "erase this key", a convention that
 * ItemDraft::data and upsert share.
 */
#include "ui/house/setup/drafts.h"

#include "core/data_values.h"
#include "core/errors.h"
#include "core/panel.h"
#include "core/queries.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel::setup {

namespace {

// A value that removes its key when merged: nothing, a blank text or an empty map.
bool clears(const Json &value)
{
    // "  " and {} clear their key; false, 0 and an empty list are kept as values.
    return value.is_null() || (value.is_string() && stringOf(value).trimmed().isEmpty())
        || (value.is_object() && value.empty());
}

// Every line written, or a FormatError with `message` when one has neither a name nor a name
// the form can make up; then the deletions of the lines removed.
QList<Entity> build(const RecordSource &source, const ItemDrafts &lines, const QString &message)
{
    // The list is local, so a throw on a later line leaves nothing half built.
    QList<Entity> records;
    for (const auto &line : lines.items()) {
        if (!line->written())
            continue;
        const FormDraft &form = line->form();
        if (line->line(u"title"_s).isEmpty() && form.autoTitle(form.live()).isEmpty())
            throw FormatError(message);
        records.append(upsert(source, line->id(), lines.kind(), line->data()));
    }
    return records + removed(source, lines.removedIds());
}

} // namespace

// Merges onto the stored data, so keys absent from the values survive. With { title: "Four", note:
// "x" } stored, the values { title: " Four 2 ", note: null } give { title: "Four 2" }. The kind
// serves only when a new record is made.
Entity upsert(
    const RecordSource &source, const QString &id, const QString &kind, const Json &values)
{
    const EntityPtr stored = source.find(id);
    Json data = stored && stored->data().is_object() ? stored->data() : Json::object();
    if (values.is_object()) {
        for (const auto &[key, value] : values.items()) {
            if (clears(value))
                data.erase(key);
            else if (value.is_string())
                data[key] = stringOf(value).trimmed().toStdString();
            else
                data[key] = value;
        }
    }
    if (stored && !stored->deleted())
        return stored->copy({ .data = std::move(data) });
    // A deleted record comes back as a new one (revision 0): the server, which knows the id
    // at a later revision, answers with a conflict that the user settles among the sync issues.
    return Entity(id, kind, source.userId(), source.householdId(), std::move(data), u"household"_s);
}

QList<Entity> removed(const RecordSource &source, const QStringList &ids)
{
    QList<Entity> deletions;
    for (const QString &id : ids) {
        // An unknown or already deleted id is skipped, so a line added and removed before any save
        // yields no deletion.
        const EntityPtr record = source.find(id);
        if (record && !record->deleted())
            deletions.append(record->copy({ .deleted = true }));
    }
    return deletions;
}

// The id is read before the entity is moved into the form, which requires _id to be declared
// before _form.
ItemDraft::ItemDraft(const RecordSource &source, const QString &kind, Json values, QDate today,
    EntityPtr entity, bool keep)
    : _id(entity ? entity->id() : newUuid())
    , _form(std::make_unique<FormDraft>(source, kind, std::move(entity), std::move(values), today))
    , _keep(keep)
{
}

// The editor's current text wins over the form's value; a key found in neither gives an empty
// text.
QString ItemDraft::line(const QString &key) const
{
    if (const TextEditor *editor = _form->text(key))
        return editor->trimmed();
    const Json *value = dataValue(_form->values(), key.toStdString());
    return value == nullptr ? QString() : plainText(*value);
}

// Later layers win: nulls for the form's fields, then what the form collects, then the given
// values. A field that ends up null is erased by upsert; merely leaving it out would let the
// stored value survive the merge.
Json ItemDraft::data(const Json &given) const
{
    Json data = Json::object();
    for (const Field &field : _form->fields())
        data[field.key.toStdString()] = nullptr;
    // For a circuit these two keys are cleared as well, unless the form or the given values supply
    // them.
    if (_form->kind() == u"circuit") {
        data["rooms"] = nullptr;
        data["uses"] = nullptr;
    }
    const Json collected = _form->collect();
    for (const auto &[key, value] : collected.items())
        data[key] = value;
    if (given.is_object()) {
        for (const auto &[key, value] : given.items())
            data[key] = value;
    }
    return data;
}

ItemDrafts::ItemDrafts(const RecordSource &source, QString kind, Json base, QDate today)
    : _source(source)
    , _kind(std::move(kind))
    , _base(base.is_object() ? std::move(base) : Json::object())
    , _today(today)
{
}

// The line's own values win over the base shared by the list. Lines live on the heap, so the
// returned reference stays valid when the list grows, until the line itself is destroyed.
ItemDraft &ItemDrafts::add(const Json &values, bool keep)
{
    Json merged = _base;
    if (values.is_object()) {
        for (const auto &[key, value] : values.items())
            merged[key] = value;
    }
    _items.push_back(
        std::make_unique<ItemDraft>(_source, _kind, std::move(merged), _today, nullptr, keep));
    return *_items.back();
}

// Compares addresses, not ids: a copy of a line would not be found.
qsizetype ItemDrafts::indexOf(const ItemDraft &line) const
{
    const auto found = std::find_if(_items.cbegin(), _items.cend(),
        [&](const std::unique_ptr<ItemDraft> &each) { return each.get() == &line; });
    return found == _items.cend() ? -1 : qsizetype(found - _items.cbegin());
}

// Hands the line over without noting a removal, so it can be put back with insert; remove is the
// call that records the id.
std::unique_ptr<ItemDraft> ItemDrafts::take(const ItemDraft &line)
{
    const qsizetype index = indexOf(line);
    if (index < 0)
        return nullptr;
    std::unique_ptr<ItemDraft> taken = std::move(_items[std::size_t(index)]);
    _items.erase(_items.begin() + index);
    return taken;
}

void ItemDrafts::insert(qsizetype index, std::unique_ptr<ItemDraft> line)
{
    if (!line)
        return;
    // An index past the end appends: 9 in a list of three becomes 3.
    index = std::clamp<qsizetype>(index, 0, qsizetype(_items.size()));
    _items.insert(_items.begin() + index, std::move(line));
}

void ItemDrafts::remove(const ItemDraft &line)
{
    // The argument refers to the object now held here, which is destroyed when this block ends;
    // callers must not use their reference afterwards.
    if (std::unique_ptr<ItemDraft> taken = take(line)) {
        _removedIds.append(taken->id());
        taken->dispose();
    }
}

// Changes when a line is edited, added, moved or removed, since ids, form signatures and removed
// ids are joined in order.
QString ItemDrafts::signature() const
{
    QStringList parts;
    for (const auto &line : _items)
        parts.append(line->id() + u':' + line->form().signature());
    return (parts + _removedIds).join(u'\n');
}

void ItemDrafts::dispose()
{
    for (const auto &line : _items)
        line->dispose();
}

Line::Line(const QStringList &columns, QString id, const Json &values, Json choices)
    : _id(std::move(id))
    , _choices(choices.is_object() ? std::move(choices) : Json::object())
{
    for (const QString &column : columns)
        _texts.emplace_back(
            column, std::make_unique<TextEditor>(dataText(values, column.toStdString())));
}

TextEditor *Line::text(const QString &column) const
{
    for (const auto &[key, editor] : _texts) {
        if (key == column)
            return editor.get();
    }
    return nullptr;
}

// An unknown column and a blank one both read as an empty text.
QString Line::operator[](const QString &column) const
{
    const TextEditor *editor = text(column);
    return editor == nullptr ? QString() : editor->trimmed();
}

Lines::Lines(QStringList columns)
    : _columns(std::move(columns))
{
}

// Passing an id ties the line to an existing identity; without one it gets a fresh id.
Line &Lines::add(const Json &choices, std::optional<QString> id, const Json &values)
{
    _lines.push_back(std::make_unique<Line>(_columns, id ? *id : newUuid(), values, choices));
    return *_lines.back();
}

qsizetype Lines::indexOf(const Line &line) const
{
    const auto found = std::find_if(_lines.cbegin(), _lines.cend(),
        [&](const std::unique_ptr<Line> &each) { return each.get() == &line; });
    return found == _lines.cend() ? -1 : qsizetype(found - _lines.cbegin());
}

void Lines::remove(const Line &line)
{
    const qsizetype index = indexOf(line);
    if (index < 0)
        return;
    // The id is read before the erase, which destroys the line the argument refers to.
    _removedIds.append(line.id());
    _lines[std::size_t(index)]->dispose();
    _lines.erase(_lines.begin() + index);
}

void Lines::move(const Line &line, qsizetype index)
{
    const qsizetype from = indexOf(line);
    if (from < 0)
        return;
    std::unique_ptr<Line> taken = std::move(_lines[std::size_t(from)]);
    _lines.erase(_lines.begin() + from);
    // The index counts positions after the line has been lifted out: in a, b, c, moving a to 1
    // gives b, a, c, and moving it to 2 or beyond gives b, c, a.
    index = std::clamp<qsizetype>(index, 0, qsizetype(_lines.size()));
    _lines.insert(_lines.begin() + index, std::move(taken));
}

void Lines::dispose()
{
    for (const auto &line : _lines)
        line->dispose();
}

HomeDraft::HomeDraft(const RecordSource &source, EntityPtr home, QDate today)
    : _homeId(home ? home->id() : newUuid())
    , _form(std::make_unique<FormDraft>(
          source, u"home"_s, std::move(home), Json { { "type", "Maison" } }, today))
{
}

// A missing name throws inside the coroutine, so the caller meets the error when awaiting the
// task. The source is held by reference and must outlive the save.
QCoro::Task<void> HomeDraft::save(RecordSource &source)
{
    const TextEditor *title = name();
    if (title == nullptr || title->trimmed().isEmpty())
        throw FormatError(
            u"Donnez un nom à la maison, par exemple « Maison » ou « Appartement Nantes »."_s);
    // Everything the save needs from the draft is read before the first wait: the wizard
    // may be closed while the household is being made.
    const Json data = _form->collect();
    const QString homeId = _homeId;
    auto ensuring = ensureHousehold(source);
    co_await ensuring;
    // Built after the household is ensured, because a new home takes its household id from the
    // source at this moment.
    auto saving = source.saveAll({ upsert(source, homeId, u"home"_s, data) });
    co_await saving;
}

QList<Entity> buildEquipment(const RecordSource &source, const ItemDrafts &lines)
{
    QList<Entity> records = build(source, lines, u"Donnez un nom à chaque équipement."_s);
    // A spare breaker an appliance is now linked to stops being spare, in the same save; a
    // breaker several new appliances share is revived once, by the first of them.
    QSet<QString> revived;
    // Counted before the loop, which appends breakers to the same list; those must not be examined
    // as appliances.
    const qsizetype appliances = records.size();
    for (qsizetype index = 0; index < appliances; ++index) {
        // A copy, since the append below may reallocate the list and leave a reference dangling.
        const Entity appliance = records.at(index);
        const QString circuitId = appliance.text("circuitId");
        if (appliance.deleted() || circuitId.isEmpty() || revived.contains(circuitId))
            continue;
        const EntityPtr module = source.find(circuitId);
        if (!module || !source.editable(*module))
            continue;
        // Without a change to make, the breaker is not marked as revived, so a later appliance
        // linked to it is still tried. Once marked, it is skipped, which keeps two versions of one
        // record out of the same save.
        if (std::optional<Entity> feeding = nowFeeding(*module, appliance)) {
            revived.insert(circuitId);
            records.append(std::move(*feeding));
        }
    }
    return records;
}

QList<Entity> buildPlants(const RecordSource &source, const ItemDrafts &lines)
{
    return build(source, lines, u"Donnez un nom à chaque plante."_s);
}

// Dates are checked over all the written lines first; a line without a title is left to build,
// which has its own message.
QList<Entity> buildReminders(const RecordSource &source, const ItemDrafts &lines)
{
    for (const auto &line : lines.items()) {
        if (!line->written())
            continue;
        const QString title = line->line(u"title"_s);
        if (!title.isEmpty() && line->line(u"date"_s).isEmpty())
            throw FormatError(u"Choisissez une date pour « "_s + title + u" »."_s);
    }
    return build(source, lines, u"Indiquez quoi pour chaque rappel."_s);
}

QList<Entity> buildVehicles(const RecordSource &source, const ItemDrafts &lines)
{
    return build(source, lines, u"Donnez un nom à chaque véhicule."_s);
}

QList<Entity> buildPets(const RecordSource &source, const ItemDrafts &lines)
{
    return build(source, lines, u"Donnez un nom à chaque animal."_s);
}

} // namespace toravel::setup
