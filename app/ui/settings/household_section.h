#pragma once

#include "core/entity.h"
#include "ui/components/page_section.h"
#include "ui/components/section.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace toravel {

class OrvoController;
class RebuiltColumn;

namespace household_section {

// Asks for an invitation link or code (or confirms the one the system handed over, `given`),
// then joins its household, which becomes the current one, and welcomes the user into it.
// A failure is shown as a message at the bottom of the window; nothing else changes.
QCoro::Task<void> joinHousehold(PagePart from, std::optional<QString> given = std::nullopt);

// Creates an invitation in its dialog and shows it until the user closes it.
QCoro::Task<void> showInvitation(PagePart from);

// Withdraws the invitations not yet used, after a confirmation, and says how many.
QCoro::Task<void> revokeInvitations(PagePart from);

// What the withdrawal says of `count` invitations withdrawn.
QString revokedText(int count);

} // namespace household_section

// "Foyer": the household shown and its name, its members with their roles, and the ways to
// invite, withdraw invitations, join, create and leave a household. Rebuilt at each refresh.
class HouseholdSection : public Section, public PageSection {
    Q_OBJECT
public:
    // `leave` runs the page's leaving of the current household.
    HouseholdSection(PageContext context, std::function<void()> leave, QWidget *parent = nullptr);

    void refresh() override;

    // Whether the user may change the household's members: an admin, or the owner of its record.
    static bool manager(const OrvoController &controller);

private:
    QCoro::Task<> act(Json membership, QString choice);

    std::function<void()> _leave;
    RebuiltColumn *_rows;
};

} // namespace toravel
