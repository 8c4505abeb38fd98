/*
 * Asks which kind of record to add, then opens the matching editor. quickAdd shows one row per
 * entry of quickKinds and waits; the tapped row closes the panel with its kind, which comes back
 * as the panel's result. A note goes to its own page, and another kind goes through quickRequest
 * to the entry form.
 */
#include "ui/today/quick_add.h"

#include "core/entity.h"
#include "core/format.h"
#include "design.h"
#include "ui/components/navigation.h"
#include "ui/components/panel.h"
#include "ui/components/tiles.h"

#include <QPointer>

#include <memory>

namespace toravel::today_tab {

using namespace Qt::StringLiterals;

const QList<QuickKind> &quickKinds()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<QuickKind> kinds {
        { u"task"_s, u"Un rappel"_s, u"Contrôle technique, entretien, démarche…"_s },
        { u"event"_s, u"Un rendez-vous"_s, u"Dans l’agenda"_s },
        { u"document"_s, u"Un document"_s, u"Facture, notice, attestation…"_s },
        { u"home"_s, u"Une maison"_s, u"Résidence principale, secondaire…"_s },
        { u"vehicle"_s, u"Un véhicule"_s, u"Voiture, moto, vélo…"_s },
        { u"person"_s, u"Une personne"_s, u"Un adulte, un enfant du foyer…"_s },
        { u"pet"_s, u"Un animal"_s, u"Chien, chat, lapin…"_s },
        { u"note"_s, u"Une note"_s, u"Une liste de courses, une idée…"_s },
    };
    return kinds;
}

FormRequest quickRequest(const QString &kind, QDate today)
{
    FormRequest request;
    request.kind = kind;
    // These two kinds get a starting date; the others open without preset values.
    if (kind == u"task" || kind == u"event")
        request.values["date"] = isoDate(today).toStdString();
    return request;
}

QCoro::Task<> quickAdd(QWidget *from, PageContext context)
{
    // The widget can be destroyed while the panel is open, so it is looked at again after the
    // wait.
    QPointer<QWidget> guard = from;
    PanelContent content;
    content.title = u"Ajouter"_s;
    content.objectName = u"quickAddPanel"_s;
    for (const QuickKind &kind : quickKinds()) {
        // The tap handler needs its own row, which does not exist yet when the handler is written.
        // It shares a holder filled just after the row is made; the holder does not own the row
        // and reads as null once the row is gone.
        auto self = std::make_shared<QPointer<QWidget>>();
        auto *row = new ItemTile({ .title = kind.title,
            .subtitle = kind.subtitle,
            .domain = domainOf(kind.kind),
            .onTap = [self, name = kind.kind] {
                if (*self)
                    closePanel(*self, name);
            } });
        row->setObjectName(u"quickAdd-"_s + kind.kind);
        *self = row;
        content.body.append(row);
    }
    auto asking = showPanel(from, std::move(content));
    const std::optional<QVariant> chosen = co_await asking;
    if (!chosen || !guard)
        co_return;
    // The day is read after the choice, so a panel left open past midnight gives the new date.
    const QDate today = context.today().date();
    // A note is written in its own editor; the other kinds go through the entry form.
    if (!context.navigation)
        co_return;
    if (chosen->toString() == u"note") {
        context.navigation->push(guard, Route::newNote(u"text"_s));
        co_return;
    }
    auto opening = context.navigation->openForm(guard, quickRequest(chosen->toString(), today));
    co_await opening;
}

} // namespace toravel::today_tab
