/*
 * Builds the sign-in screen and runs the account operations behind it: opening a remembered
 * account, signing in through the browser, opening the demonstration and removing an account.
 * Clicks pass through start(), which drops them while an opening runs. The openings meet in
 * open(), which awaits a controller and hands it out through the opened signal. What the widgets
 * show is drawn by refresh() from _accounts, _busy, _inBrowser, _openingAccount and _error, so a
 * change to one of them shows once refresh() runs. The coroutines can outlast the screen: each
 * holds a QPointer to it and tests that after an await before touching a member.
 */
#include "ui/shell/welcome.h"

#include "core/logging.h"
#include "data/accounts.h"
#include "data/demonstration.h"
#include "data/google_auth.h"
#include "data/notifications.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/brand_mark.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/menu_button.h"
#include "ui/components/tiles.h"
#include "ui/scope.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// The feature icons are pixmaps painted in this colour, which a style sheet cannot recolour.
constexpr QRgb featureTint = 0xFFBFE3D5;
// Up to this width only the sign-in column shows.
constexpr int narrowLimit = 900;

// Text from the server or the user always shows as typed, never as markup.
QLabel *wrappedLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Goes through wrappedLabel(), so styled text is plain and wrapped as well.
QLabel *styledLabel(const QString &text, TextStyle style)
{
    auto *label = wrappedLabel(text);
    applyTextStyle(label, style);
    return label;
}

// Fills the frame it is given and returns that same frame, so the caller keeps its pointer and
// places the panel in one step. The stretches at both ends keep the content centred in height.
QWidget *brandPanel(QFrame *panel)
{
    panel->setObjectName(u"brandPanel"_s);
    // Its colours are the style sheet's (#brandPanel): the brand's green in both themes.
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(56, 48, 56, 48);
    layout->setSpacing(20);
    layout->addStretch();
    layout->addWidget(new BrandMark(64));
    auto *headline = wrappedLabel(u"Toutes les informations de la maison, au même endroit."_s);
    headline->setFont(interfaceFont(30, QFont::Bold));
    layout->addWidget(headline);
    // The first of each pair is the icon's name, the second the text beside it.
    const std::pair<const char16_t *, const char16_t *> features[] = {
        { u"bolt", u"Tableau électrique et plomberie" },
        { u"task_alt", u"Rappels d’entretien et agenda du foyer" },
        { u"description", u"Documents disponibles hors connexion" },
    };
    for (const auto &[glyph, text] : features) {
        auto *line = new QHBoxLayout;
        auto *mark = new QLabel;
        mark->setPixmap(iconPixmap(QString::fromUtf16(glyph), QColor::fromRgba(featureTint), 22,
            panel->devicePixelRatioF()));
        line->addWidget(mark);
        auto *label = wrappedLabel(QString::fromUtf16(text));
        label->setFont(interfaceFont(16));
        line->addWidget(label, 1);
        layout->addLayout(line);
    }
    layout->addStretch();
    return panel;
}

} // namespace

// Binds the operations to one server. The closures hold `accounts` by reference and keep their own
// copy of the server; unlocking and forgetting need only the account. The demonstration uses
// neither, and takes its date when it is opened, not when the services are built.
WelcomeServices WelcomeServices::of(
    Accounts &accounts, QString server, std::shared_ptr<UrlOpener> opener)
{
    WelcomeServices services;
    services.accounts = [&accounts, server] { return accounts.deviceAccounts(server); };
    services.unlock
        = [&accounts](DeviceAccount account) { return accounts.unlockDevice(std::move(account)); };
    services.signIn = [&accounts, server](SystemGoogleAuth &auth) {
        return accounts.loginWithGoogle(server, auth);
    };
    services.demonstration = [] { return openDemonstration(QDateTime::currentDateTime()); };
    services.forget
        = [&accounts](DeviceAccount account) { return accounts.forgetDevice(std::move(account)); };
    services.urlOpener = std::move(opener);
    return services;
}

