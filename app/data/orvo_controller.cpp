#include "data/orvo_controller.h"

#include "core/data_values.h"
#include "core/logging.h"
#include "core/notes.h"
#include "core/queries.h"
#include "core/record_reading.h"
#include "data/api.h"
#include "data/sync_engine.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <atomic>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

using bucket::meta;
using bucket::records;
const QString household = u"household"_s;
const QString rememberShownKey = u"rememberShown"_s;
// Meta record and deferred write: the damaged pending operations already told to the user.
const QString damageToldKey = u"damageTold"_s;
// How long one slice of the idle build of the search texts may run.
constexpr int idleSliceMilliseconds = 4;

// The values of a bucket's rows as this read leaves them, in row order, fed one row at a time:
// the value the last read made for every row whose stamp is unchanged, `make` for the others.
// A row without a map is damaged: the vault left it out and logged it, and its stamp spares the
// next read a second try. `make` answers null for a map it cannot use.
template <typename Value, typename Make> class Keeper {
public:
    Keeper(const std::vector<VaultStamp> &previousStamps, const std::vector<Value> &previousValues,
        std::vector<VaultStamp> &stamps, std::vector<Value> &values, Make make)
        : _previousStamps(previousStamps)
        , _previousValues(previousValues)
        , _stamps(stamps)
        , _values(values)
        , _make(std::move(make))
    {
        _stamps.reserve(previousStamps.size());
        _values.reserve(previousValues.size());
    }

    void operator()(VaultRow row)
    {
        if (row.unchanged >= 0) {
            _stamps.push_back(_previousStamps[std::size_t(row.unchanged)]);
            _values.push_back(_previousValues[std::size_t(row.unchanged)]);
            return;
        }
        _values.push_back(row.read() ? _make(row) : nullptr);
        _stamps.push_back(std::move(row.stamp));
    }

private:
    const std::vector<VaultStamp> &_previousStamps;
    const std::vector<Value> &_previousValues;
    std::vector<VaultStamp> &_stamps;
    std::vector<Value> &_values;
    Make _make;
};

} // namespace

struct OrvoController::Snapshot {
    QList<EntityPtr> entities;
    std::shared_ptr<const Remembered> remembered;
    bool operationsRead = true;
    QList<PendingOperationPtr> operations;
    QStringList damagedOperations;
    std::optional<Json> memberships;
    std::vector<Json> uploads;
    QStringList files;
    std::optional<Json> todo;
    std::optional<Json> shown;
};

OrvoController::OrvoController(std::unique_ptr<Vault> vault, Json user,
    std::unique_ptr<NativeApi> api, ControllerOptions options, QObject *parent)
    : QObject(parent)
    , _vault(std::move(vault))
    , _user(std::move(user))
    , _api(std::move(api))
    , _options(std::move(options))
{
    if (_api) {
        // The pass calls back at its start and its end; the refresh key decides whether that
        // reads anything.
        _sync = std::make_unique<SyncEngine>(
            _vault.get(), _api.get(), [this] { refresh(); },
            [] { return QDateTime::currentDateTimeUtc(); }, mergeNotes);
    }
}

OrvoController::~OrvoController() = default;

// --- Reading ---------------------------------------------------------------------------------

void OrvoController::setEntities(QList<EntityPtr> entities)
{
    const QList<EntityPtr> previous = std::exchange(_entities, std::move(entities));
    _index.replaced(previous);
    _searchTexts.listReplaced(previous);
    // During an opening, workers building texts would slow the reads and the first paint they
    // run beside: they start on the turn after the read that counts the pending operations,
    // unless a search needs the texts sooner. A read after that one starts them at once.
    _textsAsideDue = true;
    if (_operationsRead)
        startTextsAside();
    buildSearchTextsWhenIdle();
}

QString OrvoController::refreshKey() const
{
    QString error = u"null"_s;
    QString unauthorized = u"null"_s;
    if (_sync) {
        if (_sync->error())
            error = *_sync->error();
        unauthorized = _sync->unauthorized() ? u"true"_s : u"false"_s;
    }
    return QString::number(_vault->writes()) + u'|' + error + u'|' + unauthorized;
}

