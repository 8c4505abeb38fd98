/*
 * Checks a person's measures at two levels: first the plain functions that word numbers, spans and
 * changes and decide what may be saved, then the section widget, driven with clicks and typing.
 * The widget tests save a person, build a MeasuresSection on its id, and register the answer to a
 * dialog before the click that opens it. Saving runs on after the click, so results are awaited
 * and read back from the controller by id. The last test opens the whole page to count how many
 * rows get built.
 */
#include "ui/spaces/measures_section.h"

#include "spaces_fixture.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "ui/components/dialogs.h"
#include "ui/components/page_body.h"
#include "ui/components/tiles.h"

#include <QLineEdit>
#include <QPushButton>

namespace toravel::records::test {
namespace {

namespace person = toravel::test::person;

// The ISO date becomes the start of that day, and std::nullopt means the quantity was not taken
// then. The measures built here share the same "m", because the tests below tell them apart by
// their place in the list.
Measure measuredOn(const char *date, std::optional<double> height, std::optional<double> weight)
{
    return { QDate::fromString(QString::fromLatin1(date), Qt::ISODate).startOfDay(), height, u"m"_s,
        weight };
}

TEST(Measures, DecimalsAndSpans)
{
    EXPECT_EQ(measures::decimal(112.0), u"112"_s);
    EXPECT_EQ(measures::decimal(18.5), u"18,5"_s);
    // 18.04 is rounded to one decimal and keeps its zero as "18,0". Only a value that is whole
    // from the start, such as 112.0 above, loses its decimals.
    EXPECT_EQ(measures::decimal(18.04), u"18,0"_s);
    const auto span = [](const char *from, const char *to) {
        return measures::span(QDate::fromString(QString::fromLatin1(from), Qt::ISODate),
            QDate::fromString(QString::fromLatin1(to), Qt::ISODate));
    };
    // January 2023 to March 2025 is 26 months, worded in whole years: 26 / 12 gives 2, and the two
    // months left over are dropped.
    EXPECT_EQ(span("2023-01-01", "2025-03-01"), u"en 2 ans"_s);
    // One month short of two years is still worded in months.
    EXPECT_EQ(span("2023-01-01", "2024-12-01"), u"en 23 mois"_s);
    // These dates are one day apart, yet the month number changes, so the span reads as one month.
    // The same gap inside February, on the next line, reads as one day.
    EXPECT_EQ(span("2025-01-31", "2025-02-01"), u"en 1 mois"_s);
    EXPECT_EQ(span("2025-02-01", "2025-02-02"), u"en 1 jour"_s);
    EXPECT_EQ(span("2025-02-01", "2025-02-11"), u"en 10 jours"_s);
    EXPECT_EQ(span("2025-02-01", "2025-02-01"), u"en 0 jours"_s);
}

TEST(Measures, EvolutionSinceThePreviousOfEachQuantity)
{
    const QList<Measure> three { measuredOn("2023-01-01", 100, std::nullopt),
        measuredOn("2023-02-01", std::nullopt, 18), measuredOn("2025-03-01", 104, 17) };
    // Each quantity looks back to its own last value: the height 104 to the 100 of index 0, the
    // weight 17 to the 18 of index 1. The weight's span is 25 months, which also gives 2 years.
    // The minus is the typographic U+2212, not a hyphen.
    EXPECT_EQ(measures::evolutionOf(three, 2), u"+4 cm en 2 ans, \u22121 kg en 2 ans"_s);
    // Index 1 holds the first weight, and the measure before it has only a height, so there is
    // nothing to compare and the text is empty.
    EXPECT_EQ(measures::evolutionOf(three, 1), QString());
    EXPECT_EQ(measures::evolutionOf(three, 0), QString());
    EXPECT_EQ(measures::lineOf(three.at(2)), u"104 cm · 17 kg"_s);
    const QList<Measure> close { measuredOn("2025-01-01", std::nullopt, 18),
        measuredOn("2025-01-11", std::nullopt, 18.5),
        measuredOn("2025-02-11", std::nullopt, 18.5) };
    EXPECT_EQ(measures::evolutionOf(close, 1), u"+0,5 kg en 10 jours"_s);
    // An unchanged weight is still reported, as +0 kg, rather than left out.
    EXPECT_EQ(measures::evolutionOf(close, 2), u"+0 kg en 1 mois"_s);
}

TEST(Measures, WhatMayBeSaved)
{
    struct Case {
        const char *height;
        const char *weight;
        bool saved;
    };
    // One quantity is enough, and 300 is still accepted as a height while 300,5 is not. A filled
    // field that cannot be used refuses the whole measure even when the other is good, as with
    // "112" and "abc". A field of blanks counts as empty, so "  " with "20" passes.
    const QList<Case> cases { { "300", "", true }, { "300,5", "", false }, { "0", "", false },
        { "", "18,5", true }, { "", "", false }, { "112", "abc", false }, { "", "501", false },
        { "nan", "", false }, { "  ", "20", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.height) + " / " + c.weight);
        EXPECT_EQ(measures::typedMeasure(QString::fromUtf8(c.height), QString::fromUtf8(c.weight))
                      .has_value(),
            c.saved);
    }
    // Spaces between digits are dropped, so "1 12" reads as 112, and a null weight counts as an
    // empty field.
    EXPECT_EQ(measures::typedMeasure(u"1 12"_s, {})->height, 112);
}

class MeasuresTest : public SpacesScreens {
protected:
    // The section, shown in the window where the mouse reaches it.
    void showSection(MeasuresSection &section)
    {
        section.setParent(window.get());
        section.refresh();
        section.setGeometry(0, 0, 600, 500);
        // Changing the parent hides a widget, so it has to be shown again here. The qualified call
        // reaches QWidget's own show, whatever the section declares.
        section.QWidget::show();
        QApplication::processEvents();
    }
};

TEST_F(MeasuresTest, TheDialogFollowsTheFieldsAndTheSaveRereadsThePerson)
{
    const EntityPtr person = saved(u"person"_s, Json { { "title", "Léa" } });
    MeasuresSection section(context(), person->id());
    showSection(section);
    auto *add = section.findChild<QPushButton *>(u"measureAdd"_s);
    ASSERT_TRUE(add);
    bool inspected = false;
    // An ASSERT in this callback leaves only the callback, not the test. The inspected flag, set
    // near its end, is what tells the test that every step was reached.
    person::whenDialogOpens([&](QDialog &dialog) {
        auto *fields = qobject_cast<FieldsDialog *>(&dialog);
        ASSERT_TRUE(fields);
        auto *save = dialog.findChild<QPushButton *>(u"measureSave"_s);
        EXPECT_FALSE(save->isEnabled());
        // Each value typed over the whole text of the field.
        const auto typeOver = [&fields](int field, const QString &text) {
            person::click(fields->fields().at(field));
            person::press(Qt::Key_A, Qt::ControlModifier);
            person::type(text);
        };
        typeOver(0, u"300"_s);
        EXPECT_TRUE(save->isEnabled());
        typeOver(0, u"300,5"_s);
        EXPECT_FALSE(save->isEnabled());
        typeOver(0, u"0"_s);
        EXPECT_FALSE(save->isEnabled());
        typeOver(0, u"1 12"_s);
        typeOver(1, u"19,5"_s);
        EXPECT_TRUE(save->isEnabled());
        // A change synced while the dialog is open.
        Json data = controller->find(person->id())->data();
        // The dialog opened on a person without this key. If its save wrote back the person as
        // read at opening, bloodType would be lost, which the check on the stored entity would
        // show.
        data["bloodType"] = "B+";
        await(controller->save(controller->find(person->id())->copy({ .data = std::move(data) })));
        inspected = true;
        person::click(save);
    });
    person::click(add);
    ASSERT_TRUE(waitUntil([&] { return inspected; }));
    // The flag is set before the click on the save button, so the stored measure needs a wait of
    // its own.
    ASSERT_TRUE(waitUntil([&] { return measuresOf(*controller->find(person->id())).size() == 1; }));
    const EntityPtr stored = controller->find(person->id());
    EXPECT_EQ(stored->text("bloodType"), u"B+"_s);
    const Measure noted = measuresOf(*stored).front();
    EXPECT_EQ(noted.height, 112);
    EXPECT_EQ(noted.weight, 19.5);
    // No date was entered in the dialog, so the measure falls on the day the tests take as today.
    EXPECT_EQ(noted.date.date(), QDate(2025, 6, 13));
    // Numbers are stored as numbers.
    EXPECT_TRUE(stored->data()["measures"][0]["height"].is_number());

    // A person deleted meanwhile is refused, and nothing is written.
    await(controller->remove(*stored));
    EXPECT_THROW(
        await(measures::addTo(*controller, person->id(), Json { { "id", "x" } })), StateError);
}

TEST_F(MeasuresTest, RowsNewestFirstAndRemovalAsksFirst)
{
    const EntityPtr person = saved(u"person"_s,
        Json { { "title", "Léa" },
            { "measures",
                Json::array({ Json { { "id", "a" }, { "date", "2023-01-01" }, { "height", 100 } },
                    Json { { "id", "b" }, { "date", "2025-03-01" }, { "height", 104 } } }) } });
    MeasuresSection section(context(), person->id());
    showSection(section);
    const auto lines = section.findChildren<QLabel *>(u"measureLine"_s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0)->text(), u"104 cm"_s);
    // The change stands in the same label as the date: 104 - 100 gives +4 cm, over 26 months.
    EXPECT_EQ(section.findChildren<QLabel *>(u"measureWhen"_s).at(0)->text(),
        u"1 mars 2025 · +4 cm en 2 ans"_s);
    EXPECT_EQ(section.card()->findChild<ElidedLabel *>(u"sectionCardSubtitle"_s)->text(),
        u"104 cm, le 1 mars 2025"_s);
    bool asked = false;
    person::whenDialogOpens([&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Retirer cette mesure ?"_s);
        asked = true;
        person::dismiss(&dialog);
    });
    // Rows run newest first while the stored list runs oldest first, so button 0 belongs to "b".
    person::click(section.findChildren<QAbstractButton *>(u"measureRemove"_s).at(0));
    ASSERT_TRUE(waitUntil([&] { return asked; }));
    // Pending events are run first, so that a removal started in spite of the dismissal could show
    // in the count.
    QApplication::processEvents();
    EXPECT_EQ(measuresOf(*controller->find(person->id())).size(), 2);
    person::whenDialogOpens([](QDialog &dialog) { person::clickButton(dialog, u"Retirer"_s); });
    person::click(section.findChildren<QAbstractButton *>(u"measureRemove"_s).at(0));
    ASSERT_TRUE(waitUntil([&] { return measuresOf(*controller->find(person->id())).size() == 1; }));
    EXPECT_EQ(measuresOf(*controller->find(person->id())).front().id, u"a"_s);
}

