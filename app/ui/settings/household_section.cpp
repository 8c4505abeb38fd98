/*
 * Builds the household card and runs the dialogs and actions behind its buttons. refresh() reads
 * the controller and redraws all the rows, so the section keeps no copy of the household. Clicks
 * start coroutines: the free functions join, invite and revoke, while act() carries out what a
 * member's tile reports. The free functions take a PagePart instead of the section, so they do not
 * depend on the card itself. Dialogs and widgets may disappear during a co_await, and are
 * therefore held by QPointer and tested afterwards.
 */
#include "ui/settings/household_section.h"

#include "core/data_values.h"

#include "core/entity.h"
#include "core/family.h"
#include "data/invitations.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/messenger.h"
#include "ui/components/rebuilt_column.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/forms/form_inputs.h"
#include "ui/settings/invitation_dialog.h"
#include "ui/settings/member_tile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace toravel {

using namespace Qt::StringLiterals;

namespace household_section {

namespace {

// Both forms of the dialog keep the invitation in the same single field, hidden when the text was
// handed over. The button's state and joinHousehold() can then read it from one place in either
// case.
FieldsDialog *joinDialog(QWidget *context, const std::optional<QString> &given)
{
    const bool handedOver = given.has_value();
    const auto build = [handedOver](FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
        QLineEdit *field = fields.front();
        dialog.setFixedWidth(420);
        QVBoxLayout *column = dialogColumn(dialog, u"Rejoindre un foyer"_s, u"joinTitle"_s);
        auto *text = plainLabel(handedOver
                ? u"Vous avez reçu une invitation à rejoindre un foyer."_s
                : u"Collez le lien ou le code reçu de l’administrateur du foyer."_s,
            TextStyle::bodyMedium);
        text->setObjectName(u"joinText"_s);
        column->addWidget(text);
        if (handedOver) {
            // The text handed over is joined as it is: nothing to type.
            field->hide();
        } else {
            auto *caption = plainLabel(u"Lien ou code d’invitation"_s, TextStyle::labelLarge);
            caption->setObjectName(u"joinCaption"_s);
            caption->setBuddy(field);
            column->addWidget(caption);
            auto *row = new QHBoxLayout;
            row->addWidget(field, 1);
            auto *paste = makeIconButton(u"content_paste"_s, u"Coller"_s, u"joinPaste"_s);
            row->addWidget(paste);
            column->addLayout(row);
            QObject::connect(paste, &QAbstractButton::clicked, field, [field] {
                // The whole field is replaced, so a link pasted twice never doubles up.
                field->setText(QGuiApplication::clipboard()->text());
                field->deselect();
            });
            field->setFocus();
        }

        QPushButton *join
            = addDialogActions(dialog, *column, u"Rejoindre"_s, u"joinCancel"_s, u"joinAccept"_s)
                  .action;
        QObject::connect(join, &QPushButton::clicked, &dialog, &QDialog::accept);
        // A truncated link can never be sent: without a whole token there is nothing to press.
        const auto follow
            = [field, join] { join->setEnabled(invitationToken(field->text()).has_value()); };
        // `join` is the connection's context object, so the lambda is disconnected when the button
        // is destroyed.
        QObject::connect(field, &QLineEdit::textChanged, join, follow);
        // Called once by hand to set the button before any edit. With a handed-over text the field
        // is hidden, so no typing would trigger it later.
        follow();
    };
    return new FieldsDialog({ given.value_or(QString()) }, build, context);
}

// Meant to be called once the join is done, when the current household is the joined one. If its
// record is not there or is marked deleted, the sentence does without a name; a household titled
// "Les Pins" gives "Bienvenue dans « Les Pins »."
QString welcome(const OrvoController &controller)
{
    const EntityPtr household = controller.find(controller.householdId());
    if (!household || household->deleted())
        return u"Bienvenue dans ce foyer."_s;
    // A title of any shape the server sent is read, never refused once the household is joined.
    return u"Bienvenue dans « "_s + titleText(*household) + u" »."_s;
}

} // namespace

QCoro::Task<void> joinHousehold(PagePart from, std::optional<QString> given)
{
    if (!from.widget())
        co_return;
    // The dialog is created with the page's widget as its context and can go away with it during
    // the wait, hence the QPointer and the test after it.
    const QPointer<FieldsDialog> dialog = joinDialog(from.widget(), given);
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    if (!dialog)
        co_return;
    // The text has to be read before the dialog is let go. deleteLater() comes before the test of
    // the result, so a cancelled dialog is released as well.
    const std::optional<QString> token = invitationToken(dialog->texts().front());
    dialog->deleteLater();
    // The token is checked again here and not left to the button's state, as `*token` is read
    // below.
    if (result != QDialog::Accepted || !token)
        co_return;
    // The widget is followed separately for the toast: the join can finish after the page has
    // closed, and there is then nowhere to show the welcome.
    const QPointer<QWidget> shown = from.widget();
    QCoro::Task<> joining = from.attempting([shown, page = from.context(), token = *token](
                                                OrvoController &controller) -> QCoro::Task<> {
        // If the join throws, the lambda ends here and no welcome is shown.
        QCoro::Task<void> join = controller.join(token);
        co_await join;
        // The account may have closed meanwhile: read through the context, which knows.
        if (shown && page.hasController())
            toast(shown, welcome(page.controller()));
    });
    co_await joining;
}

QCoro::Task<void> showInvitation(PagePart from)
{
    if (!from.widget())
        co_return;
    // The result of the dialog is not used: however it is closed, there is nothing left to do but
    // release it.
    const QPointer<InvitationDialog> dialog = new InvitationDialog(from.context(), from.widget());
    auto closing = awaitDialog(dialog);
    co_await closing;
    if (dialog)
        dialog->deleteLater();
}

// Zero and one have sentences of their own because the French wording changes; 3 gives "3
// invitations ont été retirées."
QString revokedText(int count)
{
    if (count == 0)
        return u"Aucune invitation en cours."_s;
    if (count == 1)
        return u"Une invitation a été retirée."_s;
    return QString::number(count) + u" invitations ont été retirées."_s;
}

QCoro::Task<void> revokeInvitations(PagePart from)
{
    // The lambda is the part that needs the user's agreement. The widget is captured by QPointer,
    // as the page may close while the question or the request is pending; the withdrawal still
    // completes, without its toast.
    auto revoking = from.confirmedAttempt(
        { u"Retirer"_s,
            u"Les liens et codes d’invitation de ce foyer qui n’ont pas encore servi ne "
            u"fonctionneront plus. Les personnes déjà dans le foyer y restent."_s,
            u"Retirer les invitations\u00a0?"_s, true },
        [shown = QPointer<QWidget>(from.widget())](OrvoController &controller) -> QCoro::Task<> {
            auto withdrawing = controller.revokeInvitations();
            const int count = co_await withdrawing;
            if (shown)
                toast(shown, revokedText(count));
        });
    co_await revoking;
}

} // namespace household_section