SharedResult<void> OrvoController::refresh(bool force)
{
    if (_closed)
        return SharedResult<void>::done();
    const QString key = refreshKey();
    if (!force && _reading && _readKey == key)
        return *_reading;
    _readKey = key;
    _reading = SharedResult<void>::of(_read());
    return *_reading;
}

QCoro::Task<void> OrvoController::_read()
{
    const QPointer<OrvoController> self(this);
    Vault *vault = _vault.get();
    // What the previous read found is taken when this read's turn comes, so that of two reads
    // queued together the second builds on the first.
    // Built outside the co_await: GCC 12 mishandles temporaries with destructors inside one.
    std::function<QCoro::Task<Snapshot>()> action = [self, vault] {
        const bool operations = !self || !std::exchange(self->_operationsLater, false);
        return collect(
            vault, self ? self->_remembered : std::make_shared<Remembered>(), operations);
    };
    QCoro::Task<Snapshot> reading = vault->exclusive<Snapshot>(std::move(action));
    Snapshot snapshot = co_await std::move(reading);
    if (!self || self->_closed)
        co_return;
    self->assign(std::move(snapshot));
}

QCoro::Task<OrvoController::Snapshot> OrvoController::collect(
    Vault *vault, std::shared_ptr<const Remembered> previous, bool operations)
{
    Snapshot snapshot;
    auto remembered = std::make_shared<Remembered>();
    const ReadTransaction together = vault->readTogether();
    // Each record is made as its row is read, so that only the records stay, never every map
    // beside them; the texts records repeat are held once for all of them.
    RecordTexts texts;
    vault->rows(records, previous->stamps, previous->mark,
        Keeper(previous->stamps, previous->records, remembered->stamps, remembered->records,
            [&texts](VaultRow &row) -> EntityPtr {
                try {
                    return Entity::share(Entity::fromJson(std::move(*row.map), texts));
                } catch (const std::exception &error) {
                    // Records from the server are stored unvalidated: one of an unexpected shape
                    // is left out rather than making every read fail. It is reported once per
                    // version.
                    qCWarning(lcVault) << "Record" << row.stamp.id << "left out:" << error.what();
                    return nullptr;
                }
            }));
    snapshot.entities.reserve(qsizetype(remembered->records.size()));
    for (const EntityPtr &record : remembered->records) {
        if (record)
            snapshot.entities.append(record);
    }
    snapshot.operationsRead = operations;
    // A household that worked offline holds as many pending operations as records: they are
    // kept across reads the same way, and read as text, parsed only when asked for.
    if (operations) {
        vault->rows(bucket::ops, previous->operationStamps, previous->mark,
            Keeper(previous->operationStamps, previous->operations, remembered->operationStamps,
                remembered->operations,
                [](VaultRow &row) {
                    return std::make_shared<const PendingOperation>(std::move(*row.text));
                }),
            RowForm::text);
        snapshot.operations.reserve(qsizetype(remembered->operations.size()));
        for (const PendingOperationPtr &operation : remembered->operations) {
            if (operation)
                snapshot.operations.append(operation);
        }
        snapshot.damagedOperations = vault->damaged(bucket::ops);
    }
    remembered->mark = vault->mark();
    snapshot.remembered = std::move(remembered);
    snapshot.memberships = vault->get(meta, u"memberships"_s);
    snapshot.uploads = vault->all(bucket::uploads);
    snapshot.files = vault->ids(u"files"_s);
    snapshot.todo = vault->get(meta, u"todo"_s);
    snapshot.shown = vault->get(meta, u"shown"_s);
    co_return snapshot;
}

