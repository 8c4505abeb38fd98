#pragma once

#include "ui/emergency/emergency_cards.h"
#include "ui/emergency/emergency_numbers.h"
#include "ui/emergency/emergency_page.h"
#include "ui/house/house_fixture.h"

#include <QAbstractButton>
#include <QLabel>

#include <memory>

namespace toravel::emergency::test {

using namespace Qt::StringLiterals;
using toravel::test::await;
using toravel::test::FakeUrlOpener;
using toravel::test::waitUntil;

// The sample household's emergency sheets, with a telephone link service the test scripts.
class EmergencyTest : public house::test::HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        opener = std::make_shared<FakeUrlOpener>();
        plugins.registerUrlOpener(opener);
    }

    // The page pushed on the current stack, shown and refreshed.
    EmergencyPage *openSheet(std::optional<QString> homeId = std::nullopt)
    {
        auto *page = new EmergencyPage(context(), std::move(homeId));
        workspace->push(nullptr, page);
        QApplication::processEvents();
        return page;
    }

    // Lets the page catch up with a change of its state or of the household.
    static void settle(EmergencyPage *page)
    {
        waitUntil([page] {
            toravel::test::settle();
            return !page->refreshPending();
        });
    }

    static QStringList texts(QWidget *within, const QString &name)
    {
        QStringList found;
        for (QLabel *label : within->findChildren<QLabel *>(name))
            found.append(label->text());
        return found;
    }

    static QAbstractButton *button(QWidget *within, const QString &name)
    {
        return within->findChild<QAbstractButton *>(name);
    }

    static QList<NumberTile *> tiles(QWidget *within)
    {
        return within->findChildren<NumberTile *>();
    }

    std::shared_ptr<FakeUrlOpener> opener;
};

} // namespace toravel::emergency::test
