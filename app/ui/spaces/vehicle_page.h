#pragma once

#include "ui/components/record_page.h"

QT_BEGIN_NAMESPACE
class QAbstractButton;
QT_END_NAMESPACE

namespace toravel {

class ExpensesCard;
class PageBody;
class RebuiltColumn;
class UpkeepSection;

// The logbook of one vehicle: its facts, its upkeep to come, its deadlines (the next
// roadworthiness test and its reminders), its maintenance log, what it cost and its papers.
class VehiclePage : public RecordPage {
    Q_OBJECT
public:
    VehiclePage(PageContext context, QString id, QWidget *parent = nullptr);

    UpkeepSection *upkeep() const { return _upkeep; }

protected:
    void refreshRecord(const Entity &record) override;

private:
    PageBody *_body;
    RebuiltColumn *_facts;
    UpkeepSection *_upkeep;
    RebuiltColumn *_log;
    ExpensesCard *_expenses;
    RebuiltColumn *_documents;
};

} // namespace toravel
