/*
 * Carries out the user's edits: checks the rights, gathers every record an edit touches, and hands
 * them to the vault in one save. Saving, removing and recording maintenance all end in the
 * saveAll() that takes files, while discard() and resolve() go to the vault directly; each then
 * runs afterChange(). document() fetches a file, from the vault first and from the server
 * otherwise. The controller may be destroyed during an await, so a QPointer is tested before its
 * members are used again.
 */
#include "data/orvo_controller.h"

#include "core/data_values.h"
#include "core/documents.h"
#include "core/errors.h"
#include "core/record_reading.h"
#include "data/api.h"

#include <QPointer>

#include <array>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

// The links that make a record hang on another, in the order they are read.
constexpr std::array<const char *, 4> dependencyKeys { "homeId", "vehicleId", "parentId",
    "panelId" };
// Every link cut when the record it names is removed.
constexpr std::array<const char *, 6> linkKeys { "protectedBy", "circuitId", "homeId", "vehicleId",
    "parentId", "panelId" };

// dependents() skips these kinds, so remove() can only cut their links: an editable document whose
// parentId names a removed home stays, without that key.
bool neverRemovedWith(const QString &kind)
{
    return kind == u"document" || kind == u"event" || kind == u"household";
}

// The record a supply reference names: the whole text, or its part before the first "/".
QString suppliedBy(const Json &reference)
{
    // "p7/2" and "p7" both give "p7"; a null reference gives an empty text.
    const QString text = reference.is_null() ? QString() : plainText(reference);
    return text.section(u'/', 0, 0);
}

QString staleTargetMessage(const QString &kind)
{
    if (kind == u"home")
        return u"Cette maison ne peut plus être modifiée."_s;
    if (kind == u"pet")
        return u"Cet animal ne peut plus être modifié."_s;
    if (kind == u"person")
        return u"Cette fiche ne peut plus être modifiée."_s;
    // Also the sentence for any kind not listed above, including the empty kind of a target that
    // was not found.
    return u"Ce véhicule ne peut plus être modifié."_s;
}

} // namespace

QCoro::Task<void> OrvoController::save(Entity entity)
{
    return saveAll(QList<Entity> { std::move(entity) }, {});
}

QCoro::Task<void> OrvoController::saveAll(QList<Entity> entities)
{
    return saveAll(std::move(entities), {});
}

QCoro::Task<void> OrvoController::saveDocument(QList<Entity> entities, QByteArray bytes)
{
    if (entities.isEmpty())
        return saveAll(std::move(entities), {});
    // The bytes are filed under the first record's id, so the document's own record must lead the
    // list. The id is copied out before the list is moved away.
    const QString id = entities.first().id();
    std::vector<VaultFile> files { VaultFile {
        id, std::move(bytes), Json { { "id", id.toStdString() }, { "uploaded", false } } } };
    return saveAll(std::move(entities), std::move(files));
}

QCoro::Task<void> OrvoController::saveAll(QList<Entity> entities, std::vector<VaultFile> files)
{
    if (entities.isEmpty())
        co_return;
    // Rights are judged on the version held, so that a copy cannot grant itself rights by
    // changing its own sharing.
    for (const Entity &entity : std::as_const(entities)) {
        // The whole list is checked before anything is written: one refused record refuses the
        // entire save. A record not held yet is new, and only the reader role in its household
        // bars adding it.
        if (const EntityPtr held = find(entity.id())) {
            if (!editable(*held))
                throw FormatError(u"Vous ne pouvez pas modifier cet élément."_s);
        } else if (roleIn(entity.householdId()) == u"reader"_s) {
            throw FormatError(u"Vous avez accès à ce foyer en lecture seule : demandez à son "
                              u"administrateur de vous nommer membre pour ajouter des fiches."_s);
        }
    }
    const QPointer<OrvoController> self(this);
    // Each awaited task is a local: GCC 12 mishandles temporaries inside a co_await.
    QCoro::Task<void> write
        = _vault->save(std::vector<Entity>(std::make_move_iterator(entities.begin()),
                           std::make_move_iterator(entities.end())),
            std::move(files));
    co_await std::move(write);
    // The write is finished at this point; a controller that is gone merely skips the reading that
    // follows it.
    if (!self)
        co_return;
    QCoro::Task<void> after = self->afterChange();
    co_await std::move(after);
}

