/*
 * Drives a pass as a chain of QCoro coroutines: run starts doPass or hands out the one under way,
 * and doPass sends operations, merges the snapshot, then uploads files. The queues live in the
 * vault, so a pass that stops half-way leaves the remaining entries there. The engine, the vault
 * or the api may disappear while a coroutine is suspended, hence the repeated tests of self and of
 * the pointers. Exceptions carry a failure up to doPass, which turns it into the error state that
 * callers read, while a refusal that concerns one operation or file lets the loop go on.
 */
#include "data/sync_engine.h"

#include "core/data_values.h"
#include "core/logging.h"
#include "data/api.h"

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

const QString missingFile = u"Le fichier local est introuvable. Réimportez le document."_s;

// The pass ends quietly when the engine itself is gone mid-way.
struct EngineGone { };

bool isDeleted(const Json &op)
{
    // Only a JSON true counts as deleted; a missing key or the text "true" leaves the record live.
    const auto entity = op.find("entity");
    return entity != op.end() && entity->is_object()
        && entity->value("deleted", Json()) == Json(true);
}

QString idOf(const Json &op)
{
    return dataString(op, "id").value_or(QString());
}

qint64 integerOf(const Json &map, const char *key)
{
    if (!map.is_object())
        return 0;
    const auto found = map.find(key);
    // A missing key, a text or a fraction all read as 0, so callers cannot tell them from a stored
    // 0.
    return found != map.end() && found->is_number_integer() ? found->get<qint64>() : 0;
}

// The map sent to the server: the stored operation without its merge base.
Json withoutBase(Json op)
{
    op.erase("base");
    return op;
}

Json blockedAnswer(const ApiException &refusal)
{
    // Shaped like a server answer, so that a refusal can go through the vault's acknowledge as a
    // normal reply does.
    return Json { { "status", "blocked" }, { "error", refusal.error().toStdString() } };
}

} // namespace

SyncEngine::SyncEngine(Vault *vault, NativeApi *api, std::function<void()> onChange, Clock now,
    NoteMerge merge, QObject *parent)
    : QObject(parent)
    , _vault(vault)
    , _api(api)
    , _onChange(std::move(onChange))
    , _now(std::move(now))
    , _merge(std::move(merge))
{
}

QString SyncEngine::offlineMessage()
{
    return u"Hors connexion. Vos modifications restent enregistrées sur cet appareil."_s;
}

SharedResult<void> SyncEngine::run(bool retryBlocked)
{
    if (_stopped)
        return SharedResult<void>::done();
    // A caller joining the pass under way gets it as it was started: its own retryBlocked has no
    // effect.
    if (_running && _pass)
        return *_pass;
    // Set before the call because a QCoro task starts running at once. A pass that ended without
    // suspending would otherwise have its own reset of the flag overwritten.
    _running = true;
    _pass = SharedResult<void>::of(doPass(retryBlocked));
    return *_pass;
}

QCoro::Task<void> SyncEngine::stop()
{
    _stopped = true;
    return waitFor(_pass);
}

QCoro::Task<void> SyncEngine::waitFor(std::optional<SharedResult<void>> pass)
{
    // This coroutine is static and holds its own copy of the shared result, so it can finish
    // waiting without touching the engine.
    if (!pass)
        co_return;
    QCoro::Task<void> passing = pass->result();
    co_await std::move(passing);
}

void SyncEngine::notify()
{
    if (!_onChange)
        return;
    // doPass first calls this with _running set and outside its try block: an exception let
    // through would leave the flag set, and later runs would join a dead pass.
    try {
        _onChange();
    } catch (const std::exception &error) {
        qCWarning(lcSync) << "refresh after a pass failed:" << error.what();
    }
}

