/*
 * Checks the CSV file written for a panel, from single cells to a whole sample. panel_csv::fileOf
 * gives UTF-8 bytes with a byte order mark, a header and one line for each module placed in a row;
 * cell() quotes one value and fileName() derives a file name from the title. Tests on PanelCsvTest
 * first add panel p1, then its modules, then read the result through lines(). The last test
 * compares the export of the demo data with a stored file.
 */
#include "ui/house/panel/panel_csv.h"

#include "core/data_values.h"
#include "core/demo_data.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using test::J;
using test::RecordFixture;

// Fourteen columns separated by semicolons. The header is written without quotes, unlike the cells
// of the module lines.
const QString header = u"Rangée;Position;Repère;Nom;Type;Calibre;Sensibilité;Protégé par;"
                       u"Alimente;Pièces;Équipements reliés;Libre;État;Vérifié le"_s;

// The file's text after its byte order mark, which every test checks first.
QString textOf(const QByteArray &file)
{
    // The mark is three bytes long, which is why the text starts at mid(3).
    EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF")) << "the byte order mark comes first";
    return QString::fromUtf8(file.mid(3));
}

class PanelCsvTest : public ::testing::Test {
protected:
    // The rows are given as JSON text and pasted into the record. The id is always p1, the one
    // that module() and lines() rely on.
    EntityPtr panel(const char *rows = R"([{"id": "r1", "label": "Rangée 1"}])")
    {
        return fx.add(u"panel"_s, u"p1"_s,
            J((std::string(R"({"title": "Tableau", "homeId": "home1", "rows": )") + rows + "}")
                    .c_str()));
    }

    EntityPtr module(const QString &id, const char *data)
    {
        Json values = J(data);
        values["homeId"] = "home1";
        // Only filled in when absent, so that a case can place a module in another panel.
        if (!values.contains("panelId"))
            values["panelId"] = "p1";
        return fx.add(u"circuit"_s, id, std::move(values));
    }

    // Needs panel() to have been called, since it looks up p1. Splitting at each line break would
    // turn a final one into an extra empty entry, so the size checks in the tests notice it too.
    QStringList lines()
    {
        return textOf(panel_csv::fileOf(fx, *fx.find(u"p1"_s))).split(u"\r\n"_s);
    }

    RecordFixture fx;
};

TEST_F(PanelCsvTest, AnEmptyPanelIsTheHeaderAloneWithoutALineBreak)
{
    const QByteArray file = panel_csv::fileOf(fx, *panel());
    // Ten bytes: three for the mark, then seven for "Rangée", whose é takes two (c3 a9).
    EXPECT_EQ(file.left(10).toHex(), "efbbbf52616e67c3a965") << "BOM then \"Rangée\" in UTF-8";
    EXPECT_EQ(textOf(file), header);
}

TEST_F(PanelCsvTest, AModuleLineHoldsItsFourteenCellsInOrder)
{
    panel();
    module(u"id1"_s, R"({"device": "rcd", "number": "ID1", "rowId": "r1", "position": 0})");
    module(u"q2"_s, R"({"device": "breaker", "number": "Q2", "title": "Four", "rating": 20,
        "protectedBy": "id1", "loads": [{"label": "Four", "room": "Cuisine"}],
        "rowId": "r1", "position": 1, "status": "ok", "verified": "2024-03-02"})");
    fx.add(u"equipment"_s, u"oven"_s, J(R"({"title": "Four", "circuitId": "q2"})"));

    const QStringList written = lines();
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0], header);
    // Stored values become readable ones: position 1 is written as "2", the rating 20 as "20 A",
    // the protector's id as its number "ID1" and the status "ok" as "Renseigné". Sensitivity and
    // spare are not set and still take up an empty cell each.
    EXPECT_EQ(written[2],
        uR"x("Rangée 1";"2";"Q2";"Four";"Disjoncteur";"20 A";"";"ID1";"Four (Cuisine)";)x"
        uR"("Cuisine";"Four";"";"Renseigné";"2024-03-02")"_s);
}

