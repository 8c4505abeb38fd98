/*
 * Lets the user pick a role, asks the controller for an invitation and shows the result as a QR
 * code with text to copy. The content has two faces, both drawn by rebuild() from the same fields:
 * the choice while `_invitation` is empty, the finished invitation once it is set. create()
 * changes those fields and calls rebuild() before and after its wait, so the widgets are not
 * updated one by one. Code that changes `_busy`, `_error` or `_invitation` therefore has to call
 * rebuild() afterwards for the change to be seen.
 */
#include "ui/settings/invitation_dialog.h"

#include "data/orvo_controller.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/layouts.h"
#include "ui/components/messenger.h"
#include "ui/components/qr_code.h"
#include "ui/components/rebuilt_column.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"
#include "ui/settings/household_roles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

InvitationDialog::InvitationDialog(PageContext page, QWidget *parent)
    : QDialog(parent)
    , _part(*this, std::move(page))
{
    setObjectName(u"invitationDialog"_s);
    // The width stays put in both faces, so the resize at the end of rebuild() changes the height
    // alone.
    setFixedWidth(420);
    auto *outer = makeColumn(this);
    outer->setContentsMargins(gap::wide, gap::wide, gap::wide, gap::large);
    // Made again at each change of the state; it scrolls on a short window.
    auto *scroll = new QScrollArea(this);
    // The column takes the width of the viewport. With no horizontal bar, a long label has to wrap
    // to be read whole, hence the word wrap set on the longer texts below.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _content = new RebuiltColumn(gap::medium, scroll);
    scroll->setWidget(_content);
    outer->addWidget(scroll, 1);
    // Comes last because it fills `_content`, which has no value before the lines above.
    rebuild();
}

