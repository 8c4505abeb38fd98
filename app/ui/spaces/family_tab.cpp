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
#include "ui/components/tiles.h"
#include "ui/spaces/section_rows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

QString ageOf(const Entity &record, const QDateTime &today)
{
    const QString born = record.text("born");
    return born.isEmpty() ? QString() : format::age(born, today);
}

// The label of the first care of the record falling due, if any.
QWidget *dueMark(const RecordSource &source, const Entity &record, const QDateTime &today)
{
    for (const Json &item : upkeepOf(record)) {
        if (!upkeepDue(source, record, item, today))
            continue;
        const Domain &domain = domainOf(record.kind());
        const Palette &palette = currentPalette();
        auto *pill = new Pill({ dataText(item, "label"), domain.colorIn(palette),
            domain.tintIn(palette), {}, false });
        pill->setObjectName(u"dueMark"_s);
        return pill;
    }
    return nullptr;
}

QFrame *cardOf(QWidget *row)
{
    auto *frame = new QFrame;
    frame->setProperty("card", true);
    auto *column = makeColumn(frame);
    column->setContentsMargins(gap::tiny, gap::tiny, gap::tiny, gap::tiny);
    column->addWidget(row);
    return frame;
}

} // namespace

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
}

void FamilyTab::refresh()
{
    const OrvoController &source = controller();
    const QDateTime now = today();
    const QList<EntityPtr> persons = people(source);
    const QList<MemberWithoutPage> members = membersWithoutPage(source);
    QList<EntityPtr> pets = source.list(u"pet"_s);
    // Plain character order: capitals before small letters.
    std::stable_sort(pets.begin(), pets.end(),
        [](const EntityPtr &a, const EntityPtr &b) { return titleText(*a) < titleText(*b); });

    auto *content = new QWidget;
    auto *column = makeColumn(content, gap::medium);
    if (persons.isEmpty() && members.isEmpty() && pets.isEmpty()) {
        auto *hint = new QFrame(content);
        hint->setObjectName(u"familyHint"_s);
        hint->setProperty("card", true);
        auto *inside = makeColumn(hint);
        inside->setContentsMargins(gap::large, gap::large, gap::large, gap::large);
        auto *text = plainLabel(u"Une fiche par personne du foyer, enfants compris, et par "
                                u"animal : santé, vaccins, soignants, papiers, taille et poids au "
                                u"même endroit."_s,
            TextStyle::bodyMedium, hint);
        text->setProperty("textStyle", u"muted"_s);
        text->setWordWrap(true);
        inside->addWidget(text);
        column->addWidget(hint);
    }
    const auto heading = [&](const QString &title, const QString &action, const QString &name,
                             const QString &kind) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(gap::tiny, gap::small, 0, 0);
        row->addWidget(plainLabel(title, TextStyle::titleMedium, content), 1);
        QPushButton *add = makeButton(action, ButtonStyle::text, name, content);
        add->setIcon(icon(u"add"_s, currentPalette().color(currentPalette().primary)));
        connect(add, &QPushButton::clicked, this,
            [this, kind] { spaces::openForm(this, context(), kind, Json::object()); });
        row->addWidget(add);
        column->addLayout(row);
    };
    const auto open = [this](const QString &id) {
        return [this, id] { navigation().push(this, Route::member(id)); };
    };

    heading(u"Personnes"_s, u"Ajouter une personne"_s, u"addPerson"_s, u"person"_s);
    for (const EntityPtr &person : persons) {
        ItemTile::Fields fields;
        fields.title = titleText(*person);
        fields.subtitle = personSummary(*person, now);
        fields.domain = domainOf(u"person");
        fields.icon = u"person"_s;
        fields.trailing = dueMark(source, *person, now);
        fields.onTap = open(person->id());
        auto *tile = new ItemTile(std::move(fields));
        tile->setObjectName(u"personRow"_s);
        column->addWidget(cardOf(tile));
    }
    const bool reader = source.roleIn(source.householdId()) == u"reader";
    for (const MemberWithoutPage &member : members) {
        ItemTile::Fields fields;
        fields.title = member.name;
        fields.subtitle = reader ? u"Membre du foyer"_s : u"Membre du foyer · Fiche à compléter"_s;
        fields.domain = domainOf(u"person");
        fields.icon = u"person"_s;
        if (!reader) {
            fields.onTap = [this, member] {
                spaces::openForm(this, context(), u"person"_s,
                    Json { { "title", member.name.toStdString() },
                        { "account", member.userId.toStdString() } });
            };
        }
        auto *tile = new ItemTile(std::move(fields));
        tile->setObjectName(u"memberRow"_s);
        column->addWidget(cardOf(tile));
    }
    heading(u"Animaux"_s, u"Ajouter un animal"_s, u"addPet"_s, u"pet"_s);
    for (const EntityPtr &pet : pets) {
        ItemTile::Fields fields;
        fields.title = titleText(*pet);
        fields.subtitle = petSummary(*pet, now);
        fields.domain = domainOf(u"pet");
        fields.trailing = dueMark(source, *pet, now);
        fields.onTap = open(pet->id());
        auto *tile = new ItemTile(std::move(fields));
        tile->setObjectName(u"petRow"_s);
        column->addWidget(cardOf(tile));
    }
    delete _content;
    _content = content;
    _body->addWidget(_content);
}

} // namespace toravel
