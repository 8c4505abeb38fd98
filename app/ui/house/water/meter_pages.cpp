/*
 * Builds the widgets that show a home's meters: a card for the house page, a page with the home's
 * meters, and a page for a single meter. Each page builds a fresh content tree from the stored
 * records whenever it refreshes, then swaps it in as a whole; a change of period only stores a
 * flag and requests such a refresh. The figures and notes come from `meters` and `meter_values`,
 * so the code here only lays them out. Readings are added and removed in tasks that carry the
 * meter's id instead of its record, because the stored meter may change while a dialog is open.
 */
#include "ui/house/water/meter_pages.h"

#include "core/data_values.h"
#include "core/deadlines.h"
#include "core/format.h"
#include "core/meters.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/choices.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/fab.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/month_bars.h"
#include "ui/components/page_body.h"
#include "ui/components/sliced_rows.h"
#include "ui/components/slices.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/house/water/meter_dialogs.h"
#include "ui/house/water/meter_values.h"
#include "ui/records/record_actions.h"
#include "ui/records/todo_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

// The meters the house page's card builds at first, then as the page scrolls to them.
constexpr qsizetype metersAtOnce = 12;

// Looked up in the palette in force at the time of the call. A widget keeps the colour it was
// given, so it has to be rebuilt to follow a change of palette.
QColor metersColor()
{
    return domainOf(u"meter").colorIn(currentPalette());
}

// Empty when the meter's energy key is not in the table of energies, so a caller that draws the
// glyph itself has to test for that.
QString energyIcon(const Entity &meter)
{
    const auto energy = meter_values::energyOf(meter.text("energy"));
    return energy ? energy->icon : QString();
}

} // namespace

// The card keeps working after this function returns, so its handlers copy `from` and the ids and
// hold nothing of `home`. `now` is copied too: rows built later by scrolling word their last
// reading against the same moment as the first ones.
QWidget *metersSection(const PagePart &from, const Entity &home, const QDateTime &now)
{
    const PageContext &page = from.context();
    const OrvoController &records = page.controller();
    const QList<EntityPtr> meters = metersOf(records, home.id());
    // Decides between two things below: an open task is shown as a tile, and its absence lets the
    // reminder button appear.
    const EntityPtr task = meter_values::readingTask(inHome(records, u"task"_s, home.id()));
    SectionCard::Fields card;
    card.domain = domainOf(u"meter");
    card.title = u"Compteurs"_s;
    // Without meters the card gets neither a tap nor a child, only this sentence and the chip that
    // adds a meter.
    if (meters.isEmpty()) {
        card.subtitle = u"Eau, électricité, gaz : notez un relevé de temps en temps pour suivre "
                        u"la consommation."_s;
    } else {
        card.subtitle = format::counted(meters.size(), u"compteur"_s, u"compteurs"_s);
        // The tap comes later, when the part may have lost its widget, so the widget is asked for
        // again and nothing is pushed without one.
        card.onTap = [from, homeId = home.id()] {
            if (from.widget())
                from.context().navigation->push(from.widget(), Route::meters(homeId));
        };
        auto *rows = new QWidget;
        QVBoxLayout *column = makeColumn(rows);
        // The builder is called again for rows reached by scrolling, hence its own copy of the
        // list. `records` is captured by reference, so the controller must outlive the rows. With
        // 30 meters, 12 rows are built at first.
        column->addWidget(new SlicedRows(
            meters.size(), metersAtOnce,
            [from, meters, now, &records](qsizetype index) -> QWidget * {
                const EntityPtr &meter = meters.at(index);
                QWidget *trailing = nullptr;
                // A meter that can't be edited keeps a null trailing widget; its tile still opens
                // the meter's page.
                if (records.editable(*meter)) {
                    QPushButton *read = makeButton(u"Relever"_s, ButtonStyle::text, u"readMeter"_s);
                    QObject::connect(read, &QPushButton::clicked, read, [from, id = meter->id()] {
                        from.run([from, id] { return meter_dialogs::addReading(from, id); });
                    });
                    trailing = read;
                }
                return new ItemTile({ .title = titleText(*meter),
                    .subtitle = meters::lastReadingLine(*meter, now),
                    .domain = domainOf(u"meter"),
                    .icon = energyIcon(*meter),
                    .trailing = trailing,
                    .onTap = [from, id = meter->id()] {
                        if (from.widget())
                            from.context().navigation->push(from.widget(), Route::meter(id));
                    } });
            },
            [](QWidget *built) { return makeColumn(built); }));
        // Added to the outer column after the sliced rows, so the task stays below the meters,
        // including those not built yet.
        if (task)
            column->addWidget(new records::TodoTile(page, Todo::ofTask(task)));
        card.child = rows;
    }
    QList<QWidget *> chips;
    // Offered only when there is something to read and no reminder is open, so that a second
    // monthly task is not proposed next to the first. A task marked done no longer counts as open,
    // which brings the button back the next time the card is built.
    if (!meters.isEmpty() && !task && !records.reader()) {
        QPushButton *remind = makeButton(u"Me rappeler de relever"_s, ButtonStyle::text,
            u"remindReadings"_s, { u"notifications"_s });
        QObject::connect(remind, &QPushButton::clicked, remind, [from, id = home.id()] {
            from.run([from, id] { return meter_dialogs::remindReadings(from, id); });
        });
        chips.append(remind);
    }
    // Comes after the reminder, and is the only chip on a card without meters.
    QPushButton *add
        = makeButton(u"Ajouter un compteur"_s, ButtonStyle::text, u"addMeter"_s, { u"add"_s });
    QObject::connect(add, &QPushButton::clicked, add, [from, id = home.id()] {
        from.run([from, id] { return meter_dialogs::createMeter(from, id); });
    });
    chips.append(add);
    card.chips = chips;
    auto *made = new SectionCard(std::move(card));
    made->setObjectName(u"metersCard"_s);
    return made;
}

