/*
 * Lists the sessions of the account and lets the user end those on other devices. Three members
 * drive the display: the last list received, the last failure and whether a load is under way. The
 * first show starts a load, which updates them and has the rows rebuilt from scratch; the refresh
 * button and a completed sign-out go through the same load. Since the section can be destroyed
 * during a wait, the coroutines watch it through a QPointer before touching it again.
 */
#include "ui/settings/devices_section.h"

#include "core/data_values.h"
#include "core/format.h"
#include "data/orvo_controller.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/rebuilt_column.h"
#include "ui/components/tiles.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// A moment sent as milliseconds since 1970; anything but a whole number reads as that origin.
QDateTime momentOf(const Json &session, std::string_view key)
{
    const Json *value = dataValue(session, key);
    const qint64 milliseconds
        = value != nullptr && value->is_number_integer() ? value->get<qint64>() : 0;
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime();
}

QString deviceName(const Json &session)
{
    return dataText(session, "device");
}

} // namespace

DevicesSection::DevicesSection(PageContext context, QWidget *parent)
    : Section(u"Appareils connectés"_s, parent)
    , PageSection(*this, std::move(context))
{
    setObjectName(u"devicesSection"_s);
    auto *reload = makeIconButton(u"refresh"_s, u"Actualiser"_s, u"devicesRefresh"_s, this);
    connect(reload, &QAbstractButton::clicked, this, [this] { run([this] { return load(); }); });
    addTitleAction(reload);
    _rows = new RebuiltColumn(gap::small, this);
    addWidget(_rows);
    // Only shows the waiting text. Loading is left to the first show, so a section that is built
    // but not shown asks for nothing. The rows' column must already exist.
    refresh();
}

QString DevicesSection::iconOf(const QString &platform)
{
    if (platform == u"windows"_s)
        return u"desktop_windows"_s;
    if (platform == u"android"_s)
        return u"phone_android"_s;
    if (platform == u"macos"_s)
        return u"laptop"_s;
    if (platform == u"ios"_s)
        return u"phone_iphone"_s;
    if (platform == u"linux"_s)
        return u"computer"_s;
    // The names are compared exactly, case included, so "Windows" or an absent platform gets this
    // general icon.
    return u"devices"_s;
}

QString DevicesSection::subtitle(const Json &session, const QDateTime &now)
{
    if (dataFlag(session, "current"))
        return u"Cet appareil"_s;
    const QDateTime created = momentOf(session, "created");
    // A session without a last use counts as used when it was created.
    const QDateTime used
        = dataValue(session, "lastUsed") != nullptr ? momentOf(session, "lastUsed") : created;
    // Lowercased because `relativeDay` gives a word fit to open a line, as in "Demain", and here
    // it follows "Utilisé".
    return u"Utilisé "_s + format::relativeDay(used, format::today(now)).toLower()
        + u" · connecté le "_s + format::locale().toString(created.date(), u"d MMM yyyy"_s);
}

void DevicesSection::showEvent(QShowEvent *event)
{
    Section::showEvent(event);
    // Showing the section again does not reload it once there is a list. A failure is not retried
    // either; that is left to the refresh button.
    if (!_sessions && !_error && !_loading)
        run([this] { return load(); });
}

QCoro::Task<> DevicesSection::load()
{
    QPointer<DevicesSection> self(this);
    // Set before the first suspension, so being hidden and shown again during the wait does not
    // start a second load.
    _loading = true;
    try {
        auto reading = part().attemptingInline(
            [](OrvoController &controller) { return controller.devices(); });
        QList<Json> sessions = co_await reading;
        if (!self)
            co_return;
        _sessions = std::move(sessions);
        _error.reset();
    } catch (...) {
        // The section may also have gone by the time the call fails, and storing the error would
        // then write to a destroyed object.
        if (!self)
            co_return;
        // `_sessions` is left alone: after a failed refresh the earlier list stays on screen, and
        // the offline text appears only if no list was ever received.
        _error = components::failureText(std::current_exception());
    }
    _loading = false;
    refresh();
}

void DevicesSection::refresh()
{
    _rows->rebuild([this](QWidget &parent, QVBoxLayout &column) {
        if (!_sessions && !_error) {
            column.addWidget(plainLabel(u"Chargement…"_s, TextStyle::bodySmall, &parent));
            return;
        }
        if (!_sessions) {
            auto *offline = plainLabel(
                u"La liste est indisponible hors connexion."_s, TextStyle::bodySmall, &parent);
            offline->setObjectName(u"devicesOffline"_s);
            column.addWidget(offline);
            return;
        }
        // Taken once, so that all the rows are dated against the same day even when they are built
        // around midnight.
        const QDateTime now = context().now();
        for (const Json &session : *_sessions) {
            QWidget *trailing = nullptr;
            // The device in use gets no button here, so its own session cannot be ended from this
            // list.
            if (!dataFlag(session, "current")) {
                auto *button = makeButton(u"Déconnecter"_s, ButtonStyle::text,
                    u"signOut:"_s + dataText(session, "id"), &parent);
                connect(button, &QPushButton::clicked, this,
                    [this, session] { run([this, session] { return signOut(session); }); });
                trailing = button;
            }
            const QString name = deviceName(session);
            auto *tile = new ItemTile({ .title = name.isEmpty() ? u"Appareil sans nom"_s : name,
                                          .subtitle = subtitle(session, now),
                                          .icon = iconOf(dataText(session, "platform")),
                                          .trailing = trailing },
                &parent);
            tile->setObjectName(u"device:"_s + dataText(session, "id"));
            column.addWidget(tile);
        }
    });
}

QCoro::Task<> DevicesSection::signOut(Json session)
{
    // The session came by value for the same reason, as the confirmation suspends this coroutine.
    // Its name and id are read beforehand.
    QPointer<DevicesSection> self(this);
    const QString name = deviceName(session);
    const QString id = dataText(session, "id");
    auto ending = confirmedAttempt(
        { u"Déconnecter"_s,
            u"Il faudra s’y reconnecter avec Google pour synchroniser. Ses données restent "
            u"chiffrées dessus."_s,
            u"Déconnecter « "_s + (name.isEmpty() ? u"cet appareil"_s : name) + u" »\u00a0?"_s },
        [id](OrvoController &controller) { return controller.signOutDevice(id); });
    const bool ended = co_await ending;
    // Without a confirmed and completed sign-out, the list stays as it is.
    if (!ended || !self)
        co_return;
    // The list is read again from the controller rather than edited here, so the rows show what it
    // now reports.
    auto loading = load();
    co_await loading;
}

} // namespace toravel
