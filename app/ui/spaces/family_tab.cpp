/*
 * Lists the people and the pets of the household. The constructor builds the whole page once, and
 * refresh() only swaps the rows and shows or hides the hint and the lists. Each row carries a key
 * that comes back to open() when it is opened: a plain record id leads to that record's page, a
 * key starting with "member:" to a new person form filled in for that member. Both lists share
 * this path, so the prefix is all that tells the two cases apart.
 */
#include "ui/spaces/family_tab.h"

#include "core/data_values.h"
#include "core/family.h"
#include "core/format.h"
#include "core/todos.h"
#include "data/orvo_controller.h"
#include "ui/components/app_bar.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/tile_list.h"
#include "ui/components/tiles.h"
#include "ui/records/section_rows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// A record without a birth date gives an empty string, and format::age() is not called for it.
QString ageOf(const Entity &record, const QDateTime &today)
{
    const QString born = record.text("born");
    return born.isEmpty() ? QString() : format::age(born, today);
}

// The label of the first care of the record falling due; empty when none is.
QString dueMark(const RecordSource &source, const Entity &record, const QDateTime &today)
{
    // The order is that of upkeepOf(), so the care returned is the first one due in the list, not
    // necessarily the most overdue.
    for (const Json &item : upkeepOf(record)) {
        if (upkeepDue(source, record, item, today))
            return dataText(item, "label");
    }
    return {};
}

// A member's row reports this before its account, to be told from a record's.
constexpr QStringView familyMemberKey = u"member:";

} // namespace

// Only the first line of the allergies is kept, to stay on one line: "Pénicilline" followed by a
// second line gives "Allergies : Pénicilline".
QString personSummary(const Entity &person, const QDateTime &today)
{
    const QString allergies = person.text("allergies");
    return format::joined({ ageOf(person, today), person.text("bloodType"),
        allergies.isEmpty() ? QString() : u"Allergies : "_s + allergies.section(u'\n', 0, 0) });
}

QString petSummary(const Entity &pet, const QDateTime &today)
{
    return format::joined({ pet.text("species"), pet.text("breed"), ageOf(pet, today) });
}

FamilyTab::FamilyTab(PageContext context, QWidget *parent)
    : Page(std::move(context), parent)
{
    setObjectName(u"familyTab"_s);
    auto *column = makeColumn(this);
    auto *bar = new AppBar(u"Famille"_s, this);
    for (QWidget *action : navigation().rootActions())
        bar->addAction(action);
    column->addWidget(bar);
    _body = new PageBody(980, this);
    column->addWidget(_body, 1);

    // The widgets are added in reading order: hint, people, pets. The headings are never hidden,
    // so their add buttons remain within reach while a list is empty.
    auto *content = new QWidget;
    auto *rows = makeColumn(content, gap::medium);
    _hint = new QFrame(content);
    _hint->setObjectName(u"familyHint"_s);
    _hint->setProperty("card", true);
    auto *inside = makeColumn(_hint);
    inside->setContentsMargins(gap::large, gap::large, gap::large, gap::large);
    auto *text = plainLabel(u"Une fiche par personne du foyer, enfants compris, et par "
                            u"animal : santé, vaccins, soignants, papiers, taille et poids au "
                            u"même endroit."_s,
        TextStyle::bodyMedium, _hint);
    text->setProperty("textStyle", u"muted"_s);
    text->setWordWrap(true);
    inside->addWidget(text);
    rows->addWidget(_hint);
    // Capturing by reference is fine for this helper, which is called only inside the constructor.
    // The click handler outlives it and therefore copies `kind`.
    const auto heading = [&](const QString &title, const QString &action, const QString &name,
                             const QString &kind) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(gap::tiny, gap::small, 0, 0);
        row->addWidget(plainLabel(title, TextStyle::titleMedium, content), 1);
        QPushButton *add = makeButton(action, ButtonStyle::text, name, content);
        add->setIcon(icon(u"add"_s, currentPalette().color(currentPalette().primary)));
        connect(add, &QPushButton::clicked, this,
            [this, kind] { openForm(this, this->context(), { .kind = kind }); });
        row->addWidget(add);
        rows->addLayout(row);
    };
    // Makes a list and returns it for refresh() to fill. The object name identifies the widget,
    // the accessible name is what a screen reader says.
    const auto list = [&](const QString &name, const QString &spoken) {
        auto *list = new TileList(content);
        list->setObjectName(name);
        list->setAccessibleName(spoken);
        connect(list, &RecordList::opened, this, &FamilyTab::open);
        rows->addWidget(list);
        return list;
    };
    heading(u"Personnes"_s, u"Ajouter une personne"_s, u"addPerson"_s, u"person"_s);
    _people = list(u"peopleList"_s, u"Personnes"_s);
    heading(u"Animaux"_s, u"Ajouter un animal"_s, u"addPet"_s, u"pet"_s);
    _pets = list(u"petList"_s, u"Animaux"_s);
    _body->addWidget(content);
}

