#pragma once

#include "data/vault.h"
#include "ui/components/menu_button.h"
#include "ui/forms/entity_form.h"
#include "ui/house/home/home_page.h"
#include "ui/house/tap.h"
#include "ui/records/records_fixture.h"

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

    // The entry form open now, once it shows; null when none opens.
    EntityForm *openedForm() const
    {
        EntityForm *form = nullptr;
        waitUntil([&] {
            QList<EntityForm *> forms = window->findChildren<EntityForm *>();
            for (QWidget *top : QApplication::topLevelWidgets())
                forms.append(top->findChildren<EntityForm *>());
            for (EntityForm *candidate : std::as_const(forms)) {
                if (!candidate->isClosed())
                    form = candidate;
            }
            return form != nullptr;
        });
        return form;
    }

    // The signed-in user only reads the household from now on.
    void becomeReader()
    {
        Json memberships = Json::array();
        memberships.push_back(Json { { "householdId", controller->householdId()->toStdString() },
            { "userId", controller->userId().toStdString() }, { "role", "reader" } });
        await(controller->vault().put(
            bucket::meta, u"memberships"_s, Json { { "value", memberships } }));
        await(controller->refresh(true).result());
        ASSERT_TRUE(controller->reader());
    }

    // A home of the household titled so, with the other data given.
    EntityPtr newHome(const QString &title, Json data = Json::object())
    {
        data["title"] = title.toStdString();
        return saved(u"home"_s, std::move(data));
    }
};

} // namespace toravel::house::test
