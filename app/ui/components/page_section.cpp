/*
 * Hands a section's writes and coroutines to its PagePart, which ties them to the section's
 * widget, and swaps rebuilt content in place.
 */
#include "ui/components/page_section.h"

#include "ui/components/layouts.h"

namespace toravel {

PageSection::PageSection(QWidget &self, PageContext context)
    : _part(self, std::move(context))
{
}

void PageSection::attempt(Write write)
{
    _part.attempt(std::move(write));
}

QCoro::Task<> PageSection::attempting(Write write)
{
    return _part.attempting(std::move(write));
}

QCoro::Task<bool> PageSection::confirmedAttempt(components::Question question, Write write)
{
    return _part.confirmedAttempt(std::move(question), std::move(write));
}

void PageSection::run(components::Action action)
{
    _part.run(std::move(action));
}

void PageSection::replaceContent(QBoxLayout &column, QWidget *fresh)
{
    // `_content` must still name the old widget here, so it is reassigned only afterwards.
    replaceInPlace(column, _content, fresh);
    _content = fresh;
}

} // namespace toravel
