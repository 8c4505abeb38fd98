/*
 * Checks how expenses are read from records: the amount of an intervention, the merged list with
 * its labels and places, and the sums over twelve months. The amount test works on bare entities,
 * while the list and the totals run over one set of records loaded by ExpensesTest. Part of that
 * set is there to be left out, so a record changed there can shift the expected results of several
 * tests.
 */
#include "core/expenses.h"

#include "support/record_fixture.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

using test::RecordFixture;

Entity intervention(Json data)
{
    return Entity(QStringLiteral("i"), QStringLiteral("intervention"), QStringLiteral("u1"),
        QStringLiteral("h1"), std::move(data), QStringLiteral("household"));
}

TEST(Expenses, InterventionAmountPrefersTheTotalElseSumsTheOperations)
{
    // A total that reads wins, even 0 or -5; the operations count when the total is missing or
    // empty. Operations that do not read are skipped: 89.9 + 25 gives 114.9, with "abc" and the
    // missing amount ignored. Text may use a decimal comma or point, but no thousands separator.
    const struct {
        const char *name;
        const char *data;
        std::optional<double> amount;
    } rows[] = {
        { "decimal comma", R"({"amount": "189,9"})", 189.9 },
        { "number", R"({"amount": 89.9})", 89.9 },
        { "spaces around", R"({"amount": " 12.5 "})", 12.5 },
        { "operations summed",
            R"({"items": [{"amount": 89.9}, {"amount": "25"}, {"amount": "abc"}, {"label": "x"}]})",
            114.9 },
        { "no operation reads", R"({"items": [{"amount": "abc"}]})", std::nullopt },
        { "zero wins over operations", R"({"amount": 0, "items": [{"amount": 10}]})", 0.0 },
        { "empty total sums operations", R"({"amount": "", "items": [{"amount": 10}]})", 10.0 },
        { "negative", R"({"amount": -5})", -5.0 },
        { "thousands space", R"({"amount": "1 000"})", std::nullopt },
        { "thousands point", R"({"amount": "1.000,5"})", std::nullopt },
        { "infinity", R"({"amount": "inf"})", std::nullopt },
        { "not a number", R"({"amount": "NaN"})", std::nullopt },
        { "boolean", R"({"amount": true})", std::nullopt },
        { "items not a list", R"({"items": {"amount": 3}})", std::nullopt },
        { "items not maps", R"({"items": [3, "4", {"amount": "2,5"}]})", 2.5 },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<double> amount
            = interventionAmount(intervention(Json::parse(row.data)));
        // Stops the test on a mismatch, so inside the if both optionals hold a value and can be
        // dereferenced.
        ASSERT_EQ(amount.has_value(), row.amount.has_value());
        if (amount) {
            EXPECT_DOUBLE_EQ(*amount, *row.amount);
        }
    }
}

class ExpensesTest : public ::testing::Test {
protected:
    ExpensesTest()
    {
        add("home", "home1", { { "title", "Maison" } });
        add("equipment", "boiler", { { "title", "Chaudière" }, { "homeId", "home1" } });
        add("plant", "rose", { { "title", "Rosier" }, { "homeId", "home1" } });
        add("vehicle", "car", { { "title", "Clio" }, { "homeId", "home1" } });
        add("pet", "cat", { { "title", "Minou" } });
        // Built by hand because add cannot pass the final true. The expense i7 on this record
        // keeps its family label but gets no place.
        fixture.add(Entity(QStringLiteral("gone"), QStringLiteral("person"), QStringLiteral("u1"),
            QStringLiteral("h1"), { { "title", "Ancien" } }, QStringLiteral("household"), 1, true));

        add("intervention", "i1",
            { { "parentId", "boiler" }, { "date", "2025-03-10" }, { "amount", 120 } });
        // A pet without a homeId is its own place, and the text "45,5" reads as 45.5.
        add("intervention", "i2",
            { { "parentId", "cat" }, { "date", "2025-03-12" }, { "amount", "45,5" } });
        // vehicleId wins over parentId: the place is the car, not the home of the boiler.
        add("intervention", "i3",
            { { "vehicleId", "car" }, { "parentId", "boiler" }, { "date", "2025-02-01" },
                { "amount", 300 } });
        add("intervention", "i4",
            { { "parentId", "home1" }, { "date", "2024-03-05" }, { "amount", 80 } });
        // Without a date it stays out of the list, as does i9 below, whose month 13 does not read.
        add("intervention", "i5", { { "parentId", "boiler" }, { "amount", 15 } });
        // An amount of 0 is not listed.
        add("intervention", "i6",
            { { "parentId", "boiler" }, { "date", "2025-03-01" }, { "amount", 0 } });
        add("intervention", "i7",
            { { "parentId", "gone" }, { "date", "2024-01-01" }, { "amount", 30 } });
        add("intervention", "i8",
            { { "parentId", "rose" }, { "date", "2025-01-20T14:30:00" }, { "amount", 9 } });
        add("intervention", "i9",
            { { "parentId", "boiler" }, { "date", "2025-13-01" }, { "amount", 7 } });
        // An empty cost falls back to the budget, so 2350 counts on the finished date.
        add("project", "p1",
            { { "stage", "done" }, { "cost", "" }, { "budget", 2350 }, { "finished", "2025-03-01" },
                { "homeId", "home1" } });
        // A cost of 0 is a value: the budget of 100 is not used, and the project drops out.
        add("project", "p2",
            { { "stage", "done" }, { "cost", 0 }, { "budget", 100 }, { "finished", "2025-03-01" },
                { "homeId", "home1" } });
        // p3 has a cost and a finished date but is still ongoing; p4 is done but has no finished
        // date. Neither is listed.
        add("project", "p3",
            { { "stage", "ongoing" }, { "cost", 50 }, { "finished", "2025-03-01" } });
        add("project", "p4", { { "stage", "done" }, { "cost", 10 } });
    }