QCoro::Task<void> OrvoController::afterChange()
{
    const QPointer<OrvoController> self(this);
    const SharedResult<void> reading = refresh(true);
    // The records are read again before the pass starts, so the pass begins with the change
    // already loaded.
    QCoro::Task<void> read = reading.result();
    co_await std::move(read);
    if (self)
        self->startPass();
}

QList<EntityPtr> OrvoController::dependents(const Entity &entity) const
{
    QSet<QString> taken { entity.id() };
    QList<EntityPtr> result;
    // Repeats until a round adds nothing, because a record may come before the one it hangs on.
    // With home H, R under H and D under R, listed as D, R: the first round takes R, the second
    // takes D, the third ends the loop. `taken` keeps a cycle of links from looping for ever.
    for (bool added = true; added;) {
        added = false;
        for (const EntityPtr &record : _entities) {
            if (record->deleted() || taken.contains(record->id())
                || neverRemovedWith(record->kind()))
                continue;
            for (const char *key : dependencyKeys) {
                if (taken.contains(record->text(key))) {
                    result.append(record);
                    taken.insert(record->id());
                    added = true;
                    // One matching link is enough; going on could append the same record twice.
                    break;
                }
            }
        }
    }
    return result;
}

QCoro::Task<void> OrvoController::remove(Entity entity)
{
    const QList<EntityPtr> dependent = dependents(entity);
    const EntityPtr held = find(entity.id());
    // Judged on the version held when there is one, as in saveAll(). A single read-only dependent
    // refuses the whole removal, before any change is built.
    bool allowed = editable(held ? *held : entity);
    for (const EntityPtr &record : dependent)
        allowed = allowed && editable(*record);
    if (!allowed)
        throw FormatError(u"Un élément associé est en lecture seule. Sa suppression nécessite les "
                          u"droits de modification."_s);

    QSet<QString> removed { entity.id() };
    // Removal is a save of copies marked deleted, so it takes the same path as any other edit.
    QList<Entity> changes { entity.copy({ .deleted = true }) };
    for (const EntityPtr &record : dependent) {
        removed.insert(record->id());
        changes.append(record->copy({ .deleted = true }));
    }

    // The surviving records are now cleared of links to the removed ones. A read-only record is
    // passed over and keeps its links, since including it would make saveAll() refuse everything.
    for (const EntityPtr &record : std::as_const(_entities)) {
        if (record->deleted() || removed.contains(record->id()) || !editable(*record))
            continue;
        Json data = record->data();
        bool detached = false;
        // This list is wider than the one dependents() follows: a record tied only by protectedBy
        // or circuitId loses the link but is not removed.
        for (const char *key : linkKeys) {
            if (data.contains(key) && removed.contains(record->text(key))) {
                data.erase(key);
                detached = true;
            }
        }
        if (const auto supplies = data.find("supplies");
            supplies != data.end() && supplies->is_array()) {
            Json kept = Json::array();
            for (const Json &reference : *supplies) {
                if (!removed.contains(suppliedBy(reference)))
                    kept.push_back(reference);
            }
            // A shorter list means a reference was dropped. Removing "c1" turns ["c1/2", "c9"]
            // into ["c9"]; removing both erases the key rather than leave an empty list.
            if (kept.size() != supplies->size()) {
                detached = true;
                if (kept.empty())
                    data.erase("supplies");
                else
                    *supplies = std::move(kept);
            }
        }
        // Only records that lost a link are saved again. They go in the same save as the
        // deletions.
        if (detached)
            changes.append(record->copy({ .data = std::move(data) }));
    }
    QCoro::Task<void> write = saveAll(std::move(changes), std::vector<VaultFile> {});
    co_await std::move(write);
}

