/*
 * Lays out the page of a person or pet once, then refills it in place whenever the record is
 * refreshed. The constructor fixes the order of the parts; refreshRecord rebuilds the facts, the
 * health book and the documents from the record it is given, and asks the measures, upkeep and
 * expenses sections to refresh themselves from the context and id they were built with. The kind
 * "person" chooses between two sets of wordings and shows the measures. Every form opened here for
 * a new record is prefilled with this record's id as "parentId", which ties the new record to it.
 */
#include "ui/spaces/member_page.h"

#include "core/data_values.h"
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
#include "ui/spaces/measures_section.h"
#include "ui/spaces/upkeep_section.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

MemberPage::MemberPage(PageContext context, QString id, QWidget *parent)
    : RecordPage(std::move(context), std::move(id), goneText(), parent)
{
    setObjectName(u"memberPage"_s);
    _edit = makeIconButton(u"edit"_s, u"Modifier"_s, u"memberEdit"_s, this);
    _remove = makeIconButton(u"delete"_s, u"Supprimer"_s, u"memberRemove"_s, this);
    bar()->addAction(_edit);
    bar()->addAction(_remove);
    connect(_edit, &QAbstractButton::clicked, this, [this] {
        // The record is looked up at the click rather than kept from construction, so the form
        // opens on its present state; when there is none, the click does nothing.
        if (const EntityPtr shown = record())
            openForm(this, this->context(), { .kind = shown->kind(), .entity = shown });
    });
    connect(_remove, &QAbstractButton::clicked, this, [this] { removeRecord(); });

    auto *column = makeColumn(content());
    _body = new PageBody(980, content());
    column->addWidget(_body);
    _facts = new RebuiltColumn(gap::medium);
    _measures = new MeasuresSection(this->context(), recordId());
    _upkeep = new UpkeepSection(this->context(), recordId());
    _book = new RebuiltColumn(gap::medium);
    _expenses = new ExpensesCard(this->context(), recordId());
    _documents = new RebuiltColumn(gap::medium);
    // The order of this list is the order of the parts on the page.
    for (QWidget *part : std::initializer_list<QWidget *> {
             _facts, _measures, _upkeep, _book, _expenses, _documents })
        _body->addWidget(part);

    auto *fab = new ExtendedFab(u"healing"_s, u"Noter un soin"_s, content());
    fab->setObjectName(u"memberFab"_s);
    // The date is read when the button is pressed, so a page left open overnight proposes the new
    // day and not the one it was built on.
    connect(fab, &QAbstractButton::clicked, this, [this] {
        openForm(this, this->context(),
            { .kind = u"intervention"_s,
                .values = Json { { "parentId", recordId().toStdString() },
                    { "date", isoDate(today().date()).toStdString() } } });
    });
}

void MemberPage::refreshRecord(const Entity &record)
{
    const OrvoController &source = controller();
    // Read once, so that the facts and the date proposed for a reminder rest on the same moment.
    const QDateTime now = today();
    const bool person = record.kind() == u"person";
    bar()->setTitle(titleText(record));
    const bool editable = source.editable(record);
    // The buttons are hidden rather than removed, since a later refresh may find the record
    // editable and show them again.
    _edit->setVisible(editable);
    _remove->setVisible(editable);

    // The three rebuild callbacks borrow locals and the record by reference, so they may run only
    // during this call; whatever must last longer has to copy what it needs.
    _facts->rebuild([&](QWidget &parent, QVBoxLayout &column) {
        column.addWidget(records::factsCard(source, record, now, &parent));
        if (const QString notes = record.text("notes"); !notes.isEmpty()) {
            auto *text = plainLabel(notes, TextStyle::bodyMedium, &parent);
            text->setObjectName(u"memberNotes"_s);
            text->setProperty("textStyle", u"muted"_s);
            text->setWordWrap(true);
            column.addWidget(text);
        }
    });
    // A pet's measures are hidden and not refreshed, which spares reading them for nothing.
    _measures->setVisible(person);
    if (person)
        _measures->refresh();
    _upkeep->refresh();

    _book->rebuild([&](QWidget &parent, QVBoxLayout &column) {
        // The reminders not yet done, undated first.
        const QList<EntityPtr> tasks = records::openReminders(source, u"parentId"_s, record.id());
        records::RowsCard reminders;
        reminders.domain = domainOf(u"task");
        reminders.title = u"Rappels"_s;
        reminders.objectName = u"remindersCard"_s;
        // The examples show only while the list is empty; with reminders present the subtitle
        // stays blank.
        if (tasks.isEmpty()) {
            reminders.subtitle = person ? u"Rappel de vaccin, dentiste chaque année…"_s
                                        : u"Vaccin chaque année, antiparasitaire chaque mois…"_s;
        }
        for (const EntityPtr &task : tasks)
            reminders.rows.append(new records::TodoTile(context(), Todo::ofTask(task), false));
        // This action runs on a later click, when the record reference and the local date are
        // gone, hence the copies of the id and the date. The form opens with a yearly repeat
        // already filled in.
        reminders.actions.append(records::addButton(u"Ajouter un rappel"_s, u"addReminder"_s,
            [this, id = record.id(), date = isoDate(now.date())] {
                openForm(this, context(),
                    { .kind = u"task"_s,
                        .values = Json { { "parentId", id.toStdString() },
                            { "date", date.toStdString() }, { "repeat", "yearly" } } });
            }));
        column.addWidget(records::rowsCard(std::move(reminders), &parent));

        const QList<EntityPtr> history = historyOf(source, record);
        records::RowsCard book;
        book.domain = domainOf(record.kind());
        book.title = u"Carnet de santé"_s;
        book.objectName = u"healthBook"_s;
        // An empty book gives examples of what to note; otherwise the subtitle is the count, such
        // as "3 soins notés".
        book.subtitle = history.isEmpty()
            ? (person ? u"Consultations, vaccins, examens…"_s
                      : u"Vaccins, vermifuges, visites chez le vétérinaire…"_s)
            : format::counted(history.size(), u"soin noté"_s, u"soins notés"_s);
        for (const EntityPtr &intervention : history) {
            // An intervention without an amount passes an empty string, so that no missing cost is
            // formatted as if it were a sum.
            const QString amount = intervention->text("amount");
            book.rows.append(records::historyRow(this, *intervention, u"healing"_s,
                { format::shortDate(intervention->text("date")), intervention->text("garage"),
                    amount.isEmpty() ? QString() : format::amount(amount) }));
        }
        column.addWidget(records::rowsCard(std::move(book), &parent));
    });
    _expenses->refresh();

    _documents->rebuild([&](QWidget &parent, QVBoxLayout &column) {
        Json values { { "parentId", record.id().toStdString() } };
        if (person) {
            values["category"] = "Santé";
            // The holder is the first word of the title: "  Prénom Nom" gives "Prénom". Without
            // the trim, a leading space would make the first section empty.
            values["holder"] = record.text("title").trimmed().section(u' ', 0, 0).toStdString();
        } else {
            values["category"] = "Animaux";
        }
        column.addWidget(records::documentsCard(this, documentsOf(source, record),
            person ? u"Carnet de santé, ordonnances, carte de mutuelle, papiers d’identité…"_s
                   : u"Carnet de vaccination, passeport, assurance…"_s,
            std::move(values), &parent));
    });
}

} // namespace toravel
