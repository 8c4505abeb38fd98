/*
 * Lays out one vehicle's page once, as five parts, then fills them again at each refresh from the
 * record it is given. The facts, the deadlines with the maintenance log, and the documents are
 * rebuilt by lambdas, while the upkeep and expenses parts are given the vehicle's id and refreshed
 * by a call. The buttons of the bar and the floating one are made once, so they look up what they
 * need when clicked; those of the deadlines card use values captured at the refresh.
 */
#include "ui/spaces/vehicle_page.h"

#include "core/data_values.h"
#include "core/deadlines.h"
#include "core/format.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "ui/components/app_bar.h"
#include "ui/components/controls.h"
#include "ui/components/fab.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/rebuilt_column.h"
#include "ui/components/tiles.h"
#include "ui/records/section_rows.h"
#include "ui/records/todo_tile.h"
#include "ui/spaces/expenses_card.h"
#include "ui/spaces/upkeep_section.h"
#include "ui/spaces/vehicles_tab.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

VehiclePage::VehiclePage(PageContext context, QString id, QWidget *parent)
    : RecordPage(std::move(context), std::move(id), u"Ce véhicule n’existe plus."_s, parent)
{
    setObjectName(u"vehiclePage"_s);
    // Always offered: the controller answers a reader with its own refusal.
    QAbstractButton *edit = makeIconButton(u"edit"_s, u"Modifier"_s, u"vehicleEdit"_s, this);
    QAbstractButton *remove = makeIconButton(u"delete"_s, u"Supprimer"_s, u"vehicleRemove"_s, this);
    bar()->addAction(edit);
    bar()->addAction(remove);
    // The record is fetched at the click, and no form opens when there is none.
    connect(edit, &QAbstractButton::clicked, this, [this] {
        if (const EntityPtr shown = record())
            openForm(this, this->context(), { .kind = u"vehicle"_s, .entity = shown });
    });
    connect(remove, &QAbstractButton::clicked, this, [this] { removeRecord(); });

    auto *column = makeColumn(content());
    _body = new PageBody(980, content());
    column->addWidget(_body);
    _facts = new RebuiltColumn(gap::medium);
    _upkeep = new UpkeepSection(this->context(), recordId());
    _log = new RebuiltColumn(gap::medium);
    _expenses = new ExpensesCard(this->context(), recordId());
    _documents = new RebuiltColumn(gap::medium);
    for (QWidget *part :
        std::initializer_list<QWidget *> { _facts, _upkeep, _log, _expenses, _documents })
        _body->addWidget(part);

    auto *fab = new ExtendedFab(u"build"_s, u"Noter un entretien"_s, content());
    fab->setObjectName(u"vehicleFab"_s);
    // The day is asked for at the click rather than when the page is built, so a page left open
    // overnight does not propose the day it was opened.
    connect(fab, &QAbstractButton::clicked, this, [this] {
        openForm(this, this->context(),
            { .kind = u"intervention"_s,
                .values = Json { { "vehicleId", recordId().toStdString() },
                    { "date", isoDate(today().date()).toStdString() } } });
    });
}

