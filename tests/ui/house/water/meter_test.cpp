/*
 * Exercises the meter page, its reading dialogs and the meters card of the house page with sample
 * meters and a few saved on the spot. Each test opens a page, acts through its buttons or saves
 * directly, lets the events run, and then checks both the stored record and what the page shows.
 * Pages and cards are rebuilt after a change, so widgets are looked up again instead of being
 * kept. The expected dates rest on a present day of 13 June 2025, on which the reading date and
 * the next reminder depend.
 */
#include "ui/house/water/meter_pages.h"

#include "core/meters.h"
#include "core/queries.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "ui/components/app_bar.h"
#include "ui/components/choices.h"
#include "ui/components/fab.h"
#include "ui/components/month_bars.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft.h"
#include "ui/forms/entity_form.h"
#include "ui/house/water/meter_values.h"
#include "ui/records/todo_tile.h"
#include "water_fixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace toravel::water::test {
namespace {

namespace person = toravel::test::person;

// Adds to the water fixture the two sample meters and a way to open a meter's page.
class MeterTest : public WaterTest {
protected:
    EntityPtr waterMeter() const { return titled(u"Compteur d’eau"_s); }
    EntityPtr electricity() const { return titled(u"Compteur électrique"_s); }

    // Pushes a new page for the meter's id and runs the pending events, so its widgets can be
    // searched as soon as this returns.
    MeterPage *openMeter(const EntityPtr &meter)
    {
        auto *page = new MeterPage(context(), meter->id());
        workspace->push(nullptr, page);
        QApplication::processEvents();
        return page;
    }