// The rows stay empty until the first refresh(). `leave` may be an empty function, which the
// "Quitter ce foyer" button tests before calling.
HouseholdSection::HouseholdSection(
    PageContext context, std::function<void()> leave, QWidget *parent)
    : Section(u"Foyer"_s, parent)
    , PageSection(*this, std::move(context))
    , _leave(std::move(leave))
{
    setObjectName(u"householdSection"_s);
    _rows = new RebuiltColumn(gap::small, this);
    addWidget(_rows);
}

// An admin passes at once, even with no household selected. Otherwise the current household's
// record must be found and name the user as owner, so a missing record means no.
bool HouseholdSection::manager(const OrvoController &controller)
{
    if (controller.isAdmin())
        return true;
    const std::optional<QString> current = controller.householdId();
    const EntityPtr household = current ? controller.find(*current) : nullptr;
    return household && household->ownerId() == controller.userId();
}

void HouseholdSection::refresh()
{
    // Without a controller there is nothing to read, and the rows already drawn are left as they
    // are.
    if (!context().hasController())
        return;
    const OrvoController &controller = this->controller();
    _rows->rebuild([this, &controller](QWidget &parent, QVBoxLayout &column) {
        const bool demo = controller.demo();
        const bool manages = manager(controller);
        const std::optional<QString> current = controller.householdId();
        const QList<EntityPtr> households = controller.list(u"household"_s);
        // With a single household there is nothing to choose between, so the drop-down appears
        // from two on.
        if (households.size() >= 2) {
            auto *shown = new CaptionedDropDown(u"Foyer affiché"_s, false, &parent);
            shown->setObjectName(u"householdChoice"_s);
            CaptionedDropDown::Items items;
            for (const EntityPtr &household : households)
                items.append({ household->id(), titleText(*household) });
            shown->setItems(items, current);
            // The handler keeps the id alone and receives the controller when it runs, since the
            // choice comes long after this rebuild has returned.
            connect(shown, &CaptionedDropDown::chosen, this, [this](const QString &id) {
                attempt([id](OrvoController &controller) -> QCoro::Task<> {
                    controller.selectHousehold(id);
                    co_return;
                });
            });
            column.addWidget(shown);
        }
        // An id can be current while its record is not found. The name row, the withdrawal and the
        // leaving are then left out and inviting is disabled, but the members are still looked up
        // by the id.
        const EntityPtr household = current ? controller.find(*current) : nullptr;
        if (household) {
            auto *row = makeRow(nullptr, gap::small);
            auto *texts = makeColumn(nullptr, 2);
            auto *name = plainLabel(titleText(*household), TextStyle::labelLarge, &parent);
            name->setObjectName(u"householdName"_s);
            texts->addWidget(name);
            auto *note = plainLabel(
                u"Les personnes du foyer partagent les maisons, véhicules et rappels."_s,
                TextStyle::bodySmall, &parent);
            note->setWordWrap(true);
            texts->addWidget(note);
            row->addLayout(texts, 1);
            if (manages) {
                auto *rename = makeIconButton(
                    u"edit"_s, u"Renommer le foyer"_s, u"householdRename"_s, &parent);
                connect(rename, &QAbstractButton::clicked, this, [this, household] {
                    toravel::openForm(
                        this, context(), { .kind = u"household"_s, .entity = household });
                });
                row->addWidget(rename);
            }
            column.addLayout(row);
        }
        if (controller.reader()) {
            auto *pill = new Pill(
                { .text = u"Vous consultez ce foyer en lecture seule"_s, .icon = u"visibility"_s },
                &parent);
            pill->setObjectName(u"readerPill"_s);
            column.addWidget(pill, 0, Qt::AlignLeft);
        }
        const QList<Json> members = current ? membershipsOf(controller, *current) : QList<Json>();
        for (const Json &membership : members) {
            const bool self = dataText(membership, "userId") == controller.userId();
            // The tile is told whether the user may manage this member and whether the member is
            // the user. It does not act by itself: it reports a choice, which act() carries out.
            auto *tile = new MemberTile(membership, manages && !demo, self, &parent);
            connect(tile, &MemberTile::chosen, this, [this, membership](const QString &choice) {
                // The membership is copied into the handler, so act() works from the record as it
                // was when the tile was drawn.
                run([this, membership, choice] { return act(membership, choice); });
            });
            column.addWidget(tile);
        }

        auto *buttons = new QWidget(&parent);
        auto *flow = new FlowLayout(buttons, gap::small, gap::small);
        flow->setContentsMargins(0, gap::small, 0, 0);
        // In the demo, or for someone who does not manage the household, the invite button stays
        // visible but disabled, while the one for withdrawing invitations is not created at all.
        const bool inviting = !demo && household && manages;
        auto *invite
            = makeButton(u"Inviter quelqu’un"_s, ButtonStyle::outlined, u"inviteButton"_s, buttons);
        invite->setProperty("variant", u"tonal"_s);
        invite->setIcon(icon(u"qr_code"));
        invite->setEnabled(inviting);
        connect(invite, &QPushButton::clicked, this,
            [this] { run([this] { return household_section::showInvitation(part()); }); });
        flow->addWidget(invite);
        if (inviting) {
            auto *revoke = makeButton(
                u"Retirer les invitations"_s, ButtonStyle::text, u"revokeButton"_s, buttons);
            connect(revoke, &QPushButton::clicked, this,
                [this] { run([this] { return household_section::revokeInvitations(part()); }); });
            flow->addWidget(revoke);
        }
        auto *join
            = makeButton(u"Rejoindre un foyer"_s, ButtonStyle::outlined, u"joinButton"_s, buttons);
        // Joining is disabled in the demo, whereas creating a household below stays available.
        join->setEnabled(!demo);
        connect(join, &QPushButton::clicked, this,
            [this] { run([this] { return household_section::joinHousehold(part()); }); });
        flow->addWidget(join);
        auto *create = makeButton(
            u"Créer un autre foyer"_s, ButtonStyle::text, u"createHousehold"_s, buttons);
        connect(create, &QPushButton::clicked, this,
            [this] { toravel::openForm(this, context(), { .kind = u"household"_s }); });
        flow->addWidget(create);
        // Managing is not required here: an ordinary member or a reader can leave too.
        if (!demo && household) {
            auto *leaving
                = makeButton(u"Quitter ce foyer"_s, ButtonStyle::text, u"leaveButton"_s, buttons);
            leaving->setProperty("tone", u"danger"_s);
            // The page does the leaving, through the function given to the constructor.
            connect(leaving, &QPushButton::clicked, this, [this] {
                if (_leave)
                    _leave();
            });
            flow->addWidget(leaving);
        }
        column.addWidget(buttons);
    });
}

