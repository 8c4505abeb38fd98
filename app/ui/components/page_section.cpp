#include "ui/components/page_section.h"

#include "ui/components/layouts.h"

namespace toravel {

PageSection::PageSection(QWidget &self, PageContext context)
    : _self(self)
    , _context(std::move(context))
{
}

void PageSection::attempt(Write write)
{
    run([context = _context, write = std::move(write)] { return context.writing(write); });
}

QCoro::Task<> PageSection::attempting(Write write)
{
    return _context.attempting(&_self, std::move(write));
}

QCoro::Task<bool> PageSection::confirmedAttempt(components::Question question, Write write)
{
    return _context.confirmedAttempt(&_self, std::move(question), std::move(write));
}

void PageSection::run(components::Action action)
{
    components::launch(&_self, std::move(action));
}

void PageSection::replaceContent(QBoxLayout &column, QWidget *fresh)
{
    replaceInPlace(column, _content, fresh);
    _content = fresh;
}

} // namespace toravel
