#pragma once

#include "core/entity.h"
#include "ui/components/record_page.h"

#include <QString>

namespace toravel {

class PageBody;
class RecordSource;
class RebuiltColumn;
class Todo;

namespace garden {

// The cares of the plant due at `today`, in the to-do list's order.
QList<Todo> dueCaresOf(const RecordSource &source, const Entity &plant, const QDateTime &today);

} // namespace garden

// One plant: its facts, its cares due now, its care calendar month by month and the cares
// noted in its history.
class PlantPage : public RecordPage {
    Q_OBJECT
public:
    PlantPage(PageContext context, QString plantId, QWidget *parent = nullptr);

    // The entry form of the plant (its calendar is chosen there).
    void editPlant();
    // The form of a care noted today on the plant.
    void noteCare();

protected:
    void refreshRecord(const Entity &plant) override;
    void refreshGone() override;
    void changeEvent(QEvent *event) override;

private:
    PageBody *_body;
    RebuiltColumn *_parts;
    QList<QWidget *> _actions;
};

} // namespace toravel
