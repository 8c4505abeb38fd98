/*
 * Builds the settings page and carries out what its sections ask for: synchronising, settling
 * refused changes, exporting, leaving a household, signing out and deleting the account. The
 * constructor creates the fixed parts once; refresh() updates them and rebuilds the account
 * column. Sections report a wish by a signal or callback, and the page answers with attempt() for
 * a plain controller call or run() for a coroutine of its own that asks or opens something first.
 * Such coroutines can outlive the page, so those that use it after a wait hold it by QPointer.
 * Signing out and deletion end by locking through the context.
 */
#include "ui/settings/settings_page.h"

#include "core/data_values.h"
#include "core/entity.h"
#include "core/errors.h"
#include "core/version.h"
#include "data/device_keys.h"
#include "data/export.h"
#include "data/google_auth.h"
#include "data/orvo_controller.h"
#include "data/sync_engine.h"
#include "platform/plugin_registry.h"
#include "ui/components/app_bar.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/rebuilt_column.h"
#include "ui/components/section.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/scope.h"
#include "ui/settings/delete_account_dialog.h"
#include "ui/settings/device_sections.h"
#include "ui/settings/devices_section.h"
#include "ui/settings/google_section.h"
#include "ui/settings/household_section.h"
#include "ui/settings/sync_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <stdexcept>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

QLabel *mutedNote(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, TextStyle::bodySmall, parent);
    label->setWordWrap(true);
    return label;
}

// The opener of the browser for a Google confirmation; the host registers it.
std::shared_ptr<UrlOpener> urlOpenerOf(const PageContext &context)
{
    // Throws instead of returning null, so closingWithGoogle() stops here, before anything has
    // been asked of the server.
    if (context.scope == nullptr || context.scope->plugins() == nullptr)
        throw std::logic_error("no URL opener to confirm with Google");
    return context.scope->plugins()->urlOpener();
}

// Names at most five files but counts them all: with seven titles the message says 7, lists the
// first five and ends the list with an ellipsis.
QString missingFilesMessage(const QStringList &titles)
{
    QString message = u"L’archive contiendra les fiches, mais "_s + QString::number(titles.size())
        + u" fichier(s) seront absents\u00a0:\n"_s + titles.mid(0, 5).join(u'\n');
    if (titles.size() > 5)
        message += u"\n…"_s;
    return message
        + u"\n\nReconnectez-vous pour les télécharger, ou conservez cet export partiel."_s;
}

} // namespace

