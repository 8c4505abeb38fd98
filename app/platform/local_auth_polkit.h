#pragma once

#include "platform/local_auth.h"

#include <QDBusConnection>
#include <QMap>

#include <memory>

namespace toravel {

// What polkit answered to one authorization check of this process.
struct PolkitReply {
    QString errorName; // the D-Bus error of a failed call; empty when polkit answered
    QString errorMessage;
    bool authorized = false;
    bool challenge = false; // polkit would ask the user, given an authentication agent
    QMap<QString, QString> details;

    bool answered() const { return errorName.isEmpty(); }
};

// The one polkit call the adapter makes, so that the reading of its answers can be tested
// without a system bus.
class PolkitAuthority {
public:
    virtual ~PolkitAuthority() = default;

    // Checks this process for the action. With interaction, polkit asks the session's
    // authentication agent and answers once the user is done.
    virtual QCoro::Task<PolkitReply> check(
        QString actionId, QMap<QString, QString> details, bool allowInteraction)
        = 0;
};

// org.freedesktop.PolicyKit1.Authority over D-Bus (the system bus in the application).
class DBusPolkitAuthority final : public PolkitAuthority {
public:
    explicit DBusPolkitAuthority(QDBusConnection bus = QDBusConnection::systemBus());

    QCoro::Task<PolkitReply> check(
        QString actionId, QMap<QString, QString> details, bool allowInteraction) override;

private:
    QDBusConnection _bus;
};

// Whether a check made without interaction shows that the user can authenticate for the
// action: polkit answers, knows the action and either allows it or would ask.
bool polkitOffersAuthentication(const PolkitReply &probe);

// The outcome of a check made with interaction.
AuthOutcome polkitOutcome(const PolkitReply &reply);

// Local authentication by the user's own password (polkit "auth_self"), asked by the
// session's authentication agent. A desktop without polkit, without our action installed
// or without an agent offers no local authentication.
class PolkitLocalAuth final : public LocalAuth {
public:
    // The action this build installs its policy for.
    static QString defaultAction();

    explicit PolkitLocalAuth(
        std::shared_ptr<PolkitAuthority> authority = std::make_shared<DBusPolkitAuthority>(),
        QString actionId = defaultAction());

    QCoro::Task<bool> supported() override;
    QCoro::Task<AuthOutcome> authenticate(QString reason) override;

private:
    std::shared_ptr<PolkitAuthority> _authority;
    QString _actionId;
};

} // namespace toravel
