/*
 * Takes pictures of the agenda in its views, in the reminders and in a short window, light and
 * dark. The fixture first fills the week of the fixed clock, then each test brings the tab to a
 * state and shoots it under a name and a theme. A few checks run along the way, where a picture
 * alone would not fail: the label of the done toggle has to fit, and the short window must not pin
 * its header.
 */
#include "agenda_fixture.h"

#include "design.h"
#include "support/looks.h"
#include "support/person.h"
#include "support/screenshots.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace toravel::agenda::test {
namespace {

class AgendaScreenshots : public AgendaTest {
protected:
    void SetUp() override
    {
        AgendaTest::SetUp();
        // A week with blocks side by side, a day row and the present time.
        const QDate monday(2025, 7, 7);
        // Offsets count from Monday, so 3 is Thursday 10 July, the day of the fixed clock. Its two
        // events overlap from 09:00 to 09:45, which puts their blocks side by side, and the
        // present, 09:00, falls within both. The items saved without a time fill the day row.
        const auto at = [&](int day) { return isoDate(monday.addDays(day)).toStdString(); };
        saved(u"event"_s,
            { { "title", "Réunion parents-profs" }, { "date", at(3) }, { "time", "08:30" },
                { "endTime", "10:00" }, { "location", "École Jules-Ferry" } });
        saved(u"event"_s,
            { { "title", "Dentiste" }, { "date", at(3) }, { "time", "09:00" },
                { "endTime", "09:45" } });
        saved(u"event"_s,
            { { "title", "Cours de piano" }, { "date", at(1) }, { "time", "17:30" },
                { "endTime", "18:30" } });
        saved(u"event"_s, { { "title", "Fête du quartier" }, { "date", at(5) } });
        saved(u"task"_s, { { "title", "Payer la cantine" }, { "date", at(3) } });
        saved(u"task"_s,
            { { "title", "Sortir les poubelles" }, { "date", at(2) }, { "time", "19:00" } });
        savedDocument(u"Passeport"_s, QString::fromStdString(at(4)));
    }
};

TEST_F(AgendaScreenshots, EveryView)
{
    for (const CalendarView view : calendarViews) {
        inEveryLook([&](bool dark) {
            agenda()->chooseView(view);
            // The picture is named after the view's label in lower case, so changing a label also
            // changes the file name.
            shoot(u"agenda-"_s + viewLabel(view).toLower(), dark);
        });
    }
}

TEST_F(AgendaScreenshots, TheRemindersWithTheDoneOnes)
{
    // Both tasks are done and dated before the present, so the toggle has something to show.
    saved(u"task"_s,
        { { "title", "Vidanger la tondeuse" }, { "date", "2025-06-28" }, { "done", true } });
    saved(u"task"_s,
        { { "title", "Renouveler la carte Vitale" }, { "date", "2025-05-02" }, { "done", true } });
    inEveryLook([&](bool dark) {
        agenda()->setReminders(true);
        settle();
        // The done reminders may still be open from the look before. Clicking only while the label
        // starts with "Voir" opens them when closed and never closes them again.
        if (auto *toggle = agenda()->findChild<QPushButton *>(u"doneToggle"_s);
            toggle && toggle->text().startsWith(u"Voir"_s)) {
            toravel::test::person::scrollTo(toggle);
            toravel::test::person::click(toggle);
        }
        settle();
        // Its label whole, focus ring included: the room the style leaves for the text holds
        // it.
        auto *shown = agenda()->findChild<QPushButton *>(u"doneToggle"_s);
        // Inside the lambda a failed ASSERT ends this look only, so the ones after it still run.
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text(), u"Masquer les rappels terminés"_s);
        // `initFrom` copies the button's present state, in which it need not have the focus. The
        // flag is added by hand so that the style leaves room for the ring; the contents rectangle
        // that results must be at least as wide as the text.
        QStyleOptionButton option;
        option.initFrom(shown);
        option.state |= QStyle::State_HasFocus;
        option.text = shown->text();
        EXPECT_GE(
            shown->style()->subElementRect(QStyle::SE_PushButtonContents, &option, shown).width(),
            shown->fontMetrics().horizontalAdvance(shown->text()));
        shoot(u"agenda-rappels"_s, dark);
    });
}

TEST_F(AgendaScreenshots, TheDayOnAShortWindowScrollsWithItsHeader)
{
    // A named object, so that it lasts to the end of the test, past the dark pass that comes last.
    const toravel::test::LightAfterwards restore;
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        // The window is wide but only 520 high, and it is the height that matters here: `pinned()`
        // has to be false in both themes.
        resize(QSize(1280, 520));
        agenda()->chooseView(CalendarView::day);
        settle();
        EXPECT_FALSE(agenda()->pinned());
        shoot(u"agenda-jour-court"_s, dark);
    }
}

} // namespace
} // namespace toravel::agenda::test
