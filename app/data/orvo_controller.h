#pragma once

#include "core/controller/record_index.h"
#include "core/controller/record_source.h"
#include "core/controller/search.h"
#include "core/device_account.h"
#include "core/entity.h"
#include "core/json.h"
#include "core/shared_result.h"
#include "core/tasks.h"
#include "core/todos.h"
#include "data/api.h"
#include "data/invitations.h"
#include "data/pending_operation.h"
#include "data/sync_engine.h"
#include "data/vault.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

template <typename T> class QFutureWatcher;

namespace toravel {

class SystemDeviceKeys;
class SystemGoogleAuth;

// What the opening hands the controller beside its vault, user and server client.
struct ControllerOptions {
    bool demo = false;
    std::optional<DeviceAccount> account;
    // Shared with the opener, which outlives every controller.
    SystemDeviceKeys *keys = nullptr;
    std::optional<QString> directory;
    std::optional<QString> notice;
};

// The one model object of an open account: every record of every household the user belongs
// to, the pending operations, the memberships, the files on the device and the pending uploads,
// held in memory and re-read from the vault after every change. Screens read through it, listen
// to `changed()` and write only through `saveAll` and the edits built on it.
class OrvoController : public QObject, public RecordSource {
    Q_OBJECT

public:
    // A write put off until the deferred writes run (going to the background, locking,
    // shutdown). It must not fail: a failure is ignored and the next write runs.
    using DeferredWrite = std::function<QCoro::Task<void>()>;

    // Takes the open vault and, outside the demonstration, the server client; with a client it
    // builds the sync engine, whose passes refresh the controller.
    OrvoController(std::unique_ptr<Vault> vault, Json user, std::unique_ptr<NativeApi> api = {},
        ControllerOptions options = {}, QObject *parent = nullptr);
    ~OrvoController() override;
    Q_DISABLE_COPY_MOVE(OrvoController)

    // --- State -----------------------------------------------------------------------------
    Vault &vault() const { return *_vault; }
    NativeApi *api() const { return _api.get(); }
    SyncEngine *sync() const { return _sync.get(); }
    bool demo() const { return _options.demo; }
    const std::optional<DeviceAccount> &account() const { return _options.account; }
    SystemDeviceKeys *keys() const { return _options.keys; }
    const std::optional<QString> &directory() const { return _options.directory; }
    // What the user must learn once on opening the account: the opening's own notice (changes
    // lost with a vault set aside), then the report of pending changes found damaged. A screen
    // shows it and calls `clearNotice`, after which neither is told again, even at a later
    // opening.
    std::optional<QString> notice() const;
    void clearNotice();
    // Ids of the pending operations that the vault holds damaged: they stay in its file, are
    // never sent and are reported once through `notice`.
    const QStringList &damagedOperations() const { return _damagedOperations; }

    // Once true nothing is read or notified any more.
    bool closed() const { return _closed; }
    bool signedOut() const { return _signedOut; }

    const QList<EntityPtr> &entities() const override { return _entities; }
    // Replaces the records as a whole: drops the indexes built on them, keeps the search texts
    // of the records unchanged that read from none changed, and builds the others when idle.
    void setEntities(QList<EntityPtr> entities);
    // Every pending sync operation, in vault order, each parsed on this first ask.
    const QList<OperationPtr> &operations() const;
    // Without parsing them: the pending operations still waiting to be sent, and whether any
    // was turned back by the server.
    qsizetype waitingOperations() const { return _waitingOperations; }
    // False from the opening until the pending operations, read just after the records, are in.
    bool operationsRead() const { return _operationsRead; }
    bool operationsTurnedBack() const { return _waitingOperations < _operations.size(); }
    // The operations turned back by the server, in vault order.
    QList<OperationPtr> turnedBackOperations() const;
    const QList<Json> &memberships() const override { return _memberships; }
    std::optional<QString> householdId() const override { return _householdId; }
    void setHouseholdSilently(std::optional<QString> id) override { _householdId = std::move(id); }
    bool mine() const override { return _mine; }
    // Ids of the documents whose file is on this device.
    const QSet<QString> &localFiles() const { return _localFiles; }
    // The pending uploads by document id, in vault order.
    const Json &uploads() const { return _uploads; }
    const Json &user() const override { return _user; }

    const std::optional<Json> &googleLink() const { return _googleLink; }
    bool googleSyncing() const { return _googleSyncing; }
    bool upgraded() const { return _upgraded; }

