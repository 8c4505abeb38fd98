/*
 * Wraps the given bytes and name in a request for a new document and awaits the form that the
 * context's navigation opens; without a navigation it does nothing.
 */
#include "ui/forms/capture.h"

#include "core/documents.h"
#include "ui/forms/entity_form.h"

namespace toravel::capture {

QCoro::Task<void> importDocument(QWidget *from, PageContext context, QString name, QByteArray bytes)
{
    FormRequest request;
    request.kind = QStringLiteral("document");
    request.file = documents::DocumentFile { std::move(bytes), std::move(name) };
    if (!context.navigation)
        co_return;
    auto opening = context.navigation->openForm(from, std::move(request));
    co_await opening;
}

} // namespace toravel::capture
