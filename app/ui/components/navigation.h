#pragma once

#include "ui/components/route.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

// How a page moves the user elsewhere. Pages see only this; the workspace answers it.
// `from` is the page asking (any widget inside it): a page pushed from a page lands on the
// same stack, else on the current tab's.
class Navigation {
public:
    virtual ~Navigation() = default;

    // Shows the page the route names above `from`'s page.
    virtual void push(const QWidget *from, const Route &route) = 0;
    // The page the route names, built but not shown: for a page that shows another within
    // itself (the homes space, its only home). The caller owns it.
    virtual QWidget *pageFor(const Route &route) = 0;
    // Closes the page on top of `from`'s stack (`from`'s page, when it is shown); false at a
    // root page, which always stays.
    virtual bool pop(const QWidget *from) = 0;
    // Whether `from`'s page stands above another on its stack (its bar shows a back arrow).
    virtual bool canPop(const QWidget *from) const = 0;
    // The record's page, or its sheet for kinds without one; a record of another household
    // first makes that household current. `query` is the search that found it, if any.
    virtual void openRecord(const QString &id, const QString &query = {}) = 0;
    // The space's page alone on the Espaces tab.
    virtual void openSpace(const QString &name) = 0;
    // The home's page in the Maison space.
    virtual void openHome(const QString &homeId) = 0;
    // The Accueil tab brought back to its root page.
    virtual void openToday() = 0;
    // The Agenda tab brought back to its root page.
    virtual void openAgenda() = 0;
    virtual void openSettings(const QWidget *from) = 0;
    // Above everything, the workspace included (the set-up wizard, the entry form on narrow
    // windows); closed with pop.
    virtual void pushFullScreen(QWidget *page, Route route = {}) = 0;
    // The entry form over `from`'s page: a dialog on a wide window, else a page over the whole
    // window. A record of any kind but a household first needs a household ("Mon foyer" is
    // made when none is current). Gives the saved record, or none when the user left without
    // saving or the form went with its window.
    virtual QCoro::Task<std::optional<Entity>> openForm(QWidget *from, FormRequest request) = 0;
    // The set-up wizard over the whole window. Gives the id of the home described, or none
    // when it closed before the home existed.
    virtual QCoro::Task<std::optional<QString>> openSetup(QWidget *from, SetupOpening opening) = 0;
    // The controls that end the app bar of every tab root page.
    virtual QList<QWidget *> rootActions() = 0;
};

} // namespace toravel
