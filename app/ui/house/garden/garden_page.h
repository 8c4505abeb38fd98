#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QList>
#include <QString>

namespace toravel {

class PageBody;
class RebuiltColumn;
class RecordSource;
class Todo;

namespace garden {

// The home's plants by title, in plain code-unit order.
QList<EntityPtr> plantsOf(const RecordSource &source, const QString &homeId);
// The plant cares due at `today` for the home's plants, in the to-do list's order.
QList<Todo> dueCares(const RecordSource &source, const QString &homeId, const QDateTime &today);
// The row of one plant: where it grows and each care with its months.
QString plantLine(const Entity &plant);

} // namespace garden

// The garden of one home: the cares due this month, the year calendar of every plant with its
// legend, and the plants, each opening its page.
class GardenPage : public Page {
    Q_OBJECT
public:
    GardenPage(PageContext context, QString homeId, QWidget *parent = nullptr);

    const QString &homeId() const { return _homeId; }

protected:
    void refresh() override;
    void changeEvent(QEvent *event) override;

private:
    void addPlant();

    QString _homeId;
    PageBody *_body;
    RebuiltColumn *_content;
};

} // namespace toravel