QCoro::Task<void> SyncEngine::doPass(bool retryBlocked)
{
    // Becomes null when the engine is destroyed. After a co_await it must be tested before a
    // member is used, because `this` may then dangle.
    QPointer<SyncEngine> self(this);
    _error.reset();
    _unauthorized = false;
    _refusal.reset();
    notify();

    std::exception_ptr failure;
    try {
        if (!self)
            throw EngineGone {};
        QCoro::Task<void> sending = sendOperations(self);
        co_await std::move(sending);
        if (!self)
            throw EngineGone {};
        // A stop during sending ends the pass here, without fetching the snapshot or uploading
        // files.
        if (!_stopped) {
            if (!_vault || !_api)
                throw StateError(u"Espace verrouillé."_s);
            QCoro::Task<Json> fetching = _api->snapshot(_vault->snapshotVersion());
            const Json snapshot = co_await std::move(fetching);
            if (!self)
                throw EngineGone {};
            // An unchanged snapshot skips only the merge; waiting uploads still get their turn.
            if (snapshot.value("unchanged", Json()) != Json(true)) {
                if (!_vault)
                    throw StateError(u"Espace verrouillé."_s);
                QCoro::Task<void> merging = _vault->merge(snapshot);
                co_await std::move(merging);
                if (!self)
                    throw EngineGone {};
            }
            if (_vault && !_vault->ids(bucket::uploads).isEmpty()) {
                const auto [fileIds, available] = _vault->remoteState();
                QCoro::Task<void> uploading = uploadFiles(fileIds, available, retryBlocked);
                co_await std::move(uploading);
                if (!self)
                    throw EngineGone {};
            }
            // Reached only when nothing threw. A failure sets its own message below and takes
            // precedence over a single refused operation.
            if (_refusal)
                _error = u"Une modification n’a pas pu être envoyée ("_s + *_refusal
                    + u") : elle sera renvoyée à la prochaine synchronisation."_s;
        }
    } catch (const EngineGone &) {
        // Nothing is reset here: the members went with the engine.
        co_return;
    } catch (...) {
        // Kept and rethrown further down, once it is known that the engine still exists to receive
        // the outcome.
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException &refusal) {
            _unauthorized = refusal.status() == 401;
            _error = refusal.error();
        } catch (const std::exception &other) {
            _unauthorized = false;
            _error = NativeApi::networkUnavailable(other) ? offlineMessage() : failureText(other);
        } catch (...) {
            _unauthorized = false;
            _error = failureText(std::runtime_error("unknown failure"));
        }
        qCInfo(lcSync) << "pass ended on a failure";
    }
    // Cleared before the notification, so the callback sees the pass as ended and can start
    // another.
    _running = false;
    if (!_stopped)
        notify();
}

bool SyncEngine::waitsForParent(const Json &op) const
{
    // A deletion goes out whatever the state of the records it references.
    if (isDeleted(op))
        return false;
    const QString id = idOf(op);
    for (const QString &parent : operationParents(op)) {
        // A new record that references itself would otherwise wait for itself forever.
        if (parent == id)
            continue;
        // The vault is asked at the moment of sending, not the ordered list, so changes made there
        // earlier in this pass count. If a new parent was just refused with a 500, its stored
        // baseRevision is still 0 and the child is held back.
        const std::optional<Json> stored = _vault->get(bucket::ops, parent);
        if (stored && integerOf(*stored, "baseRevision") == 0)
            return true;
        // A parent whose pending change is damaged and that the server never sent back may
        // not be on the server: what hangs on it waits until that change is saved again.
        if (!stored && _vault->isDamaged(bucket::ops, parent)
            && !_vault->get(bucket::server, parent))
            return true;
    }
    return false;
}