// Lays out the sections from top to bottom. Those that need a server or a service of the host are
// added under a condition, so the page can be built without them.
SettingsPage::SettingsPage(PageContext context, QWidget *parent)
    : Page(std::move(context), parent)
{
    setObjectName(u"settingsPage"_s);
    auto *column = makeColumn(this);
    column->addWidget(new AppBar(u"Réglages"_s, this));
    auto *body = new PageBody(760, this);
    column->addWidget(body, 1);
    const bool demo = controller().demo();

    auto *card = new QFrame(body);
    card->setObjectName(u"accountCard"_s);
    card->setProperty("card", true);
    auto *row = makeRow(card, gap::large);
    row->setContentsMargins(gap::large, gap::medium, gap::large, gap::medium);
    _avatar = new Avatar(controller().name(), 40, card);
    row->addWidget(_avatar);
    auto *texts = makeColumn(nullptr, 2);
    _name = plainLabel(controller().name(), TextStyle::titleMedium, card);
    _name->setObjectName(u"settingsName"_s);
    texts->addWidget(_name);
    _subtitle = plainLabel({}, TextStyle::bodySmall, card);
    _subtitle->setObjectName(u"settingsAccount"_s);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    body->addWidget(card);

    // Needs a real account and a server to talk to; the section of the devices further down is
    // under the same condition.
    if (!demo && controller().api())
        body->addWidget(new GoogleSection(this->context(), body));

    _sync = new SyncSection(this->context(), body);
    connect(_sync, &SyncSection::syncNow, this, [this] {
        attempt([](OrvoController &controller) -> QCoro::Task<> {
            // Without a sync engine the request ends quietly, with nothing to wait for.
            if (SyncEngine *sync = controller.sync()) {
                auto passing = sync->run(true).result();
                co_await passing;
            }
        });
    });
    // Signing in again goes through the lock callback, with a reason of its own that sets it apart
    // from a lock asked by hand. The callback may be empty.
    connect(_sync, &SyncSection::signInAgain, this, [this] {
        if (this->context().lock)
            this->context().lock(LockReason::signIn);
    });
    // keepMine and keepServer make the same call and differ in the flag: true keeps the local
    // version, false the server's. Exchanging them would discard the wrong one.
    connect(_sync, &SyncSection::keepMine, this, [this](const QString &id) {
        attempt([id](OrvoController &controller) { return controller.resolve(id, true); });
    });
    connect(_sync, &SyncSection::keepServer, this, [this](const QString &id) {
        attempt([id](OrvoController &controller) { return controller.resolve(id, false); });
    });
    // Dropping asks for confirmation and correcting opens a form, so both are coroutines of the
    // page. The id is copied into the handlers, as the signal's reference need not last until they
    // run.
    connect(_sync, &SyncSection::drop, this,
        [this](const QString &id) { run([this, id] { return dropChange(id); }); });
    connect(_sync, &SyncSection::correct, this,
        [this](const QString &id) { run([this, id] { return correctChange(id); }); });
    body->addWidget(_sync);

    // The section receives the way to leave as a callback, because the question and its wording
    // are in leave() on this page.
    _household = new HouseholdSection(
        this->context(), [this] { run([this] { return leave(); }); }, body);
    body->addWidget(_household);

    if (!demo && controller().api()) {
        _devices = new DevicesSection(this->context(), body);
        body->addWidget(_devices);
    }

    // The scope and each of its services may be absent; a section appears when the object it works
    // on exists.
    if (Scope *scope = this->context().scope) {
        if (Appearance *appearance = scope->appearance())
            body->addWidget(new AppearanceSection(*appearance, body));
        if (DeviceNotifications *notifications = scope->notifications())
            body->addWidget(new NotificationsSection(*notifications, body));
    }

    auto *data = new Section(u"Vos données"_s, body);
    data->setObjectName(u"dataSection"_s);
    data->addWidget(mutedNote(u"L’export crée une archive ZIP avec vos fiches (manifest.json) et "
                              u"vos documents originaux, lisible sans Toravel. Elle n’est pas "
                              u"chiffrée."_s,
        data));
    auto *exporting
        = makeButton(u"Exporter mes données"_s, ButtonStyle::outlined, u"exportButton"_s, data);
    exporting->setIcon(icon(u"archive"));
    connect(exporting, &QPushButton::clicked, this,
        [this] { run([this] { return exportData(this); }); });
    data->addWidget(exporting, Qt::AlignLeft);
    body->addWidget(data);

    auto *security = new Section(demo ? u"Démonstration"_s : u"Compte et sécurité"_s, body);
    security->setObjectName(u"securitySection"_s);
    // Left empty here: refresh() fills it, which is why the constructor ends by making sure that a
    // refresh has taken place.
    _account = new RebuiltColumn(gap::small, security);
    security->addWidget(_account);
    body->addWidget(security);

    auto *version = plainLabel(u"Toravel "_s + applicationVersion(), TextStyle::bodySmall, body);
    version->setObjectName(u"versionLine"_s);
    version->setAlignment(Qt::AlignHCenter);
    version->setContentsMargins(0, gap::wide - gap::large, 0, 0);
    body->addWidget(version);
    // The rows that come and go are there as soon as the page is, like the fixed ones.
    ensureRefreshed();
}

