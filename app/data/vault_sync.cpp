// The sync bookkeeping of the vault: local edits become pending operations, the server's
// snapshot and answers update what has no local change, and conflicts are settled. Each step
// runs in the vault's queue and ends with one commit, so it is all or nothing.

#include "data/vault.h"

#include "core/data_values.h"
#include "core/logging.h"
#include "data/api.h"

#include <QSet>

#include <deque>
#include <map>
#include <string_view>

namespace toravel {

namespace {

using bucket::files;
using bucket::history;
using bucket::meta;
using bucket::ops;
using bucket::records;
using bucket::server;
using bucket::uploads;
const QString snapshotId = QStringLiteral("snapshot");

const std::string pending = "pending";

// The member, or null when absent.
Json member(const Json &map, const char *key)
{
    const auto found = map.find(key);
    return found == map.end() ? Json() : *found;
}

// The JSON text of the object holding `head`'s members, then `key` with the value whose JSON text
// is `value`, then `tail`'s members: the text of that value is written once for two rows. Both
// objects must have members.
std::string joined(
    const Json &head, std::string_view key, const std::string &value, const Json &tail)
{
    std::string text = head.dump();
    const std::string after = tail.dump();
    text.pop_back();
    text.reserve(text.size() + key.size() + value.size() + after.size() + 4);
    text.append(",\"").append(key).append("\":").append(value).append(",");
    text.append(after, 1);
    return text;
}

FormatError unexpectedAnswer()
{
    return FormatError(unexpectedAnswerText());
}

// A record from the server is kept only when the application can read it back: one that the
// record reader refuses would make every later reading of the vault fail.
bool readableRecord(const Json &record, const QString &expectedId = {})
{
    if (!record.is_object() || !isIdentifier(member(record, "id")))
        return false;
    if (!expectedId.isNull() && stringOf(record["id"]) != expectedId)
        return false;
    try {
        Entity::fromJson(record);
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcVault) << "unreadable record from the server:" << error.what();
        return false;
    }
}

} // namespace

Vault::Row Vault::historyRow(Json record) const
{
    record["at"] = stamp().toStdString();
    return { history, newUuid(), std::move(record) };
}

QCoro::Task<void> Vault::save(std::vector<Entity> entities, std::vector<VaultFile> filesToStore)
{
    return queued<void>(
        [this, entities = std::move(entities), filesToStore = std::move(filesToStore)] {
            saveNow(entities, filesToStore);
        });
}

void Vault::saveNow(const std::vector<Entity> &entities, const std::vector<VaultFile> &filesToStore)
{
    ensureOpen();
    std::vector<Row> rows;
    std::vector<Blob> blobs;
    // Each record is written twice, as itself and inside its operation: its text is made once
    // and kept until the commit, while the maps go as soon as each row's text is made.
    std::deque<std::string> texts;
    rows.reserve(2 * entities.size() + 2 * filesToStore.size());
    {
        // The two lookups of every record share one read lock instead of taking it each time.
        const ReadTransaction together = readTogether();
        for (const Entity &entity : entities) {
            entity.validate();
            const QString &id = entity.id();
            const std::optional<Json> stored = get(ops, id);

            Json head = Json::object();
            head["id"] = id.toStdString();
            head["opId"] = newUuid().toStdString();
            head["baseRevision"] = stored && stored->contains("baseRevision")
                ? (*stored)["baseRevision"]
                : Json(entity.revision());
            Json tail = Json::object();
            tail["status"] = pending;
            tail["createdAt"] = stored && stored->contains("createdAt") ? (*stored)["createdAt"]
                                                                        : Json(microsecondsNow());
            if (stored) {
                tail["base"] = member(*stored, "base");
            } else {
                const std::optional<Json> copy = get(server, id);
                tail["base"]
                    = copy && member(*copy, "revision") == Json(entity.revision()) ? *copy : Json();
            }
            const std::string &form = texts.emplace_back(entity.toJson().dump());
            rows.push_back({ records, id, Json(), &form });
            rows.push_back(
                { ops, id, Json(), &texts.emplace_back(joined(head, "entity", form, tail)) });
        }
    }
    for (const VaultFile &file : filesToStore) {
        blobs.push_back({ file.id,
            _cipher->encodeBytes(file.bytes, placeOf(QStringLiteral("blobs"), file.id)) });
        rows.push_back({ files, file.id, file.metadata });
        if (!dataFlag(file.metadata, "uploaded"))
            rows.push_back({ uploads, file.id, Json { { "id", file.id.toStdString() } } });
    }
    _commit(rows, {}, blobs);
}

QCoro::Task<void> Vault::merge(Json snapshot)
{
    return queued<void>([this, snapshot = std::move(snapshot)] { mergeNow(snapshot); });
}