void OrvoController::assign(Snapshot snapshot)
{
    setEntities(std::move(snapshot.entities));
    _remembered = std::move(snapshot.remembered);
    if (snapshot.operationsRead) {
        _operationsRead = true;
        _operations = std::move(snapshot.operations);
        reportDamage(std::move(snapshot.damagedOperations));
    }
    _waitingOperations = std::count_if(_operations.cbegin(), _operations.cend(),
        [](const PendingOperationPtr &operation) { return operation->waiting(); });
    _operationMaps.reset();
    _localFiles = QSet<QString>(snapshot.files.cbegin(), snapshot.files.cend());

    _uploads = Json::object();
    for (Json &upload : snapshot.uploads) {
        const QString id = dataText(upload, "id");
        _uploads[id.toStdString()] = std::move(upload);
    }

    _memberships.clear();
    if (snapshot.memberships) {
        const Json *value = dataValue(*snapshot.memberships, "value");
        if (value != nullptr && value->is_array()) {
            for (const Json &membership : *value) {
                if (membership.is_object())
                    _memberships.append(membership);
            }
        }
    }

    const Json *mine = snapshot.todo ? dataValue(*snapshot.todo, "mine") : nullptr;
    _mine = mine != nullptr && mine->is_boolean() && mine->get<bool>();

    chooseHousehold(snapshot.shown);
    Q_EMIT changed();
}

const QList<OperationPtr> &OrvoController::operations() const
{
    if (!_operationMaps) {
        QList<OperationPtr> maps;
        maps.reserve(_operations.size());
        for (const PendingOperationPtr &operation : _operations) {
            if (const OperationPtr &map = operation->map())
                maps.append(map);
        }
        _operationMaps = std::move(maps);
    }
    return *_operationMaps;
}

QList<OperationPtr> OrvoController::turnedBackOperations() const
{
    QList<OperationPtr> result;
    for (const PendingOperationPtr &operation : _operations) {
        if (operation->waiting())
            continue;
        if (const OperationPtr &map = operation->map())
            result.append(map);
    }
    return result;
}

// --- Search texts built aside and while nothing else runs ------------------------------------

void OrvoController::buildSearchTextsWhenIdle()
{
    if (_closed || _searchTexts.complete())
        return;
    if (!_idleTexts) {
        // A zero delay runs once the events waiting (a key pressed, a repaint) are handled.
        _idleTexts = new QTimer(this);
        _idleTexts->setSingleShot(true);
        connect(_idleTexts, &QTimer::timeout, this, [this] {
            // During an opening, the read that counts the pending operations comes next and
            // starts this again once it is in.
            if (_closed || !_operationsRead)
                return;
            if (_textsAsideDue) {
                startTextsAside();
                _textsBuiltAside->setFuture(_searchTexts.builtAside());
                _idleTexts->start(0);
                return;
            }
            // The UI thread never waits for the workers: the watcher starts this again once
            // they are done.
            if (!_searchTexts.tookBuiltAside())
                return;
            // Short slices, so that a key pressed meanwhile waits at most one of them.
            if (!_searchTexts.buildMissing(QDeadlineTimer(idleSliceMilliseconds)))
                _idleTexts->start(0);
        });
        _textsBuiltAside = new QFutureWatcher<void>(this);
        connect(_textsBuiltAside, &QFutureWatcher<void>::finished, this,
            [this] { _idleTexts->start(0); });
    }
    _textsBuiltAside->setFuture(_searchTexts.builtAside());
    _idleTexts->start(0);
}

void OrvoController::startTextsAside() const
{
    _textsAsideDue = false;
    if (!_closed)
        _searchTexts.buildAside(*QThreadPool::globalInstance(), QThread::idealThreadCount());
}

bool OrvoController::searchTextsBuilt() const
{
    return _searchTexts.complete();
}

// --- Damaged pending operations --------------------------------------------------------------

