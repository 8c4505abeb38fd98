/*
 * Reads, links, syncs and disconnects the household's Google calendar through the server, and
 * keeps the last status answered for the screens. Public calls forward to coroutines, which ask
 * server() for the API and hand the resulting status to _google(), the one place that stores it
 * and signals the change. The controller can be destroyed during any await, so each coroutine
 * holds a QPointer to it and checks it before touching a member again. Syncing and linking also
 * start a pass.
 */
#include "data/orvo_controller.h"

#include "core/errors.h"
#include "data/api.h"
#include "data/google_auth.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

QCoro::Task<Json> configOf(NativeApi *api)
{
    QCoro::Task<Json> request = api->config();
    const Json answer = co_await std::move(request);
    // Whatever shape the server gives, only a map whose "enabled" is the value true counts.
    const auto found = answer.find("google");
    // A "google" that is null, a list or a string becomes an empty map, so the test below refuses
    // it like a missing one. The text "true" and the number 1 are refused as well.
    Json config = found != answer.end() && found->is_object() ? *found : Json::object();
    const auto enabled = config.find("enabled");
    if (enabled == config.end() || *enabled != Json(true))
        throw StateError(u"La connexion Google n’est pas configurée sur ce serveur."_s);
    co_return config;
}

} // namespace

QCoro::Task<Json> OrvoController::googleConfigOf(NativeApi &api)
{
    return configOf(&api);
}

NativeApi &OrvoController::server() const
{
    // The screens offer server actions only with a server; this keeps a stray call harmless.
    if (!_api)
        throw StateError(u"Cette action demande une connexion au serveur."_s);
    return *_api;
}

Json OrvoController::_google(Json status)
{
    // The status is kept even once the controller is closed; only the signal is held back.
    _googleLink = status;
    if (!_closed)
        Q_EMIT changed();
    return status;
}

QCoro::Task<Json> OrvoController::googleStatus()
{
    return doGoogleStatus();
}

QCoro::Task<Json> OrvoController::doGoogleStatus()
{
    const QPointer<OrvoController> self(this);
    QCoro::Task<Json> request = server().google();
    Json status = co_await std::move(request);
    if (!self)
        co_return status;
    co_return self->_google(std::move(status));
}

QCoro::Task<Json> OrvoController::syncGoogle()
{
    return doSyncGoogle();
}

QCoro::Task<Json> OrvoController::doSyncGoogle()
{
    // Asked for before the flag is raised: without a server this throws and _googleSyncing stays
    // as it was.
    NativeApi &api = server();
    const QPointer<OrvoController> self(this);
    _googleSyncing = true;
    if (!_closed)
        Q_EMIT changed();
    Json status;
    try {
        QCoro::Task<Json> request = api.googleSync();
        status = co_await std::move(request);
    } catch (...) {
        // The flag must come down on failure too, or the screens would show a sync that never
        // ends. The error then goes on to the caller.
        if (self) {
            self->_googleSyncing = false;
            if (!self->_closed)
                Q_EMIT self->changed();
        }
        throw;
    }
    if (!self)
        co_return status;
    // The server has imported the calendar: a pass brings those records to the device.
    self->startPass();
    Json kept = self->_google(std::move(status));
    // Lowered after the status is stored, hence a second signal: the first one, from _google(),
    // still shows the sync as running.
    self->_googleSyncing = false;
    if (!self->_closed)
        Q_EMIT self->changed();
    co_return kept;
}

QCoro::Task<Json> OrvoController::linkGoogle(SystemGoogleAuth &auth)
{
    return doLinkGoogle(&auth);
}

QCoro::Task<Json> OrvoController::doLinkGoogle(SystemGoogleAuth *auth)
{
    NativeApi *api = &server();
    const QPointer<OrvoController> self(this);
    QCoro::Task<Json> configuration = configOf(api);
    const Json config = co_await std::move(configuration);
    // Up to the link request a vanished controller is an error, since nothing has been linked yet.
    // After that request the server has answered, so the status is returned instead.
    if (!self)
        throw StateError(u"Espace verrouillé."_s);
    // The household must be on the server before the server can link its calendar.
    if (self->_sync) {
        QCoro::Task<void> pass = self->_sync->run().result();
        co_await std::move(pass);
        if (!self)
            throw StateError(u"Espace verrouillé."_s);
    }
    QCoro::Task<Json> granting = auth->grant(config, true);
    Json body = co_await std::move(granting);
    if (!self)
        throw StateError(u"Espace verrouillé."_s);
    // The grant already holds "calendar", which keeps its place.
    body["calendar"] = true;
    // Without a household the key is still sent, with the value null.
    body["householdId"]
        = self->_householdId ? Json(self->_householdId->toStdString()) : Json(nullptr);
    QCoro::Task<Json> request = api->googleLink(body);
    Json status = co_await std::move(request);
    if (!self)
        co_return status;
    self->startPass();
    co_return self->_google(std::move(status));
}

QCoro::Task<Json> OrvoController::disconnectCalendar()
{
    return doDisconnectCalendar();
}

QCoro::Task<Json> OrvoController::doDisconnectCalendar()
{
    const QPointer<OrvoController> self(this);
    QCoro::Task<Json> request = server().googleCalendarDisconnect();
    Json status = co_await std::move(request);
    if (!self)
        co_return status;
    // No pass is started here, unlike after a sync or a link: only the status changes.
    co_return self->_google(std::move(status));
}

} // namespace toravel
