#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QString>

namespace toravel {

class PageBody;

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
    PageBody *_body;
    QWidget *_content = nullptr;
};

} // namespace toravel
