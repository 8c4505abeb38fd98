#pragma once

#include "core/device_account.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class Accounts;
class OrvoController;
class SystemGoogleAuth;
class UrlOpener;

// What the next welcome screen does on its own once it has listed the accounts.
enum class Opening {
    lastAccount, // reopen at once the account opened last
    google, // start the Google sign-in at once
    none, // wait for the user
};

// The account operations the welcome screen runs. The real ones work on the accounts of the
// build's server; tests hand in their own.
struct WelcomeServices {
    using Opened = QCoro::Task<std::unique_ptr<OrvoController>>;

    std::function<QList<DeviceAccount>()> accounts;
    std::function<Opened(DeviceAccount)> unlock;
    std::function<Opened(SystemGoogleAuth &)> signIn;
    std::function<Opened()> demonstration;
    std::function<QCoro::Task<void>(DeviceAccount)> forget;
    // Opens the Google page in the browser; one sign-in per welcome screen is made over it.
    std::shared_ptr<UrlOpener> urlOpener;

    // The operations of `accounts` for the server at `server`; `accounts` outlives them.
    static WelcomeServices of(
        Accounts &accounts, QString server, std::shared_ptr<UrlOpener> opener);
};

// The screen shown while no account is open: the accounts remembered on this device, the
// Google sign-in and the demonstration. Failures are written on the screen itself.
class WelcomeScreen : public QWidget {
    Q_OBJECT
public:
    WelcomeScreen(WelcomeServices services, Opening opening, QWidget *parent = nullptr);
    ~WelcomeScreen() override;

    bool busy() const { return _busy; }
    bool inBrowser() const { return _inBrowser; }
    const QString &error() const { return _error; }
    const QList<DeviceAccount> &accounts() const { return _accounts; }

    // Reloads the list; with `first`, performs the screen's opening.
    void loadAccounts(bool first = false);
    // The Google sign-in, or the demonstration.
    QCoro::Task<void> enter(bool demo = false);
    QCoro::Task<void> unlock(DeviceAccount account);
    // Removes the account from the device once the user confirmed.
    QCoro::Task<void> forget(DeviceAccount account);
    // Ends the browser wait of the running sign-in (it then fails with its own message).
    void cancelSignIn();

Q_SIGNALS:
    // An account opened; the receiver takes the controller.
    void opened(OrvoController *controller);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    using Opener = std::function<WelcomeServices::Opened()>;

    QCoro::Task<void> open(Opener action, bool inBrowser);
    QCoro::Task<void> doUnlock(DeviceAccount account);
    QCoro::Task<void> doForget(DeviceAccount account);
    void start(std::function<QCoro::Task<void>()> action);
    void refresh();
    QWidget *accountRow(const DeviceAccount &account);

    WelcomeServices _services;
    Opening _opening;
    std::shared_ptr<SystemGoogleAuth> _google;
    QList<DeviceAccount> _accounts;
    std::optional<QString> _openingAccount;
    QString _error;
    bool _busy = false;
    bool _inBrowser = false;

    QFrame *_brand = nullptr;
    QWidget *_list = nullptr;
    QVBoxLayout *_rows = nullptr;
    QLabel *_heading = nullptr;
    QWidget *_browserRow = nullptr;
    QPushButton *_googleButton = nullptr;
    QLabel *_errorLabel = nullptr;
    QPushButton *_demoButton = nullptr;
};

} // namespace toravel