void OrvoController::reportDamage(QStringList damaged)
{
    _damagedOperations = std::move(damaged);
    if (!_damageTold && !_damagedOperations.isEmpty()) {
        _damageTold.emplace();
        try {
            const std::optional<Json> told = _vault->get(meta, damageToldKey);
            const Json *ids = told ? dataValue(*told, "operations") : nullptr;
            if (ids != nullptr && ids->is_array()) {
                for (const Json &id : *ids) {
                    if (id.is_string())
                        _damageTold->insert(QString::fromStdString(id.get<std::string>()));
                }
            }
        } catch (const std::exception &error) {
            qCWarning(lcVault) << "Damage already told not read:" << error.what();
        }
    }
    QStringList toTell;
    for (const QString &id : std::as_const(_damagedOperations)) {
        if (!_damageTold || !_damageTold->contains(id))
            toTell.append(id);
    }
    if (toTell == _damageToTell)
        return;
    _damageToTell = toTell;
    _damageNotice.reset();
    if (toTell.isEmpty())
        return;

    QStringList titles;
    for (const QString &id : std::as_const(_damageToTell)) {
        // Only a record the screens show can be opened and saved again.
        const EntityPtr record = find(id);
        const QString title = record && !record->deleted() ? titleText(*record) : QString();
        if (!title.isEmpty())
            titles.append(u"« "_s + title + u" »"_s);
    }
    const qsizetype count = _damageToTell.size();
    QString text = count == 1
        ? u"Une modification faite sur cet appareil n’a pas pu être relue : elle est abîmée et "
          u"n’a pas été envoyée au serveur."_s
        : QString::number(count)
            + u" modifications faites sur cet appareil n’ont pas pu être relues : elles sont "
              u"abîmées et n’ont pas été envoyées au serveur."_s;
    if (titles.size() == 1) {
        text += u" Ouvrez la fiche "_s + titles.first()
            + u" et enregistrez-la de nouveau pour l’envoyer."_s;
    } else if (titles.size() >= 2) {
        const QString last = titles.takeLast();
        text += u" Ouvrez les fiches "_s + titles.join(u", "_s) + u" et "_s + last
            + u" et enregistrez-les de nouveau pour les envoyer."_s;
    }
    _damageNotice = text;
}

std::optional<QString> OrvoController::notice() const
{
    if (_options.notice && _damageNotice)
        return *_options.notice + u"\n\n"_s + *_damageNotice;
    return _options.notice ? _options.notice : _damageNotice;
}

void OrvoController::clearNotice()
{
    _options.notice.reset();
    if (_damageToTell.isEmpty())
        return;
    if (!_damageTold)
        _damageTold.emplace();
    for (const QString &id : std::as_const(_damageToTell))
        _damageTold->insert(id);
    _damageToTell.clear();
    _damageNotice.reset();
    addDeferredWrite(damageToldKey, [this] { return _rememberDamageTold(); });
}

QCoro::Task<void> OrvoController::_rememberDamageTold()
{
    removeDeferredWrite(damageToldKey);
    // Only what is still damaged: a change saved again since is no longer there to tell.
    Json ids = Json::array();
    for (const QString &id : std::as_const(_damagedOperations)) {
        if (_damageTold && _damageTold->contains(id))
            ids.push_back(id.toStdString());
    }
    QCoro::Task<void> write
        = _vault->put(meta, damageToldKey, Json { { "operations", std::move(ids) } });
    co_await std::move(write);
}

void OrvoController::chooseHousehold(const std::optional<Json> &shown)
{
    // A walk rather than the kind index, which only the screens may need after this read.
    QList<EntityPtr> households;
    for (const EntityPtr &record : std::as_const(_entities)) {
        if (!record->deleted() && record->kind() == household)
            households.append(record);
    }
    const auto exists = [&households](const QString &id) {
        return std::any_of(households.cbegin(), households.cend(),
            [&id](const EntityPtr &record) { return record->id() == id; });
    };
    if (_householdId && exists(*_householdId))
        return;
    const QString remembered = shown ? dataText(*shown, "id") : QString();
    if (!remembered.isEmpty() && exists(remembered))
        _householdId = remembered;
    else if (!households.isEmpty())
        _householdId = households.first()->id();
    else
        _householdId.reset();
}

const QHash<QString, EntityPtr> &OrvoController::ids() const
{
    return _index.ids();
}

