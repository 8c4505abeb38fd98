#pragma once

// What a page is built from in a benchmark: the account, a navigation that leads nowhere (the
// measure builds the page only) and a fixed clock.

#include "data/orvo_controller.h"
#include "ui/components/navigation.h"
#include "ui/components/page.h"

#include <QDateTime>
#include <QWidget>

namespace toravel::bench {

class NoNavigation final : public Navigation {
public:
    void push(const QWidget *, const Route &) override { }
    QWidget *pageFor(const Route &) override { return nullptr; }
    bool pop(const QWidget *) override { return false; }
    bool canPop(const QWidget *) const override { return false; }
    void openRecord(const QString &, const QString &) override { }
    void openSpace(const QString &) override { }
    void openHome(const QString &) override { }
    void openToday() override { }
    void openAgenda() override { }
    void openSettings(const QWidget *) override { }
    void pushFullScreen(QWidget *page, Route) override { delete page; }
    QCoro::Task<std::optional<Entity>> openForm(QWidget *, FormRequest) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> openSetup(QWidget *, SetupOpening) override
    {
        co_return std::nullopt;
    }
    QList<QWidget *> rootActions() override { return {}; }
};

inline PageContext pageContext(OrvoController &account, QDateTime now)
{
    static NoNavigation navigation;
    PageContext page(account);
    page.navigation = &navigation;
    page.clock = [now] { return now; };
    return page;
}

} // namespace toravel::bench
