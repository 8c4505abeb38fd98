/*
 * Shows the garden of one home and keeps it in step with the records. The constructor builds the
 * lasting frame (bar, scroll body, add button) and refresh() fills the column inside it, reading
 * the plants and due cares first and then recreating the cards from them. A palette change asks
 * for the same refresh. The functions in the garden namespace only read records and make lists or
 * text, so they work without the page.
 */
#include "ui/house/garden/garden_page.h"

#include "core/data_values.h"
#include "core/queries.h"
#include "core/todos.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "ui/components/app_bar.h"
#include "ui/components/fab.h"
#include "ui/components/flow_layout.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/rebuilt_column.h"
#include "ui/components/section.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/garden/garden_calendar.h"
#include "ui/house/garden/garden_care.h"
#include "ui/records/section_rows.h"
#include "ui/records/todo_tile.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

namespace garden {

// The sort is stable: plants with the same title keep the order inHome gave them, so their lines
// do not swap between two refreshes of the same records.
QList<EntityPtr> plantsOf(const RecordSource &source, const QString &homeId)
{
    QList<EntityPtr> plants = inHome(source, u"plant"_s, homeId);
    std::stable_sort(plants.begin(), plants.end(),
        [](const EntityPtr &a, const EntityPtr &b) { return titleText(*a) < titleText(*b); });
    return plants;
}

// Goes through the to-dos of the whole source and keeps the home's. The home is read from the
// plant's own "homeId" text, with no link followed, so a record that does not carry the id itself
// is left out.
QList<Todo> dueCares(const RecordSource &source, const QString &homeId, const QDateTime &today)
{
    QList<Todo> due;
    for (const Todo &todo : todos(source, today)) {
        if (todo.care() && todo.entity()->text("homeId") == homeId)
            due.append(todo);
    }
    return due;
}

QString plantLine(const Entity &plant)
{
    QStringList parts { plant.text("location") };
    parts.append(careLines(plant));
    // An empty location would leave a leading separator. QString() compares equal to any empty
    // string, so this drops it, and a plant without location or cares gives an empty line.
    parts.removeAll(QString());
    return parts.join(u" · "_s);
}

} // namespace garden

namespace {

// One entry of the calendar's legend: the care's colour in a small square, then its label.
class LegendSquare : public QWidget {
public:
    explicit LegendSquare(QString action, QWidget *parent = nullptr)
        : QWidget(parent)
        , _action(std::move(action))
    {
        setFixedSize(10, 10);
    }

protected:
    // The colour is looked up at each paint and not stored, so the square follows the palette in
    // force. A care that has a label but no entry in careColor's table is painted in the muted
    // colour.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 3, 3);
        const Palette &palette = currentPalette();
        painter.fillPath(
            shape, garden::careColorIn(_action, palette).value_or(palette.color(palette.muted)));
    }

private:
    QString _action;
};

// Lists every care of the label table, whether or not a plant of this home uses it. The holder is
// returned without a parent, so the caller has to place it in a parent widget.
QWidget *legend()
{
    auto *holder = new QWidget;
    holder->setObjectName(u"careLegend"_s);
    auto *flow = new FlowLayout(holder, 14, gap::small);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Labelled &care : careLabels()) {
        auto *entry = new QWidget(holder);
        auto *line = new QHBoxLayout(entry);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new LegendSquare(care.key, entry), 0, Qt::AlignVCenter);
        QLabel *label = plainLabel(care.label, TextStyle::bodySmall, entry);
        line->addWidget(label);
        flow->addWidget(entry);
    }
    return holder;
}

// The card comes without a layout and is not yet in the column: the caller adds both.
QFrame *plainCard(QWidget *parent, const QString &name)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setProperty("card", true);
    return card;
}

} // namespace

