#include "ui/forms/capture.h"

#include "core/documents.h"
#include "ui/forms/entity_form.h"

namespace toravel::capture {

QCoro::Task<void> importDocument(QWidget *from, PageContext context, QString name, QByteArray bytes)
{
    FormRequest request;
    request.kind = QStringLiteral("document");
    request.file = documents::DocumentFile { std::move(bytes), std::move(name) };
    auto opening = entity_form::openForm(from, std::move(context), std::move(request));
    co_await opening;
}

} // namespace toravel::capture