void VehiclePage::refreshRecord(const Entity &record)
{
    const OrvoController &source = controller();
    const QDateTime now = today();
    bar()->setTitle(titleText(record));
    // A shared copy, because the inspection deadline and the form take an EntityPtr, and the
    // button's handler runs after the reference received here may have ended.
    const EntityPtr vehicle = std::make_shared<Entity>(record);

    // The rebuilding lambdas capture locals by reference, so they have to run before this method
    // returns. Click handlers made inside them run later and capture copies instead.
    _facts->rebuild([&](QWidget &parent, QVBoxLayout &column) {
        column.addWidget(records::factsCard(source, record, now, &parent));
    });
    _upkeep->refresh();

    _log->rebuild([&](QWidget &parent, QVBoxLayout &column) {
        const QList<EntityPtr> tasks = records::openReminders(source, u"vehicleId"_s, record.id());
        const std::optional<QDate> test = nextInspection(source, record);
        static const QStringList tested { u"Voiture"_s, u"Utilitaire"_s, u"Camping-car"_s,
            u"Moto"_s, u"Scooter"_s };
        // True only for a listed type without a next test date. A "Vélo" or a vehicle with no type
        // gives false and is not asked for its registration date; neither is a "Voiture" whose
        // test date is known.
        const bool registrationMissing = !test && tested.contains(record.text("type"));

        records::RowsCard deadlines;
        deadlines.domain = domainOf(u"task");
        deadlines.title = u"Échéances"_s;
        deadlines.objectName = u"deadlinesCard"_s;
        // The missing date comes first, even when there are reminders: a "Voiture" with two tasks
        // and no test still gets the request. The general suggestion is for an otherwise empty
        // card, and in the remaining cases the rows stand without a subtitle.
        if (registrationMissing) {
            deadlines.subtitle = u"Indiquez la mise en circulation (carte grise, case B) : le "
                                 u"contrôle technique sera calculé."_s;
        } else if (!test && tasks.isEmpty()) {
            deadlines.subtitle = u"Contrôle technique, assurance, révision…"_s;
        }
        // Added before the reminders, so the test heads the list whatever their dates.
        if (test) {
            auto *row = new records::TodoTile(
                context(), Todo::ofDeadline(Deadline { vehicle, DeadlineType::inspection, *test }));
            row->setObjectName(u"inspectionRow"_s);
            deadlines.rows.append(row);
        }
        for (const EntityPtr &task : tasks)
            deadlines.rows.append(new records::TodoTile(context(), Todo::ofTask(task), false));
        if (registrationMissing) {
            deadlines.actions.append(records::addButton(
                u"Mise en circulation"_s, u"registrationDate"_s,
                [this, vehicle] {
                    openForm(this, context(), { .kind = u"vehicle"_s, .entity = vehicle });
                },
                u"fact_check"_s));
        }
        // The id and the day are copied here, so the form opens with the day of the last refresh.
        deadlines.actions.append(records::addButton(u"Ajouter une échéance"_s, u"addDeadline"_s,
            [this, id = record.id(), date = isoDate(now.date())] {
                openForm(this, context(),
                    { .kind = u"task"_s,
                        .values = Json {
                            { "vehicleId", id.toStdString() }, { "date", date.toStdString() } } });
            }));
        column.addWidget(records::rowsCard(std::move(deadlines), &parent));

        const QList<EntityPtr> history = historyOf(source, record);
        records::RowsCard log;
        log.domain = domainOf(u"vehicle");
        log.title = u"Carnet d’entretien"_s;
        log.objectName = u"maintenanceLog"_s;
        log.subtitle = history.isEmpty()
            ? u"Aucune intervention notée"_s
            : format::counted(history.size(), u"intervention"_s, u"interventions"_s);
        // An empty counter or amount skips the formatting, as counterText would put a unit after
        // nothing. The unit comes from the vehicle, not from the intervention: when it is "h", the
        // whole log reads in hours.
        for (const EntityPtr &intervention : history) {
            const QString counter = intervention->text("counter");
            const QString amount = intervention->text("amount");
            log.rows.append(records::historyRow(this, *intervention, u"build"_s,
                { format::shortDate(intervention->text("date")),
                    counter.isEmpty() ? QString() : vehicles::counterText(counter, record),
                    amount.isEmpty() ? QString() : format::amount(amount) }));
        }
        column.addWidget(records::rowsCard(std::move(log), &parent));
    });
    _expenses->refresh();

    _documents->rebuild([&](QWidget &parent, QVBoxLayout &column) {
        column.addWidget(records::documentsCard(this, documentsOf(source, record),
            u"Carte grise, assurance, factures…"_s,
            Json { { "vehicleId", record.id().toStdString() }, { "category", "Véhicule" } },
            &parent));
    });
}

} // namespace toravel
