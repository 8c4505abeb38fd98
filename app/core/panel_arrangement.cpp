/*
 * Derives marks and protections from the order of modules on a board, and turns a new order into
 * the list of records that must change. The computations work on a plain BoardOrder of ids and
 * device codes, while RowPlacement carries the entities that arrange compares and copies. Moving
 * and renumbering both read the current rows, pass a placement to arrange and save the result in
 * one call. That order matters: arrange reads the previous rows from the source to tell automatic
 * protectors from chosen ones, so it has to run before anything is saved.
 */
#include "core/panel_arrangement.h"

#include "core/data_values.h"
#include "core/panel.h"
#include "core/queries.h"

#include <QSet>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

// A module stored without a device is a breaker everywhere, boards drawn but not yet stored
// included.
QString normalDevice(const QString &device)
{
    return device.isEmpty() ? u"breaker"_s : device;
}

QString prefixOf(const QString &device)
{
    // Breakers and "rcbo" modules share one prefix and therefore one sequence. An empty prefix
    // means the device has no computed mark: numbersByPosition skips it, and the number it stores
    // is left alone.
    if (device == u"breaker" || device == u"rcbo")
        return u"Q"_s;
    if (device == u"rcd")
        return u"ID"_s;
    if (device == u"contactor")
        return u"KM"_s;
    return {};
}

bool protectable(const QString &device)
{
    // "rcbo" and "rcd" are not in this list, so they get no entry in protectorsByPosition and
    // arrange leaves the "protectedBy" they store as it is.
    return device == u"breaker" || device == u"contactor" || device == u"relay"
        || device == u"socket" || device == u"other";
}

BoardOrder boardOf(const QList<RowPlacement> &placement)
{
    BoardOrder board;
    for (const RowPlacement &row : placement) {
        QList<BoardModule> modules;
        for (const EntityPtr &module : row.modules)
            modules.append({ module->id(), deviceOf(*module) });
        board.append(std::move(modules));
    }
    return board;
}

QList<RowPlacement> placementOf(const QList<PanelRow> &rows)
{
    QList<RowPlacement> placement;
    for (const PanelRow &row : rows)
        placement.append({ row.id, row.modules });
    return placement;
}

Entity withAutoNumber(const Entity &panel, bool on)
{
    Json data = panel.data();
    data["autoNumber"] = on;
    return panel.copy({ .data = std::move(data) });
}

// The functions that save here are plain functions returning a task, not coroutines, so their
// early exits need a finished task to hand back.
QCoro::Task<void> nothing()
{
    co_return;
}

// The panel's residual-current switches that stand in one of its rows: the only ones that
// protect anything.
QSet<QString> placedProtectors(const QList<RowPlacement> &placement)
{
    QSet<QString> ids;
    for (const RowPlacement &row : placement) {
        for (const EntityPtr &module : row.modules) {
            if (deviceOf(*module) == u"rcd")
                ids.insert(module->id());
        }
    }
    return ids;
}

// The panel's modules in none of its rows ("À placer") as they are once their marks and
// protectors are automatic: a mark and a protection come from a place, and these have none.
// Without the change, a module sent there by a row's removal would keep the mark that the
// renumbered modules hand to another, and come back into a row tied to a switch that protects
// nothing. A protector standing in a row was chosen by hand and stays.
QList<Entity> unplacedUnmarked(
    const RecordSource &source, const Entity &panel, const QList<RowPlacement> &placement)
{
    QSet<QString> placed;
    for (const RowPlacement &row : placement) {
        for (const EntityPtr &module : row.modules)
            placed.insert(module->id());
    }
    const QSet<QString> protectors = placedProtectors(placement);
    QList<Entity> changed;
    for (const EntityPtr &module : linked(source, u"circuit"_s, u"panelId"_s, panel.id())) {
        if (placed.contains(module->id()))
            continue;
        // The edited copy is kept only when a key was really removed, so modules that are already
        // bare are not written again.
        Json data = module->data();
        bool differs = false;
        // Only devices with a computed mark lose their number; one stored on a socket, for
        // example, stays.
        if (!prefixOf(deviceOf(*module)).isEmpty() && !module->text("number").isEmpty()) {
            data.erase("number");
            differs = true;
        }
        const QString protector = module->text("protectedBy");
        if (!protector.isEmpty() && !protectors.contains(protector)) {
            data.erase("protectedBy");
            differs = true;
        }
        if (differs)
            changed.append(module->copy({ .data = std::move(data) }));
    }
    return changed;
}

} // namespace

