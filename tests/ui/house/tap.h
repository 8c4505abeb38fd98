#pragma once

#include "support/async.h"
#include "support/person.h"
#include "support/person_menus.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

namespace toravel::house::test {

// Whether `target` sits in a scrolling area that could bring it into view.
inline bool scrollsIntoView(const QWidget *target)
{
    for (const QWidget *parent = target ? target->parentWidget() : nullptr; parent;
         parent = parent->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent);
        if (area && area->viewport()->isAncestorOf(target))
            return true;
    }
    return false;
}

// Brings `target` into view the way a person does, with the wheel over the page around it,
// when it is out of view or under something floating over the page.
inline void bringIntoView(QWidget *target)
{
    const QString why = toravel::test::person::whyNotClickable(target);
    const bool hidden = why.startsWith(QStringLiteral("it is scrolled"))
        || why.startsWith(QStringLiteral("it is covered"));
    if (hidden && scrollsIntoView(target))
        toravel::test::person::scrollTo(target);
}

// Clicks `target` where it is on screen, once the screen has drawn what it was doing (a
// person looks before clicking), scrolled into view first.
inline void tap(QWidget *target)
{
    const QPointer<QWidget> alive(target);
    toravel::test::settle();
    if (target && !alive)
        throw toravel::test::person::Unreachable(
            "cannot click it: it went away as the screen drew");
    bringIntoView(target);
    toravel::test::person::click(target);
}

// Opens the menu of `opener`, scrolled into view first, and clicks its entry `entry`.
inline void chooseIn(QWidget *opener, const QString &entry)
{
    toravel::test::settle();
    bringIntoView(opener);
    toravel::test::person::choose(opener, entry);
}

} // namespace toravel::house::test
