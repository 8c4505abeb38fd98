/*
 * Presents the works projects of a home in two places: a card on the house page and a full page
 * grouped by stage. Both read them through projectsOf and draw them with ProjectTile, whose texts
 * and pill rest on the functions of the projects namespace. Whatever depends on the stage asks
 * stageOf, so counting, colouring and grouping agree on it. Opening a sheet and adding a project
 * need just a widget and a page context, which lets the card and the page share them.
 */
#include "ui/house/equipment/projects_page.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/queries.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "ui/components/app_bar.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/fab.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/rebuilt_column.h"
#include "ui/forms/entity_form.h"
#include "ui/forms/form_inputs.h"
#include "ui/records/record_sheet.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

namespace projects {

namespace {

// The house page lists this many open projects.
constexpr qsizetype listedOpen = 5;

void showSheet(QWidget *from, const PageContext &context, const EntityPtr &project)
{
    records::openSheet(PagePart(*from, context), project);
}

// Starts the form without waiting for it, in a coroutine that owns copies of the context and the
// home's id. The widget is only watched: if it is destroyed before the coroutine runs, no form
// opens. The saved record that addProject returns is not used here.
void startAdding(QWidget *from, const PageContext &context, const QString &homeId)
{
    components::launch(from, [from = QPointer<QWidget>(from), context, homeId]() -> QCoro::Task<> {
        if (!from)
            co_return;
        auto adding = addProject(from, context, homeId);
        co_await adding;
    });
}

} // namespace

// An empty stage, or one the label table lacks, becomes "idea", so such a project counts as open
// and joins the group of ideas.
QString stageOf(const Entity &project)
{
    const QString stage = project.text("stage");
    return stageLabels().contains(stage) ? stage : u"idea"_s;
}

bool isOpen(const Entity &project)
{
    return stageOf(project) != u"done";
}

QString subtitleOf(const Entity &project)
{
    QString when;
    const QString finished = project.text("finished");
    const QString planned = project.text("date");
    // The finishing date counts only once the project is done. A done project without one falls
    // through to its planned date, and with neither date this part stays empty.
    if (stageOf(project) == u"done" && !finished.isEmpty())
        when = u"terminés le "_s + format::shortDate(finished);
    else if (!planned.isEmpty())
        when = u"prévus pour "_s + format::shortDate(planned);
    const QString budget = project.text("budget");
    return format::joined({ project.text("location"), when,
        budget.isEmpty() ? QString() : format::amount(budget), project.text("contractor") });
}

// Counts and adds up in one pass, finished projects adding nothing to the budget. Open projects of
// 1200 and 800 with one finished give 2 open, 2000 planned and 3 - 2 = 1 finished. The budget is
// left out unless the sum is above 0, and the finished ones when there are none, while the open
// count is given even at 0.
QString summaryOf(const QList<EntityPtr> &projects)
{
    if (projects.isEmpty())
        return u"Rénovation, aménagement, réparations à prévoir…"_s;
    qsizetype open = 0;
    double budget = 0;
    for (const EntityPtr &project : projects) {
        if (!isOpen(*project))
            continue;
        ++open;
        // A budget that is no number shows on its row and is left out of the sum.
        if (const std::optional<double> value = decimalNumber(project->text("budget")))
            budget += *value;
    }
    const qsizetype done = projects.size() - open;
    QStringList parts { format::counted(open, u"projet en cours"_s, u"projets en cours"_s) };
    if (budget > 0)
        parts.append(format::amount(realText(budget)) + u" prévus"_s);
    if (done > 0)
        parts.append(u"%1 terminés"_s.arg(done));
    return parts.join(u" · "_s);
}

// Groups come in the order in which their stages first appear, and projects keep their order
// within them: the stages idea, done, idea give idea with two projects, then done with one. The
// order of the page's headings thus follows the list passed in.
QList<StageGroup> byStage(const QList<EntityPtr> &projects)
{
    QList<StageGroup> groups;
    for (const EntityPtr &project : projects) {
        const QString stage = stageOf(*project);
        auto group = std::find_if(groups.begin(), groups.end(),
            [&](const StageGroup &candidate) { return candidate.stage == stage; });
        if (group == groups.end())
            groups.append(StageGroup { stage, { project } });
        else
            group->projects.append(project);
    }
    return groups;
}

// The context and the id are taken by value, because a coroutine's reference parameters could
// dangle while the form is open. The widget is a bare pointer and is used only before the wait.
QCoro::Task<std::optional<Entity>> addProject(QWidget *from, PageContext context, QString homeId)
{
    auto adding = context.navigation->openForm(from,
        { .kind = u"project"_s,
            .values = Json { { "homeId", homeId.toStdString() }, { "stage", "idea" } } });
    std::optional<Entity> saved = co_await adding;
    co_return saved;
}

} // namespace projects

namespace {

// Called while the tile's base is still to be built, so it works from the page and the project
// alone. The pill gets the colours of the palette in force now and needs a new tile to change
// them. The tap holds a reference to the page, which must outlive the tile.
ItemTile::Fields tileFields(Page &page, const EntityPtr &project)
{
    const Palette &palette = currentPalette();
    const Domain &domain = domainOf(u"project");
    const bool done = !projects::isOpen(*project);
    auto *pill = new Pill({ .text = stageLabels().label(projects::stageOf(*project)),
        .color = done ? palette.color(palette.muted) : domain.colorIn(palette),
        .background = done ? palette.color(palette.background) : domain.tintIn(palette) });
    pill->setObjectName(u"stagePill"_s);
    return { .title = titleText(*project),
        .subtitle = projects::subtitleOf(*project),
        .domain = domain,
        .icon = done ? u"check"_s : QString(),
        .trailing = pill,
        .onTap = [&page, project] { projects::showSheet(&page, page.context(), project); } };
}

} // namespace

