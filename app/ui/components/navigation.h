#pragma once

#include <QList>
#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

// A destination a page names without knowing which page answers it: the route table of the
// shell builds the page. The names are spelled here only.
struct Route {
    QString name; // empty for a page pushed as it is
    QString argument;

    static Route settings() { return { QStringLiteral("settings"), {} }; }
    // The emergency sheet of a home; of the first home when none is named.
    static Route emergency(const QString &homeId = {})
    {
        return { QStringLiteral("emergency"), homeId };
    }
    // The page of one space, by its name ("Maison", "Notes", …).
    static Route space(const QString &name) { return { QStringLiteral("space"), name }; }
    static Route home(const QString &homeId) { return { QStringLiteral("home"), homeId }; }
    static Route record(const QString &id) { return { QStringLiteral("record"), id }; }
    // The search of every household.
    static Route search() { return { QStringLiteral("search"), {} }; }
    // The electrical panel page of a home, of a panel, or of the panel holding a module, with
    // the search that found it after a line break (ids hold none).
    static Route panel(const QString &id, const QString &query = {})
    {
        return { QStringLiteral("panel"), query.isEmpty() ? id : id + u'\n' + query };
    }
    // The editor of a stored note, and of a new one in "text" or "list" mode.
    static Route note(const QString &id) { return { QStringLiteral("note"), id }; }
    static Route newNote(const QString &mode) { return { QStringLiteral("newNote"), mode }; }
    // What was spent by year: the household's (empty id) or one record's.
    static Route expenses(const QString &placeId)
    {
        return { QStringLiteral("expenses"), placeId };
    }
    // The page of a person or a pet.
    static Route member(const QString &id) { return { QStringLiteral("member"), id }; }
    // The logbook of a vehicle.
    static Route vehicle(const QString &id) { return { QStringLiteral("vehicle"), id }; }
    // The water side of a home: of the home, or revealing a plumbing point or manifold, with
    // the search that found it when there is one (after a line break).
    static Route plumbing(const QString &id, const QString &query = {})
    {
        return { QStringLiteral("plumbing"),
            query.isEmpty() ? id : id + QLatin1Char('\n') + query };
    }
    // The page of one meter.
    static Route meter(const QString &id) { return { QStringLiteral("meter"), id }; }
    // A home's equipment, works projects and garden, and the page of one plant.
    static Route equipment(const QString &homeId)
    {
        return { QStringLiteral("equipment"), homeId };
    }
    static Route projects(const QString &homeId) { return { QStringLiteral("projects"), homeId }; }
    static Route garden(const QString &homeId) { return { QStringLiteral("garden"), homeId }; }
    static Route plant(const QString &id) { return { QStringLiteral("plant"), id }; }
    // The root page of a tab, 0 to 3.
    static Route tab(int index) { return { QStringLiteral("tab"), QString::number(index) }; }

    friend bool operator==(const Route &, const Route &) = default;
};

// How a page moves the user elsewhere. Pages see only this; the workspace answers it.
// `from` is the page asking (any widget inside it): a page pushed from a page lands on the
// same stack, else on the current tab's.
class Navigation {
public:
    virtual ~Navigation() = default;

    // Shows `page` above `from`'s page; the stack owns it.
    virtual void push(const QWidget *from, QWidget *page, Route route = {}) = 0;
    // Shows the page the route names above `from`'s page.
    virtual void push(const QWidget *from, const Route &route) = 0;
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
    // The controls that end the app bar of every tab root page.
    virtual QList<QWidget *> rootActions() = 0;
};

} // namespace toravel