void Vault::mergeNow(const Json &snapshot)
{
    ensureOpen();
    if (!snapshot.is_object() || !snapshot.contains("entities") || !snapshot["entities"].is_array())
        throw unexpectedAnswer();

    // An operation's row id is its record's id: nothing needs deciphering to know them.
    const QStringList operationIds = ids(ops);
    const QSet<QString> withOperation(operationIds.cbegin(), operationIds.cend());
    // The server's copies as their stored text, which is their compact JSON: compared with the
    // snapshot's records without parsing them.
    std::map<QString, std::string> serverTexts;
    rows(
        server, {}, {},
        [&serverTexts](VaultRow row) {
            if (row.text)
                serverTexts[QString::fromUtf8(row.stamp.id)] = row.text->toStdString();
        },
        RowForm::text);

    const Json &list = snapshot["entities"];
    QSet<QString> listed;
    std::vector<Row> rows;
    std::vector<Key> deletions;
    Json available = Json::array();
    int position = 0;
    for (const Json &record : list) {
        ++position;
        if (!readableRecord(record)) {
            // Left out, and its local copy left alone: the rest of the snapshot still counts.
            qCWarning(lcVault) << "snapshot record" << position << "left out";
            if (record.is_object() && isIdentifier(member(record, "id")))
                listed.insert(stringOf(record["id"]));
            continue;
        }
        const QString id = stringOf(record["id"]);
        listed.insert(id);
        const bool deleted = dataFlag(record, "deleted");
        if (!deleted)
            available.push_back(id.toStdString());

        const std::string text = record.dump();
        // A damaged local copy is written again from the server's, as any other that differs.
        if (const auto found = serverTexts.find(id);
            found != serverTexts.end() && found->second == text && !isDamaged(records, id))
            continue;
        rows.push_back({ server, id, record });
        const bool hasOperation = withOperation.contains(id);
        if (!hasOperation)
            rows.push_back({ records, id, record });
        if (deleted && !hasOperation) {
            deletions.push_back({ files, id });
            deletions.push_back({ uploads, id });
        }
    }

    // The snapshot is complete: a record the account no longer sees leaves the device, unless
    // it holds a local change.
    QSet<QString> gone;
    QStringList known = ids(records);
    for (const auto &[id, text] : serverTexts)
        known.append(id);
    for (const QString &id : std::as_const(known)) {
        if (listed.contains(id) || withOperation.contains(id) || gone.contains(id))
            continue;
        gone.insert(id);
        for (const QString &bucket : { records, server, files, uploads })
            deletions.push_back({ bucket, id });
    }

    const Json memberships = member(snapshot, "memberships");
    rows.push_back({ meta, QStringLiteral("memberships"),
        Json { { "value", memberships.is_array() ? memberships : Json::array() } } });
    const Json fileIds = member(snapshot, "fileIds");
    rows.push_back({ meta, snapshotId,
        Json { { "version", member(snapshot, "version") },
            { "fileIds", fileIds.is_array() ? fileIds : Json::array() },
            { "available", available } } });
    _commit(rows, deletions);
}

QCoro::Task<void> Vault::acknowledge(Json sent, Json answer)
{
    return queued<void>([this, sent = std::move(sent), answer = std::move(answer)] {
        acknowledgeNow(sent, answer);
    });
}

bool Vault::heldAsSent(const QString &id, const Json &sent)
{
    const auto held = _heldOperations.constFind(id);
    if (id.isEmpty() || held == _heldOperations.cend() || held->opId != member(sent, "opId"))
        return false;
    if (!_selectStamp)
        _selectStamp = std::make_unique<Statement>(_database.prepare(
            "SELECT substr(payload,1,12)||substr(payload,-16), length(payload) FROM items "
            "WHERE bucket=? AND id=?"));
    Statement &select = *_selectStamp;
    const std::unique_ptr<Statement, void (*)(Statement *)> done(
        &select, [](Statement *used) { used->reset(); });
    select.bind(1, ops).bind(2, id);
    return select.step() && select.integer(1) >= VaultCipher::overhead
        && select.view(0) == held->stamp.view();
}

void Vault::storeApplied(const QString &id, const Json &entity)
{
    const std::string text = entity.dump();
    _commit({ { records, id, entity, &text }, { server, id, entity, &text } }, { { ops, id } });
    _heldOperations.remove(id);
}