    // --- Reading ---------------------------------------------------------------------------
    // Re-reads the vault unless nothing changed since the last read: no write committed, and
    // the sync engine's error and unauthorized state as they were. `force` always reads.
    // The result is the read under way (or the last one, finished or failed).
    SharedResult<void> refresh(bool force = false);
    // The key of the last read: writes|error|unauthorized.
    const std::optional<QString> &readKey() const { return _readKey; }

    QList<EntityPtr> list(const QString &kind) const override;
    Derived derived(const QString &key, const std::function<Derived()> &build) const override;
    EntityPtr find(const std::optional<QString> &id) const override;
    // Every record by id, deleted ones included; the same answers as `find`.
    const QHash<QString, EntityPtr> &ids() const;

    // --- Households and rights -------------------------------------------------------------
    std::optional<QString> roleIn(const std::optional<QString> &householdId,
        const std::optional<QString> &userId = {}) const override;
    bool editable(const Entity &entity, const std::optional<QString> &userId = {}) const override;
    // The user is a reader of the current household.
    bool reader() const;
    bool isAdmin() const;
    // The non-deleted households where no other user has a membership.
    QList<EntityPtr> householdsAlone() const;
    // The user's name, or "Vous".
    QString name() const;
    // The to-do list of the current household at `now`, built once after each change of the
    // records and shared by every screen that shows it.
    const QList<Todo> &keptTodos(const QDateTime &now) const { return _keptTodos.at(*this, now); }
    // The same when it is up to date without being built afresh; none otherwise.
    const QList<Todo> *keptTodosIfReady(const QDateTime &now) const
    {
        return _keptTodos.ready(*this, now);
    }

    // Makes a household current, notifies, and remembers it with the deferred writes.
    void selectHousehold(const std::optional<QString> &id) override;
    // Whether the to-do lists show only the user's own to-dos; notifies, then stores it.
    QCoro::Task<void> showMineOnly(bool value);

    // The deferred writes in the order they were added; a key already present is not added
    // again.
    void addDeferredWrite(const QString &key, DeferredWrite write);
    void removeDeferredWrite(const QString &key);
    std::vector<std::pair<QString, DeferredWrite>> deferredWrites() const { return _deferred; }

    // --- Edits -----------------------------------------------------------------------------
    QCoro::Task<void> save(Entity entity);
    // The one write path: the user's rights on each record as held, then validation and one
    // vault transaction with the files, a forced re-read, and a sync pass left running. An
    // empty list does nothing.
    QCoro::Task<void> saveAll(QList<Entity> entities) override;
    QCoro::Task<void> saveAll(QList<Entity> entities, std::vector<VaultFile> files);
    // Saves the records as saveAll does, the first being a new document with `bytes` as its
    // file: kept on the device in the same write, its upload planned.
    QCoro::Task<void> saveDocument(QList<Entity> entities, QByteArray bytes);
    // The records removed with this one: those that hang on it through "homeId", "vehicleId",
    // "parentId" or "panelId", and on those in turn; never documents, events or households.
    QList<EntityPtr> dependents(const Entity &entity) const;
    // Marks the record and its dependents deleted and detaches the records pointing at them,
    // in one write.
    QCoro::Task<void> remove(Entity entity);
    // The document's file: from the device, else downloaded, checked against its "sha256" and
    // kept.
    QCoro::Task<QByteArray> document(Entity entity);
    // Saves an upkeep intervention and strikes the lines it carried out off the target's list.
    QCoro::Task<void> recordMaintenance(
        QString targetId, Entity intervention, QSet<QString> doneIds);
    // Drops the failed local change of a record.
    QCoro::Task<void> discard(QString id);
    // Settles a conflict: the local version sent again, or the server's taken.
    QCoro::Task<void> resolve(QString id, bool keepMine);

    // --- Search ----------------------------------------------------------------------------
    // The records of every household holding every word of the query, best first, at most 50.
    QList<EntityPtr> search(const QString &query) const;
    // The record's folded search text, built once and kept across re-reads until the record or
    // one its text reads from changes. The missing texts are built in short slices whenever
    // the event loop is idle after a read.
    QString searchable(const EntityPtr &record) const;
    // Every record has its search text: the idle build is over.
    bool searchTextsBuilt() const;
    std::optional<QString> homeIdOf(const Entity &record, int depth = 0) const;

