#include "core/format.h"
#include "core/todos.h"
#include "records_fixture.h"
#include "support/screenshots.h"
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

// The theme goes back to light whatever happens, for the tests that follow.
struct LightAfterwards {
    ~LightAfterwards() { applyTheme(*qApp, false); }
};

class RecordsScreenshots : public RecordsTest {
protected:
    void shoot(const QString &name, bool dark)
    {
        QApplication::processEvents();
        const QString file
            = QDir(toravel::test::screenshotFolder())
                  .filePath(u"%1-%2-%3x%4.png"_s.arg(name, dark ? u"dark"_s : u"light"_s)
                                .arg(window->width())
                                .arg(window->height()));
        QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        // A panel in the wide layout is a dialog of its own: drawn where it stands, centred
        // over the dimmed window.
        QPainter painter(&image);
        for (PanelHost *host : window->findChildren<PanelHost *>()) {
            if (!host->isVisible() || !host->isWindow())
                continue;
            painter.fillRect(image.rect(), QColor(0, 0, 0, 102));
            const QPixmap dialog = host->grab();
            painter.drawPixmap((image.width() - dialog.width()) / 2,
                (image.height() - dialog.height()) / 2, dialog);
        }
        painter.end();
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

    template <typename Body> void inEveryLook(Body body)
    {
        const LightAfterwards restore;
        for (const QSize size : { QSize(1280, 800), QSize(600, 900) }) {
            for (const bool dark : { false, true }) {
                SCOPED_TRACE(dark ? "dark" : "light");
                applyTheme(*qApp, dark);
                resize(size);
                body(dark);
                workspace->select(0);
                QApplication::processEvents();
            }
        }
    }
};

TEST_F(RecordsScreenshots, ARecordSheet)
{
    const EntityPtr boiler = titled(u"Chaudière gaz"_s);
    inEveryLook([&](bool dark) {
        openEntity(page(), context(), boiler);
        PanelHost *host = sheet();
        ASSERT_TRUE(host);
        shoot(u"record-sheet"_s, dark);
        host->reject();
        ASSERT_TRUE(sheetClosed());
    });
}

TEST_F(RecordsScreenshots, ToDoRows)
{
    inEveryLook([&](bool dark) {
        auto *list = new PageBody(980);
        list->setObjectName(u"todoList"_s);
        const QDateTime today = fixedNow;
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
