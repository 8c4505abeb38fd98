#include "support/left_open.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace toravel::test {

void rejectDialogsLeftOpen(QWidget *window)
{
    QList<QPointer<QDialog>> open;
    if (window) {
        // A panel hidden with the page under it is still awaited.
        for (QDialog *dialog : window->findChildren<QDialog *>()) {
            if (dialog->inherits("toravel::PanelHost") || dialog->isVisible())
                open.append(dialog);
        }
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(top);
        if (dialog && dialog->isVisible() && !open.contains(dialog))
            open.append(dialog);
    }
    // Rejecting one may close or delete another.
    for (const QPointer<QDialog> &dialog : open) {
        if (dialog)
            dialog->reject();
    }
}

} // namespace toravel::test
