/*
 * Installs the function that opens the entry form for the record screens. It translates their
 * request into the form's own, field by field, and wraps their save in a write on the page's
 * context. The caller awaits the form's result.
 */
#include "ui/shell/form_opener.h"

#include "data/orvo_controller.h"
#include "ui/forms/entity_form.h"
#include "ui/records/record_forms.h"

#include <QPointer>

namespace toravel {

void installFormOpener()
{
    records::formOpener()
        = [](QWidget *context, const PageContext &page,
              records::FormRequest request) -> QCoro::Task<std::optional<Entity>> {
        FormRequest form;
        form.kind = request.kind;
        form.entity = request.record;
        form.values = request.values;
        // Without a save function, onSave keeps its default.
        if (request.save) {
            // Save and page are captured by value, because the form calls this later, when the
            // account may have closed.
            form.onSave = [save = request.save, page](Entity record) {
                if (!page.hasController())
                    throw PageClosed();
                return page.writing([save, record](OrvoController &controller) {
                    return save(controller, record);
                });
            };
        }
        // The form copies the page's context before anything is awaited.
        auto opening = entity_form::openForm(context, page, std::move(form));
        co_return co_await opening;
    };
}

} // namespace toravel