// Returns a widget without a parent, for the caller to place: the chart, or a hint while there is
// nothing to draw. Callers that offer a choice of period beside it should use the same limit of
// two readings.
QWidget *usageChart(const Entity &meter, bool years, int height, const QDateTime &now)
{
    const QList<meters::Reading> readings = meters::readingsOf(meter);
    // Consumption is the difference between two readings: 120 then 150 gives 30 to spread over the
    // days between them, while 120 alone gives nothing.
    if (readings.size() < 2) {
        QLabel *hint = plainLabel(
            u"Deux relevés suffisent : la consommation entre eux est répartie jour par jour, "
            u"puis additionnée par mois."_s,
            TextStyle::bodySmall);
        hint->setObjectName(u"usageHint"_s);
        hint->setWordWrap(true);
        return hint;
    }
    const meter_values::Usage figures = meter_values::usage(readings, years, format::today(now));
    MonthBarsData data;
    data.periods = figures.periods;
    data.values = figures.values;
    data.color = metersColor();
    // The chart calls this after the function has returned, so the unit is copied instead of being
    // read from `meter`.
    data.format
        = [unit = meters::meterUnit(meter)](double value) { return meters::quantity(unit, value); };
    data.height = height;
    data.years = years;
    // The notes run parallel to the periods, one entry for each bar. `value()` answers with no
    // note for an index outside the list, where `at()` would require a valid one.
    data.note = [notes = figures.notes](int index) { return notes.value(index, std::nullopt); };
    auto *chart = new MonthBars(std::move(data));
    chart->setObjectName(u"usageChart"_s);
    return chart;
}

// The position of a chip is its meaning: index 0 is months and index 1 is years, both for the chip
// selected at the start and for the flag handed to `onChange`. Reordering the labels means
// changing both.
ChoiceChips *periodChoice(bool years, std::function<void(bool)> onChange)
{
    auto *chips = new ChoiceChips({ u"Par mois"_s, u"Par année"_s }, years ? 1 : 0, u"Période"_s);
    chips->setObjectName(u"periodChoice"_s);
    QObject::connect(chips, &ChoiceChips::chosen, chips,
        [onChange = std::move(onChange)](std::optional<int> chosen) {
            // The signal can carry no choice at all; the period then stays as it was.
            if (chosen)
                onChange(*chosen == 1);
        });
    return chips;
}

// Only the lasting frame is made here, the bar and the body that takes the remaining height. The
// meters themselves are put in by `refresh()`.
MetersPage::MetersPage(PageContext context, QString homeId, QWidget *parent)
    : Page(std::move(context), parent)
    , _homeId(std::move(homeId))
{
    setObjectName(u"metersPage"_s);
    QVBoxLayout *column = makeColumn(this);
    column->addWidget(new AppBar(u"Compteurs"_s, this));
    _body = new PageBody(860, this);
    column->addWidget(_body, 1);
}

// The chips are part of the rebuilt content, so the refresh also redraws them with the new
// selection.
void MetersPage::setYears(bool years)
{
    _years = years;
    requestRefresh();
}