QCoro::Task<QByteArray> OrvoController::document(Entity entity)
{
    if (std::optional<QByteArray> bytes = _vault->fileBytes(entity.id()))
        co_return *bytes;
    if (!_api)
        throw FormatError(u"Ce document n’est pas disponible sur cet appareil."_s);
    const QPointer<OrvoController> self(this);
    QCoro::Task<QByteArray> download = _api->download(entity.id());
    QByteArray bytes = co_await std::move(download);
    // Checked before the bytes are stored, so a damaged download never enters the vault.
    if (documents::fingerprint(bytes) != entity.text("sha256"))
        throw FormatError(damagedFileText());
    // The bytes are already verified, so the caller still gets them even if they can no longer be
    // kept.
    if (!self)
        co_return bytes;
    QCoro::Task<void> keep = self->_vault->putFile(entity.id(), bytes);
    co_await std::move(keep);
    if (!self)
        co_return bytes;
    // Storing the file calls for a new reading of the records, but unlike afterChange() no pass is
    // started.
    const SharedResult<void> reading = self->refresh(true);
    QCoro::Task<void> read = reading.result();
    co_await std::move(read);
    co_return bytes;
}

QCoro::Task<void> OrvoController::recordMaintenance(
    QString targetId, Entity intervention, QSet<QString> doneIds)
{
    const EntityPtr target = find(targetId);
    const QString kind = target ? target->kind() : QString();
    // The target is tested for null first, as the later conditions dereference it. The
    // intervention must also point back at this target, through vehicleId for a vehicle and
    // parentId for the other kinds.
    const bool qualifies = target && !target->deleted()
        && (kind == u"vehicle" || kind == u"home" || kind == u"pet" || kind == u"person")
        && editable(*target) && intervention.kind() == u"intervention"
        && intervention.text(kind == u"vehicle" ? "vehicleId" : "parentId") == targetId;
    if (!qualifies)
        throw FormatError(staleTargetMessage(kind));

    // Lines the user took out of the intervention stay to do.
    QSet<QString> done;
    for (const Json &item : reading::mapsAt(intervention.data(), "items")) {
        const QString id = dataText(item, "id");
        if (doneIds.contains(id))
            done.insert(id);
    }
    Json data = target->data();
    Json todo = Json::array();
    if (const Json *lines = dataValue(data, "todo"); lines != nullptr && lines->is_array()) {
        for (const Json &line : *lines) {
            // A line that is not an object has no id to match and is kept as it is.
            if (!(line.is_object() && done.contains(dataText(line, "id"))))
                todo.push_back(line);
        }
    }
    data["todo"] = std::move(todo);
    QList<Entity> changes { std::move(intervention), target->copy({ .data = std::move(data) }) };
    QCoro::Task<void> write = saveAll(std::move(changes), std::vector<VaultFile> {});
    co_await std::move(write);
}

QCoro::Task<void> OrvoController::discard(QString id)
{
    const QPointer<OrvoController> self(this);
    QCoro::Task<void> write = _vault->discard(std::move(id));
    co_await std::move(write);
    if (!self)
        co_return;
    // The vault was changed without going through saveAll(), so the reading and the pass are run
    // from here.
    QCoro::Task<void> after = self->afterChange();
    co_await std::move(after);
}

QCoro::Task<void> OrvoController::resolve(QString id, bool keepMine)
{
    const QPointer<OrvoController> self(this);
    // The vault applies the choice between the two versions; the records held here show the
    // outcome only after the reading below.
    QCoro::Task<void> write = _vault->resolve(std::move(id), keepMine);
    co_await std::move(write);
    if (!self)
        co_return;
    QCoro::Task<void> after = self->afterChange();
    co_await std::move(after);
}

} // namespace toravel
