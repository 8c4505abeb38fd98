#pragma once

#include "data/invitations.h"
#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

#include <optional>

namespace toravel {

class RebuiltColumn;

// "Inviter quelqu’un": the role the invited person gets, then the invitation as a QR code with
// its link (or code) to copy. A failure to create it stays in the dialog, which can try again.
class InvitationDialog : public QDialog {
    Q_OBJECT
public:
    InvitationDialog(PageContext page, QWidget *parent);

    QString role() const { return _role; }
    const std::optional<Invitation> &invitation() const { return _invitation; }
    bool busy() const { return _busy; }
    // Creates the invitation for the chosen role.
    QCoro::Task<> create();

private:
    void rebuild();
    void copy();

    PagePart _part; // the dialog itself, which shows the failure of its write
    QString _role = QStringLiteral("member");
    std::optional<Invitation> _invitation;
    bool _busy = false;
    std::optional<QString> _error;
    RebuiltColumn *_content;
};

} // namespace toravel