// Brings the page in line with the controller. The avatar, the name and the subtitle are changed
// in place, while the account column is made again because its rows depend on the mode and on the
// lock of the device.
void SettingsPage::refresh()
{
    const OrvoController &controller = this->controller();
    const bool demo = controller.demo();
    _avatar->setName(controller.name());
    _name->setText(controller.name());
    _subtitle->setText(demo ? u"Démonstration\u00a0: rien n’est conservé"_s
                            : dataText(controller.user(), "email"));
    _sync->refresh();
    _household->refresh();

    // `controller` is a reference for use while the rows are being built. The click handlers
    // capture `this` instead and reach the controller when they run.
    _account->rebuild([this, demo, &controller](QWidget &parent, QVBoxLayout &column) {
        if (!demo) {
            // The warning needs both: device keys in use and an answer of false from
            // presenceConfirmed(). In the other cases the note describes the usual encryption and
            // unlocking.
            const bool noLock
                = controller.keys() != nullptr && SystemDeviceKeys::presenceConfirmed() == false;
            auto *lockNote = mutedNote(noLock
                    ? u"Cet appareil n’a ni empreinte, ni visage, ni code, ni Windows Hello\u00a0: "
                      u"vos données n’y sont protégées que par la session de l’appareil. "
                      u"Configurez un verrouillage dans les réglages du système."_s
                    : u"Vos données sont chiffrées sur cet appareil et s’ouvrent avec son "
                      u"déverrouillage (empreinte, visage, code ou Windows Hello)."_s,
                &parent);
            lockNote->setObjectName(u"deviceLockNote"_s);
            if (noLock)
                lockNote->setProperty("textStyle", u"warning"_s);
            column.addWidget(lockNote);
            if (Scope *scope = this->context().scope; scope && scope->lockDelay())
                column.addWidget(new LockDelayChoice(*scope->lockDelay(), &parent));
            using std::chrono::duration_cast;
            using std::chrono::minutes;
            // The cast keeps whole minutes and drops the rest: a delay of 90 seconds would be
            // announced as 1 minute.
            auto *delays = mutedNote(u"Toravel se verrouille après "_s
                    + lockDelayLabel(duration_cast<minutes>(this->context().backgroundDelay))
                    + u" en arrière-plan ou "_s
                    + lockDelayLabel(duration_cast<minutes>(this->context().idleDelay))
                    + u" sans utilisation, et redemande alors le déverrouillage de l’appareil."_s,
                &parent);
            delays->setObjectName(u"lockDelays"_s);
            column.addWidget(delays);
        }

        // The three ways out wrap on a narrow window rather than cut the last one.
        auto *row = new QWidget(&parent);
        auto *buttons = new FlowLayout(row, gap::small, gap::small);
        buttons->setContentsMargins(0, 0, 0, 0);
        // The same button and the same lockNow() serve to lock a real account and to leave the
        // demonstration; the label alone differs.
        auto *lock = makeButton(demo ? u"Quitter la démonstration"_s : u"Verrouiller"_s,
            ButtonStyle::outlined, u"lockButton"_s, row);
        lock->setIcon(icon(u"lock"));
        connect(lock, &QPushButton::clicked, this, &SettingsPage::lockNow);
        buttons->addWidget(lock);
        if (!demo) {
            auto *out = makeButton(
                u"Se déconnecter de cet appareil"_s, ButtonStyle::text, u"logoutButton"_s, row);
            connect(out, &QPushButton::clicked, this, [this] { run([this] { return logout(); }); });
            buttons->addWidget(out);
            auto *everywhere = makeButton(
                u"Se déconnecter partout"_s, ButtonStyle::text, u"logoutEverywhereButton"_s, row);
            connect(everywhere, &QPushButton::clicked, this,
                [this] { run([this] { return logoutEverywhere(); }); });
            buttons->addWidget(everywhere);
        }
        column.addWidget(row);
        // The demonstration has no account to delete, so its column stops after the button that
        // leaves it.
        if (demo)
            return;

        auto *divider = new QFrame(&parent);
        divider->setFrameShape(QFrame::HLine);
        column.addWidget(divider);
        column.addWidget(mutedNote(
            u"Supprimer votre compte efface ce que vous gardiez privé et vous retire de vos "
            u"foyers\u00a0: ce que vous aviez partagé reste à leurs autres membres, et un foyer "
            u"dont vous êtes la seule personne est effacé avec tout son contenu. Pensez à "
            u"exporter vos données avant."_s,
            &parent));
        auto *remove = makeButton(
            u"Supprimer mon compte"_s, ButtonStyle::text, u"deleteAccountButton"_s, &parent);
        remove->setProperty("tone", u"danger"_s);
        // The colour is read from the palette now and stays in this icon until the column is
        // rebuilt.
        remove->setIcon(icon(u"delete_forever", currentPalette().color(currentPalette().danger)));
        connect(remove, &QPushButton::clicked, this,
            [this] { run([this] { return deleteAccount(); }); });
        column.addWidget(remove, 0, Qt::AlignLeft);
    });
}

