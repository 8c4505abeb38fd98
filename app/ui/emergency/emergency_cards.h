#pragma once

#include "core/emergency.h"
#include "core/entity.h"
#include "design.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QBoxLayout;
QT_END_NAMESPACE

// The cards of the emergency page, each built from what it is given. An action left empty
// is one the user may not take: the cards of a home the user only reads offer no editing.
namespace toravel::emergency {

struct CardActions {
    std::function<void()> addWaterValve;
    std::function<void()> editSheet;
    std::function<void(std::optional<Json> contact)> editContact;
    std::function<void(const QString &number)> dial;
    std::function<void(const EntityPtr &record)> showRecord;
    std::function<void()> exportSheet;
    std::function<void()> invite;
};

// The identities of the cards that are the page's own: "Gaz", "Consignes", "Contacts" and
// "Urgence".
const Domain &identity(QStringView label);

// The water, electricity and gas cards: side by side in equal columns when there is room,
// else one under the other.
class CutGrid : public QWidget {
    Q_OBJECT
public:
    CutGrid(const EmergencySheet &sheet, const CardActions &actions, QWidget *parent = nullptr);
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *_row;
};

QWidget *contactsCard(const QList<Json> &contacts, const CardActions &actions);
// Absent when there is nothing to show and nothing the user may add.
QWidget *instructionsCard(const QString &instructions, const CardActions &actions);
QWidget *peopleCard(const QList<EntityPtr> &people, const CardActions &actions);
QWidget *petsCard(const QList<EntityPtr> &pets, const CardActions &actions);
QWidget *purposeCard(const CardActions &actions);

} // namespace toravel::emergency
