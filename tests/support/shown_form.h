#pragma once

#include "support/async.h"
#include "support/person_dialogs.h"
#include "ui/forms/draft.h"
#include "ui/forms/entity_form.h"

#include <QApplication>
#include <QDialog>

namespace toravel::test {

// The entry form open now, in whichever window it shows, once it shows; null when none does.
inline EntityForm *shownForm()
{
    EntityForm *form = nullptr;
    waitUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (EntityForm *candidate : top->findChildren<EntityForm *>()) {
                if (candidate->isVisible() && !candidate->isClosed())
                    form = candidate;
            }
        }
        return form != nullptr;
    });
    return form;
}

// Leaves `form` as a person who gives up what it holds: it asks only when something was
// entered, and the answer is "Abandonner".
inline void giveUp(EntityForm *form)
{
    if (!form->draft().untouched()) {
        person::whenDialogOpens(
            [](QDialog &dialog) { person::clickButton(dialog, QStringLiteral("Abandonner")); });
    }
    await(form->leave());
}

} // namespace toravel::test
