/*
 * Switches between two stacked widgets, the record's content and a sentence, according to what the
 * controller finds for the stored id. A refresh settles `_record` first, then hands over to the
 * subclass through refreshRecord or refreshGone. Removal starts from that same `_record` and asks
 * in a coroutine before the page is popped.
 */
#include "ui/components/record_page.h"

#include "core/data_values.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/components.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

QString RecordPage::goneText()
{
    return u"Cette fiche n’existe plus."_s;
}

RecordPage::RecordPage(PageContext context, QString recordId, QString goneSentence, QWidget *parent)
    : Page(std::move(context), parent)
    , _recordId(std::move(recordId))
{
    auto *column = makeColumn(this);
    _bar = new AppBar({}, this);
    column->addWidget(_bar);
    _stack = new QStackedLayout;
    column->addLayout(_stack, 1);
    _content = new QWidget(this);
    _content->setObjectName(u"recordContent"_s);
    _stack->addWidget(_content);
    _gone = plainLabel(goneSentence, TextStyle::bodyLarge, this);
    _gone->setObjectName(u"recordGone"_s);
    _gone->setAlignment(Qt::AlignCenter);
    _gone->setWordWrap(true);
    _gone->setContentsMargins(gap::wide, gap::wide, gap::wide, gap::wide);
    _stack->addWidget(_gone);
}

void RecordPage::refresh()
{
    const EntityPtr found = controller().find(_recordId);
    // Found but flagged deleted counts as not found: both leave `_record` null, so one test covers
    // them.
    _record = found && !found->deleted() ? found : nullptr;
    if (!_record) {
        _stack->setCurrentWidget(_gone);
        refreshGone();
        return;
    }
    _stack->setCurrentWidget(_content);
    refreshRecord(*_record);
}

QString RecordPage::loggedSubject() const
{
    // With kind "task" and id "42" this gives "task 42"; once the record is gone its kind is
    // unknown and the id stands alone.
    return _record ? _record->kind() + u' ' + _recordId : _recordId;
}

void RecordPage::removeRecord()
{
    // The task holds a QPointer instead of `this`: if the page is destroyed before the body
    // starts, nothing is asked.
    run([self = QPointer<RecordPage>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto asking = self->askRemoval();
        co_await asking;
    });
}

QCoro::Task<> RecordPage::askRemoval()
{
    const EntityPtr record = _record;
    if (!record)
        co_return;
    const int dependents = int(controller().dependents(*record).size());
    // The attempt captures a copy of the record, so a refresh that replaces `_record` while the
    // question is open does not change what gets removed.
    auto asking = confirmedAttempt(components::removalQuestion(titleText(*record), dependents),
        [removed = *record](OrvoController &controller) { return controller.remove(removed); });
    auto confirmed = guarded(this, std::move(asking));
    if (co_await confirmed)
        navigation().pop(this);
}

} // namespace toravel
