/*
 * Runs the account, device and household actions that OrvoController offers as coroutines. An
 * action sends its call through the NativeApi; the ones that change who belongs to a household
 * then run a sync pass, and joining or leaving also rereads the data through refresh. Signing out
 * clears the token in memory and in the vault, then rewrites the account's profile; deleting the
 * account adds closing the controller and forgetting the device's files. The controller may be
 * destroyed during a wait, so several methods take a QPointer before it and stop once it is null.
 */
#include "core/errors.h"
#include "core/logging.h"
#include "data/account_directory.h"
#include "data/accounts.h"
#include "data/google_auth.h"
#include "data/orvo_controller.h"

#include <QDir>
#include <QPointer>

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

const QString incompleteCode = u"Ce code d’invitation est incomplet."_s;

// The server has acted once it answers 2xx; for the calls whose answer we never read, a body
// that is not a JSON object must not turn that into a failure.
QCoro::Task<void> acknowledged(QCoro::Task<Json> call)
{
    // The first two handlers pass a broken connection or a refusal on to the caller; a FormatError
    // alone is taken as done, because doJson throws one when a successful answer is not a JSON
    // object.
    try {
        co_await std::move(call);
    } catch (const NetworkError &) {
        throw;
    } catch (const ApiException &) {
        throw;
    } catch (const FormatError &) {
        qCInfo(lcApi) << "answer not read was not a JSON object; the server acted";
    }
}

// Runs a step whose failure must not stop what follows; false when it failed.
QCoro::Task<bool> attempt(QCoro::Task<void> step)
{
    // A QCoro task starts when it is created, but an exception inside it is kept until the await,
    // so the failure of a step that already ran is still caught here.
    try {
        co_await std::move(step);
    } catch (const std::exception &error) {
        qCWarning(lcAccounts) << "step failed:" << failureText(error);
        co_return false;
    }
    co_return true;
}