TEST_F(PanelCsvTest, RowsInOrderModulesByPlaceAndOnlyPlacedModules)
{
    // The order of the array counts, not the ids, so "Bas" comes first. The id r1 appears twice:
    // its modules are written once, under the first label "Haut".
    panel(R"([{"id": "r2", "label": "Bas"}, {"id": "r1", "label": "Haut"},
              {"id": "r1", "label": "Doublon"}])");
    module(u"b"_s, R"({"number": "B", "rowId": "r1", "position": 9})");
    module(u"a"_s, R"({"number": "A", "rowId": "r1", "position": 5})");
    // A position stored as text is accepted like a number; C is alone in its row and so gets place
    // 1.
    module(u"c"_s, R"({"number": "C", "rowId": "r2", "position": "3"})");
    module(u"gone"_s, R"({"number": "X", "rowId": "removed-row"})");
    module(u"loose"_s, R"({"number": "Y"})");
    module(u"other"_s, R"({"number": "Z", "panelId": "p2", "rowId": "r1"})");

    QStringList starts;
    // Skips the header and keeps the first three cells. Cutting at semicolons works because none
    // of these values contains one.
    for (const QString &line : lines().mid(1))
        starts.append(line.section(u';', 0, 2));
    EXPECT_EQ(starts,
        QStringList({ uR"("Bas";"1";"C")"_s, uR"("Haut";"1";"A")"_s, uR"("Haut";"2";"B")"_s }))
        << "the place counts from 1 whatever the stored position; a removed row's modules, "
           "unplaced ones and another panel's are left out";
}

TEST_F(PanelCsvTest, EmptyAndMissingValuesGiveEmptyCells)
{
    panel();
    // A protector without a number: the module protected by it has nothing to show in that column,
    // and its internal id must not appear instead.
    module(u"idx"_s, R"({"device": "rcd", "rowId": "r1", "position": 0})");
    // The free text in "uses" is added after the loads, and "Salon et Bureau" is split into two
    // rooms. A load whose room is missing or empty is written without parentheses.
    module(u"m"_s, R"({"title": "Libre", "spare": true, "protectedBy": "idx", "status": "odd",
        "sensitivity": "30", "loads": [{"label": "Prise"}, {"label": "Lampe", "room": ""}],
        "uses": "Éclairage", "rooms": "Salon et Bureau", "rowId": "r1", "position": 1})");
    fx.add(u"equipment"_s, u"e1"_s, J(R"({"title": "Frigo", "circuitId": "m"})"));
    // Added between the two pieces of equipment, so the expected order shows that the list is
    // grouped by kind and not by insertion.
    fx.add(u"plumbing"_s, u"w1"_s, J(R"({"title": "Chauffe-eau", "circuitId": "m"})"));
    fx.add(u"equipment"_s, u"e2"_s, J(R"({"title": "Congélateur", "circuitId": "m"})"));

    const QStringList written = lines();
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[2],
        uR"("Rangée 1";"2";"";"Libre";"";"";"30 mA";"";"Prise, Lampe, Éclairage";)"
        uR"("Salon, Bureau";"Frigo, Congélateur, Chauffe-eau";"Oui";"";"")"_s)
        << "no device gives no type; a protector without number, an unknown status, a load "
           "without room: empty; equipment before plumbing points";
}

