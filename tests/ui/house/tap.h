#pragma once

#include "support/async.h"
#include "support/person.h"
#include "support/person_menus.h"

#include <QString>
#include <QWidget>

namespace toravel::house::test {

using toravel::test::person::tap;

// Opens the menu of `opener`, scrolled into view first, and clicks its entry `entry`.
inline void chooseIn(QWidget *opener, const QString &entry)
{
    toravel::test::settle();
    toravel::test::person::bringIntoView(opener);
    toravel::test::person::choose(opener, entry);
}

} // namespace toravel::house::test
