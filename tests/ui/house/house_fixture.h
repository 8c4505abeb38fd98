#pragma once

#include "data/vault.h"
#include "support/async.h"
#include "support/looks.h"
#include "support/screenshots.h"
#include "support/shown_form.h"
#include "ui/components/menu_button.h"
#include "ui/forms/entity_form.h"
#include "ui/house/home/home_page.h"
#include "ui/house/tap.h"
#include "ui/records/records_fixture.h"

#include <QDir>
#include <QImage>

namespace toravel::house::test {

using namespace Qt::StringLiterals;
using records::test::fixedNow;
using toravel::test::await;
using toravel::test::waitUntil;

// The sample household in a window at a fixed moment, with the ways to reach its homes, open
// their pages and see what they opened.
class HouseTest : public records::test::RecordsTest {
protected:
    EntityPtr mainHome() const { return titled(u"Maison des Tilleuls"_s); }
    EntityPtr countryHome() const { return titled(u"Maison de campagne"_s); }

    // The home's page pushed on the current stack, shown and refreshed.
    HousePage *openHome(const QString &homeId)
    {
        auto *page = new HousePage(context(), homeId, false);
        workspace->push(nullptr, page);
        QApplication::processEvents();
        return page;
    }

    // Opens the menu with a click and clicks its entry, as a person does.
    static void choose(MenuButton *menu, const QString &entry) { chooseIn(menu, entry); }

    // The window as it stands at `height`, light and dark, wide (with the sidebar) and narrow,
    // as "<name>-<look>-<width>.png", with its top at full size beside it ("…-top.png") to read
    // the details a whole tall page scales away.
    void shootTall(const QString &name, int height)
    {
        QImage previous;
        const QDir folder(toravel::test::screenshotFolder());
        toravel::test::forEachLook(
            [&](const toravel::test::Look &look) {
                resize(look.size);
                // The page whole: the cards below the window come on a turn of their own.
                toravel::test::settle();
                const QImage shot = window->grab().toImage();
                EXPECT_NE(shot, previous);
                const QString file = u"%1-%2-%3"_s.arg(name, look.dark ? u"dark"_s : u"light"_s)
                                         .arg(look.size.width());
                EXPECT_TRUE(shot.save(folder.filePath(file + u".png"_s)));
                EXPECT_TRUE(shot.copy(0, 0, look.size.width(), std::min(height, 1000))
                                .save(folder.filePath(file + u"-top.png"_s)));
                previous = shot;
            },
            { QSize(1400, height), QSize(420, height) });
        resize(QSize(1280, 800));
    }

    // A home of the household titled so, with the other data given.
    EntityPtr newHome(const QString &title, Json data = Json::object())
    {
        data["title"] = title.toStdString();
        return saved(u"home"_s, std::move(data));
    }
};

} // namespace toravel::house::test