void Vault::acknowledgeNow(const Json &sent, const Json &answer)
{
    ensureOpen();
    const QString id = stringOf(member(sent, "id"));
    // The usual answer, to the operation as it was read and sent: its row still holds it, which
    // its stamp tells without deciphering it again.
    if (member(answer, "status") == Json("applied") && heldAsSent(id, sent)) {
        const Json entity = member(answer, "entity");
        if (!readableRecord(entity, id))
            throw unexpectedAnswer();
        storeApplied(id, entity);
        return;
    }
    const std::optional<Json> stored = id.isEmpty() ? std::nullopt : get(ops, id);
    if (!stored)
        return;
    const Json status = member(answer, "status");
    if (!status.is_string())
        throw unexpectedAnswer();
    const bool applied = status == Json("applied");
    const Json entity = member(answer, "entity");
    // The server's record is stored under the operation's id: it must be that record.
    if (applied && !readableRecord(entity, id))
        throw unexpectedAnswer();

    if (member(*stored, "opId") == member(sent, "opId")) {
        if (applied) {
            storeApplied(id, entity);
            return;
        }
        Json operation = *stored;
        operation["status"] = status;
        operation["remote"] = readableRecord(entity, id) ? entity : Json();
        const Json error = member(answer, "error");
        operation["error"] = error.is_string() ? error : Json();
        _commit({ { ops, id, std::move(operation) } });
        return;
    }
    if (!applied)
        return;
    // The user saved again while the older version was on its way: the newer change stays
    // pending, now based on what the server holds.
    const Json revision = member(entity, "revision");
    Json operation = *stored;
    operation["baseRevision"] = revision;
    operation["entity"]["revision"] = revision;
    operation["base"] = entity;
    const Json local = operation["entity"];
    _commit({ { server, id, entity }, { ops, id, std::move(operation) }, { records, id, local } });
}

QCoro::Task<bool> Vault::rebase(QString id, NoteMerge merge)
{
    return queued<bool>([this, id, merge] { return rebaseNow(id, merge); });
}

bool Vault::rebaseNow(const QString &id, const NoteMerge &merge)
{
    ensureOpen();
    const std::optional<Json> stored = get(ops, id);
    if (!stored || member(*stored, "status") != Json("conflict")
        || member(*stored, "remote").is_null())
        return false;
    const Json remote = (*stored)["remote"];
    const std::optional<Json> merged
        = merge(member(*stored, "base"), member(*stored, "entity"), remote);
    if (!merged)
        return false;
    Entity::fromJson(*merged).validate();

    const Json revision = member(remote, "revision");
    Json operation = *stored;
    operation["opId"] = newUuid().toStdString();
    operation["baseRevision"] = revision;
    Json entity = *merged;
    entity["revision"] = revision;
    operation["entity"] = entity;
    operation["base"] = remote;
    operation["status"] = pending;
    operation.erase("remote");

    Json trace { { "id", id.toStdString() }, { "local", member(*stored, "entity") },
        { "remote", remote }, { "joined", true } };
    _commit({ historyRow(std::move(trace)), { ops, id, std::move(operation) },
        { records, id, entity } });
    return true;
}

QCoro::Task<void> Vault::discard(QString id)
{
    return queued<void>([this, id] { discardNow(id); });
}

void Vault::discardNow(const QString &id)
{
    ensureOpen();
    const std::optional<Json> stored = get(ops, id);
    if (!stored || member(*stored, "status") == Json(pending))
        return;
    const Json status = member(*stored, "status");
    std::optional<Json> back;
    if (status != Json("forbidden")) {
        if (const Json remote = member(*stored, "remote"); !remote.is_null())
            back = remote;
        else
            back = get(server, id);
    }

    std::vector<Row> rows { historyRow(Json { { "id", id.toStdString() },
        { "local", member(*stored, "entity") }, { "discarded", status } }) };
    std::vector<Key> deletions { { ops, id }, { meta, snapshotId } };
    if (back) {
        rows.push_back({ records, id, *back });
        if (dataFlag(*back, "deleted")) {
            deletions.push_back({ files, id });
            deletions.push_back({ uploads, id });
        }
    } else {
        for (const QString &bucket : { records, server, files, uploads })
            deletions.push_back({ bucket, id });
    }
    _commit(rows, deletions);
}

QCoro::Task<void> Vault::resolve(QString id, bool keepMine)
{
    return queued<void>([this, id, keepMine] { resolveNow(id, keepMine); });
}

void Vault::resolveNow(const QString &id, bool keepMine)
{
    ensureOpen();
    const std::optional<Json> stored = get(ops, id);
    if (!stored || member(*stored, "status") != Json("conflict"))
        return;
    const Json remote = member(*stored, "remote");
    Row trace = historyRow(Json {
        { "id", id.toStdString() }, { "local", member(*stored, "entity") }, { "remote", remote } });

    if (keepMine) {
        const Json revision = remote.is_null() ? Json(0) : member(remote, "revision");
        Json operation = *stored;
        operation["baseRevision"] = revision;
        operation["entity"]["revision"] = revision;
        operation["opId"] = newUuid().toStdString();
        operation["status"] = pending;
        operation.erase("remote");
        const Json local = operation["entity"];
        _commit({ std::move(trace), { ops, id, std::move(operation) }, { records, id, local } },
            { { meta, snapshotId } });
        return;
    }
    std::vector<Row> rows { std::move(trace) };
    std::vector<Key> deletions { { ops, id }, { meta, snapshotId } };
    if (!remote.is_null())
        rows.push_back({ records, id, remote });
    else
        deletions.push_back({ records, id });
    if (remote.is_null() || dataFlag(remote, "deleted")) {
        deletions.push_back({ files, id });
        deletions.push_back({ uploads, id });
    }
    _commit(rows, deletions);
}

} // namespace toravel
