#pragma once

#include "ui/components/record_page.h"

namespace toravel {

// The page of a record whose screen is still to come: the record's title, kept up to date,
// and the sentence of a record gone. A root page ends its bar with the workspace's actions.
class RecordPlaceholder : public RecordPage {
    Q_OBJECT
public:
    RecordPlaceholder(PageContext context, const QString &recordId, bool root = false,
        QString goneSentence = goneText(), QWidget *parent = nullptr);

protected:
    void refreshRecord(const Entity &record) override;
};

} // namespace toravel