// A person from another device with 5,000 measures: the page shows the newest first, builds
// the rows of its first screens, and the next ones as the user scrolls down to them.
TEST_F(MeasuresTest, FiveThousandMeasuresBuildTheRowsScrolledTo)
{
    const EntityPtr lea = saved(u"person"_s, Json { { "title", "Léa" } });
    arrive(*lea, [](Json &data) {
        Json list = Json::array();
        // One measure a day, oldest first. The newest is i = 4999, whose height is 50 + 99 = 149,
        // the text expected in the first row below.
        for (int i = 0; i < 5'000; ++i)
            list.push_back(Json { { "id", "m" + std::to_string(i) },
                { "date", QDate(2000, 1, 1).addDays(i).toString(Qt::ISODate).toStdString() },
                { "height", 50 + i % 100 } });
        data["measures"] = list;
    });
    workspace->push(nullptr, Route::member(lea->id()));
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget *shown = page();
    const auto built = [&] { return shown->findChildren<QWidget *>(u"measureRow"_s).size(); };
    const qsizetype first = built();
    EXPECT_GE(first, MeasuresSection::measuresAtOnce);
    // Filling the page may take more than one batch of rows, but it must stay under five.
    EXPECT_LT(first, 5 * MeasuresSection::measuresAtOnce);
    EXPECT_EQ(shown->findChildren<QLabel *>(u"measureLine"_s).at(0)->text(), u"149 cm"_s);

    auto *body = shown->findChild<PageBody *>();
    // Each poll turns the wheel again, since one turn may not reach the end of the rows built so
    // far.
    ASSERT_TRUE(waitUntil([&] {
        person::wheel(body, -30);
        return built() > first;
    }));
    EXPECT_LT(built(), 5'000);
}

} // namespace
} // namespace toravel::records::test