// Does nothing when the host has given no lock callback.
void SettingsPage::lockNow()
{
    if (context().lock)
        context().lock(LockReason::manual);
}

// Asks first, then signs this device out and locks. The work after the question holds its own copy
// of the lock callback and a guarded pointer to the page, so the lock still happens if the page
// has gone in the meantime.
QCoro::Task<> SettingsPage::logout()
{
    auto signingOut = confirmedAttempt(
        { u"Se déconnecter"_s,
            u"La session de cet appareil sera révoquée. Vos données restent chiffrées ici\u00a0; "
            u"les modifications en attente partiront à la prochaine connexion avec Google."_s,
            u"Se déconnecter de cet appareil\u00a0?"_s },
        [self = QPointer<SettingsPage>(this), lock = context().lock](
            OrvoController &controller) -> QCoro::Task<> {
            auto out = controller.logout();
            const bool reached = co_await out;
            // An unreachable server is not a failure here: the user is told that the session will
            // expire by itself, and the lock below follows all the same.
            if (!reached && self)
                toast(self,
                    u"Serveur injoignable\u00a0: la session expirera d’elle-même sous 30 jours."_s);
            // Only once the session is dropped: a failure above leaves the account open.
            if (lock)
                lock(LockReason::manual);
        });
    co_await signingOut;
}

// Wraps a step that closes the account or its sessions: Google confirms the user, the step
// receives the resulting grant, then the app locks. An exception at one stage skips those after
// it, so a refused confirmation neither runs the step nor locks. The captures belong to the lambda
// object and not to the coroutine's frame: whoever runs this write must keep it alive until it has
// finished.
SettingsPage::Write SettingsPage::closingWithGoogle(GrantedStep step) const
{
    return [page = context(), step = std::move(step)](OrvoController &controller) -> QCoro::Task<> {
        // Google first confirms that it is the user, in the browser, without calendar access.
        std::shared_ptr<UrlOpener> opener = urlOpenerOf(page);
        // Built on a reference to the opener. The shared pointer above stays in the coroutine for
        // the whole wait and keeps that reference valid.
        SystemGoogleAuth google(*opener);
        auto confirming = controller.confirmWithGoogle(google);
        Json grant = co_await confirming;
        auto acting = step(controller, std::move(grant));
        co_await acting;
        if (page.lock)
            page.lock(LockReason::manual);
    };
}

// Two confirmations in a row: the question of this page, then Google's in the browser. Refusing
// the first means the browser is not opened.
QCoro::Task<> SettingsPage::logoutEverywhere()
{
    auto signingOut = confirmedAttempt(
        { u"Se déconnecter partout"_s,
            u"Toutes vos sessions sont fermées, sur chaque appareil. Vos données restent "
            u"chiffrées sur chacun\u00a0; il faudra vous reconnecter avec Google pour "
            u"synchroniser à nouveau. Google vous demande d’abord de confirmer qu’il s’agit bien "
            u"de vous."_s,
            u"Se déconnecter partout\u00a0?"_s },
        closingWithGoogle([](OrvoController &controller, Json grant) {
            // The grant is moved on, as it serves for this one request.
            return controller.logoutEverywhere(std::move(grant));
        }));
    co_await signingOut;
}