QList<EntityPtr> OrvoController::list(const QString &kind) const
{
    return _index.list(kind, _householdId);
}

RecordSource::Derived OrvoController::derived(
    const QString &key, const std::function<Derived()> &build) const
{
    return _index.derived(key, _householdId, build);
}

EntityPtr OrvoController::find(const std::optional<QString> &id) const
{
    if (!id)
        return nullptr;
    return ids().value(*id);
}

// --- Households and rights -------------------------------------------------------------------

std::optional<QString> OrvoController::roleIn(
    const std::optional<QString> &householdId, const std::optional<QString> &userId) const
{
    return roleFrom(_memberships, householdId, userId ? *userId : RecordSource::userId());
}

bool OrvoController::editable(const Entity &entity, const std::optional<QString> &userId) const
{
    return editableFrom(_memberships, entity, userId ? *userId : RecordSource::userId());
}

bool OrvoController::reader() const
{
    return _householdId && roleIn(_householdId) == u"reader"_s;
}

bool OrvoController::isAdmin() const
{
    const QString user = RecordSource::userId();
    return std::any_of(_memberships.cbegin(), _memberships.cend(), [&](const Json &membership) {
        return _householdId && dataText(membership, "householdId") == *_householdId
            && dataText(membership, "userId") == user && dataText(membership, "role") == u"admin"_s;
    });
}

QList<EntityPtr> OrvoController::householdsAlone() const
{
    const QString user = RecordSource::userId();
    QList<EntityPtr> alone;
    for (const EntityPtr &record : list(household)) {
        const bool shared
            = std::any_of(_memberships.cbegin(), _memberships.cend(), [&](const Json &membership) {
                  return dataText(membership, "householdId") == record->id()
                      && dataText(membership, "userId") != user;
              });
        if (!shared)
            alone.append(record);
    }
    return alone;
}

QString OrvoController::name() const
{
    const Json *name = dataValue(_user, "name");
    return name != nullptr && name->is_string() ? dataText(_user, "name") : u"Vous"_s;
}

void OrvoController::selectHousehold(const std::optional<QString> &id)
{
    _householdId = id;
    Q_EMIT changed();
    addDeferredWrite(rememberShownKey, [this] { return _rememberShown(); });
}

QCoro::Task<void> OrvoController::_rememberShown()
{
    removeDeferredWrite(rememberShownKey);
    if (!_householdId)
        co_return;
    Json shown = Json::object();
    shown["id"] = _householdId->toStdString();
    QCoro::Task<void> write = _vault->put(meta, u"shown"_s, std::move(shown));
    co_await std::move(write);
}

QCoro::Task<void> OrvoController::showMineOnly(bool value)
{
    _mine = value;
    Q_EMIT changed();
    return _vault->put(meta, u"todo"_s, Json { { "mine", value } });
}

void OrvoController::addDeferredWrite(const QString &key, DeferredWrite write)
{
    for (const auto &entry : _deferred) {
        if (entry.first == key)
            return;
    }
    _deferred.emplace_back(key, std::move(write));
}

void OrvoController::removeDeferredWrite(const QString &key)
{
    std::erase_if(_deferred, [&key](const auto &entry) { return entry.first == key; });
}

void OrvoController::startPass()
{
    if (!_sync)
        return;
    try {
        _pass = _sync->run();
    } catch (const std::exception &error) {
        qCWarning(lcSync) << "A pass could not start:" << error.what();
    }
}

// --- Search ----------------------------------------------------------------------------------

QList<EntityPtr> OrvoController::search(const QString &query) const
{
    // Before the workers have started, the search starts them and builds its share beside them.
    if (_textsAsideDue)
        startTextsAside();
    return searchRecords(*this, _searchTexts, query);
}

QString OrvoController::searchable(const EntityPtr &record) const
{
    return _searchTexts.of(record);
}

std::optional<QString> OrvoController::homeIdOf(const Entity &record, int depth) const
{
    return toravel::homeIdOf(*this, record, depth);
}

} // namespace toravel
