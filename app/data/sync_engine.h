#pragma once

#include "core/json.h"
#include "core/shared_result.h"
#include "data/vault.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace toravel {

class NativeApi;

// Runs the synchronisation passes of one account: pending operations out one at a time, records
// others hang on first; a conflicting note merged and sent again; the server's snapshot merged;
// then the document files the server lacks. It never fails its callers: the outcome of the last
// pass is in `error` and `unauthorized`.
class SyncEngine : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    SyncEngine(Vault *vault, NativeApi *api, std::function<void()> onChange, Clock now,
        NoteMerge merge, QObject *parent = nullptr);

    bool running() const { return _running; }
    bool stopped() const { return _stopped; }
    bool unauthorized() const { return _unauthorized; }
    const std::optional<QString> &error() const { return _error; }

    // The pass under way, or a new one; it finishes when the pass ends and never fails.
    // retryBlocked also retries refused uploads and those waiting for their time.
    SharedResult<void> run(bool retryBlocked = false);
    // No pass starts afterwards; finishes when the pass under way has ended.
    QCoro::Task<void> stop();

    // The pending operations, each after the pending operations of the records it references,
    // otherwise in order of first save.
    static std::vector<Json> orderOperations(std::vector<Json> ops);
    // The ids an operation's record references, in the order they are checked.
    static std::vector<QString> operationParents(const Json &op);

    static QString offlineMessage();

private:
    QCoro::Task<void> doPass(bool retryBlocked);
    QCoro::Task<void> sendOperations(QPointer<SyncEngine> self);
    QCoro::Task<void> uploadFiles(
        QSet<QString> fileIds, QSet<QString> available, bool retryBlocked);
    static QCoro::Task<void> waitFor(std::optional<SharedResult<void>> pass);
    bool waitsForParent(const Json &op) const;
    void notify();

    QPointer<Vault> _vault;
    QPointer<NativeApi> _api;
    std::function<void()> _onChange;
    Clock _now;
    NoteMerge _merge;
    bool _running = false;
    bool _stopped = false;
    bool _unauthorized = false;
    std::optional<QString> _error;
    std::optional<SharedResult<void>> _pass;
    // The first refusal of an operation in this pass that leaves it pending.
    std::optional<QString> _refusal;
};

} // namespace toravel
