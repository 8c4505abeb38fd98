#pragma once

#include <QString>
#include <QStringList>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class FieldsDialog;

// What the deletion dialog says of the user's households.
struct DeletionWords {
    QString alone; // the households erased with the account; empty when there is none
    QString shared; // what becomes of the others; empty when there is none
};
// `aloneTitles`: the households where the user is the only person; `others`: how many more.
DeletionWords deletionWords(const QStringList &aloneTitles, int others);

// Whether the confirmation typed allows the deletion: "SUPPRIMER", in any case, spaces around.
bool deletionConfirmed(const QString &typed);

// "Supprimer votre compte ?": what the deletion erases, the households erased with it (with
// the way to export first, which `exportFirst` runs while the dialog stays open) and the word
// to type. Accepted only by "Supprimer définitivement".
FieldsDialog *deleteAccountDialog(
    QWidget *context, const DeletionWords &words, std::function<void()> exportFirst);

} // namespace toravel
