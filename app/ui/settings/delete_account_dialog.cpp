/*
 * Builds the dialog that guards account deletion, with its wording and its typed confirmation kept
 * as plain functions apart from the widgets. The caller first turns the user's households into
 * sentences, then passes them to the dialog, which leaves out whatever is empty. The typed text is
 * tested at each change, and the result enables or disables the button that accepts the dialog.
 * Nothing is deleted here: acceptance is the only outcome reported.
 */
#include "ui/settings/delete_account_dialog.h"

#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

DeletionWords deletionWords(const QStringList &aloneTitles, int others)
{
    DeletionWords words;
    QStringList names;
    for (const QString &title : aloneTitles)
        names.append(u"« "_s + title + u" »"_s);
    const QString joined = names.join(u", "_s);
    // The sentence agrees in number with the titles; with none, `alone` stays empty, which also
    // selects the wording of `shared` below.
    if (names.size() == 1) {
        words.alone = u"Vous êtes la seule personne du foyer "_s + joined
            + u"\u00a0: il sera effacé du serveur avec tout ce qu’il contient (maisons, véhicules, "
              u"animaux, documents…)."_s;
    } else if (names.size() > 1) {
        words.alone = u"Vous êtes la seule personne des foyers "_s + joined
            + u"\u00a0: ils seront effacés du serveur avec tout ce qu’ils contiennent (maisons, "
              u"véhicules, animaux, documents…)."_s;
    }
    if (others > 0) {
        // When some households are erased, the others are contrasted with them. Otherwise the
        // sentence stands alone and its number follows `others`: no title and 1 gives "votre
        // foyer", no title and 3 gives "vos foyers".
        words.shared = !words.alone.isEmpty()
            ? u"Dans vos autres foyers, ce que vous aviez partagé reste à leurs membres."_s
            : u"Ce que vous aviez partagé reste à "_s
                + (others == 1 ? u"votre foyer"_s : u"vos foyers"_s) + u"."_s;
    }
    return words;
}

bool deletionConfirmed(const QString &typed)
{
    // " supprimer " passes; an empty field or "SUPPRIMER MOI" does not, since the whole text must
    // match once trimmed.
    return typed.trimmed().toUpper() == u"SUPPRIMER"_s;
}

FieldsDialog *deleteAccountDialog(
    QWidget *context, const DeletionWords &words, std::function<void()> exportFirst)
{
    // The words and the callback are copied into the builder, so it does not depend on the
    // caller's references. The export button copies the callback again, because a click comes
    // after the builder has returned.
    const auto build = [words, exportFirst](
                           FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
        // The builder needs at least one field; the dialog is created below with a single entry
        // for it.
        QLineEdit *field = fields.front();
        dialog.setFixedWidth(480);
        QVBoxLayout *outer
            = dialogColumn(dialog, u"Supprimer votre compte\u00a0?"_s, u"deleteTitle"_s);
        // The content scrolls when the window is short; the actions stay in view.
        auto *scroll = new QScrollArea(&dialog);
        // Makes the content follow the width of the viewport, which the wrapped labels need to
        // break their lines.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget(scroll);
        auto *column = makeColumn(content, gap::medium);
        const auto text = [content, column](const QString &line, const QString &name) {
            auto *label = plainLabel(line, TextStyle::bodyMedium, content);
            label->setObjectName(name);
            label->setWordWrap(true);
            column->addWidget(label);
        };
        text(u"Cette suppression est définitive. Vos données privées sont effacées du serveur et "
             u"de cet appareil, vos sessions fermées et Google Agenda déconnecté. Google vous "
             u"demande ensuite de confirmer qu’il s’agit bien de vous."_s,
            u"deleteText"_s);
        // The warning and the export offer go together: they appear only when a household is to be
        // erased with the account.
        if (!words.alone.isEmpty()) {
            auto *box = new QFrame(content);
            box->setObjectName(u"deleteAlone"_s);
            box->setProperty("notice", u"warning"_s);
            auto *row = makeRow(box, gap::medium);
            row->setContentsMargins(gap::medium, gap::medium, gap::medium, gap::medium);
            row->addWidget(new Glyph(u"warning"_s, &Palette::warning, 24, box), 0, Qt::AlignTop);
            auto *label = plainLabel(words.alone, TextStyle::labelLarge, box);
            label->setObjectName(u"deleteAloneText"_s);
            label->setWordWrap(true);
            row->addWidget(label, 1);
            column->addWidget(box);
            auto *exporting = makeButton(u"Exporter mes données d’abord"_s, ButtonStyle::text,
                u"deleteExportFirst"_s, content);
            exporting->setIcon(icon(u"archive"));
            QObject::connect(exporting, &QPushButton::clicked, &dialog, [exportFirst] {
                // An empty `std::function` would throw when called, so without a callback the
                // click does nothing.
                if (exportFirst)
                    exportFirst();
            });
            column->addWidget(exporting, 0, Qt::AlignLeft);
        }
        if (!words.shared.isEmpty())
            text(words.shared, u"deleteShared"_s);
        auto *caption
            = plainLabel(u"Écrivez SUPPRIMER pour confirmer"_s, TextStyle::labelLarge, content);
        // Ties the caption to the field, so that it also names the field for assistive tools.
        caption->setBuddy(field);
        column->addWidget(caption);
        column->addWidget(field);
        scroll->setWidget(content);
        outer->addWidget(scroll, 1);

        const DialogActions actions
            = addDialogActions(dialog, *outer, u"Supprimer définitivement"_s, u"deleteCancel"_s,
                u"deleteAccept"_s, ButtonStyle::danger);
        QObject::connect(actions.action, &QPushButton::clicked, &dialog, &QDialog::accept);
        QPushButton *accept = actions.action;
        // Holds the field and the button as pointers, since it outlives this builder. The button
        // is the context of the connection, which therefore ends when the button is destroyed.
        const auto follow
            = [field, accept] { accept->setEnabled(deletionConfirmed(field->text())); };
        QObject::connect(field, &QLineEdit::textChanged, accept, follow);
        // `textChanged` is silent until the first edit, so the initial state of the button has to
        // be set by hand.
        follow();
        field->setFocus();
    };
    return new FieldsDialog({ QString() }, build, context);
}

} // namespace toravel
