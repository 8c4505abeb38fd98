/*
 * Checks the bar chart in two layers. month_bars::figures turns values, an optional chosen bar and
 * a width into rectangles, tones, labels and header texts without any widget, and its results are
 * compared with numbers worked out by hand. The MonthBars widget is then driven by mouse and
 * keyboard to see how a choice is made, and which new data keep or drop it.
 */
#include "ui/components/month_bars.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;

// Builds one period per value, one month after another from January 2024, so index 2 is March.
MonthBarsData months(QList<double> values, int height = 120)
{
    MonthBarsData data;
    for (qsizetype i = 0; i < values.size(); ++i)
        data.periods.append(QDate(2024, 1, 1).addMonths(int(i)));
    data.values = std::move(values);
    data.color = Qt::blue;
    data.format = [](double value) { return QString::number(value) + u" €"_s; };
    data.height = height;
    return data;
}

TEST(MonthBarsFigures, NothingSpentShowsTwelveFlatBarsAndTheFirstMonth)
{
    const MonthBarsFigures f = month_bars::figures(months(QList<double>(12, 0.0)), {}, 480);
    ASSERT_EQ(f.bars.size(), 12);
    for (const auto &bar : f.bars) {
        // A bar without a value still has a height of 3, so the month stays visible.
        EXPECT_DOUBLE_EQ(bar.rect.height(), 3);
        EXPECT_EQ(bar.tone, BarTone::empty);
    }
    EXPECT_EQ(f.index, 0);
    EXPECT_EQ(f.headerName, u"Janvier 2024"_s);
    EXPECT_EQ(f.headerValue, u"—"_s);
    EXPECT_EQ(f.bars.front().spoken, u"Janvier 2024 : rien"_s);
}

TEST(MonthBarsFigures, TheLastPositiveBarIsChosenAndBarsScaleToTheLargest)
{
    const MonthBarsFigures f = month_bars::figures(months({ 0, 50, 100, 0, -20 }), {}, 500);
    // With nothing chosen, the last value above zero wins: 100 at index 2, as the zero and the -20
    // after it do not count.
    EXPECT_EQ(f.index, 2);
    EXPECT_DOUBLE_EQ(f.bars[2].rect.height(), 120);
    EXPECT_DOUBLE_EQ(f.bars[2].rect.bottom(), 120);
    EXPECT_EQ(f.bars[2].tone, BarTone::selected);
    // The 3 pixels of an empty bar are kept as a base and the value scales the other 117: 50 out
    // of 100 gives 58.5 + 3 = 61.5, and the largest value gives the full 120.
    EXPECT_DOUBLE_EQ(f.bars[1].rect.height(), (120 - 3) / 2.0 + 3);
    EXPECT_EQ(f.bars[1].tone, BarTone::faded);
    // A negative value is drawn and announced as nothing.
    EXPECT_DOUBLE_EQ(f.bars[4].rect.height(), 3);
    EXPECT_EQ(f.bars[4].tone, BarTone::empty);
    EXPECT_EQ(f.bars[4].spoken, u"Mai 2024 : rien"_s);
    EXPECT_EQ(f.bars[2].spoken, u"Mars 2024 : 100 €"_s);
    EXPECT_EQ(f.headerValue, u"100 €"_s);
    // A bar chosen by the user, even empty, is the one worded.
    const MonthBarsFigures chosen = month_bars::figures(months({ 0, 50, 100, 0 }), 3, 400);
    EXPECT_EQ(chosen.headerName, u"Avril 2024"_s);
    EXPECT_EQ(chosen.headerValue, u"—"_s);
    // The largest bar loses its selected tone once another is chosen, even an empty one.
    EXPECT_EQ(chosen.bars[2].tone, BarTone::faded);
}