TEST_F(PanelCsvTest, AHostileTitleIsNeverAFormulaAndQuotesAreDoubled)
{
    panel();
    // The raw string uses x as its delimiter because the title itself contains a parenthesis
    // followed by a quote, which would end a plain one.
    module(u"m1"_s, R"x({"title": "=HYPERLINK(\"http://x\";\"ok\")", "rowId": "r1"})x");
    module(u"m2"_s, R"({"title": "Tableau \"cuisine\"", "rowId": "r1", "position": 1})");
    const QStringList written = lines();
    ASSERT_EQ(written.size(), 3);
    // The title contains a semicolon inside its quotes, so this simple cut sees it as two
    // sections; 3 to 4 together are the one cell.
    EXPECT_EQ(written[1].section(u';', 3, 4), uR"x("'=HYPERLINK(""http://x"";""ok"")")x"_s);
    EXPECT_EQ(written[2].section(u';', 3, 3), uR"("Tableau ""cuisine""")"_s);
}

// A value starting with =, +, -, @, a tab or a carriage return gets an apostrophe in front, so
// that a spreadsheet reads it as text. Only the very first character counts: " =1" and "a=b-c"
// stay as they are. Quotes inside a value are doubled, and an empty value still gives a pair of
// quotes.
TEST(PanelCsvCellTest, QuotesEveryValueAndDisarmsFormulas)
{
    const struct {
        QString value;
        QString cell;
    } cases[] = {
        { u""_s, u"\"\""_s },
        { u"Four"_s, u"\"Four\""_s },
        { u"a;b\r\nc"_s, u"\"a;b\r\nc\""_s }, // separators and breaks stay inside the quotes
        { u"Dit \"non\""_s, u"\"Dit \"\"non\"\"\""_s },
        { u"=1+2"_s, u"\"'=1+2\""_s },
        { u"+33 6"_s, u"\"'+33 6\""_s },
        { u"-5"_s, u"\"'-5\""_s },
        { u"@SUM(A1)"_s, u"\"'@SUM(A1)\""_s },
        { u"\t=1"_s, u"\"'\t=1\""_s },
        { u"\r=1"_s, u"\"'\r=1\""_s },
        { u"\"=1\""_s, u"\"\"\"=1\"\"\""_s }, // a quote first: the cell does not begin with "="
        { u" =1"_s, u"\" =1\""_s },
        { u"a=b-c"_s, u"\"a=b-c\""_s },
        { u"'déjà'"_s, u"\"'déjà'\""_s },
    };
    for (const auto &each : cases)
        EXPECT_EQ(panel_csv::cell(each.value), each.cell) << each.value.toStdString();
}

// Slashes and control characters, DEL included, each become a hyphen, while dots, spaces and
// backslashes are kept: "Garage/atelier" gives "Garage-atelier.csv". A null or empty title leaves
// only the extension.
TEST(PanelCsvNameTest, TheTitleNamesTheFileAndNeverAFolder)
{
    const struct {
        // Written as JSON so that null, a plain number and an escaped NUL can be tested. The NUL
        // appears only once J() has parsed the text, so it does not cut the C string short.
        const char *title; // JSON
        QString name;
    } cases[] = {
        { R"("Tableau principal")", u"Tableau principal.csv"_s },
        { R"(null)", u".csv"_s },
        { R"("")", u".csv"_s },
        { R"("Garage/atelier")", u"Garage-atelier.csv"_s },
        { R"("../../.bashrc")", u"..-..-.bashrc.csv"_s },
        { R"("a\nb\tc\u0000d\u007f")", u"a-b-c-d-.csv"_s },
        { R"("Sous-sol \\ cave")", u"Sous-sol \\ cave.csv"_s },
        { R"(12)", u"12.csv"_s },
    };
    for (const auto &each : cases) {
        Json data = Json::object();
        data["title"] = J(each.title);
        const Entity panel(u"p"_s, u"panel"_s, u"u1"_s, u"h1"_s, data, u"household"_s);
        EXPECT_EQ(panel_csv::fileName(panel), each.name) << each.title;
    }
}

TEST(PanelCsvSampleTest, TheSamplePanelGivesTheFileOfTheFixture)
{
    // A fixed moment, so that any dates the demo data derives from it match the stored file on
    // whatever day the test runs.
    const QList<Entity> sample = demoEntities(QDateTime(QDate(2025, 3, 12), QTime(9, 0)));
    RecordFixture fx(u"demo"_s, sample.first().id());
    for (const Entity &record : sample)
        fx.add(record);
    const QList<EntityPtr> panels = fx.list(u"panel"_s);
    ASSERT_EQ(panels.size(), 1);

    // TORAVEL_TEST_DATA has to be defined as a string literal by the build, because it is joined
    // to the path at compile time.
    QFile expected(QStringLiteral(TORAVEL_TEST_DATA "/sample_panel.csv"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QByteArray file = panel_csv::fileOf(fx, *panels.first());
    // Both sides go through textOf, so the stored file must start with the byte order mark as
    // well.
    EXPECT_EQ(textOf(file), textOf(expected.readAll()));
    EXPECT_FALSE(file.endsWith("\r\n"));
    EXPECT_EQ(panel_csv::fileName(*panels.first()), titleText(*panels.first()) + u".csv"_s);
}

} // namespace
} // namespace toravel
