#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QString>

namespace toravel {

class PageBody;
class TileList;

// "36 ans · A+ · Allergies : Pénicilline": a person in one line.
QString personSummary(const Entity &person, const QDateTime &today);
// "Chien · Border collie · 4 ans": a pet in one line.
QString petSummary(const Entity &pet, const QDateTime &today);

// The page of the "Famille" space: the people of the household (the members without a record
// of their own included) and its pets, each with the first of its care falling due.
class FamilyTab : public Page {
    Q_OBJECT
public:
    explicit FamilyTab(PageContext context, QWidget *parent = nullptr);

protected:
    void refresh() override;

private:
    // Opens the page of a row's record, or the form of a member without one.
    void open(const QString &key);

    PageBody *_body;
    QWidget *_hint; // when the household has no one yet
    TileList *_people; // the people, then the members without a record of their own
    TileList *_pets;
};

} // namespace toravel