void FamilyTab::open(const QString &key)
{
    // Without the prefix the key is the id of a record, person or pet alike.
    if (!key.startsWith(familyMemberKey)) {
        navigation().push(this, Route::member(key));
        return;
    }
    // "member:u42" gives "u42". The members are read again rather than remembered from the last
    // refresh, so if this one has since left or been given a record, there is no match and nothing
    // opens.
    const QString account = key.mid(familyMemberKey.size());
    for (const MemberWithoutPage &member : membersWithoutPage(controller())) {
        if (member.userId == account) {
            // The name and the account are passed to the form as starting values. toStdString()
            // turns them into UTF-8 for the Json.
            openForm(this, context(),
                { .kind = u"person"_s,
                    .values = Json { { "title", member.name.toStdString() },
                        { "account", member.userId.toStdString() } } });
            return;
        }
    }
}

void FamilyTab::refresh()
{
    const OrvoController &source = controller();
    const QDateTime now = today();
    const QList<EntityPtr> persons = people(source);
    const QList<MemberWithoutPage> members = membersWithoutPage(source);
    // A copy, as it is sorted in place. The sort is stable, so pets with the same title keep the
    // order of the source.
    QList<EntityPtr> pets = source.list(u"pet"_s);
    // Plain character order: capitals before small letters.
    std::stable_sort(pets.begin(), pets.end(),
        [](const EntityPtr &a, const EntityPtr &b) { return titleText(*a) < titleText(*b); });
    // A member without a record counts as someone, so the hint shows only when all three lists are
    // empty.
    _hint->setVisible(persons.isEmpty() && members.isEmpty() && pets.isEmpty());

    const Domain &person = domainOf(u"person");
    QList<TileRow> rows;
    // Records come first and members without one after them, in the same list.
    for (const EntityPtr &record : persons) {
        rows.append({ .id = record->id(),
            .title = titleText(*record),
            .subtitle = personSummary(*record, now),
            .domain = person,
            .icon = u"person"_s,
            .mark = dueMark(source, *record, now) });
    }
    // For a reader these rows carry an empty key instead of a "member:" one, and their subtitle
    // leaves out the call to complete the record.
    const bool reader = source.roleIn(source.householdId()) == u"reader";
    for (const MemberWithoutPage &member : members) {
        rows.append({ .id = reader ? QString() : familyMemberKey.toString() + member.userId,
            .title = member.name,
            .subtitle = reader ? u"Membre du foyer"_s : u"Membre du foyer · Fiche à compléter"_s,
            .domain = person,
            .icon = u"person"_s });
    }
    // The rows are moved away here, so the next line counts those of the model instead.
    _people->setRows(std::move(rows));
    _people->setVisible(_people->rowsModel()->rowCount() > 0);

    // A moved-from list has no promised content; clear() makes it empty again before it is reused
    // for the pets.
    rows.clear();
    for (const EntityPtr &pet : pets) {
        rows.append({ .id = pet->id(),
            .title = titleText(*pet),
            .subtitle = petSummary(*pet, now),
            .domain = domainOf(u"pet"),
            .mark = dueMark(source, *pet, now) });
    }
    _pets->setRows(std::move(rows));
    // `pets` was not moved, so it can still be asked, unlike `rows`.
    _pets->setVisible(!pets.isEmpty());
}

} // namespace toravel
