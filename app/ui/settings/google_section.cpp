/*
 * Shows the Google settings card and runs its actions: reading the status, linking the calendar,
 * synchronising and disconnecting. The coroutines put the controller's answer in `_status` or a
 * failure's text in `_error`, set the flags, then call refresh(), which redraws the rows from
 * those fields. The first showing starts load(); the actions behind the buttons go through ask(),
 * which keeps the card busy while one runs. The card can be destroyed during a co_await, so the
 * coroutines hold a QPointer to it and test that before touching a member. The browser grant
 * belongs to `_auth`, which stays alive between attempts so that it can be cancelled from outside
 * the coroutine.
 */
#include "ui/settings/google_section.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/queries.h"
#include "data/api.h"
#include "data/google_auth.h"
#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/rebuilt_column.h"
#include "ui/components/tiles.h"
#include "ui/scope.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// The failure's own text: the server's and Google's words, not reworded here.
QString messageOf(std::exception_ptr failure)
{
    // An exception_ptr cannot be read directly, so it is rethrown here to reach what(). A thrown
    // object that is not a std::exception carries no readable text and gets the general sentence.
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
        text = components::unexpectedFailureText();
    }
    const QString prefix = u"FormatException: "_s;
    // The first occurrence is cut out wherever it stands, and the text around it stays:
    // "FormatException: code refusé" becomes "code refusé".
    if (const qsizetype at = text.indexOf(prefix); at >= 0)
        text.remove(at, prefix.size());
    return text;
}

QLabel *line(const QString &text, TextStyle style, QWidget *parent, const QString &name = {})
{
    auto *label = plainLabel(text, style, parent);
    label->setWordWrap(true);
    label->setObjectName(name);
    return label;
}

} // namespace

GoogleSection::GoogleSection(PageContext context, QWidget *parent)
    : Section(u"Google"_s, parent)
    , PageSection(*this, std::move(context))
{
    setObjectName(u"googleSection"_s);
    _rows = new RebuiltColumn(gap::small, this);
    addWidget(_rows);
    // `_loading` starts out true, so this first call draws "Chargement…" without asking for
    // anything. It needs `_rows`, hence its place at the end.
    refresh();
}

GoogleSection::~GoogleSection()
{
    // A grant still waiting for the browser ends with the card.
    if (_auth)
        _auth->cancel();
}

SystemGoogleAuth &GoogleSection::auth()
{
    // Created at the first link and then kept, so that "Annuler" and the destructor reach the very
    // object the grant is waiting on. Without a scope or its plugins there is no way to open a
    // browser, and the call throws.
    if (!_auth) {
        Scope *scope = context().scope;
        if (scope == nullptr || scope->plugins() == nullptr)
            throw std::logic_error("no URL opener for the Google link");
        _auth = std::make_unique<SystemGoogleAuth>(*scope->plugins()->urlOpener());
    }
    return *_auth;
}

// Three cases: not linked, linked with no readable "lastSync" yet, and linked with a known last
// synchronisation.
QString GoogleSection::calendarText(const Json &status, const QDateTime &now)
{
    if (!dataFlag(status, "calendar")) {
        return u"Vos rendez-vous vont dans les deux sens avec votre agenda Google principal. Les "
               u"rappels du foyer apparaissent dans un agenda « Toravel » créé pour eux."_s;
    }
    const std::optional<QDateTime> last = isoMoment(dataText(status, "lastSync"));
    if (!last)
        return u"Relié, première synchronisation en cours."_s;
    // The moment is turned to local time before it is worded against today's date; otherwise a
    // synchronisation close to midnight could be told with the wrong day.
    return u"Relié. Dernière synchronisation\u00a0: "_s
        + format::momentInSentence(last->toLocalTime(), format::today(now))
        + u". Google Agenda se synchronise à chaque ouverture de Toravel, et avec le bouton "
          u"« Synchroniser » de l’agenda."_s;
}

void GoogleSection::showEvent(QShowEvent *event)
{
    Section::showEvent(event);
    // Qt sends a show event at each showing. The flag goes up before the task starts, so coming
    // back to the page does not read the status again, even while the first reading is under way.
    if (!_started) {
        _started = true;
        run([this] { return load(); });
    }
}

