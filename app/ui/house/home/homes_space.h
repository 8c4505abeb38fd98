#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QPointer>

QT_BEGIN_NAMESPACE
class QStackedLayout;
QT_END_NAMESPACE

namespace toravel {

class AppBar;
class HousePage;
class PageBody;

// The page of the homes space: the household's homes, each opening its house page, or that
// page itself when the household has exactly one home. It follows the list of homes: from two
// homes to one it becomes that home's page, from one to none the invitation to add one.
class HousesTab : public Page {
    Q_OBJECT
public:
    explicit HousesTab(PageContext context, QWidget *parent = nullptr);

    // The house page shown as the whole space; null while the homes are listed.
    HousePage *housePage() const { return _house; }
    AppBar *bar() const { return _bar; }

protected:
    void refresh() override;

private:
    void showList(const QList<EntityPtr> &homes);
    void addHome();

    QStackedLayout *_stack;
    QWidget *_list;
    AppBar *_bar;
    PageBody *_body;
    QPointer<QWidget> _content;
    QPointer<HousePage> _house;
};

} // namespace toravel