// Draws the face that fits the current fields. The choice of a role ends in an early return, so
// what follows it can read `_invitation` without a check.
void InvitationDialog::rebuild()
{
    _content->rebuild([this](QWidget &parent, QVBoxLayout &column) {
        const auto title = [&](const QString &text) {
            auto *heading = plainLabel(text, TextStyle::titleLarge, &parent);
            heading->setObjectName(u"invitationTitle"_s);
            setWindowTitle(text);
            column.addWidget(heading);
        };
        // `title` and `actions` capture by reference and serve while the column is being built.
        // The handlers connected to buttons outlive that moment, which is why they capture `this`
        // and none of these locals.
        const auto actions = [&](const QString &label, const QString &name) {
            auto *row = makeRow(nullptr, gap::small);
            row->addStretch(1);
            if (!_invitation) {
                auto *cancel
                    = makeButton(u"Annuler"_s, ButtonStyle::text, u"invitationCancel"_s, &parent);
                connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
                row->addWidget(cancel);
            }
            auto *main = makeButton(label, ButtonStyle::filled, name, &parent);
            // The default button of a dialog also answers the Enter key.
            main->setDefault(true);
            row->addWidget(main);
            column.addLayout(row);
            return main;
        };
        if (!_invitation) {
            title(u"Inviter quelqu’un"_s);
            QList<RadioChoice> choices;
            for (const HouseholdRole &role : householdRoles()) {
                // A role without a description is left out of the choice, since the description is
                // what explains it here. To offer a new role for invitations, give it one.
                if (!role.description.isEmpty())
                    choices.append({ role.value, role.label, role.description });
            }
            auto *roles = new RadioChoices(
                u"Que pourra faire cette personne\u00a0?"_s, choices, _role, &parent);
            roles->setObjectName(u"invitationRoles"_s);
            // The choice is kept in `_role` at once and handed to RadioChoices again at the next
            // rebuild, so it survives a failed attempt.
            connect(
                roles, &RadioChoices::chosen, this, [this](const QString &role) { _role = role; });
            column.addWidget(roles);
            // Set by a failed create() and cleared when the next attempt starts.
            if (_error) {
                auto *error = plainLabel(*_error, TextStyle::bodyMedium, &parent);
                error->setObjectName(u"invitationError"_s);
                error->setProperty("textStyle", u"danger"_s);
                error->setWordWrap(true);
                column.addWidget(error);
            }
            QPushButton *creating = actions(u"Créer l’invitation"_s, u"invitationCreate"_s);
            // Grey while a request runs. create() tests `_busy` as well, because it is public and
            // can be called without this button.
            creating->setEnabled(!_busy);
            connect(creating, &QPushButton::clicked, this,
                [this] { components::launch(this, [this] { return create(); }); });
            return;
        }

        title(u"Invitation prête"_s);
        const bool link = _invitation->link.has_value();
        // The link is preferred and the bare token stands in when there is none. The QR code and
        // the text field share this value, and copy() makes the same choice: the two places must
        // change together, or the clipboard would differ from what is shown.
        const QString shared = link ? *_invitation->link : _invitation->token;
        auto *box = new QFrame(&parent);
        box->setObjectName(u"invitationCodeBox"_s);
        box->setProperty("qrBox", true);
        auto *boxColumn = makeColumn(box);
        boxColumn->setContentsMargins(gap::medium, gap::medium, gap::medium, gap::medium);
        auto *code = new QrCode(shared, 208, box);
        code->setObjectName(u"invitationCode"_s);
        boxColumn->addWidget(code);
        column.addWidget(box, 0, Qt::AlignHCenter);
        auto *explanation = plainLabel(link
                ? u"Scannez ce code avec l’appareil photo du téléphone de la personne "
                  u"invitée\u00a0: "
                  u"il ouvre Toravel sur l’invitation. Vous pouvez aussi lui envoyer le lien."_s
                : u"Transmettez ce code à la personne invitée\u00a0: elle le saisit dans Réglages "
                  u"→ "
                  u"Rejoindre un foyer."_s,
            TextStyle::bodyMedium, &parent);
        explanation->setObjectName(u"invitationExplanation"_s);
        explanation->setWordWrap(true);
        explanation->setAlignment(Qt::AlignHCenter);
        column.addWidget(explanation);
        // A link or a code has no space to wrap at: it breaks anywhere, stays selectable, and
        // copies whole.
        auto *text = new QPlainTextEdit(shared, &parent);
        text->setObjectName(u"invitationText"_s);
        text->setProperty("plainValue", true);
        text->setReadOnly(true);
        text->setFrameShape(QFrame::NoFrame);
        text->setFont(textFont(TextStyle::labelLarge));
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAnywhere);
        text->document()->setDefaultTextOption(option);
        // Room for three lines, measured on the widget's own font, so it has to follow setFont().
        // With a line spacing of 18 pixels, the height is 54 plus the small gap.
        text->setFixedHeight(text->fontMetrics().lineSpacing() * 3 + gap::small);
        column.addWidget(text);
        auto *terms = plainLabel(
            householdRole(_role).label + u" · une seule utilisation · valable 7 jours"_s,
            TextStyle::bodySmall, &parent);
        terms->setObjectName(u"invitationTerms"_s);
        terms->setAlignment(Qt::AlignHCenter);
        column.addWidget(terms);

        auto *row = makeRow(nullptr, gap::small);
        row->addStretch(1);
        auto *copying = makeButton(link ? u"Copier le lien"_s : u"Copier le code"_s,
            ButtonStyle::text, u"invitationCopy"_s, &parent);
        connect(copying, &QPushButton::clicked, this, &InvitationDialog::copy);
        row->addWidget(copying);
        auto *done = makeButton(u"Terminé"_s, ButtonStyle::filled, u"invitationDone"_s, &parent);
        // Closes the dialog as accepted, while "Annuler" on the first face closes it as rejected.
        connect(done, &QPushButton::clicked, this, &QDialog::accept);
        row->addWidget(done);
        column.addLayout(row);
    });
    // Room for the whole invitation with its code; the choice of a role needs less.
    resize(width(), _invitation ? 600 : 360);
}

// Runs one attempt: marks the dialog busy, waits for the controller, then stores either the
// invitation or the message of the exception. A call made during another attempt, or without a
// controller, returns without changing anything.
QCoro::Task<> InvitationDialog::create()
{
    if (_busy || !_part.context().hasController())
        co_return;
    // The dialog may be closed and destroyed during the wait. No member may be touched after it
    // until this pointer has been tested.
    QPointer<InvitationDialog> self(this);
    // Both fields change before the rebuild, so that the new button is drawn disabled and the
    // message of the last failure is gone.
    _busy = true;
    _error.reset();
    rebuild();
    std::optional<Invitation> made;
    std::optional<QString> failure;
    try {
        // The role is copied into the lambda, which then needs nothing from the dialog while the
        // request runs.
        auto inviting = _part.attemptingInline(
            [role = _role](OrvoController &controller) { return controller.invite(role); });
        made = co_await inviting;
    } catch (const std::exception &error) {
        // Shown as it stands, in the dialog, so the user can choose again and retry.
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // The three fields are settled before a single rebuild. After an exception `made` is still
    // empty, so the choice comes back with the message and an enabled button; with an invitation,
    // the second face is drawn.
    _busy = false;
    _invitation = std::move(made);
    _error = std::move(failure);
    rebuild();
}

void InvitationDialog::copy()
{
    // Makes the dereferences below valid; without an invitation the clipboard keeps what it had.
    if (!_invitation)
        return;
    const bool link = _invitation->link.has_value();
    QGuiApplication::clipboard()->setText(link ? *_invitation->link : _invitation->token);
    toast(this, link ? u"Lien copié."_s : u"Code copié."_s);
}

} // namespace toravel