    // --- Google calendar and tasks ---
    // The server's Google configuration (the "google" map of its "config"); fails when the
    // server does not offer Google sign-in.
    static QCoro::Task<Json> googleConfigOf(NativeApi &api);
    // The link status as the server has it now; kept as `googleLink`.
    QCoro::Task<Json> googleStatus();
    // Asks the server to read the linked calendar now, then a pass brings the imported events.
    // `googleSyncing` is true while the server works.
    QCoro::Task<Json> syncGoogle();
    // Links the current household to the user's Google calendar through a browser grant; the
    // local changes reach the server first. On failure `googleLink` is left as it was. `auth`
    // must outlive the call: its dialog cancels the grant and waits for the call to end.
    QCoro::Task<Json> linkGoogle(SystemGoogleAuth &auth);
    // Unlinks the calendar; the server withdraws the events it imported.
    QCoro::Task<Json> disconnectCalendar();

    // Marks the task done at `on` (the clock of the page that asks) and makes its next
    // occurrence when it repeats; the result is what "Annuler" hands to `restore`.
    QCoro::Task<Undo> complete(Entity entity, QDateTime on);
    // Moves the task to the local calendar day of `date`.
    QCoro::Task<Undo> postpone(Entity entity, QDateTime date);
    // Puts back what `complete` or `postpone` changed.
    QCoro::Task<void> restore(Undo undo);

    // --- Opening and closing ---
    // The first forced read; then, with a sync engine, the opening pass left running and the
    // 20-second timer armed at once.
    QCoro::Task<void> start();
    // Runs `prepare` (when given), then start(), on a controller just made, and hands it back.
    // When either fails, the controller is shut down (a failure of that is logged) and the
    // first failure passed on: nothing opened stays open.
    static QCoro::Task<std::unique_ptr<OrvoController>> started(
        std::unique_ptr<OrvoController> controller,
        std::function<QCoro::Task<void>(OrvoController &)> prepare = {});
    // True when the application goes to the background (minimised or hidden, never a mere
    // loss of focus): the timer stops and the deferred writes run. False on return: a pass at
    // once and the timer again. Nothing without a sync engine or once closed.
    void inBackground(bool paused);
    // Runs the deferred writes registered so far, in order, each failure ignored.
    QCoro::Task<void> flush();
    // The deferred writes, then no more reads, the timer and the sync engine stopped, the
    // client and the vault closed. Every call gets the same shutdown.
    SharedResult<void> shutdown();
    bool timerArmed() const { return _timer != nullptr; }

Q_SIGNALS:
    // Every completed read, a household chosen, the to-do filter changed.
    void changed();

    // --- Administration and export ---
public:
    // How the account ends on this device once the server has deleted it: by default the
    // controller's own shutdown, then the account's files and key forgotten. Tests replace them.
    using ShutdownStep = std::function<QCoro::Task<void>()>;
    using ForgetStep = std::function<QCoro::Task<void>(DeviceAccount, std::optional<QString>)>;
    void setAccountEnd(ShutdownStep shutdown, ForgetStep forget);

    // The signed-in devices of the account, each copied.
    QCoro::Task<QList<Json>> devices();
    QCoro::Task<void> signOutDevice(QString id);
    // Joins the household of the invitation found in the code, then shows it.
    QCoro::Task<void> join(QString code);
    // role is "member" or "reader".
    QCoro::Task<Invitation> invite(QString role);
    QCoro::Task<int> revokeInvitations();
    // With handOver the other user becomes admin first, then the signed-in user "member".
    QCoro::Task<void> setRole(QString userId, QString role, bool handOver = false);
    QCoro::Task<void> removeMember(QString userId);
    QCoro::Task<void> leaveHousehold();
    // A fresh identity grant in the browser, which the server asks before either call below.
    // `auth` must outlive the call.
    QCoro::Task<Json> confirmWithGoogle(SystemGoogleAuth &auth);
    // grant is the fresh Google confirmation the server asks before either.
    QCoro::Task<void> deleteAccount(Json grant);
    QCoro::Task<void> logoutEverywhere(Json grant);
    // False when the server could not be told; the device is signed out either way.
    QCoro::Task<bool> logout();
    // Marks the account signed out and rewrites its profile without the last opening.
    QCoro::Task<void> markSignedOut();