WelcomeScreen::WelcomeScreen(WelcomeServices services, Opening opening, QWidget *parent)
    : QWidget(parent)
    , _services(std::move(services))
    , _opening(opening)
{
    setObjectName(u"welcome"_s);
    auto *outer = makeRow(this);
    _brand = new QFrame;
    // Both halves have a stretch of 1 and share the width; once the brand panel is hidden, the
    // scroll area takes all of it.
    outer->addWidget(brandPanel(_brand), 1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"welcomeScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(u"welcomePage"_s);
    // The sign-in side stands on the surface colour (the style sheet's #welcomePage).
    auto *centring = new QHBoxLayout(page);
    auto *column = new QWidget;
    // The column grows up to 400 pixels; what is left goes to the stretches on either side and
    // keeps it centred.
    column->setMaximumWidth(400);
    centring->addStretch();
    centring->addWidget(column, 1);
    centring->addStretch();
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 32, 24, 32);
    layout->setSpacing(14);
    layout->addStretch();
    auto *header = new QHBoxLayout;
    header->addWidget(new BrandMark(36));
    header->addWidget(styledLabel(u"Toravel"_s, TextStyle::headlineSmall), 1);
    layout->addLayout(header);

    _list = new QWidget;
    auto *listLayout = new QVBoxLayout(_list);
    listLayout->setContentsMargins(0, 8, 0, 0);
    listLayout->addWidget(styledLabel(u"Sur cet appareil"_s, TextStyle::titleMedium));
    _rows = new QVBoxLayout;
    listLayout->addLayout(_rows);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    listLayout->addWidget(divider);
    layout->addWidget(_list);

    _heading = styledLabel(u"Connexion"_s, TextStyle::titleMedium);
    layout->addWidget(_heading);
    layout->addWidget(
        styledLabel(u"Toravel vous reconnaît grâce à votre compte Google. Vos données restent "
                    u"chiffrées sur cet appareil, qui vous demande votre empreinte, votre "
                    u"visage ou votre code pour les ouvrir."_s,
            TextStyle::bodySmall));

    _browserRow = new QWidget;
    auto *browser = makeRow(_browserRow, gap::small);
    auto *waiting = new QProgressBar;
    // A range from 0 to 0 makes the bar run without a value, as the length of the wait is unknown.
    waiting->setRange(0, 0);
    waiting->setTextVisible(false);
    waiting->setFixedSize(20, 6);
    browser->addWidget(waiting);
    browser->addWidget(wrappedLabel(u"Terminez la connexion dans la fenêtre de Google…"_s), 1);
    auto *cancel = new QPushButton(u"Annuler"_s);
    cancel->setObjectName(u"cancelSignIn"_s);
    cancel->setProperty("variant", u"text"_s);
    connect(cancel, &QPushButton::clicked, this, &WelcomeScreen::cancelSignIn);
    browser->addWidget(cancel);
    layout->addWidget(_browserRow);

    _googleButton = new QPushButton(u"Continuer avec Google"_s);
    _googleButton->setObjectName(u"googleButton"_s);
    _googleButton->setProperty("variant", u"filled"_s);
    {
        // The white badge with the blue "G", and a little room before the text.
        QPixmap badge(28 * 2, 22 * 2);
        // The pixmap is 56 by 44 pixels; at a ratio of 2 the painter works in units of 28 by 22.
        // The disc takes 22 of the 28, which leaves 6 on its right before the text.
        badge.setDevicePixelRatio(2);
        badge.fill(Qt::transparent);
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(0, 0, 22, 22));
        painter.setPen(QColor::fromRgba(0xFF1A73E8));
        painter.setFont(interfaceFont(14, QFont::Bold));
        painter.drawText(QRectF(0, 0, 22, 22), Qt::AlignCenter, u"G"_s);
        // Painting ends here, before the pixmap is copied into the icon; the painter itself lives
        // until the end of the block.
        painter.end();
        _googleButton->setIcon(QIcon(badge));
        _googleButton->setIconSize(QSize(28, 22));
    }
    connect(_googleButton, &QPushButton::clicked, this,
        [this] { start([this] { return enter(false); }); });
    layout->addWidget(_googleButton);

    _errorLabel = wrappedLabel(QString());
    _errorLabel->setObjectName(u"welcomeError"_s);
    _errorLabel->setProperty("textStyle", u"danger"_s);
    layout->addWidget(_errorLabel);

    auto *divider2 = new QFrame;
    divider2->setFrameShape(QFrame::HLine);
    layout->addWidget(divider2);
    _demoButton = new WrapButton(u"explore"_s, u"Essayer avec des données d’exemple"_s);
    _demoButton->setObjectName(u"demoButton"_s);
    connect(_demoButton, &QPushButton::clicked, this,
        [this] { start([this] { return enter(true); }); });
    layout->addWidget(_demoButton);
    auto *note = styledLabel(
        u"Rien n’est conservé à la fermeture de la démonstration."_s, TextStyle::bodySmall);
    note->setAlignment(Qt::AlignHCenter);
    layout->addWidget(note);
    layout->addStretch();

    // The widgets that refresh() uses exist by now, and it reads them without null checks. No
    // account is listed yet, so the list starts hidden and the heading reads « Connexion ».
    refresh();
    // The first listing runs once the screen is in place, so a controller it opens at once
    // reaches a receiver already connected.
    QTimer::singleShot(0, this, [this] { loadAccounts(true); });
}