QCoro::Task<void> SyncEngine::sendOperations(QPointer<SyncEngine> self)
{
    if (!_vault || !_api)
        throw StateError(u"Espace verrouillé."_s);
    // The list is taken once: an operation saved during the pass waits for the next one.
    std::vector<Json> ops = orderOperations(_vault->all(bucket::ops));
    for (Json &op : ops) {
        if (_stopped)
            co_return;
        if (!_vault || !_api)
            throw StateError(u"Espace verrouillé."_s);
        if (waitsForParent(op))
            continue;

        // Read before the next line moves the operation away.
        const QString id = idOf(op);
        Json sent = withoutBase(std::move(op));
        std::optional<ApiException> refused;
        try {
            QCoro::Task<Json> sending = _api->sync(sent);
            Json answer = co_await std::move(sending);
            if (!self)
                throw EngineGone {};
            QCoro::Task<void> acknowledging = _vault->acknowledge(sent, answer);
            co_await std::move(acknowledging);
            if (!self)
                throw EngineGone {};
            if (answer.value("status", Json()) == Json("conflict")) {
                // A conflict gets one merge and one resend per pass. A second conflict is only
                // acknowledged, so two devices editing the same note cannot keep this loop busy.
                QCoro::Task<bool> rebasing = _vault->rebase(id, _merge);
                const bool merged = co_await std::move(rebasing);
                if (!self)
                    throw EngineGone {};
                // The operation is read again because the merge works on the stored one, and it
                // may no longer be there.
                const std::optional<Json> again
                    = merged ? _vault->get(bucket::ops, id) : std::nullopt;
                if (again) {
                    sent = withoutBase(*again);
                    QCoro::Task<Json> resending = _api->sync(sent);
                    answer = co_await std::move(resending);
                    if (!self)
                        throw EngineGone {};
                    QCoro::Task<void> reacknowledging = _vault->acknowledge(sent, answer);
                    co_await std::move(reacknowledging);
                    if (!self)
                        throw EngineGone {};
                }
            }
        } catch (const ApiException &refusal) {
            // Copied out because C++ forbids co_await inside a handler, and the blocking branch
            // below needs it. A NetworkError is not caught here and ends the pass.
            refused = refusal;
        }
        if (!refused)
            continue;
        const int status = refused->status();
        if (status == 400 || status == 413) {
            // `sent` is the version that was refused: the first one, or the merged one if the
            // resend failed.
            QCoro::Task<void> blocking = _vault->acknowledge(sent, blockedAnswer(*refused));
            co_await std::move(blocking);
            if (!self)
                throw EngineGone {};
            continue;
        }
        // These two end the pass, so the operations after this one are not tried.
        if (status == 401 || status == 426)
            throw *refused;
        // Other refusals leave the operation unacknowledged and the loop goes on; only the first
        // message is kept for the user.
        if (!_refusal)
            _refusal = refused->error();
    }
}

QCoro::Task<void> SyncEngine::uploadFiles(
    QSet<QString> fileIds, QSet<QString> available, bool retryBlocked)
{
    // Taken before the first suspension, while the engine is known to exist. The sets are
    // parameters by value, so they live in the coroutine's own frame.
    QPointer<SyncEngine> self(this);
    const QStringList ids = _vault->ids(bucket::uploads);
    for (const QString &id : ids) {
        if (_stopped)
            co_return;
        if (!_vault || !_api)
            throw StateError(u"Espace verrouillé."_s);
        if (!available.contains(id))
            continue;
        // The file is already among the remote ones: it is marked without sending its bytes again.
        if (fileIds.contains(id)) {
            QCoro::Task<void> marking = _vault->markUploaded(id);
            co_await std::move(marking);
            if (!self)
                throw EngineGone {};
            continue;
        }
        const Json upload = _vault->get(bucket::uploads, id).value_or(Json::object());
        const QDateTime now = _now ? _now() : QDateTime::currentDateTimeUtc();
        // With retryBlocked, both the recorded error and the waiting time are passed over.
        if (!retryBlocked) {
            if (upload.contains("error") && !upload["error"].is_null())
                continue;
            const auto retryAt = upload.find("retryAt");
            if (retryAt != upload.end() && retryAt->is_string()) {
                const QDateTime at = QDateTime::fromString(
                    QString::fromStdString(retryAt->get<std::string>()), Qt::ISODateWithMs);
                // A date that cannot be parsed does not hold the upload back, and one equal to now
                // is due.
                if (at.isValid() && at > now)
                    continue;
            }
        }
        const std::optional<QByteArray> bytes = _vault->fileBytes(id);
        if (!bytes) {
            QCoro::Task<void> failing = _vault->uploadFailed(id, missingFile);
            co_await std::move(failing);
            if (!self)
                throw EngineGone {};
            continue;
        }

        std::optional<ApiException> refused;
        bool offline = false;
        try {
            QCoro::Task<> uploading = _api->upload(id, *bytes);
            co_await std::move(uploading);
        } catch (const ApiException &refusal) {
            refused = refusal;
        } catch (const NetworkError &) {
            // Only noted here, for the same reason as the refusal: storing the delay needs a
            // co_await.
            offline = true;
        }
        if (!self)
            throw EngineGone {};
        const qint64 attempts = integerOf(upload, "attempts");
        if (offline) {
            const qint64 tries = attempts + 1;
            // The wait doubles with each failed try: 2 minutes after the first, 4 after the
            // second, 32 after the fifth. The sixth would give 64 and is cut to 60. Limiting the
            // exponent to 6 keeps the shift in range however large the count grows.
            const qint64 minutes = std::min<qint64>(qint64(1) << std::min<qint64>(tries, 6), 60);
            QCoro::Task<void> deferring
                = _vault->uploadDeferred(id, tries, now.addSecs(minutes * 60));
            co_await std::move(deferring);
            // Thrown once the delay is stored, so the remaining files are not tried against a dead
            // network. The message is static and needs no living engine.
            throw NetworkError(offlineMessage());
        }
        if (!refused) {
            QCoro::Task<void> marking = _vault->markUploaded(id);
            co_await std::move(marking);
            if (!self)
                throw EngineGone {};
            continue;
        }
        const int status = refused->status();
        // The upload entry is left as it was: no attempt is counted and no delay is set.
        if (status == 401 || status >= 500)
            throw *refused;
        if (status == 429) {
            // The attempt count is passed on unchanged, so being asked to slow down does not
            // lengthen later waits. The return ends the uploads of this pass without an error.
            QCoro::Task<void> deferring = _vault->uploadDeferred(id, attempts, now.addSecs(60));
            co_await std::move(deferring);
            co_return;
        }
        // Other refusals concern this file alone, so the loop goes on to the next one.
        QCoro::Task<void> failing = _vault->uploadFailed(id, refused->error());
        co_await std::move(failing);
        if (!self)
            throw EngineGone {};
    }
}