    // The ZIP of every record, the memberships and the documents' files; onMissing gets the
    // titles of the documents whose file could not be obtained, just before the encoding.
    QCoro::Task<QByteArray> exportArchive(std::function<void(QStringList)> onMissing);

private:
    // What a read found in the rows of "records" and "ops", in row order, so that the next
    // read deciphers and parses only the rows written since.
    struct Remembered {
        std::vector<VaultStamp> stamps;
        std::vector<EntityPtr> records; // null for a stored record that could not be read
        std::vector<VaultStamp> operationStamps;
        std::vector<PendingOperationPtr> operations; // null for a damaged row
        VaultMark mark;
    };
    struct Snapshot;

    QCoro::Task<void> _read();
    // Without `operations`, the pending operations are left for the next read.
    static QCoro::Task<Snapshot> collect(
        Vault *vault, std::shared_ptr<const Remembered> previous, bool operations);
    void assign(Snapshot snapshot);
    void chooseHousehold(const std::optional<Json> &shown);
    void buildSearchTextsWhenIdle();
    // Starts the workers building the search texts still missing.
    void startTextsAside() const;
    // Prepares the report of damaged pending operations not yet told.
    void reportDamage(QStringList damaged);
    QCoro::Task<void> _rememberDamageTold();
    QCoro::Task<void> _rememberShown();
    QString refreshKey() const;
    // Starts a pass without waiting; its outcome goes to the sync state, never to a caller.
    void startPass();

    // After a write of the vault's own: a forced re-read, then a pass left running.
    QCoro::Task<void> afterChange();

    std::unique_ptr<Vault> _vault;
    Json _user;
    std::unique_ptr<NativeApi> _api;
    ControllerOptions _options;
    std::unique_ptr<SyncEngine> _sync;
    bool _closed = false;
    // The opening's first read shows the records without waiting for the pending operations.
    bool _operationsLater = false;
    bool _operationsRead = false;
    bool _signedOut = false;
    QList<EntityPtr> _entities;
    RecordIndex _index { _entities };
    mutable SearchTexts _searchTexts { *this };
    // The records were replaced and the workers building their search texts are not started.
    mutable bool _textsAsideDue = false;
    mutable KeptTodos _keptTodos;
    QTimer *_idleTexts = nullptr; // a child of the controller
    // Starts the idle build again once the own texts built aside are all in; a child too.
    QFutureWatcher<void> *_textsBuiltAside = nullptr;
    std::shared_ptr<const Remembered> _remembered = std::make_shared<Remembered>();
    QList<PendingOperationPtr> _operations;
    qsizetype _waitingOperations = 0;
    mutable std::optional<QList<OperationPtr>> _operationMaps;
    QStringList _damagedOperations;
    // The damaged operations in the report waiting to be shown, and those told already (read
    // from the vault the first time damage is found).
    QStringList _damageToTell;
    std::optional<QString> _damageNotice;
    std::optional<QSet<QString>> _damageTold;
    QList<Json> _memberships;
    std::optional<QString> _householdId;
    bool _mine = false;
    QSet<QString> _localFiles;
    Json _uploads = Json::object();
    std::optional<Json> _googleLink;
    bool _googleSyncing = false;
    bool _upgraded = false;
    std::optional<QString> _readKey;
    std::optional<SharedResult<void>> _reading;
    std::vector<std::pair<QString, DeferredWrite>> _deferred;
    // The last pass a write started, kept by its owner until the next one.
    std::optional<SharedResult<void>> _pass;

    // --- Google calendar and tasks ---
    // Keeps the status as `googleLink` and notifies.
    Json _google(Json status);
    NativeApi &server() const;
    QCoro::Task<Json> doGoogleStatus();
    QCoro::Task<Json> doSyncGoogle();
    QCoro::Task<Json> doLinkGoogle(SystemGoogleAuth *auth);
    QCoro::Task<Json> doDisconnectCalendar();

    // --- Administration and export ---
    QCoro::Task<void> runPass();
    QCoro::Task<void> dropSession();
    ShutdownStep _shutdownStep;
    ForgetStep _forgetStep;

    // --- Opening and closing ---
    QCoro::Task<void> _opening();
    void _every20Seconds();
    void cancelTimer();
    QCoro::Task<void> _tick();
    // A sync pass (the one under way, if any), then the upgrade of what it brought.
    QCoro::Task<void> _passAndUpgrade();
    QCoro::Task<void> _upgrade();
    QCoro::Task<void> _shutdown();
    QTimer *_timer = nullptr; // a child of the controller
    std::optional<SharedResult<void>> _closing;
};

} // namespace toravel