    // Finds the card by name at the time of the call. A pointer from before a save may belong to a
    // card already replaced, so call this again after each change.
    static QWidget *metersCard(QWidget *page)
    {
        return page->findChild<QWidget *>(u"metersCard"_s);
    }
};

// With a previous reading of the latest date, a lower index warns and still saves.
TEST_F(MeterTest, AReadingBelowThePreviousOneWarnsWithoutRefusing)
{
    const QList<meters::Reading> before = meters::readingsOf(*waterMeter());
    const double last = before.last().value;
    MeterPage *page = openMeter(waterMeter());
    // What the dialog showed after one typed text. The warning is empty when its label is hidden,
    // whatever text the label still holds.
    struct Typed {
        QString text;
        bool enabled;
        QString warning;
    };
    QList<Typed> seen;
    QString previous;
    person::whenDialogOpens([&](QDialog &dialog) {
        previous = dialog.findChild<QLabel *>(u"previousReading"_s)->text();
        auto *index = dialog.findChild<QLineEdit *>(u"field0"_s);
        auto *save = dialog.findChild<QPushButton *>(u"readingSave"_s);
        auto *warning = dialog.findChild<QLabel *>(u"readingWarning"_s);
        // In turn: nothing, a negative number, a number too large for a double, a number with
        // letters after it, the previous index itself, and a lower index with a decimal comma. The
        // lower one must stay last, because it is still in the field when the dialog is saved.
        for (const QString &text :
            { u""_s, u"-3"_s, u"1e400"_s, u"12abc"_s, QString::number(last, 'f', 0), u"99,5"_s }) {
            person::retype(index, text);
            seen.append(
                { text, save->isEnabled(), warning->isVisible() ? warning->text() : QString() });
        }
        person::retype(dialog.findChild<QLineEdit *>(u"field1"_s), u"  Nouveau compteur posé  "_s);
        person::click(save);
    });
    // The handler above runs from this tap, so `seen` and `previous` are filled only once the
    // dialog has been answered.
    house::test::tap(page->fab());
    ASSERT_TRUE(waitUntil(
        [&] { return meters::readingsOf(*fresh(waterMeter())).size() == before.size() + 1; }));
    EXPECT_EQ(previous, u"Précédent : "_s + meters::quantity(u"m³"_s, last) + u" le 1 juin 2025"_s);
    ASSERT_EQ(seen.size(), 6);
    // An empty field blocks the save without a warning: nothing wrong has been typed yet.
    EXPECT_FALSE(seen.at(0).enabled);
    EXPECT_EQ(seen.at(0).warning, QString());
    EXPECT_FALSE(seen.at(1).enabled);
    EXPECT_EQ(seen.at(1).warning, u"L’index ne peut pas être négatif."_s);
    EXPECT_FALSE(seen.at(2).enabled);
    EXPECT_EQ(seen.at(2).warning, u"Écrivez l’index en chiffres, par exemple 1234,5."_s);
    EXPECT_FALSE(seen.at(3).enabled);
    EXPECT_TRUE(seen.at(4).enabled);
    EXPECT_EQ(seen.at(4).warning, QString()) << "equal to the previous: no warning";
    // A lower index keeps the save enabled, since a replaced meter starts again from a small
    // number. Only text that is no usable index blocks it.
    EXPECT_TRUE(seen.at(5).enabled);
    EXPECT_EQ(seen.at(5).warning, u"Plus bas que le précédent : un nouveau compteur ?"_s);

    // Readings are stored oldest first, so the new one is at the back, while the page lists it
    // first. The comma became 99.5, and the blanks around the note are gone.
    const Json stored = fresh(waterMeter())->data()["readings"].back();
    EXPECT_EQ(stored["value"], 99.5);
    EXPECT_EQ(stored["date"], "2025-06-13");
    EXPECT_EQ(stored["note"], "Nouveau compteur posé");
    QApplication::processEvents();
    const QStringList values = texts(page, u"readingValue"_s);
    EXPECT_EQ(values.first(), u"99,5 m³"_s) << "newest first";
    EXPECT_EQ(texts(page, u"readingDetail"_s).first(), u"13 juin 2025 · Nouveau compteur posé"_s)
        << "a fall shows no rise";
}

// The electricity meter is read on the first of every month: May 2025 used 190 kWh against
// 201 a year before.
TEST_F(MeterTest, TheUsageChartShowsMonthsAndYearsWithTheirRemarks)
{
    MeterPage *page = openMeter(electricity());
    auto *chart = page->findChild<MonthBars *>(u"usageChart"_s);
    ASSERT_TRUE(chart);
    // The twelve months end with the current one, so index 10 is May 2025 and index 11 is June.
    ASSERT_EQ(chart->data().periods.size(), 12);
    EXPECT_EQ(chart->data().periods.last(), QDate(2025, 6, 1));
    EXPECT_DOUBLE_EQ(chart->data().values.at(10), 190);
    EXPECT_DOUBLE_EQ(chart->data().values.at(11), 0) << "June is not read yet";
    // With no bar selected the chart falls back on its own figure, which is May, the last month
    // with a known usage, and not the empty June.
    EXPECT_EQ(chart->selected().value_or(chart->figures().index), 10);
    // (190 - 201) / 201 is -5.47 %, shown as −5 %. June has no usage yet and therefore no remark.
    EXPECT_EQ(chart->data().note(10), u"−5 % sur un an"_s);
    EXPECT_EQ(chart->data().note(11), std::nullopt);
    EXPECT_EQ(page->findChild<QLabel *>(u"chartHeading"_s)->text(), u"Consommation par mois"_s);
    const auto facts = meter_values::meterFacts(*electricity(), QDateTime(QDate(2025, 6, 13), {}));
    EXPECT_EQ(facts.first(), qMakePair(u"Énergie"_s, u"Électricité"_s));

    house::test::tap(page->findChild<ChoiceChips *>(u"periodChoice"_s)->chip(1));
    QApplication::processEvents();
    // The switch to years may have replaced the chart, so the earlier pointer is not used again.
    chart = page->findChild<MonthBars *>(u"usageChart"_s);
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->data().years);
    EXPECT_EQ(chart->data().periods,
        QList<QDate>(
            { QDate(2022, 1, 1), QDate(2023, 1, 1), QDate(2024, 1, 1), QDate(2025, 1, 1) }));
    // The first and the current year do not cover twelve months, so they get a remark in words
    // where a percentage would mislead.
    EXPECT_EQ(chart->data().note(0), u"année incomplète"_s);
    EXPECT_EQ(chart->data().note(3), u"année en cours"_s);
    const QList<double> years = chart->data().values;
    // Index 2 is 2024 and index 1 is 2023. The percentage is worked out from the chart's own
    // values, so the test holds if the sample's amounts change; `change` may give no result, hence
    // the assertion before it is read.
    const auto percent = meters::change(years.at(2), years.at(1));
    ASSERT_TRUE(percent);
    EXPECT_EQ(chart->data().note(2), meters::changeLabel(*percent) + u" par rapport à 2023"_s);
    EXPECT_LT(years.at(2), years.at(1)) << "the sample uses a little less every year";
    EXPECT_EQ(page->findChild<QLabel *>(u"chartHeading"_s)->text(), u"Consommation par année"_s);
}