// Deletes the account in four stages: synchronise, work out what would be lost, ask in a dialog
// that also offers an export, then confirm with Google and delete. The order matters, because the
// words of the dialog are drawn from the households as they stand after the synchronisation.
QCoro::Task<> SettingsPage::deleteAccount()
{
    QPointer<SettingsPage> self(this);
    // This test also covers the lambda below, which uses sync() without a check of its own.
    if (controller().sync() != nullptr) {
        auto settling = attempting([](OrvoController &controller) -> QCoro::Task<> {
            auto passing = controller.sync()->run().result();
            co_await passing;
            auto reading = controller.refresh(true).result();
            co_await reading;
        });
        co_await settling;
        // The wait may have outlasted the page, and the lines below read its controller.
        if (!self)
            co_return;
    }
    const QList<EntityPtr> alone = controller().householdsAlone();
    QStringList titles;
    for (const EntityPtr &household : alone)
        titles.append(titleText(*household));
    // The households that have other members: with three in the list and one where the user is
    // alone, two remain.
    const int others = int(controller().list(u"household"_s).size()) - int(alone.size());
    // exportFirst has to exist before the dialog it will be shown on. Both share this holder,
    // which is empty at first and receives the dialog as soon as it is made.
    auto dialogHolder = std::make_shared<QPointer<QWidget>>();
    const auto exportFirst = [self, dialogHolder] {
        if (!self)
            return;
        // Shows the export on the dialog while there is one, else on the page. The inner lambda
        // tests the pointer again, in case the dialog closed before it runs.
        QPointer<QWidget> context = *dialogHolder ? *dialogHolder : QPointer<QWidget>(self.data());
        self->run(
            [self, context] { return self->exportData(context ? context.data() : self.data()); });
    };
    const QPointer<FieldsDialog> dialog
        = deleteAccountDialog(this, deletionWords(titles, others), exportFirst);
    *dialogHolder = dialog.data();
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    // The pointer is empty if the dialog was already destroyed during the wait. deleteLater()
    // leaves the removal to the event loop, after the dialog's own handlers have returned.
    if (dialog)
        dialog->deleteLater();
    // A result other than Accepted ends here, with the account untouched.
    if (result != QDialog::Accepted || !self)
        co_return;
    // Goes through attempting() and not confirmedAttempt(), since the dialog has just asked the
    // question.
    auto deleting = attempting(closingWithGoogle([](OrvoController &controller, Json grant) {
        return controller.deleteAccount(std::move(grant));
    }));
    co_await deleting;
}

// Prepares the archive, asks again if files are missing, then lets the user save it. `context` is
// the widget that carries the messages, either the page or the deletion dialog. It must not be
// null, as it is dereferenced at once.
QCoro::Task<> SettingsPage::exportData(QWidget *context)
{
    // The widget can disappear at each wait below. It is tested again after the archive and after
    // the question, and the export stops when it has gone.
    QPointer<QWidget> shown(context);
    std::shared_ptr<FilePicker> picker;
    // Taken from the page before the wait, so the work below needs no access to the page. It may
    // stay null, which is reported when the time comes to save.
    if (Scope *scope = this->context().scope; scope && scope->plugins())
        picker = scope->plugins()->filePicker();
    const QString name = exportFileName(now().date());
    auto exporting
        = PagePart(*context, this->context())
              .attempting([shown, picker, name](OrvoController &controller) -> QCoro::Task<> {
                  if (!shown)
                      co_return;
                  toast(shown, u"Préparation de l’export…"_s);
                  // Filled by the callback given to exportArchive() and read after the wait. The
                  // list is shared because the callback and this coroutine both need it.
                  auto missing = std::make_shared<QStringList>();
                  auto archiving = controller.exportArchive(
                      [missing](QStringList titles) { *missing = std::move(titles); });
                  QByteArray bytes = co_await archiving;
                  if (!shown)
                      co_return;
                  // An incomplete archive is saved only with the user's agreement; with nothing
                  // missing, no question is asked.
                  if (!missing->isEmpty()) {
                      auto asking = components::confirm(shown,
                          u"Exporter les données disponibles"_s, missingFilesMessage(*missing),
                          u"Certains fichiers sont indisponibles"_s);
                      const bool confirmed = co_await asking;
                      if (!confirmed || !shown)
                          co_return;
                  }
                  if (!picker)
                      throw std::logic_error("no file picker to save the export");
                  // Every record and document is in the clear in the archive.
                  auto saving = components::saveAs(picker, name, std::move(bytes), true);
                  // When nothing was saved, the export ends without a message.
                  const bool saved = co_await saving;
                  if (saved && shown)
                      toast(shown, u"Export enregistré. Conservez-le en lieu sûr."_s);
              });
    co_await exporting;
}