std::vector<QString> SyncEngine::operationParents(const Json &op)
{
    std::vector<QString> parents;
    const auto addText = [&parents](const Json &value) {
        if (value.is_string() && !value.get<std::string>().empty())
            parents.push_back(QString::fromStdString(value.get<std::string>()));
    };
    const auto entity = op.find("entity");
    if (entity == op.end() || !entity->is_object())
        return parents;
    // A missing key gives a null value, which addText drops along with other non-text values and
    // empty text.
    addText(entity->value("householdId", Json()));
    const auto data = entity->find("data");
    if (data == entity->end() || !data->is_object())
        return parents;
    for (const char *key :
        { "homeId", "vehicleId", "parentId", "panelId", "protectedBy", "circuitId" })
        addText(data->value(key, Json()));
    const auto supplies = data->find("supplies");
    if (supplies != data->end() && supplies->is_array()) {
        for (const Json &entry : *supplies) {
            if (!entry.is_string())
                continue;
            // The part before the first slash is the id: "abc/2" gives "abc". Without a slash,
            // find returns npos and the whole text is taken; "/2" gives an empty id, which is
            // dropped.
            const std::string text = entry.get<std::string>();
            addText(Json(text.substr(0, text.find('/'))));
        }
    }
    return parents;
}

std::vector<Json> SyncEngine::orderOperations(std::vector<Json> ops)
{
    std::vector<Json *> pending;
    std::map<QString, Json *> byId;
    for (Json &op : ops) {
        if (!op.is_object() || op.value("status", Json()) != Json("pending"))
            continue;
        const QString id = idOf(op);
        // The first pending operation with an id wins and later duplicates are left out, as are
        // operations without an id after the first. The pointers stay valid because `ops` is not
        // resized.
        if (byId.emplace(id, &op).second)
            pending.push_back(&op);
    }
    // Operations with equal times keep their incoming order, and one without createdAt counts as 0
    // and comes first.
    std::stable_sort(pending.begin(), pending.end(), [](const Json *a, const Json *b) {
        return integerOf(*a, "createdAt") < integerOf(*b, "createdAt");
    });

    enum class Mark { Visiting, Placed };
    std::map<QString, Mark> marks;
    std::vector<Json> result;
    result.reserve(pending.size());
    // Each operation is moved to its place: one placed is never looked at again.
    const std::function<void(Json &)> visit = [&](Json &op) {
        if (!op.is_object())
            return; // moved to its place already
        const QString id = idOf(op);
        if (marks.count(id))
            return; // placed already, or a cycle back to an operation being visited
        // Marked before its parents are visited, which is what stops a cycle: if A and B reference
        // each other and A is visited first, B is placed, then A.
        marks[id] = Mark::Visiting;
        if (!isDeleted(op)) {
            for (const QString &parent : operationParents(op)) {
                const auto found = byId.find(parent);
                // The mark is tested before the deletion because a placed operation has been moved
                // from. A deleted parent is not pulled forward and keeps its place by time.
                if (found != byId.end() && !marks.count(parent) && !isDeleted(*found->second))
                    visit(*found->second);
            }
        }
        // Placed after its parents: a child saved at time 1 whose parent was saved at time 2 still
        // comes out second.
        result.push_back(std::move(op));
        marks[id] = Mark::Placed;
    };
    for (Json *op : pending)
        visit(*op);
    return result;
}

} // namespace toravel