// Reads the meters anew and builds the whole column aside. The previous content stays in place
// until the last line, so the page is not seen half built.
void MetersPage::refresh()
{
    const QList<EntityPtr> meters = metersOf(controller(), _homeId);
    auto *content = new QWidget(_body->contentParent());
    QVBoxLayout *column = makeColumn(content, gap::medium);
    // One choice for the whole page: the same flag is passed to the chart of each meter below.
    column->addWidget(
        periodChoice(_years, [this](bool years) { setYears(years); }), 0, Qt::AlignLeft);
    if (meters.isEmpty()) {
        auto *hint = new EmptyHint(u"Aucun compteur dans cette maison."_s);
        hint->setObjectName(u"noMeter"_s);
        column->addWidget(hint);
    }
    for (const EntityPtr &meter : meters) {
        auto *card = new QFrame;
        card->setProperty("card", true);
        card->setObjectName(u"meterCard"_s);
        auto *inside = new QVBoxLayout(card);
        inside->setContentsMargins(16, 14, 16, 14);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        // With no icon the glyph is left out altogether, so the texts start at the edge of the
        // card instead of after a gap.
        if (const QString glyph = energyIcon(*meter); !glyph.isEmpty())
            row->addWidget(new Glyph(glyph, metersColor(), 24));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(plainLabel(titleText(*meter), TextStyle::titleMedium));
        texts->addWidget(plainLabel(meters::lastReadingLine(*meter, now()), TextStyle::bodySmall));
        row->addLayout(texts, 1);
        QPushButton *open = makeButton(u"Relevés"_s, ButtonStyle::text, u"openReadings"_s);
        // The handler copies the id, since the list of meters it comes from ends with this
        // function.
        connect(open, &QPushButton::clicked, this,
            [this, id = meter->id()] { navigation().push(this, Route::meter(id)); });
        row->addWidget(open);
        inside->addLayout(row);
        inside->addWidget(usageChart(*meter, _years, 90, now()));
        column->addWidget(card);
    }
    column->addStretch(1);
    _body->replace(_content, content);
}

// The bar's actions, the floating button and the slices are made once and live as long as the
// page, while the cards are rebuilt on each refresh. `refreshRecord()` and `refreshGone()`
// therefore only show or hide the buttons, and the slices can remember across rebuilds how many
// readings are shown.
MeterPage::MeterPage(PageContext context, QString meterId, QWidget *parent)
    : RecordPage(std::move(context), std::move(meterId), u"Ce compteur n’existe plus."_s, parent)
{
    setObjectName(u"meterPage"_s);
    _edit = makeIconButton(u"edit"_s, u"Modifier"_s, u"editMeter"_s, this);
    _remove = makeIconButton(u"delete"_s, u"Supprimer"_s, u"removeMeter"_s, this);
    bar()->addAction(_edit);
    bar()->addAction(_remove);
    connect(_edit, &QAbstractButton::clicked, this, [this] {
        // The record is fetched at the click, so the form opens on the current meter, and not at
        // all when there is none.
        if (const EntityPtr meter = record())
            openForm(this, Page::context(), { .kind = u"meter"_s, .entity = meter });
    });
    connect(_remove, &QAbstractButton::clicked, this, [this] { removeRecord(); });
    QVBoxLayout *column = makeColumn(content());
    _body = new PageBody(860, content());
    column->addWidget(_body);
    _readings = new Slices(readingsAtOnce, this);
    // Reaching further down the list asks for a refresh, which rebuilds the content with the
    // larger number of rows.
    connect(_readings, &Slices::grown, this, &MeterPage::requestRefresh);
    _fab = new ExtendedFab(u"add"_s, u"Nouveau relevé"_s, this);
    connect(_fab, &QAbstractButton::clicked, this, [this] {
        // The task gets the part and the id by copy and does not capture the page, which may close
        // while the dialog is open.
        run([from = part(), id = recordId()] { return meter_dialogs::addReading(from, id); });
    });
}

void MeterPage::changeEvent(QEvent *event)
{
    // The muted buttons and the chart take their colours from the palette in force.
    if (event->type() == QEvent::PaletteChange)
        requestRefresh();
    RecordPage::changeEvent(event);
}

void MeterPage::setYears(bool years)
{
    _years = years;
    requestRefresh();
}

// The three buttons need a meter to act on. They are hidden and not deleted, because
// `refreshRecord()` sets their visibility again if the record comes back.
void MeterPage::refreshGone()
{
    bar()->setTitle({});
    _edit->hide();
    _remove->hide();
    _fab->hide();
}

