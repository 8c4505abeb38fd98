#pragma once

#include "core/entity.h"
#include "ui/components/page.h"
#include "ui/components/tiles.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace toravel {

class OrvoController;
class PageBody;
class RecordSource;
class RebuiltColumn;

namespace projects {

// The stage a project is at: its "stage" when the table knows it, else "idea".
QString stageOf(const Entity &project);
bool isOpen(const Entity &project);
// The row's subtitle: place, finishing or planned date, budget, contractor.
QString subtitleOf(const Entity &project);
// The house page card's subtitle: open projects, their planned budget, the finished ones.
QString summaryOf(const QList<EntityPtr> &projects);

// One stage and its projects, in the order the home's projects come.
struct StageGroup {
    QString stage;
    QList<EntityPtr> projects;
};
QList<StageGroup> byStage(const QList<EntityPtr> &projects);

// The entry form of a new project of the home, at its first stage; the record saved, if any.
QCoro::Task<std::optional<Entity>> addProject(QWidget *from, PageContext context, QString homeId);

} // namespace projects

// The row of one works project: where, when, how much and by whom, with its stage; a tap opens
// its sheet, where the stage moves.
class ProjectTile : public ItemTile {
    Q_OBJECT
public:
    ProjectTile(Page &page, const EntityPtr &project, QWidget *parent = nullptr);
};

// The house page's card of the home's works: a summary and the first open projects.
QWidget *projectsSection(Page &page, const QString &homeId);

// Every works project of one home, grouped by stage, the ones under way first.
class ProjectsPage : public Page {
    Q_OBJECT
public:
    ProjectsPage(PageContext context, QString homeId, QWidget *parent = nullptr);

    const QString &homeId() const { return _homeId; }
    // Opens the sheet of a project (its stage chips move it on).
    void showProject(const EntityPtr &project);
    void addProject();

protected:
    void refresh() override;
    void changeEvent(QEvent *event) override;

private:
    QString _homeId;
    PageBody *_body;
    RebuiltColumn *_groups;
};

} // namespace toravel