    void add(const char *kind, const char *id, Json data)
    {
        fixture.add(QString::fromLatin1(kind), QString::fromLatin1(id), std::move(data));
    }

    RecordFixture fixture;
};

QString describe(const Expense &expense)
{
    // A null place shows as "-", so a lost place is visible in the compared text.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(expense.source->id())
        .arg(expense.amount)
        .arg(label(expense.kind))
        .arg(expense.place ? expense.place->id() : QStringLiteral("-"));
}

QStringList describe(const QList<Expense> &expenses)
{
    QStringList lines;
    for (const Expense &expense : expenses)
        lines.append(describe(expense));
    return lines;
}

TEST_F(ExpensesTest, ReadFromInterventionsAndFinishedProjectsNewestFirst)
{
    EXPECT_EQ(describe(expenses(fixture)),
        (QStringList { QStringLiteral("i2 45.5 Soins de la famille cat"),
            QStringLiteral("i1 120 Entretien home1"), QStringLiteral("p1 2350 Travaux home1"),
            QStringLiteral("i3 300 Entretien car"), QStringLiteral("i8 9 Entretien home1"),
            QStringLiteral("i4 80 Entretien home1"),
            QStringLiteral("i7 30 Soins de la famille -") }));
    const QList<Expense> all = expenses(fixture);
    // A date without a time reads as midnight, while i8 keeps its 14:30.
    EXPECT_EQ(all[0].date, QDateTime(QDate(2025, 3, 12), QTime(0, 0)));
    EXPECT_EQ(all[4].date, QDateTime(QDate(2025, 1, 20), QTime(14, 30)));
}

TEST_F(ExpensesTest, APlaceKeepsOnlyItsOwnExpenses)
{
    EXPECT_EQ(describe(expenses(fixture, QStringLiteral("car"))),
        QStringList { QStringLiteral("i3 300 Entretien car") });
    // i1 and i8 reach home1 through the homeId of the boiler and the rose. The car has that homeId
    // too, yet i3 stays with the car.
    EXPECT_EQ(describe(expenses(fixture, QStringLiteral("home1"))),
        (QStringList { QStringLiteral("i1 120 Entretien home1"),
            QStringLiteral("p1 2350 Travaux home1"), QStringLiteral("i8 9 Entretien home1"),
            QStringLiteral("i4 80 Entretien home1") }));
    // i7 names this parent but has no place, so the id finds nothing. An empty id finds nothing
    // either: it does not mean all places.
    EXPECT_TRUE(expenses(fixture, QStringLiteral("gone")).isEmpty());
    EXPECT_TRUE(expenses(fixture, QString()).isEmpty());
}

TEST(Expenses, MonthsUntilEndWithTheMonthOfTheDate)
{
    // first is the oldest of the twelve months: 17 March 2025 gives April 2024 to March 2025.
    const struct {
        QDate date;
        QDate first;
    } rows[] = {
        { QDate(2025, 3, 17), QDate(2024, 4, 1) },
        { QDate(2025, 1, 5), QDate(2024, 2, 1) },
        { QDate(2024, 12, 31), QDate(2024, 1, 1) },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.date.toString(Qt::ISODate).toStdString());
        const QList<QDateTime> months = monthsUntil(row.date);
        ASSERT_EQ(months.size(), 12);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(months[i], QDateTime(row.first.addMonths(i), QTime(0, 0)));
        EXPECT_EQ(months.last().date(), QDate(row.date.year(), row.date.month(), 1));
    }
}

TEST_F(ExpensesTest, TotalsByMonthMatchYearAndMonth)
{
    // The window starts in April 2024, so index 9 is January 2025, and i4 and i7 are too old to
    // count.
    const QList<double> totals = totalsByMonth(expenses(fixture), monthsUntil(QDate(2025, 3, 17)));
    QList<double> expected(12, 0.0);
    expected[9] = 9; // January 2025
    expected[10] = 300; // February 2025
    expected[11] = 45.5 + 120 + 2350; // March 2025, not the intervention of March 2024
    EXPECT_EQ(totals, expected);
    EXPECT_TRUE(totalsByMonth(expenses(fixture), {}).isEmpty());
}

} // namespace
} // namespace toravel
