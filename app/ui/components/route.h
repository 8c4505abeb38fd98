#pragma once

#include "core/documents.h"
#include "core/entity.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace toravel {

class OrvoController;

// What the entry form is opened for.
struct FormRequest {
    QString kind;
    EntityPtr entity; // the record edited; null for a new one
    Json values = Json::object(); // the context and values given to the draft
    // Replaces the saving: given the record to save, the write the form runs in place of its
    // own; nothing else is saved.
    std::function<std::function<QCoro::Task<void>(OrvoController &)>(Entity)> onSave;
    std::optional<documents::DocumentFile> file; // a document's file already chosen
};

// Where the set-up wizard starts: a new home without `homeId`, else that home at `step` (its
// first step not done when none), alone when `only` is set.
struct SetupOpening {
    std::optional<QString> homeId;
    std::optional<QString> step;
    bool only = false;
};

namespace route_arguments {
template <typename T, typename Variant> inline constexpr bool alternativeOf = false;
template <typename T, typename... Ts>
inline constexpr bool alternativeOf<T, std::variant<Ts...>> = (std::is_same_v<T, Ts> || ...);
} // namespace route_arguments

// A destination a page names without knowing which page answers it: the route table of the
// shell builds the page from the route's arguments.
class Route {
public:
    // The root page of a tab, 0 to 3.
    struct Tab {
        int index = 0;
    };
    struct Settings { };
    // The search of every household.
    struct Search { };
    // The emergency sheet of a home; of the first home when none is named.
    struct Emergency {
        std::optional<QString> homeId;
    };
    // The page of one space, by its name ("Maison", "Notes", …).
    struct Space {
        QString name;
    };
    // A home's page: pushed above another page, or shown as the homes space itself when it
    // is the only home (`root`: no way back).
    struct Home {
        QString id;
        bool root = false;
    };
    // The page of a record of any kind, or the sheet of a kind without one.
    struct Record {
        QString id;
    };
    // The electrical panel of a home: its first panel when none is named, with a module found
    // and the search that found it.
    struct Panel {
        QString homeId;
        std::optional<QString> panelId;
        std::optional<QString> moduleId;
        std::optional<QString> query;
    };
    // The water side of a home: of the home, or revealing a plumbing point or manifold
    // (`id`), with the search that found it.
    struct Plumbing {
        QString id;
        QString query;
    };
    // The meters of a home, and the page of one meter.
    struct Meters {
        QString homeId;
    };
    struct Meter {
        QString id;
    };
    // A home's equipment, works projects and garden, and the page of one plant.
    struct Equipment {
        QString homeId;
    };
    struct Projects {
        QString homeId;
    };
    struct Garden {
        QString homeId;
    };
    struct Plant {
        QString id;
    };
    // The editor of a stored note, and of a new one in "text" or "list" mode.
    struct Note {
        QString id;
    };
    struct NewNote {
        QString mode;
    };
    // What was spent by year: the household's (no place) or one record's.
    struct Expenses {
        std::optional<QString> placeId;
    };
    // The page of a person or a pet, and the logbook of a vehicle.
    struct Member {
        QString id;
    };
    struct Vehicle {
        QString id;
    };
    // The documents of one rubric.
    struct Rubric {
        QString name;
    };

    using Target = std::variant<std::monostate, Tab, Settings, Search, Emergency, Space, Home,
        Record, Panel, Plumbing, Meters, Meter, Equipment, Projects, Garden, Plant, Note, NewNote,
        Expenses, Member, Vehicle, Rubric, FormRequest, SetupOpening>;

    // No destination: a page pushed as it is.
    Route() = default;
    // A route is its destination (one of the arguments above, exactly), so a factory or a
    // caller hands the arguments where a route is asked.
    template <typename T>
    requires route_arguments::alternativeOf<T, Target> Route(T target)
        : _target(std::move(target))
    {
    }

    static Route tab(int index) { return Tab { index }; }
    static Route settings() { return Settings {}; }
    static Route search() { return Search {}; }
    static Route emergency(std::optional<QString> homeId = std::nullopt)
    {
        return Emergency { std::move(homeId) };
    }
    static Route space(QString name) { return Space { std::move(name) }; }
    static Route home(QString id) { return Home { std::move(id), false }; }
    static Route record(QString id) { return Record { std::move(id) }; }
    static Route panel(Panel opening) { return opening; }
    static Route plumbing(QString id, QString query = {})
    {
        return Plumbing { std::move(id), std::move(query) };
    }
    static Route meters(QString homeId) { return Meters { std::move(homeId) }; }
    static Route meter(QString id) { return Meter { std::move(id) }; }
    static Route equipment(QString homeId) { return Equipment { std::move(homeId) }; }
    static Route projects(QString homeId) { return Projects { std::move(homeId) }; }
    static Route garden(QString homeId) { return Garden { std::move(homeId) }; }
    static Route plant(QString id) { return Plant { std::move(id) }; }
    static Route note(QString id) { return Note { std::move(id) }; }
    static Route newNote(QString mode) { return NewNote { std::move(mode) }; }
    static Route expenses(std::optional<QString> placeId)
    {
        return Expenses { std::move(placeId) };
    }
    static Route member(QString id) { return Member { std::move(id) }; }
    static Route vehicle(QString id) { return Vehicle { std::move(id) }; }
    static Route rubric(QString name) { return Rubric { std::move(name) }; }
    // The entry form, and the set-up wizard.
    static Route form(FormRequest request) { return request; }
    static Route setup(SetupOpening opening) { return opening; }

    const Target &target() const { return _target; }
    // The arguments when the route leads to a `T`; null otherwise.
    template <typename T> const T *as() const { return std::get_if<T>(&_target); }
    bool empty() const { return std::holds_alternative<std::monostate>(_target); }

private:
    Target _target;
};

} // namespace toravel