std::map<QString, QString> numbersByPosition(const BoardOrder &board)
{
    std::map<QString, QString> numbers;
    // The counters run over the whole board, one for each prefix, and are not reset at a new row.
    // A first row of rcd, breaker, rcbo and a second of contactor, breaker gives ID1, Q1, Q2, then
    // KM1, Q3. A counter starts at 0 on first use, so the first mark is 1.
    std::map<QString, qsizetype> counters;
    for (const QList<BoardModule> &row : board) {
        for (const BoardModule &module : row) {
            const QString prefix = prefixOf(normalDevice(module.device));
            if (prefix.isEmpty())
                continue;
            numbers[module.id] = prefix + QString::number(++counters[prefix]);
        }
    }
    return numbers;
}

std::map<QString, std::optional<QString>> protectorsByPosition(const BoardOrder &board)
{
    std::map<QString, std::optional<QString>> protectors;
    for (const QList<BoardModule> &row : board) {
        // Declared inside the row loop so that a switch protects nothing in the next row. In a row
        // of breaker, rcd A, breaker, rcd B, socket, the first breaker gets an empty value, the
        // second gets A and the socket gets B. The empty value is not the same as a missing entry:
        // arrange may erase a stored protector for the first but ignores the second.
        std::optional<QString> current;
        for (const BoardModule &module : row) {
            const QString device = normalDevice(module.device);
            if (device == u"rcd")
                current = module.id;
            else if (protectable(device))
                protectors[module.id] = current;
        }
    }
    return protectors;
}

EntityPtr protectorBefore(
    const RecordSource &source, const Entity &panel, const QString &rowId, qint64 index)
{
    if (index <= 0)
        return nullptr;
    for (const PanelRow &row : rowsOf(source, panel)) {
        if (row.id != rowId)
            continue;
        // `index` is a place to insert at, so the search starts one module before it. In a row of
        // four, index 2 looks at places 1 and 0, and index 9 is brought back to 4 and starts at 3.
        for (qint64 at = std::min<qint64>(index, row.modules.size()) - 1; at >= 0; --at) {
            if (row.modules.at(at)->text("device") == u"rcd")
                return row.modules.at(at);
        }
        return nullptr;
    }
    return nullptr;
}

QList<EntityPtr> protectorsOf(const RecordSource &source, const Entity &panel)
{
    QList<EntityPtr> protectors;
    for (const PanelRow &row : rowsOf(source, panel)) {
        for (const EntityPtr &module : row.modules) {
            if (module->text("device") == u"rcd")
                protectors.append(module);
        }
    }
    return protectors;
}

QList<Entity> arrange(const RecordSource &source, const Entity &panel,
    const QList<RowPlacement> &placement, bool automatic)
{
    const BoardOrder board = boardOf(placement);
    // With manual numbering the map stays empty, so the lookup in the loop finds nothing and each
    // module keeps its stored number.
    const std::map<QString, QString> numbers
        = automatic ? numbersByPosition(board) : std::map<QString, QString>();
    // The source must still hold the rows as they were before the change. If the new order were
    // saved first, old and new protectors would be equal, and a protector that had followed the
    // automatic rule would pass for one chosen by hand.
    const QList<RowPlacement> before = placementOf(rowsOf(source, panel));
    const auto oldProtectors = protectorsByPosition(boardOf(before));
    const auto newProtectors = protectorsByPosition(board);
    const QSet<QString> protecting = placedProtectors(before);

    // These are the keys the loop may write. A key written there but missing here would not be
    // saved for a module that changes in nothing else.
    static constexpr std::array<const char *, 5> compared { "panelId", "rowId", "position",
        "number", "protectedBy" };
    QList<Entity> changed;
    for (const RowPlacement &row : placement) {
        for (qsizetype k = 0; k < row.modules.size(); ++k) {
            const Entity &module = *row.modules.at(k);
            Json data = module.data();
            data["panelId"] = panel.id().toStdString();
            data["rowId"] = row.rowId.toStdString();
            data["position"] = qint64(k);
            if (const auto number = numbers.find(module.id()); number != numbers.end())
                data["number"] = number->second.toStdString();
            if (const auto protector = newProtectors.find(module.id());
                automatic && protector != newProtectors.end()) {
                // Only a protector that followed the automatic rule follows it again; one the
                // user chose by hand stays.
                const auto old = oldProtectors.find(module.id());
                // A module that stood in no row has no old entry and is treated like one with no
                // switch before it.
                const QString oldAutomatic
                    = old != oldProtectors.end() ? old->second.value_or(QString()) : QString();
                // A switch that stood in no row protected nothing: the module had no protector.
                QString current = module.text("protectedBy");
                if (!protecting.contains(current))
                    current.clear();
                // Take a breaker moved from behind switch A to behind switch B. If it stores A,
                // that equals its old automatic protector and becomes B. If it stores C, another
                // switch standing in the panel, the two differ and C stays.
                if (current == oldAutomatic) {
                    if (protector->second)
                        data["protectedBy"] = protector->second->toStdString();
                    else
                        data.erase("protectedBy");
                }
            }
            const Entity candidate = module.copy({ .data = std::move(data) });
            const bool differs = std::any_of(compared.cbegin(), compared.cend(),
                [&](const char *key) { return candidate.text(key) != module.text(key); });
            if (differs)
                changed.append(candidate);
        }
    }
    return changed;
}