// Fills the page with three cards: facts, chart and readings. `editable` is worked out once and
// governs the edit, remove and add buttons as well as the cross on each reading, so they agree
// with one another.
void MeterPage::refreshRecord(const Entity &meter)
{
    const bool editable = controller().editable(meter);
    bar()->setTitle(titleText(meter));
    _edit->setVisible(editable);
    _remove->setVisible(editable);
    _fab->setVisible(editable);
    const QString unit = meters::meterUnit(meter);
    const QList<meters::Reading> readings = meters::readingsOf(meter);

    auto *content = new QWidget(_body->contentParent());
    QVBoxLayout *column = makeColumn(content, gap::medium);
    // Adds the frame to the column at once and returns the layout inside it, so the order of the
    // calls is the order of the cards.
    const auto card = [column](const QString &name) {
        auto *frame = new QFrame;
        frame->setProperty("card", true);
        frame->setObjectName(name);
        auto *inside = new QVBoxLayout(frame);
        inside->setContentsMargins(16, 14, 16, 14);
        column->addWidget(frame);
        return inside;
    };
    auto *facts = new InfoGrid(meter_values::meterFacts(meter, today()));
    facts->setObjectName(u"meterFacts"_s);
    card(u"meterFactsCard"_s)->addWidget(facts);

    QVBoxLayout *chart = card(u"meterChartCard"_s);
    auto *heading = new QHBoxLayout;
    QLabel *title = plainLabel(
        _years ? u"Consommation par année"_s : u"Consommation par mois"_s, TextStyle::titleMedium);
    title->setObjectName(u"chartHeading"_s);
    heading->addWidget(title, 1);
    // Below two readings `usageChart()` returns its hint, and a choice of period would change
    // nothing. The limit has to match the one used there.
    if (readings.size() >= 2)
        heading->addWidget(periodChoice(_years, [this](bool years) { setYears(years); }));
    chart->addLayout(heading);
    chart->addWidget(usageChart(meter, _years, 120, now()));

    QVBoxLayout *list = card(u"readingsCard"_s);
    QLabel *count = plainLabel(
        format::counted(readings.size(), u"relevé"_s, u"relevés"_s), TextStyle::titleMedium);
    count->setObjectName(u"readingsHeading"_s);
    list->addWidget(count);
    const QList<meter_values::ReadingRow> rows = meter_values::readingRows(unit, readings);
    // The rows get a box of their own so that the slices can follow just them, without the
    // heading. The box repeats the card's spacing, as its rows are no longer direct children of
    // the card's layout.
    auto *rowsBox = new QWidget;
    auto *rowsColumn = makeColumn(rowsBox, list->spacing());
    list->addWidget(rowsBox);
    // `first()` requires a count no larger than the list, which is why `shown()` is given the
    // size. The rows are newest first, so a meter with 250 readings starts with its latest 100.
    for (const meter_values::ReadingRow &row : rows.first(_readings->shown(rows.size()))) {
        auto *line = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *quantity = plainLabel(row.title, TextStyle::labelLarge);
        quantity->setObjectName(u"readingValue"_s);
        texts->addWidget(quantity);
        QLabel *detail = plainLabel(row.subtitle, TextStyle::bodySmall);
        detail->setObjectName(u"readingDetail"_s);
        detail->setWordWrap(true);
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        if (editable) {
            QAbstractButton *close
                = makeIconButton(u"close"_s, u"Retirer ce relevé"_s, u"removeReading"_s);
            close->setIcon(icon(u"close", currentPalette().color(currentPalette().muted)));
            // Worded here from the row, because the removal itself knows the reading only by its
            // id, which would tell the user nothing.
            const QString asked = row.title + u" le "_s + format::longDate(row.date) + u"."_s;
            connect(close, &QAbstractButton::clicked, this,
                [this, id = row.id, asked] { removeReading(id, asked); });
            line->addWidget(close);
        }
        rowsColumn->addLayout(line);
    }
    column->addSpacing(72);
    column->addStretch(1);
    _body->replace(_content, content);
    // Each refresh makes a new box, so the slices have to be pointed at it again; otherwise they
    // would keep following the one just replaced.
    _readings->follow(rowsBox);
}

// Asks for confirmation with `asked`, then removes the reading. The references are copied into the
// task, as the strings behind them may be gone by the time the user answers.
void MeterPage::removeReading(const QString &readingId, const QString &asked)
{
    run([self = QPointer<MeterPage>(this), meterId = recordId(), readingId,
            asked]() -> QCoro::Task<> {
        // The page is held by a guarded pointer, which turns null when the page is deleted; there
        // is then nowhere to ask, and nothing is removed.
        if (!self)
            co_return;
        // Taken out of the meter as stored now, so that a reading added meanwhile stays and a
        // meter removed meanwhile stays removed.
        auto removing
            = self->confirmedAttempt({ u"Retirer"_s, asked, u"Retirer ce relevé ?"_s, true },
                [meterId, readingId](OrvoController &writable) {
                    // The namespace is spelled out because the member function of the same name
                    // would hide the free one.
                    return toravel::removeReading(
                        writable, records::storedForChange(writable, meterId), readingId);
                });
        co_await removing;
    });
}

} // namespace toravel
