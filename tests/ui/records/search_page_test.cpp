/*
 * Checks the search from the line that describes a result to the record it opens. The first test
 * calls describeResult on records built by hand; the others type into the search page and read its
 * notice, its list model and the sheet that a click brings up. The page tests type without
 * clicking first, so they rely on the field having the focus as soon as the page opens.
 */
#include "ui/records/search_page.h"

#include "records_fixture.h"
#include "support/person.h"
#include "support/record_fixture.h"
#include "ui/components/search_field.h"
#include "ui/records/search_lines.h"
#include "ui/records/search_results.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace toravel::records::test {
namespace {

namespace person = toravel::test::person;

using toravel::test::RecordFixture;

TEST(SearchLines, EachKindDescribedThenPlaced)
{
    RecordFixture records;
    records.add(u"home"_s, u"home"_s, Json { { "title", "Maison des Tilleuls" } });
    // The circuit below names this panel and its row "r1"; the line shows the label of the row,
    // "Rangée 1", and not the title of the panel.
    records.add(u"panel"_s, u"panel"_s,
        Json { { "title", "Tableau principal" }, { "homeId", "home" },
            { "rows", Json::array({ Json { { "id", "r1" }, { "label", "Rangée 1" } } }) } });
    const QDateTime today = fixedNow;
    struct Case {
        const char *kind;
        Json data;
        QString expected;
    };
    // Parts that are missing leave no separator behind: a person with only a birth date gives "10
    // ans". A plumbing point without a known label is left out, so "robinet-magique" in the cellar
    // reads "Cave".
    const QList<Case> cases {
        { "circuit",
            Json { { "number", "Q3" }, { "rating", "20" }, { "rooms", "Cuisine, Salon" },
                { "panelId", "panel" }, { "rowId", "r1" }, { "homeId", "home" } },
            u"Q3 · 20 A · Cuisine, Salon · Rangée 1 · Maison des Tilleuls"_s },
        { "circuit", Json { { "number", "Q9" }, { "spare", true } }, u"Q9 · libre"_s },
        { "task", Json { { "date", "2025-03-14" }, { "homeId", "home" } },
            u"14 mars 2025 · Maison des Tilleuls"_s },
        { "person", Json { { "bloodType", "O+" }, { "homeId", "home" } },
            u"O+ · Maison des Tilleuls"_s },
        { "person", Json { { "born", "2015-03-02" } }, u"10 ans"_s },
        { "project", Json { { "stage", "ongoing" }, { "location", "Salle de bain" } },
            u"En cours · Salle de bain"_s },
        { "plumbing", Json { { "point", "robinet-magique" }, { "location", "Cave" } }, u"Cave"_s },
        { "vehicle", Json { { "type", "Voiture" }, { "registration", "ab-123-cd" } },
            u"Voiture · AB-123-CD"_s },
        { "meter", Json { { "address", "Cave" } }, u"Cave"_s },
    };
    for (const Case &c : cases) {
        const Entity record(
            u"r"_s, QString::fromLatin1(c.kind), u"u1"_s, u"h1"_s, c.data, u"household"_s);
        EXPECT_EQ(describeResult(records, record, today), c.expected) << c.expected.toStdString();
    }
}

class Search : public RecordsTest {
protected:
    // A page of another type is noted as a failure but does not stop the test, and null is
    // returned; callers assert on it before going on.
    SearchPage *openPage()
    {
        workspace->push(page(), Route::search());
        QApplication::processEvents();
        auto *found = qobject_cast<SearchPage *>(page());
        EXPECT_TRUE(found);
        return found;
    }
    static QString hint()
    {
        return u"Cherchez un mot : « four », « cuisine », « vanne », « assurance », « 20 A »… "
               u"La recherche porte sur toutes vos informations, même hors connexion."_s;
    }
};

TEST_F(Search, HintNoResultGroupsAndClearing)
{
    SearchPage *search = openPage();
    ASSERT_TRUE(search);
    // Every change of the results below keeps the model sound.
    QAbstractItemModelTester tester(
        search->results(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(search->field()->edit()->hasFocus());
    EXPECT_EQ(search->notice(), hint());
    // Spaces alone count as no search: the hint stays and the list remains empty, where a word
    // that is not found gives "Aucun résultat."
    person::type(u"   "_s);
    EXPECT_EQ(search->notice(), hint());
    EXPECT_EQ(search->results()->rowCount(), 0);

    // Selects the former text so that the next word replaces it and is not added after it.
    person::press(Qt::Key_A, Qt::ControlModifier);
    person::type(u"xylophone"_s);
    EXPECT_EQ(search->notice(), u"Aucun résultat."_s);

    // The search runs at each keystroke; groups follow their first record, records keep
    // the order found.
    person::press(Qt::Key_A, Qt::ControlModifier);
    person::type(u"four"_s);
    // The controller's own answer is the reference: the page may group these records but not lose,
    // add or reorder them within a group.
    const QList<EntityPtr> found = controller->search(u"four"_s);
    ASSERT_GE(found.size(), 2);
    EXPECT_EQ(search->notice(), QString());
    QStringList expected;
    QList<EntityPtr> order;
    // Headings come in the order their domain is first met. Records of domains A, B, A give the
    // headings A, B, and the loop after this one lists the rows as A, A, B.
    for (const EntityPtr &record : found) {
        const QString label = domainOf(record->kind()).label;
        if (!expected.contains(label))
            expected.append(label);
    }
    EXPECT_EQ(search->results()->headings(), expected);
    for (const QString &label : expected) {
        for (const EntityPtr &record : found) {
            if (domainOf(record->kind()).label == label)
                order.append(record);
        }
    }
    QList<EntityPtr> shown;
    // Headings take up rows too; recordAt gives null for them, which leaves the records alone to
    // be compared.
    for (int row = 0; row < search->results()->rowCount(); ++row) {
        if (const EntityPtr record = search->results()->recordAt(row))
            shown.append(record);
    }
    EXPECT_EQ(shown, order);

    QAbstractButton *clear = search->field()->clearButton();
    ASSERT_FALSE(clear->isHidden());
    // Clearing has to bring back the state of a page just opened: the hint, no rows and no clear
    // button.
    person::click(clear);
    EXPECT_EQ(search->notice(), hint());
    EXPECT_TRUE(clear->isHidden());
    EXPECT_EQ(search->results()->rowCount(), 0);
}

TEST_F(Search, AResultOfAnotherHouseholdSwitchesThenOpens)
{
    const EntityPtr other = saved(u"household"_s, Json { { "title", "Chez les grands-parents" } });
    saved(u"task"_s, Json { { "title", "Tailler le cerisier" }, { "date", "2025-06-20" } },
        other->id());
    SearchPage *search = openPage();
    ASSERT_TRUE(search);
    ASSERT_EQ(person::focused(), search->field()->edit());
    person::type(u"cerisier"_s);
    // Row 0 is the heading, so the click below aims at row 1.
    ASSERT_EQ(search->results()->rowCount(), 2) << "a heading and the task";
    QListView *view = search->resultsView();
    view->show();
    QApplication::processEvents();
    const QRect place = view->visualRect(search->results()->index(1));
    // The rectangle from visualRect is in the coordinates of the viewport, and that is the widget
    // that takes the mouse in a list view, so the click is sent there and not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
    PanelHost *host = sheet();
    ASSERT_TRUE(host);
    EXPECT_EQ(controller->householdId(), other->id());
    EXPECT_EQ(sheetTitle(host), u"Tailler le cerisier"_s);
}

} // namespace
} // namespace toravel::records::test