// Only a browser wait is cut short. An unlocking or a demonstration runs to its end, and open()
// then finds the screen gone. _google is shared with the closure of the running sign-in, so it
// stays valid while that one ends.
WelcomeScreen::~WelcomeScreen()
{
    // A browser wait of a screen that is gone ends now; the controller it might still give is
    // shut down by the opening itself.
    if (_google && _inBrowser)
        _google->cancel();
}

// Gate for the clicks and for the automatic opening. A QCoro task runs at once up to its first
// suspension, and open() sets _busy before that, so the second of two quick clicks finds it set.
void WelcomeScreen::start(std::function<QCoro::Task<void>()> action)
{
    if (_busy)
        return;
    // Every opening catches its own failures; the task runs on unawaited.
    action();
}

// Reads the list in one go, without an await, and redraws. doForget() calls it without `first`, so
// a removal does not set off the automatic opening again.
void WelcomeScreen::loadAccounts(bool first)
{
    try {
        // Services without an `accounts` function list nothing.
        _accounts = _services.accounts ? _services.accounts() : QList<DeviceAccount> {};
    } catch (const std::exception &failure) {
        // The list stays as it was and nothing opens on its own.
        qCWarning(lcUi) << "accounts not listed:" << failure.what();
        return;
    }
    refresh();
    // An opening already under way wins over the automatic one.
    if (!first || _busy)
        return;
    switch (_opening) {
    case Opening::none:
        break;
    case Opening::google:
        start([this] { return enter(false); });
        break;
    case Opening::lastAccount:
        // With no account to reopen, the screen waits for the user as with Opening::none. The
        // account is copied into the closure, as `_accounts` may be replaced later.
        if (const auto account = DeviceAccount::toReopen(_accounts))
            start([this, account = *account] { return unlock(account); });
        break;
    }
}

QCoro::Task<void> WelcomeScreen::enter(bool demo)
{
    // Both closures copy the services instead of capturing `this`, so that what they call is still
    // there if the screen goes while the opening runs.
    if (demo)
        return open([services = _services] { return services.demonstration(); }, false);
    // Made at the first sign-in and used again for the next ones; cancelSignIn() and the
    // destructor reach the running wait through it. It needs `urlOpener` to be set, which is
    // dereferenced without a check.
    if (!_google)
        _google = std::make_shared<SystemGoogleAuth>(*_services.urlOpener);
    // The sign-in holds the browser grant until it ends, even when the screen goes first.
    return open(
        [services = _services, google = _google] { return services.signIn(*google); }, true);
}

QCoro::Task<void> WelcomeScreen::unlock(DeviceAccount account)
{
    return doUnlock(std::move(account));
}