ProjectTile::ProjectTile(Page &page, const EntityPtr &project, QWidget *parent)
    : ItemTile(tileFields(page, project), parent)
{
    setObjectName(u"projectRow"_s);
    setProperty("recordId", project->id());
}

// Lists the first open projects in the order they come: of seven, five get a row, while the
// summary counts all seven. The card leads to the full page as soon as the home has a project;
// when all are finished it has no rows but can still be tapped.
QWidget *projectsSection(Page &page, const QString &homeId)
{
    const QList<EntityPtr> all = projectsOf(page.controller(), homeId);
    SectionCard::Fields card;
    card.domain = domainOf(u"project");
    card.title = u"Travaux"_s;
    card.subtitle = projects::summaryOf(all);
    if (!all.isEmpty()) {
        card.onTap = [&page, homeId] { page.navigation().push(&page, Route::projects(homeId)); };
        QList<EntityPtr> open;
        for (const EntityPtr &project : all) {
            if (projects::isOpen(*project) && open.size() < projects::listedOpen)
                open.append(project);
        }
        if (!open.isEmpty()) {
            auto *rows = new QWidget;
            QVBoxLayout *column = makeColumn(rows);
            for (const EntityPtr &project : open)
                column->addWidget(new ProjectTile(page, project));
            card.child = rows;
        }
    }
    QPushButton *add = makeButton(u"Ajouter des travaux"_s, ButtonStyle::outlined, u"addProject"_s);
    add->setIcon(icon(u"add"));
    // With the page as its context, the connection ends when the page is destroyed, so the handler
    // cannot run with a dangling reference to it.
    QObject::connect(add, &QPushButton::clicked, &page,
        [&page, homeId] { projects::startAdding(&page, page.context(), homeId); });
    card.chips = { add };
    auto *made = new SectionCard(std::move(card));
    made->setObjectName(u"projectsCard"_s);
    return made;
}

ProjectsPage::ProjectsPage(PageContext context, QString homeId, QWidget *parent)
    : Page(std::move(context), parent)
    , _homeId(std::move(homeId))
{
    setObjectName(u"projectsPage"_s);
    QVBoxLayout *column = makeColumn(this);
    column->addWidget(new AppBar(u"Travaux"_s, this));
    _body = new PageBody(980, this);
    column->addWidget(_body, 1);
    _groups = new RebuiltColumn(gap::small);
    _body->addWidget(_groups);
    auto *fab = new ExtendedFab(u"add"_s, u"Ajouter des travaux"_s, this);
    fab->setObjectName(u"projectsFab"_s);
    connect(fab, &QAbstractButton::clicked, this, [this] { addProject(); });
}

void ProjectsPage::changeEvent(QEvent *event)
{
    // The stage pills take their colours from the palette in force.
    if (event->type() == QEvent::PaletteChange)
        requestRefresh();
    // Passed on whatever the type, as the base has its own work to do on a change.
    Page::changeEvent(event);
}

void ProjectsPage::showProject(const EntityPtr &project)
{
    projects::showSheet(this, context(), project);
}

void ProjectsPage::addProject()
{
    projects::startAdding(this, context(), _homeId);
}

void ProjectsPage::refresh()
{
    const QList<EntityPtr> all = projectsOf(controller(), _homeId);
    // Headings, cards and tiles are made anew on each refresh, so a moved stage, a new count or a
    // new palette needs no update in place.
    _groups->rebuild([&](QWidget &parent, QVBoxLayout &column) {
        if (all.isEmpty()) {
            auto *hint = new EmptyHint(frenchSpacing(u"Notez les travaux envisagés : devis, "
                                                     u"budget, artisan et date prévue au même "
                                                     u"endroit."_s),
                {}, {}, &parent);
            hint->setObjectName(u"projectsHint"_s);
            column.addWidget(hint);
            return;
        }
        // The loop keeps the returned list alive until it ends, so the references into it hold. No
        // heading can stand over an empty card, since byStage makes a group only when it has a
        // project to put there.
        for (const projects::StageGroup &group : projects::byStage(all)) {
            QLabel *heading = plainLabel(
                u"%1 (%2)"_s.arg(stageLabels().label(group.stage)).arg(group.projects.size()),
                TextStyle::titleMedium, &parent);
            heading->setObjectName(u"stageHeading"_s);
            heading->setContentsMargins(gap::tiny, gap::small, 0, 0);
            column.addWidget(heading);
            auto *card = new QFrame(&parent);
            card->setObjectName(u"stageCard"_s);
            card->setProperty("card", true);
            QVBoxLayout *rows = makeColumn(card);
            rows->setContentsMargins(gap::tiny, gap::tiny, gap::tiny, gap::tiny);
            for (const EntityPtr &project : group.projects)
                rows->addWidget(new ProjectTile(*this, project, card));
            column.addWidget(card);
        }
    });
}

} // namespace toravel
