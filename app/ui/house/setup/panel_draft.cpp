/*
 * Holds an electrical panel as rows of module forms and turns it into records on request. Edits
 * only rearrange the rows in memory; `layout` gives the order from which marks and protectors are
 * worked out afresh for each drawing and each build. Ids to delete are kept in two places, in each
 * row for modules removed singly and in the panel for those that went with their row, and `build`
 * joins them.
 */
#include "ui/house/setup/panel_draft.h"

#include "core/errors.h"
#include "ui/forms/fields.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel::setup {

namespace {

// Counts from one: index 0 gives "Rangée 1". The label is made at the build, so moving a row
// renames it.
QString rowLabel(qsizetype index)
{
    return u"Rangée "_s + QString::number(index + 1);
}

// A missing or null device gives an empty text, so the module still takes its place in the layout.
QString deviceOf(const ItemDraft &module)
{
    const Json &values = module.form().values();
    const auto found = values.find("device");
    return found == values.end() || found->is_null() ? QString() : plainText(*found);
}

Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json();
}

} // namespace

// The panel id is made once, so building twice writes the same record. The ids must be set before
// the rows are added, as `addRow` copies them into the base values of each row.
PanelDraft::PanelDraft(const RecordSource &source, QString homeId, QDate today)
    : _source(source)
    , _today(today)
    , _homeId(std::move(homeId))
    , _panelId(newUuid())
    , _title(u"Tableau principal"_s)
{
    for (int row = 0; row < 3; ++row)
        addRow();
}

bool PanelDraft::empty() const
{
    return std::all_of(_rows.cbegin(), _rows.cend(),
        [](const std::unique_ptr<PanelRowDraft> &row) { return row->modules.items().empty(); });
}

// Empty rows are included, so a row has the same index here as in `_rows`.
BoardOrder PanelDraft::layout() const
{
    BoardOrder board;
    for (const auto &row : _rows) {
        QList<BoardModule> modules;
        for (const auto &module : row->modules.items())
            modules.append({ module->id(), deviceOf(*module) });
        board.append(std::move(modules));
    }
    return board;
}

std::map<QString, QString> PanelDraft::numbers() const
{
    return numbersByPosition(layout());
}

std::map<QString, std::optional<QString>> PanelDraft::protectors() const
{
    return protectorsByPosition(layout());
}

Entity PanelDraft::preview(const ItemDraft &module) const
{
    Json data;
    try {
        data = module.data();
    } catch (const FormatError &) {
        // Half-typed forms are drawn too, from what they hold so far.
        data = module.form().values();
    }
    // Cleared fields are nulls meant for a merge; a drawing has nothing to merge with.
    for (auto it = data.begin(); it != data.end();)
        it = it->is_null() ? data.erase(it) : std::next(it);
    const QString title = module.line(u"title"_s);
    // The title worked out from the data serves the drawing alone; `build` does not store it.
    data["title"] = (title.isEmpty() ? fields::circuitTitle(data) : title).toStdString();
    const auto numbers = this->numbers();
    // The position decides the mark and the protector: a value the form data might carry is
    // replaced, or erased when the layout gives none.
    if (const auto number = numbers.find(module.id()); number != numbers.end())
        data["number"] = number->second.toStdString();
    else
        data.erase("number");
    const auto protectors = this->protectors();
    if (const auto protector = protectors.find(module.id());
        protector != protectors.end() && protector->second)
        data["protectedBy"] = protector->second->toStdString();
    else
        data.erase("protectedBy");
    return Entity(module.id(), u"circuit"_s, _source.userId(), _source.householdId(),
        std::move(data), u"household"_s);
}

// The base values reach each module later added to the row. The returned reference stays valid
// when rows are added or moved, because the row itself is held through a pointer.
PanelRowDraft &PanelDraft::addRow()
{
    Json base { { "homeId", _homeId.toStdString() }, { "panelId", _panelId.toStdString() },
        { "status", "ok" } };
    _rows.push_back(
        std::make_unique<PanelRowDraft>(_source, newUuid().left(8), std::move(base), _today));
    return *_rows.back();
}

ItemDraft &PanelDraft::addModule(
    PanelRowDraft &row, const QString &device, std::optional<qsizetype> at)
{
    // The values start a form, so numbers are given as text, the width included.
    Json values { { "device", device.toStdString() },
        { "modules", std::to_string(fields::defaultWidth(device)) } };
    if (device == u"rcd") {
        values["rating"] = "40";
        values["sensitivity"] = "30";
    }
    // The module joins the end of the row first and is then moved, which leaves the clamping of
    // `at` to `move`.
    ItemDraft &module = row.modules.add(values);
    if (at)
        move(module, row, *at);
    return module;
}