TEST(MonthBarsFigures, LabelsAndMarginsFollowTheColumnWidth)
{
    const MonthBarsData twelve = months({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 });
    const MonthBarsFigures narrow = month_bars::figures(twelve, {}, 400);
    EXPECT_FALSE(narrow.wide);
    EXPECT_DOUBLE_EQ(narrow.margin, 2);
    EXPECT_EQ(narrow.bars[0].label, u"J"_s);
    EXPECT_EQ(narrow.bars[1].label, u"F"_s);
    // The bar is its column less a margin on both sides: 400 / 12 is about 33.33, less twice 2
    // gives 29.33.
    EXPECT_NEAR(narrow.bars[0].rect.width(), 400.0 / 12 - 4, 1e-9);
    // Eight more pixels make the columns 408 / 12 = 34 wide, which is enough for short month names
    // and the larger margin.
    const MonthBarsFigures wide = month_bars::figures(twelve, {}, 408);
    EXPECT_TRUE(wide.wide);
    EXPECT_DOUBLE_EQ(wide.margin, 5);
    EXPECT_EQ(wide.bars[0].label, u"janv"_s);
    EXPECT_EQ(wide.bars[1].label, u"févr"_s);
    EXPECT_EQ(wide.bars[2].label, u"mars"_s);

    MonthBarsData years = months({ 3, 4 });
    years.years = true;
    years.periods = { QDate(2005, 1, 1), QDate(2024, 1, 1) };
    years.note = [](int index) { return index == 1 ? std::optional(u"en cours"_s) : std::nullopt; };
    // Two years over 60 pixels get 30 each, so the label is cut to two digits; at 200 they get 100
    // each and the year is written in full. The header has the full year even when narrow.
    const MonthBarsFigures byYear = month_bars::figures(years, {}, 60);
    EXPECT_EQ(byYear.bars[0].label, u"’05"_s);
    EXPECT_EQ(byYear.headerName, u"2024"_s);
    EXPECT_EQ(byYear.headerNote, u"en cours"_s);
    EXPECT_EQ(month_bars::figures(years, {}, 200).bars[1].label, u"2024"_s);
}

TEST(MonthBarsWidget, ClicksAndKeysChooseABarThatNewValuesKeep)
{
    MonthBars chart(months({ 10, 20, 30, 0 }));
    chart.resize(400, 200);
    chart.show();
    QApplication::processEvents();
    // The header words the last positive bar, March, while selected() stays empty: the default is
    // not taken for a choice of the user.
    EXPECT_FALSE(chart.selected());
    EXPECT_TRUE(chart.header()->text().contains(u"Mars 2024"_s));
    // A click on the second column.
    const QRectF second = chart.figures().bars[1].column;
    QTest::mouseClick(chart.area(), Qt::LeftButton, {}, second.center().toPoint());
    EXPECT_EQ(chart.selected(), 1);
    EXPECT_TRUE(chart.header()->text().contains(u"Février 2024"_s));
    EXPECT_EQ(chart.area()->accessibleName(), u"Février 2024 : 20 €"_s);
    chart.area()->setFocus();
    QTest::keyClick(chart.area(), Qt::Key_Right);
    EXPECT_EQ(chart.selected(), 2);
    QTest::keyClick(chart.area(), Qt::Key_End);
    EXPECT_EQ(chart.selected(), 3);
    EXPECT_TRUE(chart.header()->text().contains(u"—"_s));
    QTest::keyClick(chart.area(), Qt::Key_Home);
    // Left on the first bar stays there rather than going round to the last.
    QTest::keyClick(chart.area(), Qt::Key_Left);
    EXPECT_EQ(chart.selected(), 0);
    // New values of as many months keep the choice; another number of bars or years drop it.
    chart.setData(months({ 5, 6, 7, 8 }));
    EXPECT_EQ(chart.selected(), 0);
    chart.setData(months({ 5, 6, 7 }));
    EXPECT_FALSE(chart.selected());
    // A bar is chosen again because the shorter data just dropped the choice. The next data have
    // three bars too, so only the switch to years can drop it.
    chart.select(1);
    MonthBarsData years = months({ 5, 6, 7 });
    years.years = true;
    chart.setData(years);
    EXPECT_FALSE(chart.selected());
}

} // namespace
} // namespace toravel
