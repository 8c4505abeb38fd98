#include "data/accounts.h"

#include "core/entity.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/api.h"
#include "data/device_keys.h"
#include "data/google_auth.h"
#include "data/orvo_controller.h"
#include "data/secure_random.h"
#include "data/sqlite.h"
#include "data/system.h"
#include "data/vault.h"
#include "data/vault_cipher.h"
#include "platform/cipher_openssl.h"
#include "platform/secure_store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <tuple>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

using bucket::meta;
const QString sessionKey = u"session"_s;
const QStringList journalSuffixes { QString(), u"-wal"_s, u"-shm"_s };

QString lostData()
{
    return u"Les données de cet appareil ne peuvent plus être ouvertes. Reconnectez-vous avec "
           u"Google pour les récupérer depuis le serveur."_s;
}

QString notPrepared()
{
    return u"Impossible de préparer les données de cet appareil."_s;
}

QString unusableText(VaultFileUnusable::Cause cause)
{
    const QString what = cause == VaultFileUnusable::Cause::Newer
        ? u"Les données de ce compte sur cet appareil ont été enregistrées par une version plus "
          u"récente de Toravel. Installez-la pour les ouvrir, ou reconnectez-vous avec Google : "_s
        : u"Le fichier des données de ce compte est abîmé sur cet appareil et ne peut pas être "
          u"ouvert. Reconnectez-vous avec Google : "_s;
    return what
        + u"le fichier sera mis de côté sur cet appareil, et tout ce qui est sur le serveur sera "
          u"téléchargé de nouveau."_s;
}

// The failures that no retry mends and no key explains: the file itself cannot be read as a
// vault of this version.
std::optional<VaultFileUnusable::Cause> unusableCause(const std::exception &failure)
{
    if (dynamic_cast<const VaultTooNew *>(&failure))
        return VaultFileUnusable::Cause::Newer;
    if (dynamic_cast<const VaultUnreadable *>(&failure))
        return VaultFileUnusable::Cause::Damaged;
    if (const auto *sqlite = dynamic_cast<const SqliteError *>(&failure);
        sqlite && sqlite->corrupt())
        return VaultFileUnusable::Cause::Damaged;
    return std::nullopt;
}

// The opening's failure as the user reads it: what happened to the file, or, for what may pass
// (a busy file, a full disk), to try again.
[[noreturn]] void throwOpeningFailure(const std::exception &failure)
{
    if (const std::optional<VaultFileUnusable::Cause> cause = unusableCause(failure))
        throw VaultFileUnusable(*cause);
    throw FormatError(Accounts::notOpened(failure));
}

// The closing of the last vault opened on each file, by absolute path. An entry is replaced by
// the next opening of the same file and never removed: a finished signal costs nothing.
QHash<QString, SharedResult<void>> &openedVaults()
{
    static QHash<QString, SharedResult<void>> opened;
    return opened;
}

// The answer of the sign-in, checked before anything on the device is touched: a user whose
// id can name nothing, or no session, is a failed sign-in and not a reopening.
std::pair<Json, QString> signedInUser(const Json &answer)
{
    const auto user = answer.find("user");
    const auto token = answer.find("sessionToken");
    if (user == answer.end() || !user->is_object() || !isIdentifier(user->value("id", Json()))
        || token == answer.end() || !token->is_string() || token->get<std::string>().empty())
        throw FormatError(u"Service indisponible."_s);
    return { *user, QString::fromStdString(token->get<std::string>()) };
}

} // namespace

VaultFileUnusable::VaultFileUnusable(Cause cause)
    : FormatError(unusableText(cause))
    , _cause(cause)
{
}

AccountKeyKept::AccountKeyKept()
    : StateError(u"Le compte a été retiré de cet appareil et ses données effacées, mais sa clé "
                 u"est restée dans le trousseau de clés de la session, qui n’a pas répondu. Elle "
                 u"ne protège plus aucune donnée."_s)
{
}

Accounts::Accounts(SystemDeviceKeys &keys, AccountDirectory directory)
    : _keys(keys)
    , _directory(std::move(directory))
{
}

QList<DeviceAccount> Accounts::deviceAccounts(const QString &address) const
{
    return _directory.accounts(address);
}

// --- Signing in and reopening ------------------------------------------------------------------

QCoro::Task<std::unique_ptr<OrvoController>> Accounts::loginWithGoogle(
    QString address, SystemGoogleAuth &auth)
{
    return doLogin(std::move(address), &auth);
}

