/*
 * Checks the one-line summaries of people and pets, then the family tab and the page of one
 * member. The summaries run on entities built in memory with a fixed day, while the other tests go
 * through the workspace as a user would and read the page that ends up on top. Records are saved
 * or removed while a page is open, and the tests wait for that same page to follow. Several
 * expected texts and counts come from the fixture's own family.
 */
#include "ui/spaces/family_tab.h"
#include "ui/spaces/measures_section.h"
#include "ui/spaces/member_page.h"
#include "ui/spaces/upkeep_section.h"

#include "core/family.h"
#include "spaces_fixture.h"
#include "support/person.h"
#include "ui/components/app_bar.h"
#include "ui/components/controls.h"
#include "ui/components/tile_list.h"
#include "ui/components/tiles.h"
#include "ui/records/record_routing.h"
#include "ui/records/todo_tile.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QSignalSpy>

namespace toravel::records::test {
namespace {

namespace person = toravel::test::person;

class FamilyTest : public SpacesScreens {
protected:
    // Selects the workspace's entry 2, then opens the space by its name, so it works from
    // whichever page is on top. The result is null if the page reached is not the family tab.
    FamilyTab *openFamily()
    {
        workspace->select(2);
        workspace->openSpace(u"Famille"_s);
        QApplication::processEvents();
        return qobject_cast<FamilyTab *>(page());
    }
    // Goes through the shared record routing from the current page, so the record's kind decides
    // which page opens; a kind with another page gives null.
    MemberPage *openMember(const EntityPtr &record)
    {
        openEntity(page(), context(), record);
        QApplication::processEvents();
        return qobject_cast<MemberPage *>(page());
    }
    static TileList *familyList(QWidget *in, const QString &name)
    {
        return in->findChild<TileList *>(name);
    }
    // Reads the titles from the model rather than from the screen, so rows scrolled out of view
    // count too.
    static QStringList familyTitles(TileList *list)
    {
        QStringList found;
        for (int row = 0; row < list->rowsModel()->rowCount(); ++row)
            found.append(list->rowsModel()->row(row).title);
        return found;
    }
    static QString subtitle(QWidget *card)
    {
        auto *label = card->findChild<ElidedLabel *>(u"sectionCardSubtitle"_s);
        return label ? label->text() : QString();
    }
};

TEST(Summaries, PartsThatAreKnownOnly)
{
    const auto record = [](const char *kind, Json data) {
        return Entity(
            u"r"_s, QString::fromLatin1(kind), u"u"_s, u"h"_s, std::move(data), u"household"_s);
    };
    // A fixed day keeps the ages stable. Someone born on 21 June 1988 has a birthday eight days
    // later, so the age is 2025 - 1988 - 1 = 36.
    const QDateTime today(QDate(2025, 6, 13), QTime(0, 0));
    // Allergies are kept one per line and only the first is shown.
    EXPECT_EQ(personSummary(record("person", Json { { "allergies", "Arachide\nPollen" } }), today),
        u"Allergies : Arachide"_s);
    EXPECT_EQ(
        personSummary(
            record("person", Json { { "born", "1988-06-21" }, { "bloodType", "A+" } }), today),
        u"36 ans · A+"_s);
    // With neither age nor breed known, the species stands alone, without a separator.
    EXPECT_EQ(petSummary(record("pet", Json { { "species", "Chat" } }), today), u"Chat"_s);
}

TEST_F(FamilyTest, TheFamilyListsPeopleThenPetsWithTheirDueCare)
{
    saved(u"pet"_s, Json { { "title", "bella" }, { "species", "Chien" } });
    saved(u"pet"_s, Json { { "title", "Zorro" }, { "species", "Chat" } });
    FamilyTab *family = openFamily();
    ASSERT_TRUE(family);
    TileList *people = familyList(family, u"peopleList"_s);
    TileList *pets = familyList(family, u"petList"_s);
    ASSERT_TRUE(people && pets);
    // The testers are attached before any change, so they also watch the models while a row is
    // updated below.
    QAbstractItemModelTester peopleTester(people->rowsModel());
    QAbstractItemModelTester petsTester(pets->rowsModel());
    QStringList persons;
    // The function is named in full because the local variable people hides it here.
    for (const EntityPtr &person : toravel::people(*controller))
        persons.append(titleText(*person));
    // The people first, then the members without a record of their own; a member who has a
    // person record under the same first name is not listed again.
    const QStringList listed = familyTitles(people);
    // The list must be at least this long for its first part to be compared with the people's
    // records.
    ASSERT_GE(listed.size(), persons.size());
    EXPECT_EQ(listed.mid(0, persons.size()), persons);
    for (const QString &member : listed.mid(persons.size()))
        EXPECT_FALSE(persons.contains(member)) << member.toStdString();
    // The lower-case name comes last although b precedes M: capitals sort before small letters, as
    // in a comparison by character code, where Z is 90 and b is 98.
    EXPECT_EQ(familyTitles(pets), (QStringList { u"Moka"_s, u"Pixel"_s, u"Zorro"_s, u"bella"_s }));
    // Moka's wormer falls due within the week: it is marked, and read out after its summary.
    const QModelIndex moka = pets->rowsModel()->index(0);
    EXPECT_EQ(moka.data(TileListModel::MarkRole).toString(), u"Vermifuge"_s);
    EXPECT_TRUE(moka.data(Qt::AccessibleDescriptionRole).toString().endsWith(u", Vermifuge"_s));
    EXPECT_FALSE(family->findChild<QWidget *>(u"familyHint"_s)->isVisible());

    // A change of one pet changes its row in place.
    QSignalSpy resets(pets->rowsModel(), &QAbstractItemModel::modelReset);
    const EntityPtr zorro = titled(u"Zorro"_s);
    Json data = zorro->data();
    data["breed"] = "Européen";
    await(controller->save(zorro->copy({ .data = std::move(data) })));
    // Row 2 is Zorro in the order checked above. The save is awaited, but the list follows in its
    // own time, hence the wait.
    ASSERT_TRUE(
        waitUntil([&] { return pets->rowsModel()->row(2).subtitle == u"Chat · Européen"_s; }));
    EXPECT_EQ(resets.count(), 0);
    // The list widget itself must be the same one, not a rebuilt copy.
    EXPECT_EQ(familyList(family, u"petList"_s), pets);

    // This index was taken before the save. A plain model index does not follow rows, so it is
    // usable here only because the model was not reset and Moka stayed in row 0.
    person::clickItem(pets, moka);
    auto *member = qobject_cast<MemberPage *>(page());
    ASSERT_TRUE(member);
    EXPECT_EQ(member->bar()->title(), u"Moka"_s);
}

TEST_F(FamilyTest, AChildsPageHoldsItsCareMeasuresAndHealthBook)
{
    const EntityPtr child = titled(u"Lucas"_s);
    MemberPage *member = openMember(child);
    ASSERT_TRUE(member);
    EXPECT_TRUE(member->measures()->isVisible());
    EXPECT_EQ(member->measures()->findChildren<QLabel *>(u"measureLine"_s).size(), 3);
    EXPECT_EQ(member->upkeep()->findChildren<QWidget *>(u"upkeepItem"_s).size(), 1);
    auto *book = member->findChild<SectionCard *>(u"healthBook"_s);
    ASSERT_TRUE(book);
    EXPECT_EQ(subtitle(book), u"1 soin noté"_s);
    // Its operations are not in its title.
    EXPECT_EQ(book->findChild<ItemTile *>(u"historyRow"_s)->subtitle().section(u'\n', 1),
        u"Bilan de santé, Vaccin ROR"_s);
    auto *reminders = member->findChild<SectionCard *>(u"remindersCard"_s);
    // With no reminder yet, the card's subtitle suggests what to note there.
    EXPECT_EQ(subtitle(reminders), u"Rappel de vaccin, dentiste chaque année…"_s);
    EXPECT_TRUE(member->findChild<QAbstractButton *>(u"memberEdit"_s)->isVisible());

    // Reminders: the done one is not listed, the others by date.
    saved(u"task"_s,
        Json { { "title", "Dentiste" }, { "date", "2025-09-01" },
            { "parentId", child->id().toStdString() }, { "done", false } });
    saved(u"task"_s,
        Json { { "title", "Vaccin" }, { "date", "2025-07-01" },
            { "parentId", child->id().toStdString() }, { "done", false } });
    saved(u"task"_s,
        Json { { "title", "Fait" }, { "date", "2025-01-01" },
            { "parentId", child->id().toStdString() }, { "done", true } });
    ASSERT_TRUE(waitUntil([&] { return member->findChildren<TodoTile *>().size() == 2; }));
    const auto rows
        = member->findChild<SectionCard *>(u"remindersCard"_s)->findChildren<TodoTile *>();
    EXPECT_EQ(rows.at(0)->title(), u"Vaccin"_s);
    EXPECT_EQ(rows.at(1)->title(), u"Dentiste"_s);
}

TEST_F(FamilyTest, APetHasNoMeasuresAndAGoneRecordOneSentence)
{
    const EntityPtr pet = titled(u"Pixel"_s);
    MemberPage *member = openMember(pet);
    ASSERT_TRUE(member);
    // The section exists on a pet's page too, but hidden, so it can be asked for its visibility.
    EXPECT_FALSE(member->measures()->isVisible());
    EXPECT_EQ(subtitle(member->findChild<SectionCard *>(u"healthBook"_s)),
        u"Vaccins, vermifuges, visites chez le vétérinaire…"_s);
    // The record is removed while its page is open: the page stays in place and replaces its
    // content with a sentence.
    await(controller->remove(*pet));
    ASSERT_TRUE(waitUntil([&] { return member->gone(); }));
    EXPECT_EQ(
        member->findChild<QLabel *>(u"recordGone"_s)->text(), u"Cette fiche n’existe plus."_s);
}

TEST_F(FamilyTest, Screenshots)
{
    const EntityPtr child = titled(u"Lucas"_s);
    inEveryLook([&](bool dark) {
        // Both pages are opened anew in each look, the family tab from the member's page.
        ASSERT_TRUE(openMember(child));
        shoot(u"member-page"_s, dark);
        ASSERT_TRUE(openFamily());
        shoot(u"family-tab"_s, dark);
    });
}

} // namespace
} // namespace toravel::records::test