QCoro::Task<void> moveModule(RecordSource &source, const Entity &panel, const Entity &module,
    const QString &rowId, qint64 index, std::optional<bool> automatic)
{
    QList<RowPlacement> placement = placementOf(rowsOf(source, panel));
    const auto target = std::find_if(placement.begin(), placement.end(),
        [&](const RowPlacement &row) { return row.rowId == rowId; });
    // A module sent to a row the panel no longer has would keep its old place while its
    // neighbours close up over it: nothing moves instead.
    if (target == placement.end())
        return nothing();
    // A mode given by the caller takes precedence over the panel's own for this move.
    const bool on = automatic.value_or(autoNumbered(source, panel));
    // The module leaves its old row before the insertion, so `index` counts places in the row
    // without it. In A B C, moving A to 1 gives B A C, and moving it to 3 is clamped to 2 and
    // gives B C A. `target` stays valid because only the inner lists change size.
    for (RowPlacement &row : placement) {
        row.modules.removeIf([&](const EntityPtr &each) { return each->id() == module.id(); });
    }
    const qint64 at = std::clamp<qint64>(index, 0, target->modules.size());
    // The caller's entity goes into the row, not the one read from the source, so arrange builds
    // the saved copy from its data. A module from another panel or from no row takes the same
    // path, and arrange rewrites its "panelId".
    target->modules.insert(at, Entity::share(module));

    QList<Entity> changes = arrange(source, panel, placement, on);
    // A stored false is a decision and must not be replaced, so the test is for a missing or null
    // value. When the mode is undecided, the one used for this move is saved with it, and later
    // calls no longer have to infer it from the numbers.
    const auto stored = panel.data().find("autoNumber");
    if (stored == panel.data().end() || stored->is_null())
        changes.append(withAutoNumber(panel, on));
    return source.saveAll(std::move(changes));
}

bool autoNumbered(const RecordSource &source, const Entity &panel)
{
    const auto stored = panel.data().find("autoNumber");
    // Only a boolean settles the question; any other value falls through to the comparison below.
    // Three breakers marked Q1, nothing and Q3 count as automatic, while Q1 and Q4 on two breakers
    // do not. A panel without numbered devices counts as automatic.
    if (stored != panel.data().end() && stored->is_boolean())
        return stored->get<bool>();
    const QList<RowPlacement> placement = placementOf(rowsOf(source, panel));
    const std::map<QString, QString> numbers = numbersByPosition(boardOf(placement));
    for (const RowPlacement &row : placement) {
        for (const EntityPtr &module : row.modules) {
            const auto computed = numbers.find(module->id());
            if (computed == numbers.end())
                continue;
            const QString number = module->text("number");
            if (!number.isEmpty() && number != computed->second)
                return false;
        }
    }
    return true;
}

QCoro::Task<void> renumber(RecordSource &source, const Entity &panel, bool on)
{
    if (!on)
        return nothing();
    // The caller's panel may be older than the stored one, so the stored one is preferred for both
    // its rows and the data that the mode is written into. `found` has to stay alive as long as
    // `current`, which may refer to its entity.
    const EntityPtr found = source.find(panel.id());
    const Entity &current = found ? *found : panel;
    const QList<RowPlacement> placement = placementOf(rowsOf(source, current));
    QList<Entity> changes = arrange(source, current, placement, true);
    // arrange covers the modules in rows and this call those in none, so no module appears twice
    // in the save.
    changes += unplacedUnmarked(source, current, placement);
    if (!dataFlag(current.data(), "autoNumber"))
        changes.append(withAutoNumber(current, true));
    return source.saveAll(std::move(changes));
}

QCoro::Task<void> setAutoNumber(RecordSource &source, const Entity &panel, bool on)
{
    if (on)
        return renumber(source, panel, true);
    // Only the panel is written. Later moves that follow this mode give arrange no numbers, so
    // marks and protectors stay as stored.
    return source.saveAll({ withAutoNumber(panel, false) });
}

} // namespace toravel