// `choice` is "remove", "handOver" or the value of a role, tested in that order; anything other
// than the first two is sent as a role. The parameters are taken by value because the coroutine
// outlives the click that started it.
QCoro::Task<> HouseholdSection::act(Json membership, QString choice)
{
    const QString userId = dataText(membership, "userId");
    const QString stored = dataText(membership, "name");
    // Keeps the questions readable for a member without a name: "Retirer cette personne du foyer
    // ?"
    const QString name = stored.isEmpty() ? u"cette personne"_s : stored;
    if (choice == u"remove"_s) {
        auto removing = confirmedAttempt(
            { u"Retirer"_s,
                u"Ses accès au foyer sont coupés immédiatement. Ce qu’elle y gardait privé est "
                u"effacé\u00a0; "
                u"ce qu’elle avait partagé reste au foyer."_s,
                u"Retirer "_s + name + u" du foyer\u00a0?"_s, true },
            [userId](OrvoController &controller) { return controller.removeMember(userId); });
        co_await removing;
        co_return;
    }
    if (choice == u"handOver"_s) {
        auto handing = confirmedAttempt(
            { u"Transmettre"_s,
                name + u" devient administrateur du foyer, et vous en restez membre."_s,
                u"Transmettre l’administration à "_s + name + u"\u00a0?"_s },
            [userId](OrvoController &controller) {
                // The third argument sets this apart from simply choosing "admin" as a role, which
                // goes through the last call below without it.
                return controller.setRole(userId, u"admin"_s, true);
            });
        co_await handing;
        co_return;
    }
    // Picking the role already held sends nothing: "member" chosen for a "member" stops here.
    if (choice == dataText(membership, "role"))
        co_return;
    // A plain change of role is sent without a question, unlike the removal and the handing over
    // above.
    auto changing = attempting([userId, choice](OrvoController &controller) {
        return controller.setRole(userId, choice);
    });
    co_await changing;
}

} // namespace toravel