GardenPage::GardenPage(PageContext context, QString homeId, QWidget *parent)
    : Page(std::move(context), parent)
    , _homeId(std::move(homeId))
{
    setObjectName(u"gardenPage"_s);
    QVBoxLayout *column = makeColumn(this);
    column->addWidget(new AppBar(u"Jardin"_s, this));
    _body = new PageBody(980, this);
    column->addWidget(_body, 1);
    _content = new RebuiltColumn(gap::large);
    _body->addWidget(_content);
    // The button is a child of the page and in no layout here, so rebuilding the content leaves it
    // alone.
    auto *fab = new ExtendedFab(u"add"_s, u"Ajouter une plante"_s, this);
    fab->setObjectName(u"gardenFab"_s);
    connect(fab, &QAbstractButton::clicked, this, [this] { addPlant(); });
}

void GardenPage::changeEvent(QEvent *event)
{
    // The calendar and legend read the palette in force; the rows' badges are made with it.
    if (event->type() == QEvent::PaletteChange)
        requestRefresh();
    Page::changeEvent(event);
}

// Presetting "homeId" ties the new plant to this home; without it plantsOf would have no home to
// match. Both the button and the empty-garden hint come here.
void GardenPage::addPlant()
{
    openForm(this, context(),
        { .kind = u"plant"_s, .values = Json { { "homeId", _homeId.toStdString() } } });
}

void GardenPage::refresh()
{
    const OrvoController &source = controller();
    // Read once, so the due list, the month in the section's title and the highlighted month agree
    // even if the refresh runs across midnight.
    const QDateTime now = today();
    const QList<EntityPtr> plants = garden::plantsOf(source, _homeId);
    const QList<Todo> due = garden::dueCares(source, _homeId, now);
    // The lambda takes the lists above by reference, so it must run before refresh() returns.
    // Callbacks that outlive it capture only `this` or their own copies.
    _content->rebuild([&](QWidget &parent, QVBoxLayout &column) {
        if (plants.isEmpty()) {
            QFrame *card = plainCard(&parent, u"gardenHint"_s);
            QVBoxLayout *inside = makeColumn(card);
            inside->addWidget(new EmptyHint(
                frenchSpacing(u"Ajoutez vos plantes et choisissez les mois de taille, "
                              u"d’arrosage ou de traitement : l’accueil vous le rappellera au "
                              u"bon moment."_s),
                u"Ajouter une plante"_s, [this] { addPlant(); }, card));
            column.addWidget(card);
        }
        if (!due.isEmpty()) {
            auto *section = new Section(u"À faire en "_s + monthName(now.date().month()), &parent);
            section->setObjectName(u"dueCares"_s);
            section->setRowsFlush();
            for (const Todo &todo : due)
                section->addWidget(new records::TodoTile(context(), todo));
            column.addWidget(section);
        }
        // An empty garden ends with the hint: a calendar without lines and an empty list card
        // would say nothing.
        if (plants.isEmpty())
            return;
        auto *calendar = new Section(u"Calendrier de l’année"_s, &parent);
        calendar->setObjectName(u"yearCalendar"_s);
        calendar->addWidget(new CareYearCalendar(plants, now.date().month()));
        calendar->addWidget(legend());
        column.addWidget(calendar);

        QFrame *list = plainCard(&parent, u"plantList"_s);
        QVBoxLayout *rows = makeColumn(list);
        rows->setContentsMargins(gap::tiny, gap::tiny, gap::tiny, gap::tiny);
        for (const EntityPtr &plant : plants) {
            // The tap keeps the plant's id and not the record, so the page it opens looks up the
            // plant as it is at that moment.
            auto *tile = new ItemTile(
                { .title = titleText(*plant),
                    .subtitle = frenchSpacing(garden::plantLine(*plant)),
                    .domain = domainOf(u"plant"),
                    .icon = u"local_florist"_s,
                    .onTap
                    = [this, id = plant->id()] { navigation().push(this, Route::plant(id)); } },
                list);
            tile->setObjectName(u"plantRow"_s);
            tile->setProperty("recordId", plant->id());
            rows->addWidget(tile);
        }
        column.addWidget(list);
    });
}

} // namespace toravel