QCoro::Task<> GoogleSection::load()
{
    QPointer<GoogleSection> self(this);
    // Taken before the first co_await, because `this` may no longer exist after it.
    const PagePart from = part();
    const PageContext &page = from.context();
    std::exception_ptr failure;
    try {
        // A missing controller or API is thrown, so that it takes the same path as a failed
        // request and ends as the card's text.
        if (!page.hasController() || !page.controller().api())
            throw std::logic_error("no server for Google");
        // The configuration itself is not used here. What counts is that a failure to get it skips
        // the status request and is shown instead.
        auto configuring = from.attemptingInline([](OrvoController &controller) {
            return OrvoController::googleConfigOf(*controller.api());
        });
        co_await configuring;
        // The controller may have closed during the wait, and the status could then not be asked
        // of it.
        if (!page.hasController())
            co_return;
        auto reading = from.attemptingInline(
            [](OrvoController &controller) { return controller.googleStatus(); });
        Json status = co_await reading;
        if (self)
            _status = std::move(status);
    } catch (...) {
        // Kept for after the block, so that success and failure share the test of `self` below.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        _error = messageOf(failure);
    // Must come before refresh(), which draws nothing but the loading line while this is true.
    _loading = false;
    refresh();
}

// `google` marks the action that waits for the browser: refresh() then shows the progress row in
// place of the buttons. If the action fails, the former `_status` stays, so the card keeps its
// last known state with the error under it.
QCoro::Task<> GoogleSection::ask(std::function<QCoro::Task<Json>()> action, bool google)
{
    QPointer<GoogleSection> self(this);
    _busy = true;
    _linking = google;
    _error.reset();
    // Drawn before the action starts, so that the buttons are already disabled and a second click
    // cannot start another one.
    refresh();
    std::exception_ptr failure;
    try {
        // `action` is a by-value parameter and lives in this coroutine's frame. The captures of a
        // coroutine lambda, such as the one from linkCalendar(), therefore stay valid until the
        // wait is over.
        auto acting = action();
        Json status = co_await acting;
        if (self)
            _status = std::move(status);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        _error = messageOf(failure);
    _busy = false;
    _linking = false;
    refresh();
}

QCoro::Task<> GoogleSection::linkCalendar()
{
    QPointer<GoogleSection> self(this);
    auto linking = ask(
        [from = part(), self]() -> QCoro::Task<Json> {
            // The lambda must give a Json or throw. The exception ends in ask(), which finds its
            // own pointer null too and returns without a message.
            if (!self)
                throw PageClosed();
            // The linked calendar is that of a household, so one is ensured first; if that fails,
            // no grant is asked of Google.
            auto ensuring = from.attemptingInline(
                [](OrvoController &controller) { return ensureHousehold(controller); });
            co_await ensuring;
            // Tested again after the wait, because the next step calls auth() through `self`.
            if (!self)
                throw PageClosed();
            auto granting = from.attemptingInline(
                [self](OrvoController &controller) { return controller.linkGoogle(self->auth()); });
            co_return co_await granting;
        },
        true);
    co_await linking;
}

// Inside this class the name hides QObject::disconnect(), which has to be written with its class
// name to be called here.
QCoro::Task<> GoogleSection::disconnect()
{
    // The card shows the failure itself, as it does for its other actions.
    auto unlinking = components::confirmThen(this,
        { u"Déconnecter"_s,
            u"L’autorisation donnée à Toravel est retirée chez Google, et les événements importés "
            u"de votre agenda Google sont effacés de Toravel. Ce que Toravel avait envoyé dans "
            u"Google Agenda y reste."_s,
            u"Déconnecter Google Agenda\u00a0?"_s, true },
        [this] {
            // ask() starts from the confirmation's callback, so the card does not turn busy while
            // the question is still open.
            return ask([from = part()] {
                return from.attemptingInline(
                    [](OrvoController &controller) { return controller.disconnectCalendar(); });
            });
        });
    co_await unlinking;
}

void GoogleSection::refresh()
{
    _rows->rebuild([this](QWidget &parent, QVBoxLayout &column) {
        if (_loading) {
            column.addWidget(
                line(u"Chargement…"_s, TextStyle::bodySmall, &parent, u"googleState"_s));
            return;
        }
        // Nothing has ever been read: the failure's text stands in for the whole card, or a
        // general sentence if there is none.
        if (!_status) {
            column.addWidget(line(_error.value_or(u"Google est indisponible pour le moment."_s),
                TextStyle::bodySmall, &parent, u"googleState"_s));
            return;
        }
        const Json &status = *_status;
        const QString email = dataText(status, "email");
        column.addWidget(line(dataFlag(status, "linked")
                ? u"Vous vous connectez avec le compte Google "_s + email + u"."_s
                : u"Vous vous connectez avec votre compte Google."_s,
            TextStyle::bodyMedium, &parent, u"googleAccount"_s));
        column.addWidget(line(u"Google Agenda"_s, TextStyle::labelLarge, &parent));
        const QDateTime now = context().now();
        column.addWidget(
            line(calendarText(status, now), TextStyle::bodySmall, &parent, u"googleCalendar"_s));
        // This error is part of the status the server sent. It is separate from `_error`, the
        // failure of a request made from this card, and both can be shown together.
        if (const QString error = dataText(status, "error"); !error.isEmpty()) {
            auto *label = line(error, TextStyle::bodyMedium, &parent, u"googleStatusError"_s);
            label->setProperty("textStyle", u"danger"_s);
            column.addWidget(label);
        }
        auto *row = makeRow(nullptr, gap::small);
        if (_linking) {
            auto *waiting = new QProgressBar(&parent);
            // A range of 0 to 0 makes Qt show a busy indicator without a percentage.
            waiting->setRange(0, 0);
            waiting->setTextVisible(false);
            waiting->setFixedSize(18, 18);
            row->addWidget(waiting);
            row->addWidget(
                line(u"Terminez dans la fenêtre de Google…"_s, TextStyle::bodyMedium, &parent), 1);
            auto *cancel = makeButton(u"Annuler"_s, ButtonStyle::text, u"googleCancel"_s, &parent);
            // Cancelling leaves the flags alone: ask() lowers them once the link task ends.
            // `_auth` may still be null here, while the household is being ensured.
            connect(cancel, &QPushButton::clicked, this, [this] {
                if (_auth)
                    _auth->cancel();
            });
            row->addWidget(cancel);
        } else if (dataFlag(status, "calendar")) {
            auto *sync = makeButton(
                u"Synchroniser maintenant"_s, ButtonStyle::outlined, u"googleSync"_s, &parent);
            sync->setIcon(icon(u"sync"));
            sync->setEnabled(!_busy);
            connect(sync, &QPushButton::clicked, this, [this] {
                run([this] {
                    return ask([from = part()] {
                        return from.attemptingInline(
                            [](OrvoController &controller) { return controller.syncGoogle(); });
                    });
                });
            });
            row->addWidget(sync);
            auto *unlink = makeButton(
                u"Déconnecter Google Agenda"_s, ButtonStyle::text, u"googleUnlink"_s, &parent);
            unlink->setProperty("tone", u"danger"_s);
            unlink->setEnabled(!_busy);
            connect(unlink, &QPushButton::clicked, this,
                [this] { run([this] { return disconnect(); }); });
            row->addWidget(unlink);
            row->addStretch(1);
        } else {
            auto *link = makeButton(
                u"Relier Google Agenda"_s, ButtonStyle::filled, u"googleLink"_s, &parent);
            link->setIcon(icon(u"calendar_month"));
            link->setEnabled(!_busy);
            connect(link, &QPushButton::clicked, this,
                [this] { run([this] { return linkCalendar(); }); });
            row->addWidget(link);
            row->addStretch(1);
        }
        column.addLayout(row);
        // Placed under the buttons that caused it; ask() clears it when the next action starts.
        if (_error) {
            auto *label = line(*_error, TextStyle::bodyMedium, &parent, u"googleError"_s);
            label->setProperty("textStyle", u"danger"_s);
            column.addWidget(label);
        }
    });
}

} // namespace toravel