QCoro::Task<std::unique_ptr<OrvoController>> Accounts::doLogin(
    QString address, SystemGoogleAuth *auth)
{
    auto api = std::make_unique<NativeApi>(address);
    std::exception_ptr failure;
    Json user;
    QString token;
    try {
        QCoro::Task<Json> configuring = OrvoController::googleConfigOf(*api);
        const Json config = co_await std::move(configuring);
        QCoro::Task<Json> granting = auth->grant(config, false);
        const Json grant = co_await std::move(granting);
        Json body = Json::object();
        for (const char *key : { "code", "codeVerifier", "redirectUri", "client" })
            body[key] = grant.value(key, Json());
        body["device"] = Json { { "name", systemInfo::deviceName().toStdString() },
            { "platform", systemInfo::platformName().toStdString() } };
        QCoro::Task<Json> signing = api->authGoogle(body);
        const Json answer = co_await std::move(signing);
        std::tie(user, token) = signedInUser(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        api->close();
        std::rethrow_exception(failure);
    }
    const QString identity
        = DeviceAccount::identityOf(address, QString::fromStdString(user["id"].get<std::string>()));
    // From here the opening owns the client and closes it on failure.
    QCoro::Task<std::unique_ptr<OrvoController>> opening
        = openWithDeviceKey(std::move(api), identity, std::move(user), std::move(token));
    std::unique_ptr<OrvoController> controller = co_await std::move(opening);
    co_return controller;
}

QCoro::Task<std::unique_ptr<OrvoController>> Accounts::unlockDevice(DeviceAccount account)
{
    if (account.signedOut())
        throw SignedOutAccount();
    auto api = std::make_unique<NativeApi>(account.endpoint());
    QCoro::Task<std::unique_ptr<OrvoController>> opening
        = openWithDeviceKey(std::move(api), account.identity(), account.user());
    std::unique_ptr<OrvoController> controller = co_await std::move(opening);
    co_return controller;
}

QCoro::Task<QByteArray> Accounts::obtainKey(QString name, QString reason, bool existing)
{
    QCoro::Task<QByteArray> obtaining = _keys.obtain(name, reason, existing);
    QByteArray key = co_await std::move(obtaining);
    co_return key;
}

QCoro::Task<std::unique_ptr<Vault>> Accounts::openVault(
    QString identity, QString reason, bool signingIn, std::optional<QString> *notice)
{
    const QString name = AccountDirectory::keyName(identity);
    const QString path = _directory.vaultPath(identity);
    // Its profile says the account was opened on this device before: a vault file that is
    // empty or gone, or whose changes cannot be counted, may have held some not yet sent.
    const bool openedBefore = QFileInfo(_directory.profilePath(identity)).isFile();
    std::unique_ptr<Vault> vault;
    QByteArray key;
    const auto wipeKey = qScopeGuard([&key] { wipe(key); });
    bool lost = false;
    std::optional<VaultFileUnusable::Cause> unusable;
    try {
        QCoro::Task<QByteArray> obtaining = obtainKey(name, reason, QFileInfo::exists(path));
        key = co_await std::move(obtaining);
    } catch (const DeviceKeyLost &) {
        // No key is stored for data that exists. A store that cannot be read right now is no
        // lost key: its failure goes to the caller and nothing is touched.
        lost = true;
    }
    if (!lost) {
        try {
            QCoro::Task<std::unique_ptr<Vault>> opening = openLocal(path, key);
            vault = co_await std::move(opening);
        } catch (const VaultFileUnusable &failure) {
            // Without a sign-in the user learns what to do; nothing is touched.
            if (!signingIn)
                throw;
            unusable = failure.cause();
        }
    }
    if (vault) {
        if (vault->isNew() && openedBefore) {
            qCWarning(lcAccounts) << "The vault of an account opened before was empty or gone";
            *notice = emptiedNotice();
        }
        co_return vault;
    }
    if (!signingIn)
        throw FormatError(lostData());

    // The server holds everything that was sent: the old file is set aside, what had not been
    // sent yet is counted so the user learns what is missing, and a new vault is made.
    const std::optional<qint64> count = setAside(path, _directory.asidePath(identity));
    const bool tell = count ? *count >= 1 : openedBefore;
    if (unusable) {
        // Nothing said the key was wrong: it is kept, may still open the file set aside, and
        // enciphers the new vault.
        qCWarning(lcAccounts) << "An unusable vault file was set aside; its key is kept";
        if (tell)
            *notice = setAsideNotice(count, *unusable);
    } else {
        // The key opens no row of the file, or there is none: only then is it replaced.
        if (tell)
            *notice = setAsideNotice(count);
        wipe(key);
        QCoro::Task<> forgetting = _keys.forget(name);
        co_await std::move(forgetting);
        QCoro::Task<QByteArray> obtaining = obtainKey(name, reason, false);
        key = co_await std::move(obtaining);
    }
    QCoro::Task<std::unique_ptr<Vault>> opening = openLocal(path, key);
    wipe(key);
    vault = co_await std::move(opening);
    if (!vault)
        throw FormatError(notPrepared());
    co_return vault;
}

QCoro::Task<std::unique_ptr<OrvoController>> Accounts::openWithDeviceKey(
    std::unique_ptr<NativeApi> api, QString identity, Json user, std::optional<QString> session)
{
    std::unique_ptr<Vault> vault;
    std::unique_ptr<OrvoController> controller;
    std::optional<QString> notice;
    std::exception_ptr failure;
    try {
        _directory.create();
        const QString userName = user.is_object() && user.value("name", Json()).is_string()
            ? QString::fromStdString(user["name"].get<std::string>())
            : QString();
        QCoro::Task<std::unique_ptr<Vault>> opening = openVault(identity,
            u"Déverrouiller les données Toravel de "_s + userName, session.has_value(), &notice);
        vault = co_await std::move(opening);

        if (session) {
            QCoro::Task<void> storing
                = vault->put(meta, sessionKey, Json { { "token", session->toStdString() } });
            co_await std::move(storing);
        }
        std::optional<QString> token;
        if (const std::optional<Json> stored = vault->get(meta, sessionKey)) {
            if (const auto found = stored->find("token");
                found != stored->end() && found->is_string())
                token = QString::fromStdString(found->get<std::string>());
        }
        api->setToken(token);

        const QString endpoint = api->base().toString();
        // Without a session the account still opens, but it is listed as signed out.
        const bool signedOut = !session && !token;
        _directory.writeProfile(identity,
            DeviceAccount(identity, endpoint, user, QDateTime::currentDateTimeUtc(), signedOut)
                .toProfile());

        ControllerOptions options;
        options.account = DeviceAccount(identity, endpoint, user);
        options.keys = &_keys;
        options.directory = _directory.path();
        options.notice = notice;
        controller = std::make_unique<OrvoController>(
            std::move(vault), std::move(user), std::move(api), std::move(options));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        auto starting = OrvoController::started(std::move(controller));
        co_return co_await std::move(starting);
    }

    // Nothing opened may stay open: the next opening of this file waits for its closing.
    try {
        if (api)
            api->close();
        if (vault) {
            QCoro::Task<void> closing = vault->close();
            co_await std::move(closing);
        }
    } catch (const std::exception &error) {
        qCWarning(lcAccounts) << "Closing after a failed opening:" << error.what();
    }
    std::rethrow_exception(failure);
}

// --- Vault files -------------------------------------------------------------------------------

QCoro::Task<std::unique_ptr<Vault>> Accounts::openLocal(QString path, QByteArray key)
{
    const QString place = QFileInfo(path).absoluteFilePath();
    if (const auto previous = openedVaults().constFind(place); previous != openedVaults().cend()) {
        QCoro::Task<bool> waiting = previous->finishedWithin(closeWait);
        const bool closed = co_await std::move(waiting);
        if (!closed)
            qCWarning(lcAccounts) << "The last vault of this file did not close in time";
    }

    std::unique_ptr<Vault> vault;
    try {
        auto cipher = std::make_unique<VaultCipher>(std::make_shared<OpenSslCipher>(), key);
        vault = std::make_unique<Vault>(Database::open(path), std::move(cipher));
    } catch (const std::exception &error) {
        wipe(key);
        throwOpeningFailure(error);
    }
    wipe(key);

    std::exception_ptr failure;
    try {
        QCoro::Task<void> initializing = vault->initialize();
        co_await std::move(initializing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        openedVaults().insert(place, vault->closedSignal());
        co_return vault;
    }

    QCoro::Task<void> closing = vault->close();
    co_await std::move(closing);
    // Only a key that opens no row yields nothing (the vault reads past damaged rows and
    // writes a damaged check record again): that alone may lead to setting the file aside
    // with its key forgotten.
    try {
        std::rethrow_exception(failure);
    } catch (const CipherAuthenticationError &) {
    } catch (const std::exception &error) {
        throwOpeningFailure(error);
    }
    co_return std::unique_ptr<Vault>();
}

QString Accounts::notOpened(const std::exception &failure)
{
    return u"Les données de cet appareil n’ont pas pu être ouvertes pour le moment ("_s
        + failureText(failure)
        + u"). Rien n’a été effacé : réessayez dans un instant, ou redémarrez l’appareil."_s;
}

std::optional<qint64> Accounts::setAside(const QString &path, const QString &aside)
{
    std::optional<qint64> count;
    // Bucket names are stored in the clear: the operations are counted without the key. Read
    // only, so that the files set aside are exactly those found (a writable connection may
    // drop a journal it cannot read).
    try {
        Database database = Database::openReadOnly(path);
        count = database.integer("SELECT count(*) FROM items WHERE bucket='ops'");
    } catch (const SqliteError &) {
        // Not a vault that can be read: nothing to count.
    }

    for (const QString &suffix : journalSuffixes) {
        if (QFile::exists(aside + suffix) && !QFile::remove(aside + suffix))
            qCWarning(lcAccounts) << "An older unreadable copy could not be removed";
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
            qCWarning(lcAccounts) << "A vault file could not be set aside";
    }
    return count;
}

namespace {

// "n modification(s) faite(s) sur cet appareil sans connexion n’a/ont pas pu être
// récupérée(s)", agreed with n; without n, that some may not have been.
QString notRecovered(std::optional<qint64> known)
{
    if (!known)
        return u"Des modifications faites sur cet appareil sans connexion n’ont peut-être pas "
               u"pu être récupérées"_s;
    const qint64 count = *known;
    const bool many = count >= 2;
    const QString plural = many ? u"s"_s : QString();
    return QString::number(count) + u" modification"_s + plural + u" faite"_s + plural
        + u" sur cet appareil sans connexion n’"_s + (many ? u"ont"_s : u"a"_s)
        + u" pas pu être récupérée"_s + plural;
}

} // namespace

QString Accounts::setAsideNotice(std::optional<qint64> count)
{
    return notRecovered(count) + u" : la clé qui les protégeait a été perdue."_s;
}

QString Accounts::emptiedNotice()
{
    return notRecovered(std::nullopt)
        + u" : le fichier qui les gardait est vide ou a disparu de cet appareil."_s;
}

QString Accounts::setAsideNotice(std::optional<qint64> count, VaultFileUnusable::Cause cause)
{
    const bool many = !count || *count >= 2;
    const QString why = cause == VaultFileUnusable::Cause::Newer
        ? (many ? u" : elles ont été enregistrées par une version plus récente de Toravel."_s
                : u" : elle a été enregistrée par une version plus récente de Toravel."_s)
        : (many ? u" : le fichier qui les gardait est abîmé."_s
                : u" : le fichier qui la gardait est abîmé."_s);
    return notRecovered(count) + why
        + u" Ce fichier a été mis de côté sur cet appareil, sans être effacé."_s;
}

// --- Forgetting --------------------------------------------------------------------------------

QCoro::Task<void> Accounts::forgetDevice(DeviceAccount account)
{
    return doForget(std::move(account));
}

QCoro::Task<void> Accounts::doForget(DeviceAccount account)
{
    const QString identity = account.identity();
    const QString name = AccountDirectory::keyName(identity);

    // The key store is asked first: deleting the files and then failing on the key would leave
    // the user told to retry on an account already gone from the list.
    bool keyStored = true;
    try {
        QCoro::Task<bool> asking = _keys.stored(name);
        keyStored = co_await std::move(asking);
    } catch (const SecureStoreDenied &) {
        throw StateError(u"Rien n’a été effacé : le trousseau de clés de la session a refusé "
                         u"l’accès à la clé de ce compte."_s);
    } catch (const std::exception &error) {
        qCWarning(lcAccounts) << "The key store did not answer; nothing forgotten:" << error.what();
        throw StateError(u"Rien n’a été effacé : le trousseau de clés de la session, qui garde "
                         u"la clé de ce compte, ne répond pas. Vérifiez qu’il est ouvert et "
                         u"déverrouillé, puis réessayez."_s);
    }

    QStringList files;
    for (const QString &base : { _directory.vaultPath(identity), _directory.asidePath(identity) })
        for (const QString &suffix : journalSuffixes)
            files.append(base + suffix);
    files.append(_directory.profilePath(identity));
    bool kept = false;
    for (const QString &file : files) {
        if (QFile::exists(file) && !QFile::remove(file))
            kept = true;
    }
    // Forgetting the key of data still on the disk would leave it unreadable for good; the next
    // attempt finishes the work.
    if (kept)
        throw StateError(u"Les données de ce compte n’ont pas pu être effacées de cet appareil."_s);
    if (!keyStored)
        co_return;
    try {
        QCoro::Task<> forgetting = _keys.forget(name);
        co_await std::move(forgetting);
    } catch (const std::exception &error) {
        qCWarning(lcAccounts) << "The key of a forgotten account stayed in the store:"
                              << error.what();
        throw AccountKeyKept();
    }
}

} // namespace toravel