QCoro::Task<void> WelcomeScreen::forget(DeviceAccount account)
{
    return doForget(std::move(account));
}

// Leaves _busy and _inBrowser alone: open() resets them when the cancelled sign-in ends, and shows
// its failure.
void WelcomeScreen::cancelSignIn()
{
    if (_google)
        _google->cancel();
}

// The one way to a controller, whatever the source. `action` is taken by value so that it lives in
// the coroutine's frame, and what it captured stays alive until the opening ends.
QCoro::Task<void> WelcomeScreen::open(Opener action, bool inBrowser)
{
    QPointer<WelcomeScreen> self(this);
    _busy = true;
    _inBrowser = inBrowser;
    _error.clear();
    refresh();
    std::unique_ptr<OrvoController> controller;
    QString error;
    // The call stands inside the block with the await: a failure before a task is returned is
    // caught like one during the wait.
    try {
        auto opening = action();
        controller = co_await opening;
    } catch (...) {
        error = components::failureText(std::current_exception());
    }
    if (!self) {
        // An account opened for nobody is closed again.
        if (controller) {
            try {
                auto closing = controller->shutdown().result();
                co_await closing;
            } catch (const std::exception &failure) {
                qCWarning(lcUi) << "late account not closed:" << failure.what();
            }
        }
        co_return;
    }
    // The state is settled and drawn before the signal goes out, since its receiver may destroy
    // this screen in the slot. Nothing touches a member after it, and release() leaves the
    // controller to the receiver.
    _busy = false;
    _inBrowser = false;
    _error = error;
    refresh();
    if (controller)
        Q_EMIT opened(controller.release());
}

// Wraps open() to show a progress bar on the account's row. The last refresh() inside open() still
// finds _openingAccount set, hence the reset and the second refresh() here.
QCoro::Task<void> WelcomeScreen::doUnlock(DeviceAccount account)
{
    QPointer<WelcomeScreen> self(this);
    _openingAccount = account.identity();
    refresh();
    Opener action = [services = _services, account] { return services.unlock(account); };
    auto opening = open(std::move(action), false);
    co_await opening;
    if (!self)
        co_return;
    _openingAccount.reset();
    refresh();
}

// Asks first, then removes the account, clears its notifications and reloads the list. It does not
// go through open(), as no controller comes of it.
QCoro::Task<void> WelcomeScreen::doForget(DeviceAccount account)
{
    QPointer<WelcomeScreen> self(this);
    // An account without a user name still gives a full question: « Retirer ce compte de cet
    // appareil ? ».
    const QString name = account.userName().isEmpty() ? u"ce compte"_s : account.userName();
    auto asking = components::confirm(this, u"Retirer"_s,
        u"Les données de ce compte et leur clé sont effacées de cet appareil. Ce qui est sur le "
        u"serveur "
        u"reste disponible à la prochaine connexion avec Google\u00a0; les modifications pas "
        u"encore "
        u"envoyées sont perdues."_s,
        u"Retirer %1 de cet appareil\u00a0?"_s.arg(name), true);
    const bool confirmed = co_await asking;
    if (!confirmed || !self)
        co_return;
    // Looked up while the screen is known to be there, since its parents cannot be searched once
    // it is gone. The services are copied below for the same reason, and the QPointer covers
    // notifications that end first.
    QPointer<DeviceNotifications> notifications;
    if (auto *scope = Scope::maybeOf(this))
        notifications = scope->notifications();
    const auto services = _services;
    QString error;
    // Two levels tell two outcomes apart. A kept key is caught inside, so the notifications are
    // still cleared; a removal that failed goes to the outer handler and leaves them alone.
    try {
        try {
            QCoro::Task<void> forgetting = services.forget(account);
            co_await forgetting;
        } catch (const AccountKeyKept &kept) {
            // The account is gone all the same: told, and its notifications end too.
            error = kept.message();
        }
        // The account's notifications end with it, whether or not the screen is still there.
        if (notifications && !account.userId().isEmpty()) {
            QCoro::Task<void> clearing = notifications->clear(account.userId());
            co_await clearing;
        }
    } catch (...) {
        // A message about a kept key wins over a later failure to clear the notifications.
        if (error.isEmpty())
            error = components::failureText(std::current_exception());
    }
    if (!self)
        co_return;
    // Set before the reload, whose refresh() shows it.
    _error = error;
    loadAccounts();
}

