/*
 * Shared ground for the widget tests of the water pages: it opens the plumbing page on the sample
 * household, types in its search and reads back labels and diagrams. SetUp removes scroll
 * durations before a page is built, and the helpers run the event loop twice after a change so
 * that callers see a refreshed page.
 */
#pragma once

#include "core/plumbing.h"
#include "ui/components/search_field.h"
#include "ui/house/house_fixture.h"
#include "ui/house/water/manifold_diagram.h"
#include "ui/house/water/plumbing_page.h"

#include <QLabel>
#include <QLineEdit>

namespace toravel::water::test {

using namespace Qt::StringLiterals;
using house::test::HouseTest;
using toravel::test::await;
using toravel::test::waitUntil;

// The sample household with its main home's water side at hand.
class WaterTest : public HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        // These durations are static, so setting them here reaches the pages and diagrams built
        // later in the test; scrolls then take no animation time.
        PlumbingPage::scrollMilliseconds = 0;
        ManifoldDiagram::scrollMilliseconds = 0;
    }

    EntityPtr coldManifold() const { return titled(u"Nourrice eau froide"_s); }
    EntityPtr hotManifold() const { return titled(u"Nourrice eau chaude"_s); }
    // The equipment record of that title (modules may bear the same name).
    EntityPtr equipment(const QString &title) const
    {
        for (const EntityPtr &record : controller->list(u"equipment"_s)) {
            if (titleText(*record) == title)
                return record;
        }
        // Marks the test as failed but lets it run on, so the caller receives null.
        ADD_FAILURE() << "no equipment titled " << title.toStdString();
        return nullptr;
    }
    // Looks the record up again by its id, for a test that needs what the controller holds after a
    // change.
    EntityPtr fresh(const EntityPtr &record) const { return controller->find(record->id()); }

    // The plumbing page pushed on the current stack, shown and refreshed.
    PlumbingPage *openPlumbing(PlumbingPage::Opening opening)
    {
        auto *page = new PlumbingPage(context(), std::move(opening));
        workspace->push(nullptr, page);
        QApplication::processEvents();
        QApplication::processEvents();
        return page;
    }
    PlumbingPage *openPlumbing(const QString &query = {}, std::optional<QString> reveal = {})
    {
        // The defaults mean the main home, an empty search and no record to reveal.
        return openPlumbing(PlumbingPage::Opening { mainHome()->id(), query, reveal });
    }

    static void type(PlumbingPage *page, const QString &text)
    {
        toravel::test::person::retype(page->search()->edit(), text);
        QApplication::processEvents();
        QApplication::processEvents();
    }

    static ManifoldDiagram *diagramOf(QWidget *page, const QString &id)
    {
        // Gives null when no diagram on the page shows that record.
        for (ManifoldDiagram *diagram : page->findChildren<ManifoldDiagram *>()) {
            if (diagram->entity()->id() == id)
                return diagram;
        }
        return nullptr;
    }

    static QStringList texts(QWidget *page, const QString &labelName)
    {
        QStringList found;
        // Labels are matched by object name at any depth; none found gives an empty list.
        for (QLabel *label : page->findChildren<QLabel *>(labelName))
            found.append(label->text());
        return found;
    }
};

} // namespace toravel::water::test
