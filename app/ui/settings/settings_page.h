#pragma once

#include "core/json.h"
#include "ui/components/page.h"

#include <QPointer>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace toravel {

class Avatar;
class DevicesSection;
class HouseholdSection;
class RebuiltColumn;
class SyncSection;

// The settings and account actions of an open account: the account card, where the changes
// stand, the connected devices, the settings of this device, the export of the user's data,
// and the ways to lock, sign out and delete the account.
class SettingsPage : public Page {
    Q_OBJECT
public:
    explicit SettingsPage(PageContext context, QWidget *parent = nullptr);

    // Leaves the current household after its confirmation (the household section's way out).
    QCoro::Task<> leave();
    // Writes the user's data as a ZIP where the user chooses, asking first when files are
    // missing on this device; `context` is the view that shows the messages (the page, or the
    // deletion dialog that offers to export first).
    QCoro::Task<> exportData(QWidget *context);

protected:
    void refresh() override;

private:
    QCoro::Task<> logout();
    // A server step that needs Google's confirmation and closes the account once it is done
    // (signing out everywhere, deleting the account), as a write; a failure leaves the account
    // open.
    using GrantedStep = std::function<QCoro::Task<void>(OrvoController &, Json grant)>;
    Write closingWithGoogle(GrantedStep step) const;
    QCoro::Task<> logoutEverywhere();
    QCoro::Task<> deleteAccount();
    QCoro::Task<> dropChange(QString id);
    QCoro::Task<> correctChange(QString id);
    void lockNow();

    Avatar *_avatar;
    QLabel *_name;
    QLabel *_subtitle;
    SyncSection *_sync;
    HouseholdSection *_household;
    DevicesSection *_devices = nullptr;
    RebuiltColumn *_account;
};

} // namespace toravel