TEST_F(MeterTest, AMeterWithoutReadingsAndAMeterGone)
{
    // Saved with neither readings nor a unit: the page must explain what is needed for a chart,
    // and the unit has to come from the energy.
    const EntityPtr gas = saved(u"meter"_s,
        Json { { "title", "Compteur de gaz" }, { "homeId", mainHome()->id().toStdString() },
            { "energy", "gas" } });
    MeterPage *page = openMeter(gas);
    // Compares only the first 22 characters, the length of the expected opening, so the rest of
    // the hint can be reworded.
    EXPECT_EQ(
        page->findChild<QLabel *>(u"usageHint"_s)->text().left(22), u"Deux relevés suffisent"_s);
    EXPECT_EQ(page->findChild<QLabel *>(u"readingsHeading"_s)->text(), u"0 relevés"_s);
    EXPECT_FALSE(page->findChild<ChoiceChips *>(u"periodChoice"_s));
    EXPECT_EQ(meters::quantity(meters::meterUnit(*gas), 12), u"12 m³"_s);

    // The meter is removed while its page is still open, and the page must notice by itself.
    await(controller->remove(*gas));
    QApplication::processEvents();
    EXPECT_TRUE(page->gone());
}

// The meter removed (on another device) while its dialog was open: the reading's removal and a
// new reading are refused with the sentence of a record gone, and the meter stays removed
// rather than coming back as the page had drawn it.
TEST_F(MeterTest, AMeterRemovedWhileItsDialogWasOpenStaysRemoved)
{
    // Both dialogs go through the same steps: the meter disappears first, and the button is
    // clicked afterwards.
    for (const bool adding : { false, true }) {
        SCOPED_TRACE(adding ? "a reading added" : "a reading taken out");
        const EntityPtr meter = saved(u"meter"_s,
            Json { { "title", "Compteur de gaz" }, { "homeId", mainHome()->id().toStdString() },
                { "energy", "gas" },
                { "readings",
                    Json::array({ Json {
                                      { "id", "r1" }, { "date", "2025-05-01" }, { "value", 100 } },
                        Json { { "id", "r2" }, { "date", "2025-06-01" }, { "value", 130 } } }) } });
        MeterPage *page = openMeter(meter);
        person::whenDialogOpens([&](QDialog &dialog) {
            // Only the dialog for a new reading has this field; the one that confirms a removal
            // has none, so the lookup may give null.
            if (auto *index = dialog.findChild<QLineEdit *>(u"field0"_s))
                person::retype(index, u"150"_s);
            await(controller->remove(*fresh(meter)));
            person::clickButton(dialog, adding ? u"Enregistrer"_s : u"Retirer"_s);
        });
        if (adding) {
            person::click(page->fab());
        } else {
            QAbstractButton *remove
                = page->findChildren<QAbstractButton *>(u"removeReading"_s).first();
            // The button sits in the list of readings and may be out of view, where a click would
            // not reach it.
            person::scrollTo(remove);
            person::click(remove);
        }
        // Waits for the handler to finish before looking for the message, which comes from the
        // save attempted after it.
        ASSERT_TRUE(person::dialogsAnswered());
        ASSERT_TRUE(waitUntil([&] { return message() == u"Cette fiche n’existe plus."_s; }));
        QApplication::processEvents();
        // A removed meter can still be read, marked as deleted. Saving the page's older copy over
        // it would clear that mark.
        EXPECT_TRUE(fresh(meter)->deleted());
        // Takes the page away so that the second pass starts without it.
        workspace->pop(page);
    }
}

