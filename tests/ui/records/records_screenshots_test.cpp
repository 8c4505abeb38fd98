/*
 * Takes pictures of a record sheet, the to-do rows and the search results in each look, narrow and
 * wide, light and dark. Each test puts its screen up again for every look, because inEveryLook
 * goes back to the first tab in between. A picture is not compared with another one here: shoot
 * fails when it gets no picture.
 */
#include "core/format.h"
#include "core/todos.h"
#include "records_fixture.h"
#include "support/looks.h"
#include "support/person_menus.h"
#include "ui/components/page_body.h"
#include "ui/components/search_field.h"
#include "ui/records/record_routing.h"
#include "ui/records/search_page.h"
#include "ui/records/todo_tile.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

namespace toravel::records::test {
namespace {

class RecordsScreenshots : public RecordsTest { };

TEST_F(RecordsScreenshots, ARecordSheet)
{
    const EntityPtr boiler = titled(u"Chaudière gaz"_s);
    inEveryLook([&](bool dark) {
        openEntity(page(), context(), boiler);
        PanelHost *host = sheet();
        ASSERT_TRUE(host);
        shoot(u"record-sheet"_s, dark);
        // Closed before the next look, or sheet() could return this one again.
        toravel::test::person::dismiss(host);
        ASSERT_TRUE(sheetClosed());
    });
}

TEST_F(RecordsScreenshots, ToDoRows)
{
    inEveryLook([&](bool dark) {
        auto *list = new PageBody(980);
        list->setObjectName(u"todoList"_s);
        const QDateTime today = fixedNow;
        // Computed from fixedNow, so the rows do not change with the day of the run.
        for (const Todo &todo : todos(*controller, format::today(today)))
            list->addWidget(new TodoTile(context(), todo, true));
        workspace->push(page(), list);
        shoot(u"todo-rows"_s, dark);
    });
}

TEST_F(RecordsScreenshots, SearchResults)
{
    inEveryLook([&](bool dark) {
        workspace->push(page(), Route::search());
        auto *search = qobject_cast<SearchPage *>(page());
        ASSERT_TRUE(search);
        search->field()->setText(u"cuisine"_s);
        shoot(u"search-results"_s, dark);
    });
}

} // namespace
} // namespace toravel::records::test
