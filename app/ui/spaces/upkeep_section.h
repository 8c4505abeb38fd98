#pragma once

#include "core/entity.h"
#include "core/json.h"
#include "data/orvo_controller.h"
#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class SectionCard;

namespace upkeep {

// Takes the item off the owner's list as stored now, so that a second quick removal or a
// change synced meanwhile is never undone; nothing when the owner or the item is gone.
QCoro::Task<> removeItem(RecordSource &source, QString ownerId, QString itemId);

} // namespace upkeep

// The things to do for an owner (a home, a vehicle, a person, a pet): each with when it falls
// due, to edit, remove or tick; the ticked ones are recorded as done in one intervention. Its
// page shows it again with the owner as found at each refresh; the ticks stay.
class UpkeepSection : public QWidget {
    Q_OBJECT
public:
    explicit UpkeepSection(PageContext context, QWidget *parent = nullptr);

    void show(const Entity &owner);
    const QSet<QString> &selected() const { return _selected; }
    void setTicked(const QString &id, bool ticked);
    SectionCard *card() const { return _card; }

private:
    void rebuild();
    void edit(std::optional<Json> item);
    void remove(const QString &id);
    void recordTicked();

    PageContext _context;
    EntityPtr _owner;
    QSet<QString> _selected;
    QVBoxLayout *_column;
    SectionCard *_card = nullptr;
};

} // namespace toravel
