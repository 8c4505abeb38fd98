#pragma once

#include "ui/components/page_section.h"
#include "ui/components/section.h"

namespace toravel {

class OrvoController;
class RebuiltColumn;

// "Synchronisation": where the account's changes stand, the way to send them now or to sign in
// again, the operations that need the user and the document uploads that failed. Rebuilt
// from the controller at each refresh; the page acts on its signals.
class SyncSection : public Section, public PageSection {
    Q_OBJECT
public:
    explicit SyncSection(PageContext context, QWidget *parent = nullptr);

    void refresh() override;

    // The line that says where the changes stand.
    static QString stateText(const OrvoController &controller);

Q_SIGNALS:
    void syncNow();
    void signInAgain();
    void keepMine(const QString &id);
    void keepServer(const QString &id);
    void correct(const QString &id);
    void drop(const QString &id);

private:
    RebuiltColumn *_rows;
};

} // namespace toravel
