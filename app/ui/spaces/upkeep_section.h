#pragma once

#include "core/entity.h"
#include "core/json.h"
#include "data/orvo_controller.h"
#include "ui/components/page_section.h"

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
// due, to edit, remove or tick; the ticked ones are recorded as done in one intervention. Each
// refresh shows the owner as stored then; the ticks stay.
class UpkeepSection : public QWidget, public PageSection {
    Q_OBJECT
public:
    UpkeepSection(PageContext context, QString ownerId, QWidget *parent = nullptr);

    void refresh() override;
    const QSet<QString> &selected() const { return _selected; }
    void setTicked(const QString &id, bool ticked);
    SectionCard *card() const;

private:
    void edit(std::optional<Json> item);
    void remove(const QString &id);
    void recordTicked();

    QString _ownerId;
    EntityPtr _owner; // as shown
    QSet<QString> _selected;
    QVBoxLayout *_column;
};

} // namespace toravel
