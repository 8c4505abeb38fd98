#pragma once

#include "ui/components/page.h"

QT_BEGIN_NAMESPACE
class QBoxLayout;
QT_END_NAMESPACE

namespace toravel {

// A part of a page that shows the account: it holds the page's context, is brought in line
// with the controller by refresh() (its page calls it from its own refresh, or it builds
// itself again), and writes only through attempt, as its page does. It is joined to the
// widget it is (a titled section, a card, a frame, a step of the wizard), which carries what
// it starts: what it has started ends quietly when that widget goes.
class PageSection {
public:
    using Write = PageContext::Write;

    PageSection(const PageSection &) = delete;
    PageSection &operator=(const PageSection &) = delete;
    virtual ~PageSection() = default;

    const PageContext &context() const { return _part.context(); }
    const OrvoController &controller() const { return context().controller(); }
    // The section as the helpers it opens take it.
    const PagePart &part() const { return _part; }

    // Brings the content in line with the controller. Never called by its page once the
    // account is closed; the section checks for itself when it refreshes of its own accord.
    virtual void refresh() = 0;

protected:
    // `self` is the widget the section is, already built when it is handed here.
    PageSection(QWidget &self, PageContext context);

    // Runs `write` with the controller; its failure becomes the window's message unless the
    // section has gone.
    void attempt(Write write);
    // The same, awaited by a coroutine of the section.
    QCoro::Task<> attempting(Write write);
    // The same once the user has confirmed `question`: false when not confirmed or when the
    // section went meanwhile, true once `write` ran, even when it failed.
    QCoro::Task<bool> confirmedAttempt(components::Question question, Write write);
    // Starts a coroutine of the section without waiting: its failure is shown as attempt's is.
    void run(components::Action action);

    // Shows `fresh` in `column` where the content built before stood, so that the section
    // built again keeps its place in the page; the old content goes.
    void replaceContent(QBoxLayout &column, QWidget *fresh);
    // What replaceContent showed last; null before.
    QWidget *content() const { return _content; }

private:
    PagePart _part;
    QPointer<QWidget> _content;
};

} // namespace toravel
