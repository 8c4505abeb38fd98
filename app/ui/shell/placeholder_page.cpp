/*
 * Adds to a record page only what its bar shows: the workspace's actions when it is a root, and
 * the title of the record handed to each refreshRecord.
 */
#include "ui/shell/placeholder_page.h"

#include "core/data_values.h"
#include "ui/components/app_bar.h"

namespace toravel {

RecordPlaceholder::RecordPlaceholder(
    PageContext context, const QString &recordId, bool root, QString goneSentence, QWidget *parent)
    : RecordPage(std::move(context), recordId, std::move(goneSentence), parent)
{
    if (root) {
        for (QWidget *action : navigation().rootActions())
            bar()->addAction(action);
    }
}

void RecordPlaceholder::refreshRecord(const Entity &record)
{
    bar()->setTitle(titleText(record));
}

} // namespace toravel
