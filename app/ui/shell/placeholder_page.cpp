#include "ui/shell/placeholder_page.h"

#include "core/data_values.h"
#include "ui/components/app_bar.h"
#include "ui/components/layouts.h"

#include <QVBoxLayout>

namespace toravel {

PlaceholderPage::PlaceholderPage(
    PageContext context, const QString &title, bool root, QWidget *parent)
    : Page(std::move(context), parent)
{
    auto *column = makeColumn(this);
    _bar = new AppBar(title, this);
    if (root) {
        for (QWidget *action : navigation().rootActions())
            _bar->addAction(action);
    }
    column->addWidget(_bar);
    column->addStretch();
}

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