TEST_F(MeterTest, TheHouseCardListsTheMetersAndOffersTheReadingTask)
{
    HousePage *home = openHome(mainHome()->id());
    QWidget *card = metersCard(home);
    ASSERT_TRUE(card);
    QStringList titles;
    for (ItemTile *tile : card->findChildren<ItemTile *>())
        titles.append(tile->title());
    EXPECT_EQ(titles, QStringList({ u"Compteur d’eau"_s, u"Compteur électrique"_s }));
    EXPECT_EQ(card->findChildren<QAbstractButton *>(u"readMeter"_s).size(), 2);
    // The offer opens a form already filled in. The proposed date is the first of the month after
    // today: 13 June gives 1 July.
    house::test::tap(card->findChild<QAbstractButton *>(u"remindReadings"_s));
    EntityForm *form = openedForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->draft().kind(), u"task"_s);
    EXPECT_EQ(form->draft().values().value("title", Json()), "Relever les compteurs");
    EXPECT_EQ(form->draft().values().value("date", Json()), "2025-07-01");
    EXPECT_EQ(form->draft().values().value("repeat", Json()), "monthly");
    EXPECT_EQ(form->draft().values().value("purpose", Json()), "meters");
    // Leaves without saving, so the task saved below is the only one. Closing takes a moment,
    // hence the wait.
    form->requestLeave();
    ASSERT_TRUE(waitUntil([&] { return form->isClosed(); }));
    QApplication::processEvents();

    // The reading task, as the form would save it: the card shows it and hides the offer.
    const EntityPtr task
        = saved(u"task"_s, meter_values::reminderValues(mainHome()->id(), QDate(2025, 6, 13)));
    QApplication::processEvents();
    card = metersCard(home);
    EXPECT_FALSE(card->findChild<QAbstractButton *>(u"remindReadings"_s));
    EXPECT_EQ(card->findChildren<records::TodoTile *>().size(), 1);

    // Done: the offer comes back and the task leaves the card.
    Json done = task->data();
    done["done"] = true;
    await(controller->save(task->copy(EntityChanges { .data = done })));
    QApplication::processEvents();
    EXPECT_TRUE(metersCard(home)->findChild<QAbstractButton *>(u"remindReadings"_s));
    EXPECT_TRUE(metersCard(home)->findChildren<records::TodoTile *>().isEmpty());
    // Puts the task back to not done. The data is the original, but the copy is made from the
    // fresh record because the task has been saved since.
    await(controller->save(fresh(task)->copy(EntityChanges { .data = task->data() })));
    QApplication::processEvents();
    card = metersCard(home);

    house::test::tap(card->findChild<TapRow *>());
    QApplication::processEvents();
    auto *meters = qobject_cast<MetersPage *>(page());
    ASSERT_TRUE(meters);
    // The page draws one chart for each of the two meters.
    EXPECT_EQ(meters->findChildren<MonthBars *>().size(), 2);
}

// A reader sees the card without reading buttons or the reminder, but can still add a meter.
TEST_F(MeterTest, AReaderCanOnlyAddAMeter)
{
    becomeReader();
    HousePage *home = openHome(mainHome()->id());
    QWidget *card = metersCard(home);
    EXPECT_TRUE(card->findChildren<QAbstractButton *>(u"readMeter"_s).isEmpty());
    EXPECT_FALSE(card->findChild<QAbstractButton *>(u"remindReadings"_s));
    EXPECT_TRUE(card->findChild<QAbstractButton *>(u"addMeter"_s));
    MeterPage *page = openMeter(waterMeter());
    // The round button exists and is hidden, whereas the buttons that remove a reading are not
    // created at all. That is why one check asks for visibility and the other for absence.
    EXPECT_FALSE(page->fab()->isVisible());
    EXPECT_TRUE(page->findChildren<QAbstractButton *>(u"removeReading"_s).isEmpty());
}

// The home already has water and electricity, so gas is proposed; the hint of the second field
// shows this before anything is chosen.
TEST_F(MeterTest, ANewMeterProposesTheMissingEnergy)
{
    HousePage *home = openHome(mainHome()->id());
    QString hint;
    person::whenDialogOpens([&](QDialog &dialog) {
        hint = dialog.findChild<QLineEdit *>(u"field1"_s)->placeholderText();
        // The number is typed with a space between thousands and a decimal comma, and must be
        // stored as 1234.5. It becomes the first reading of the new meter.
        person::retype(dialog.findChild<QLineEdit *>(u"field2"_s), u"1 234,5"_s);
        person::clickButton(dialog, u"Créer"_s);
    });
    house::test::tap(metersCard(home)->findChild<QAbstractButton *>(u"addMeter"_s));
    ASSERT_TRUE(waitUntil([&] { return metersOf(*controller, mainHome()->id()).size() == 3; }));
    EXPECT_EQ(hint, u"Point de comptage (PCE)"_s);
    const EntityPtr gas = metersOf(*controller, mainHome()->id()).at(2);
    // Title and unit were not typed: both follow from the proposed energy.
    EXPECT_EQ(gas->text("title"), u"Compteur de gaz"_s);
    EXPECT_EQ(gas->text("unit"), u"m³"_s);
    EXPECT_EQ(gas->data()["readings"][0]["value"], 1234.5);
}

} // namespace
} // namespace toravel::water::test
