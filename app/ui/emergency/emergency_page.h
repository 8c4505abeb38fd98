#pragma once

#include "core/emergency.h"
#include "core/entity.h"
#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace toravel {

class AppBar;
class PageBody;
class Slices;
class RecordSource;
class UrlOpener;

// The emergency sheet of one home of the household, laid out for whoever minds the house:
// where to cut water, electricity and gas, the numbers to call, the useful contacts, the
// instructions, the people and pets. It reads the sheet afresh at every refresh and starts
// the editing and the PDF export; a tap on a number dials it.
class EmergencyPage : public Page {
    Q_OBJECT
public:
    // `homeId` names the home shown first; the first home when it names none.
    // The contacts built at first, and then as the user scrolls to them.
    static constexpr qsizetype contactsAtOnce = 50;

    EmergencyPage(PageContext context, std::optional<QString> homeId, QWidget *parent = nullptr);

    // The homes of the current household in the page's order: main homes before second
    // homes, then by title in plain character order.
    static QList<EntityPtr> homesInOrder(const RecordSource &source);

    // The home shown now: the one chosen while it still exists, else the first one.
    EntityPtr shownHome() const;
    // Shows another home of the household.
    void chooseHome(const QString &homeId);
    // The sheet of the last refresh; none without a home.
    const std::optional<EmergencySheet> &sheet() const { return _sheet; }

    // The actions of the bar and of the cards.
    void exportSheet();
    void editSheet();
    void editContact(std::optional<Json> contact);
    void dial(const QString &number);

protected:
    void refresh() override;
    void changeEvent(QEvent *event) override;

private:
    void replaceContent(QWidget *content);

    std::optional<QString> _homeId;
    std::optional<EmergencySheet> _sheet;
    // A home from another device may list thousands of contacts.
    Slices *_contacts;
    AppBar *_bar;
    QWidget *_print;
    QWidget *_edit;
    PageBody *_body;
    QPointer<QWidget> _content;
};

// Dials `number` through a "tel:" address (its spaces removed); when nothing on this machine
// can, copies it as written to the clipboard and says so. A failure of the link service is
// shown as the window's message. Nothing shows once `context` has gone.
QCoro::Task<> call(QWidget *context, std::shared_ptr<UrlOpener> opener, QString number);

} // namespace toravel
