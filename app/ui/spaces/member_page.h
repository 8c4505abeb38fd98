#pragma once

#include "ui/components/record_page.h"

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QLabel;
QT_END_NAMESPACE

namespace toravel {

class ExpensesCard;
class InfoGrid;
class MeasuresSection;
class PageBody;
class RebuiltColumn;
class UpkeepSection;

// The page of one person or pet: its facts and notes, a person's measures, its care to come,
// its reminders, its health book, what it cost and its papers.
class MemberPage : public RecordPage {
    Q_OBJECT
public:
    MemberPage(PageContext context, QString id, QWidget *parent = nullptr);

    UpkeepSection *upkeep() const { return _upkeep; }
    MeasuresSection *measures() const { return _measures; }

protected:
    void refreshRecord(const Entity &record) override;

private:
    QAbstractButton *_edit;
    QAbstractButton *_remove;
    PageBody *_body;
    RebuiltColumn *_facts;
    MeasuresSection *_measures;
    UpkeepSection *_upkeep;
    RebuiltColumn *_book;
    ExpensesCard *_expenses;
    RebuiltColumn *_documents;
};

} // namespace toravel
