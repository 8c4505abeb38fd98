#pragma once

#include "support/async.h"
#include "ui/forms/entity_form.h"

#include <QApplication>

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

} // namespace toravel::test