// Builds the rows anew and derives the rest from the state, so calling it twice gives the same
// screen as once.
void WelcomeScreen::refresh()
{
    // takeAt() returns null once the layout is empty. It hands over the item but leaves the widget
    // alive, so both are disposed of: the item at once, the row later.
    while (auto *item = _rows->takeAt(0)) {
        // A row may be the sender of the click being handled: it goes once that returns.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (const auto &account : std::as_const(_accounts))
        _rows->addWidget(accountRow(account));
    _list->setVisible(!_accounts.isEmpty());
    _heading->setText(_accounts.isEmpty() ? u"Connexion"_s : u"Un autre compte"_s);
    // The waiting row takes the place of the Google button during a browser wait; any other
    // opening only disables the buttons.
    _browserRow->setVisible(_inBrowser);
    _googleButton->setVisible(!_inBrowser);
    _googleButton->setEnabled(!_busy);
    _demoButton->setEnabled(!_busy);
    _errorLabel->setText(_error);
    _errorLabel->setVisible(!_error.isEmpty());
}

// A row is a picture of the state at the time it is built; later changes show when refresh()
// replaces it. Its closures copy the account, so they do not depend on `_accounts` staying as it
// is.
QWidget *WelcomeScreen::accountRow(const DeviceAccount &account)
{
    auto *row = new QWidget;
    row->setObjectName(u"accountRow"_s);
    auto *layout = makeRow(row, 4);
    const Json &user = account.user();
    QString email;
    // A missing or non-text email leaves the line empty; without the type test, get() would throw
    // on a number or null.
    if (const auto found = user.find("email"); found != user.end() && found->is_string())
        email = QString::fromStdString(found->get<std::string>());
    if (account.signedOut())
        email += u" · déconnecté, reconnexion avec Google"_s;
    // The whole row opens the account.
    auto *open = new TapRow([this, account] {
        // A signed-out account takes the general Google sign-in, which is not told which row was
        // clicked.
        if (account.signedOut())
            start([this] { return enter(false); });
        else
            start([this, account] { return unlock(account); });
    });
    open->setObjectName(u"accountOpen"_s);
    // Not painted: the labels show it; assistive technologies read it.
    open->setText(account.userName() + u'\n' + email);
    open->setEnabled(!_busy);
    auto *content = new QHBoxLayout(open);
    content->setContentsMargins(8, 8, 8, 8);
    content->setSpacing(12);
    content->addWidget(new Avatar(account.userName()), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = styledLabel(account.userName(), TextStyle::titleMedium);
    name->setObjectName(u"accountName"_s);
    texts->addWidget(name);
    auto *address = styledLabel(email, TextStyle::bodySmall);
    address->setObjectName(u"accountEmail"_s);
    texts->addWidget(address);
    content->addLayout(texts, 1);
    layout->addWidget(open, 1);
    // An unset _openingAccount equals no identity, so the rows show their menu unless an unlocking
    // runs; then that one row shows the progress instead.
    if (_openingAccount == account.identity()) {
        auto *progress = new QProgressBar;
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(24, 6);
        layout->addWidget(progress);
    } else {
        auto *options = new MenuButton(u"more_vert"_s, u"Options du compte"_s);
        options->setObjectName(u"accountOptions"_s);
        options->setEnabled(!_busy);
        options->addDanger(u"Retirer de cet appareil"_s,
            [this, account] { start([this, account] { return forget(account); }); });
        layout->addWidget(options);
    }
    return row;
}

// The limit itself counts as narrow: at 900 pixels the panel is hidden, at 901 it shows.
void WelcomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _brand->setVisible(event->size().width() > narrowLimit);
}

} // namespace toravel