void PanelDraft::move(const ItemDraft &module, PanelRowDraft &row, qsizetype at)
{
    PanelRowDraft *from = rowOf(module);
    if (from == nullptr)
        return;
    // Taken, not removed, so its id is not listed for deletion. The clamp comes after the take, so
    // `at` counts the row without the module: in A B C, moving A to 2 gives B C A, and 9 gives the
    // same.
    std::unique_ptr<ItemDraft> taken = from->modules.take(module);
    row.modules.insert(
        std::clamp<qsizetype>(at, 0, qsizetype(row.modules.items().size())), std::move(taken));
}

PanelRowDraft *PanelDraft::rowOf(const ItemDraft &module) const
{
    for (const auto &row : _rows) {
        if (row->modules.indexOf(module) >= 0)
            return row.get();
    }
    return nullptr;
}

void PanelDraft::removeModule(const ItemDraft &module)
{
    if (PanelRowDraft *row = rowOf(module))
        row->modules.remove(module);
}

// Rows are compared by address, not by id; -1 means the row is not in this draft.
qsizetype PanelDraft::indexOf(const PanelRowDraft &row) const
{
    const auto found = std::find_if(_rows.cbegin(), _rows.cend(),
        [&](const std::unique_ptr<PanelRowDraft> &each) { return each.get() == &row; });
    return found == _rows.cend() ? -1 : qsizetype(found - _rows.cbegin());
}

void PanelDraft::removeRow(const PanelRowDraft &row)
{
    const qsizetype index = indexOf(row);
    if (index < 0)
        return;
    std::unique_ptr<PanelRowDraft> taken = std::move(_rows[std::size_t(index)]);
    _rows.erase(_rows.begin() + index);
    // Modules removed from the row one by one earlier must still be deleted at the build.
    _removedIds += taken->modules.removedIds();
    // Modules never saved are listed too; `removed` returns nothing for an id without a record.
    for (const auto &module : taken->modules.items())
        _removedIds.append(module->id());
    taken->modules.dispose();
}

void PanelDraft::moveRow(const PanelRowDraft &row, int delta)
{
    const qsizetype index = indexOf(row);
    if (index < 0)
        return;
    // The limit is the last index before the row is taken out, which is also the end of the
    // shortened list. In A B C, moving A by +1 gives B A C, and moving C by +1 puts it back last.
    const qsizetype target = std::clamp<qsizetype>(index + delta, 0, qsizetype(_rows.size()) - 1);
    std::unique_ptr<PanelRowDraft> taken = std::move(_rows[std::size_t(index)]);
    _rows.erase(_rows.begin() + index);
    _rows.insert(_rows.begin() + target, std::move(taken));
}

// The forms are collected while the list is being made, so one that fails ends the build before
// anything is returned.
QList<Entity> PanelDraft::build() const
{
    const auto numbers = this->numbers();
    const auto protectors = this->protectors();

    Json rows = Json::array();
    for (qsizetype index = 0; index < qsizetype(_rows.size()); ++index)
        rows.push_back({ { "id", _rows[std::size_t(index)]->id.toStdString() },
            { "label", rowLabel(index).toStdString() } });
    // A name the user has emptied falls back to a general one, so the panel record has a title.
    const QString title = _title.trimmed();
    const Json panel { { "title",
                           (title.isEmpty() ? u"Tableau électrique"_s : title).toStdString() },
        { "homeId", _homeId.toStdString() }, { "location", _location.text().toStdString() },
        { "autoNumber", true }, { "rows", std::move(rows) } };
    QList<Entity> records { upsert(_source, _panelId, u"panel"_s, panel) };

    // A copy is extended, leaving the draft's own list alone so that the step can be built again.
    QStringList removedIds = _removedIds;
    for (const auto &row : _rows) {
        // Positions restart at 0 in each row; three modules get 0, 1 and 2.
        qint64 position = 0;
        for (const auto &module : row->modules.items()) {
            const auto number = numbers.find(module->id());
            const auto protector = protectors.find(module->id());
            // Null is passed on purpose when there is no mark or protector: it clears a value
            // stored by an earlier build, as when a module has moved away from its switch.
            Json data = module->data({ { "rowId", row->id.toStdString() },
                { "position", position++ },
                { "number", number == numbers.end() ? Json() : Json(number->second.toStdString()) },
                { "protectedBy",
                    protector == protectors.end() ? Json() : optionalText(protector->second) } });
            records.append(upsert(_source, module->id(), u"circuit"_s, data));
        }
        removedIds += row->modules.removedIds();
    }
    return records + removed(_source, removedIds);
}

// Clears the two texts and disposes of the module forms; the rows themselves stay in the list.
void PanelDraft::dispose()
{
    _title.clear();
    _location.clear();
    for (const auto &row : _rows)
        row->modules.dispose();
}

} // namespace toravel::setup
