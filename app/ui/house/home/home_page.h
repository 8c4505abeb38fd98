#pragma once

#include "core/entity.h"
#include "core/json.h"
#include "ui/components/record_page.h"
#include "ui/components/section_column.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace toravel {

class ExpensesCard;
class MenuButton;
class PageBody;
class UpkeepSection;

// The dashboard of one home: everything documented for it, card by card, each leading to its
// own page, form or sheet. It only reads; every change goes through what it opens. As the
// whole homes space (`root`), it keeps the workspace's actions in its bar and stays in place
// when the home is removed.
class HousePage : public RecordPage {
    Q_OBJECT
public:
    HousePage(PageContext context, QString homeId, bool root, QWidget *parent = nullptr);

    bool root() const { return _root; }
    MenuButton *menu() const { return _menu; }
    const QString &homeId() const { return recordId(); }

    // What the cards open.
    // The electrical panel page of the home: on that panel (the first when none), with a
    // search typed on this page.
    void openPanel(std::optional<QString> panelId, std::optional<QString> query = std::nullopt);
    // Asks for a new panel of the home, then shows it on its page.
    void describePanel();
    // The entry form of a new record of the home, with those values.
    void addRecord(const QString &kind, Json values);
    // The record's page, or its sheet for the kinds without one.
    void openRecord(const EntityPtr &record);
    // The record's sheet, even for the kinds that have a page.
    void showSheet(const EntityPtr &record);
    // The wizard's equipment step alone.
    void addEquipment();

protected:
    void refreshRecord(const Entity &home) override;
    void refreshGone() override;
    void changeEvent(QEvent *event) override;

private:
    void fillMenu(const Entity &home);
    void startSetup(std::optional<QString> homeId);
    QCoro::Task<> removeHome(Entity home);
    void replaceContent(QWidget *content);
    void placeRest();

    bool _root;
    MenuButton *_menu;
    // Kept from one refresh to the next, so that the ticked items and the chosen month stay.
    // Guarded: a page whose home is gone drops its content, these with it.
    QPointer<UpkeepSection> _upkeep;
    QPointer<ExpensesCard> _expenses;
    PageBody *_body;
    QPointer<QWidget> _content;
    // The cards shown, each with what it was built from, and what every card hangs on.
    std::unique_ptr<SectionColumn> _sections;
    SectionKey _shown;
    // The cards below what the window shows, placed on the turn after the page is painted.
    struct Later {
        int slot;
        // What it is built from, worked out as it is placed.
        std::function<SectionKey()> key;
        std::function<QWidget *()> build;
        std::function<void()> update;
    };
    std::vector<Later> _later;
    QTimer _rest;
};

} // namespace toravel