QString requiredText(const Json &answer, const char *key)
{
    // A missing key and a value of another type, null included, fail alike; an empty string
    // passes.
    const auto found = answer.find(key);
    if (found == answer.end() || !found->is_string())
        throw FormatError(unexpectedAnswerText());
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

// Both steps are used by deleteAccount. An empty shutdown step falls back to the controller's own
// shutdown(), and an empty forget step to Accounts::forgetDevice.
void OrvoController::setAccountEnd(ShutdownStep shutdown, ForgetStep forget)
{
    _shutdownStep = std::move(shutdown);
    _forgetStep = std::move(forget);
}

QCoro::Task<void> OrvoController::runPass()
{
    // Without a sync engine there is nothing to run and the call succeeds. No member is used after
    // the wait, so this coroutine does not itself need the controller once the pass has started.
    if (!_sync)
        co_return;
    const SharedResult<void> pass = _sync->run();
    QCoro::Task<void> waiting = pass.result();
    co_await std::move(waiting);
}

QCoro::Task<QList<Json>> OrvoController::devices()
{
    QCoro::Task<Json> call = server().sessions();
    const Json answer = co_await std::move(call);
    // One entry that is not an object fails the whole list instead of being skipped; an empty
    // array gives an empty list.
    const auto sessions = answer.find("sessions");
    if (sessions == answer.end() || !sessions->is_array())
        throw FormatError(unexpectedAnswerText());
    QList<Json> list;
    for (const Json &item : *sessions) {
        if (!item.is_object())
            throw FormatError(unexpectedAnswerText());
        list.append(item);
    }
    co_return list;
}

QCoro::Task<void> OrvoController::signOutDevice(QString id)
{
    QCoro::Task<void> call = acknowledged(server().revokeSession(id));
    co_await std::move(call);
}

QCoro::Task<void> OrvoController::join(QString code)
{
    // An incomplete code fails here, before the server is asked anything.
    const std::optional<QString> token = invitationToken(code);
    if (!token)
        throw FormatError(incompleteCode);
    const QPointer<OrvoController> self(this);
    QCoro::Task<Json> call = server().accept(*token);
    const Json answer = co_await std::move(call);
    // Read before the check on self, so an answer without a household id fails even when the
    // controller is gone. This is also why the call is not wrapped in acknowledged: its body is
    // needed.
    const QString householdId = requiredText(answer, "householdId");
    if (!self)
        co_return;
    QCoro::Task<void> pass = runPass();
    co_await std::move(pass);
    if (!self)
        co_return;
    // The household is selected only after the pass and this reading have succeeded; if either
    // fails, the invitation is already accepted but the selection stays as it was.
    const SharedResult<void> reading = refresh(true);
    QCoro::Task<void> read = reading.result();
    co_await std::move(read);
    if (self)
        selectHousehold(householdId);
}

QCoro::Task<Invitation> OrvoController::invite(QString role)
{
    // The reference is taken first because the local string below hides the method server() for
    // the rest of the body.
    NativeApi &api = server();
    const QString server = api.base().toString();
    // A household made a moment ago must be on the server before anyone can be invited to it.
    QCoro::Task<void> pass = runPass();
    co_await std::move(pass);
    // The household id is read after the pass, so the invitation is for the household selected at
    // that moment, not at the time of the call.
    QCoro::Task<Json> call = api.invite(_householdId, role);
    const Json answer = co_await std::move(call);
    const QString token = requiredText(answer, "token");
    co_return Invitation { invitationLink(server, token), token };
}

QCoro::Task<int> OrvoController::revokeInvitations()
{
    QCoro::Task<Json> call = server().revokeInvitations(_householdId);
    const Json answer = co_await std::move(call);
    const auto revoked = answer.find("revoked");
    // -1 stands for a missing or non-numeric count and falls outside the range tested next. The
    // test is written as a negation so that NaN, for which every comparison is false, is refused
    // too. The upper bound keeps the conversion to int defined: 3 gives 3, 3000000000 fails.
    const double count
        = revoked != answer.end() && revoked->is_number() ? revoked->get<double>() : -1;
    if (!(count >= 0 && count <= std::numeric_limits<int>::max()))
        throw FormatError(unexpectedAnswerText());
    co_return int(count);
}

QCoro::Task<void> OrvoController::setRole(QString userId, QString role, bool handOver)
{
    NativeApi &api = server();
    // Copied so that both role changes name the same household even if the selection changes
    // during the first wait.
    const std::optional<QString> householdId = _householdId;
    // The other user becomes admin before the signed-in user steps down, so the household
    // never lacks one; a failure in between leaves two admins, never none.
    QCoro::Task<void> first = acknowledged(api.setRole(householdId, userId, role));
    co_await std::move(first);
    if (handOver) {
        const QString me = QString::fromStdString(_user.value("id", std::string()));
        QCoro::Task<void> second
            = acknowledged(api.setRole(householdId, me, QStringLiteral("member")));
        co_await std::move(second);
    }
    QCoro::Task<void> pass = runPass();
    co_await std::move(pass);
}

QCoro::Task<void> OrvoController::removeMember(QString userId)
{
    QCoro::Task<void> call = acknowledged(server().removeMember(_householdId, userId));
    co_await std::move(call);
    // Reached only once the removal went through. A failure of this pass also reaches the caller,
    // so an exception does not prove that the member is still there.
    QCoro::Task<void> pass = runPass();
    co_await std::move(pass);
}

QCoro::Task<void> OrvoController::leaveHousehold()
{
    if (!_householdId)
        co_return;
    NativeApi &api = server();
    const QPointer<OrvoController> self(this);
    QCoro::Task<void> before = runPass();
    co_await std::move(before);
    // The first pass is a wait during which the controller may go or the household be deselected,
    // so both conditions are tested again before the call.
    if (!self || !_householdId)
        co_return;
    QCoro::Task<void> call = acknowledged(api.leave(_householdId));
    co_await std::move(call);
    if (!self)
        co_return;
    // Cleared before the second pass and the refresh, so neither runs with the household just left
    // still selected.
    _householdId.reset();
    QCoro::Task<void> after = runPass();
    co_await std::move(after);
    if (!self)
        co_return;
    const SharedResult<void> reading = refresh(true);
    QCoro::Task<void> read = reading.result();
    co_await std::move(read);
}

QCoro::Task<void> OrvoController::dropSession()
{
    // The token leaves memory first, so requests sent from now on carry none even if the vault
    // write fails. The api may be absent, the vault may not: it is used without a test.
    if (_api)
        _api->setToken(std::nullopt);
    QCoro::Task<void> put
        = _vault->put(bucket::meta, QStringLiteral("session"), Json { { "token", nullptr } });
    co_await std::move(put);
}

QCoro::Task<void> OrvoController::markSignedOut()
{
    // Set before the early return, so the controller counts as signed out even when there is no
    // account or directory whose profile could be rewritten.
    _signedOut = true;
    if (!_options.account || !_options.directory)
        co_return;
    // Rewritten without the last opening, so the account is not reopened at start.
    const DeviceAccount &account = *_options.account;
    AccountDirectory(*_options.directory)
        .writeProfile(account.identity(),
            DeviceAccount(account.identity(), account.endpoint(), _user, std::nullopt, true)
                .toProfile());
}

QCoro::Task<bool> OrvoController::logout()
{
    // Tells whether the server has let the session go: true without an api or on a 401, false on
    // another refusal such as 500 or on a network failure. In all of these cases the device is
    // signed out below.
    bool told = true;
    if (_api) {
        try {
            QCoro::Task<void> call = acknowledged(_api->logout());
            co_await std::move(call);
        } catch (const ApiException &error) {
            // 401: the server had already let the session go.
            told = error.status() == 401;
        } catch (const NetworkError &) {
            told = false;
        }
    }
    const QPointer<OrvoController> self(this);
    QCoro::Task<void> drop = dropSession();
    co_await std::move(drop);
    if (!self)
        co_return told;
    QCoro::Task<void> mark = markSignedOut();
    co_await std::move(mark);
    co_return told;
}

QCoro::Task<Json> OrvoController::confirmWithGoogle(SystemGoogleAuth &auth)
{
    // The grant takes the server's Google configuration as its argument, so that is fetched first;
    // a failure at either step reaches the caller.
    QCoro::Task<Json> configuration = googleConfigOf(server());
    const Json config = co_await std::move(configuration);
    QCoro::Task<Json> grant = auth.grant(config, false);
    Json result = co_await std::move(grant);
    co_return result;
}

QCoro::Task<void> OrvoController::logoutEverywhere(Json grant)
{
    // Unlike logout(), a failed call stops here and leaves the local session as it was.
    QCoro::Task<void> call = acknowledged(server().logoutAll(grant));
    co_await std::move(call);
    const QPointer<OrvoController> self(this);
    QCoro::Task<void> drop = dropSession();
    co_await std::move(drop);
    if (!self)
        co_return;
    QCoro::Task<void> mark = markSignedOut();
    co_await std::move(mark);
}

QCoro::Task<void> OrvoController::deleteAccount(Json grant)
{
    QCoro::Task<void> call = acknowledged(server().deleteAccount(grant));
    co_await std::move(call);

    // The account is gone on the server: before anything that can fail, the device must stop
    // looking signed in to it, so a clean-up that fails half-way leaves a signed-out account.
    const QPointer<OrvoController> self(this);
    _signedOut = true;
    if (_api)
        _api->setToken(std::nullopt);
    // Both local steps run through attempt, so a failed vault write does not prevent the profile
    // from being rewritten. recorded stays true only if both succeed.
    QCoro::Task<bool> dropped = attempt(dropSession());
    bool recorded = co_await std::move(dropped);
    if (self) {
        QCoro::Task<bool> marked = attempt(markSignedOut());
        const bool profileWritten = co_await std::move(marked);
        recorded = recorded && profileWritten;
    }
    if (!self)
        co_return;

    // Taken before the controller closes, since the steps after that must not read its members.
    const std::optional<DeviceAccount> account = _options.account;
    const std::optional<QString> directory = _options.directory;
    SystemDeviceKeys *keys = _options.keys;
    const bool forget = account && keys;
    ForgetStep forgetStep = _forgetStep;
    if (_shutdownStep) {
        QCoro::Task<void> closing = _shutdownStep();
        co_await std::move(closing);
    } else {
        QCoro::Task<void> closing = shutdown().result();
        co_await std::move(closing);
    }
    // Forgetting needs both an account and the key store. When it runs, recorded no longer
    // matters; only when the files stay on the device is a trace that could not be written
    // reported.
    if (forget && forgetStep) {
        QCoro::Task<void> forgetting = forgetStep(*account, directory);
        co_await std::move(forgetting);
    } else if (forget) {
        // Only copies are used from here on: the controller may be gone once closed.
        Accounts accounts(*keys, directory ? AccountDirectory(*directory) : AccountDirectory());
        QCoro::Task<void> forgetting = accounts.forgetDevice(*account);
        co_await std::move(forgetting);
    } else if (!recorded) {
        throw StateError(
            u"Le compte est supprimé, mais cet appareil n’a pas pu en garder trace."_s);
    }
}

} // namespace toravel