// Works out the wording before asking, as leaving has two outcomes. If the current household is
// among those where the user is alone, the text says it will be erased; otherwise it says that
// what was shared stays with the others.
QCoro::Task<> SettingsPage::leave()
{
    const OrvoController &controller = this->controller();
    const std::optional<QString> current = controller.householdId();
    // Stays null when there is no current household or it isn't found; the question then speaks of
    // "ce foyer" instead of a title.
    const EntityPtr household = current ? controller.find(*current) : nullptr;
    bool last = false;
    for (const EntityPtr &lonely : controller.householdsAlone())
        last = last || (current && lonely->id() == *current);
    const QString title = household ? u"« "_s + titleText(*household) + u" »"_s : u"ce foyer"_s;
    auto leaving = confirmedAttempt(
        { u"Quitter"_s,
            last ? u"Vous êtes la dernière personne de ce foyer\u00a0: il sera effacé du serveur, "
                   u"avec tout ce qu’il contient. Exportez vos données avant si vous voulez les "
                   u"garder."_s
                 : u"Ce que vous gardiez privé dans ce foyer est effacé. Ce que vous aviez "
                   u"partagé reste au foyer, et vous n’y avez plus accès."_s,
            u"Quitter "_s + title + u"\u00a0?"_s, true },
        [](OrvoController &controller) { return controller.leaveHousehold(); });
    co_await leaving;
}

// Opens the form on the local version of a refused change, so the user can mend it rather than
// type it again. The operation is looked up by its id at this moment, because the list may have
// changed since the button was drawn.
QCoro::Task<> SettingsPage::correctChange(QString id)
{
    OperationPtr found;
    for (const OperationPtr &operation : controller().turnedBackOperations()) {
        if (dataText(*operation, "id") == id)
            found = operation;
    }
    // The operation is no longer in the list, so there is nothing left to correct.
    if (!found)
        co_return;
    // Read inside the page's run: a stored record of the wrong shape becomes a message.
    const Json *stored = dataValue(*found, "entity");
    // `stored` points into the operation that `found` holds, so it stays valid until the entity
    // has been read from it.
    if (stored == nullptr)
        throw FormatError(u"Cette modification ne peut pas être corrigée."_s);
    FormRequest request;
    request.entity = std::make_shared<const Entity>(Entity::fromJson(*stored));
    // Taken from the entity just read, so the form and the record agree on the kind.
    request.kind = request.entity->kind();
    auto opening = navigation().openForm(this, std::move(request));
    co_await opening;
}

// Asks before discarding, since the server's version then takes the place of the local one. The id
// is copied into the lambda, which runs after the answer.
QCoro::Task<> SettingsPage::dropChange(QString id)
{
    auto dropping = confirmedAttempt({ u"Abandonner"_s,
                                         u"La version du serveur sera rétablie. Votre version "
                                         u"reste dans l’historique chiffré de cet appareil."_s,
                                         u"Abandonner cette modification\u00a0?"_s },
        [id](OrvoController &controller) { return controller.discard(id); });
    co_await dropping;
}

} // namespace toravel
