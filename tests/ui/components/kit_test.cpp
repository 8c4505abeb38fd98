/*
 * Drives the small reusable controls in real windows and checks their geometry, drawing,
 * accessible names and what they tell their callers. A control is built, shown, given time to
 * process events, then clicked or typed into through the person helpers, and its state is compared
 * with the signals or callbacks it sent. Tests of painting grab the widget into an image and
 * compare or count pixels. The theme belongs to the whole application, so tests that depend on
 * colours set the light one first, and those that go dark put it back.
 */
#include "ui/components/choices.h"
#include "ui/components/controls.h"
#include "ui/components/fab.h"
#include "ui/components/icons.h"
#include "ui/components/menu_button.h"
#include "ui/components/painted_button.h"
#include "ui/components/search_field.h"
#include "ui/components/section.h"

#include "design.h"
#include "support/person.h"
#include "support/person_menus.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
namespace person = test::person;

// Shows a lone control in a window of its own, at the size it asks for, and waits until it is
// on screen for the mouse to reach.
void showKitControl(QWidget &control)
{
    // The size hint is raised to at least 320 by 40, each dimension on its own: a hint of 100 by
    // 56 gives a window of 320 by 56.
    control.resize(control.sizeHint().expandedTo(QSize(320, 40)));
    control.show();
    // A failed ASSERT leaves this helper only, not the test that called it, so the test goes on
    // after the failure is recorded.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
}

TEST(ExtendedFab, StaysAtTheBottomRightOfItsPageAboveWhatComesLater)
{
    QWidget page;
    page.resize(400, 300);
    auto *fab = new ExtendedFab(u"add"_s, u"Ajouter"_s, &page);
    page.show();
    QApplication::processEvents();
    // A screen reader hears its label.
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(fab);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->role(), QAccessible::Button);
    EXPECT_EQ(spoken->text(QAccessible::Name), u"Ajouter"_s);
    // QRect::right() is left plus width minus one, so a button flush with a page 400 wide would
    // read 399. The added one turns it back into a distance that can be compared with the margin.
    EXPECT_EQ(fab->geometry().right() + 1, 400 - ExtendedFab::margin);
    EXPECT_EQ(fab->geometry().bottom() + 1, 300 - ExtendedFab::margin);
    // The button sits in no layout, so it has to follow its parent's resize by itself.
    page.resize(700, 520);
    QApplication::processEvents();
    EXPECT_EQ(fab->geometry().right() + 1, 700 - ExtendedFab::margin);
    EXPECT_EQ(fab->geometry().bottom() + 1, 520 - ExtendedFab::margin);
    // Qt stacks a newer sibling above the older ones, and this one covers the whole page. childAt
    // finds the topmost child at a point, so it returns the button only if the button came back to
    // the front.
    auto *later = new QWidget(&page);
    later->setGeometry(page.rect());
    later->show();
    QApplication::processEvents();
    EXPECT_EQ(page.childAt(fab->geometry().center()), fab);
}

// The painted buttons take the room the style sheet gives a push button of the same look, so
// that a page keeps its layout whichever it holds.
TEST(PaintedButton, TakesTheSizeOfTheStyledButtonOfItsLook)
{
    applyTheme(*qApp, false);
    QWidget page;
    const QString label = u"Tous les rappels et l’agenda"_s;
    QPushButton *styled = makeButton(label, ButtonStyle::text, u"styled"_s, &page);
    auto *painted = new PaintedButton(PaintedButton::Look::text, label, {}, &page);
    auto *shortStyled = makeButton(u"Ok"_s, ButtonStyle::text, u"short"_s, &page);
    auto *shortPainted = new PaintedButton(PaintedButton::Look::text, u"Ok"_s, {}, &page);
    auto *styledFab = makeButton(u"Ajouter"_s, ButtonStyle::text, u"styledFab"_s, &page);
    // A style sheet reads a dynamic property when the widget is polished, and does not look again
    // by itself when it changes, so it is set before the page is shown.
    styledFab->setProperty("variant", u"fab"_s);
    styledFab->setIcon(icon(u"add"));
    styledFab->setIconSize({ 24, 24 });
    auto *fab = new ExtendedFab(u"add"_s, u"Ajouter"_s, &page);
    page.show();
    QApplication::processEvents();
    // The hints are compared only once the page is shown, when the style sheet's padding and font
    // apply to the styled buttons. A long and a short label are both tried, because a least width
    // would show only on the short one.
    EXPECT_EQ(painted->sizeHint(), styled->sizeHint());
    EXPECT_EQ(shortPainted->sizeHint(), shortStyled->sizeHint());
    EXPECT_EQ(fab->sizeHint(), styledFab->sizeHint());
}

// On the primary colour, the icon is drawn in the label's colour, not in the page's ink.
TEST(PaintedButton, DrawsTheFabIconInTheColourOfItsLabel)
{
    applyTheme(*qApp, false);
    QWidget page;
    page.resize(300, 200);
    auto *fab = new ExtendedFab(u"add"_s, u"Ajouter"_s, &page);
    page.show();
    QApplication::processEvents();
    const QImage image = fab->grab().toImage();
    // The label's colour is white, the ink dark, the button's green in between.
    int light = 0;
    int dark = 0;
    // The icon's box: 16 pixels in from the left, in the middle of the height.
    for (int y = 16; y < 40; ++y) {
        for (int x = 16; x < 40; ++x) {
            const int grey = qGray(image.pixel(x, y));
            // Each comparison adds 0 or 1. Greys from 60 to 200 count for neither side, which
            // leaves out the button's green and the blended edges of the strokes.
            light += grey > 200;
            dark += grey < 60;
        }
    }
    // The mask drops the alpha byte. The count of light pixels means something only while the
    // label's colour is white, so a palette with another colour fails here first.
    EXPECT_EQ(currentPalette().onPrimary & 0xffffff, 0xffffffu);
    EXPECT_GT(light, 10);
    EXPECT_EQ(dark, 0);
}

// The drawing of a glyph is shared by the icons of the same glyph, colour and size only: an
// icon in the page's ink follows a change of theme, and a disabled one stays faded.
TEST(GlyphIcon, SharesItsDrawingOnlyWithTheSameGlyphColourAndSize)
{
    // Compares what is painted rather than the icons themselves: two QIcon objects built apart can
    // still give equal images, and QImage equality looks at the pixels.
    const auto drawn = [](const QIcon &shown, QIcon::Mode mode = QIcon::Normal) {
        return shown.pixmap(QSize(24, 24), mode).toImage();
    };
    applyTheme(*qApp, false);
    const QImage light = drawn(icon(u"add"));
    EXPECT_EQ(drawn(icon(u"add")), light);
    EXPECT_NE(drawn(icon(u"add"), QIcon::Disabled), light);
    EXPECT_NE(drawn(icon(u"add", QColor(Qt::red))), light);
    EXPECT_NE(drawn(icon(u"close")), light);
    applyTheme(*qApp, true);
    EXPECT_NE(drawn(icon(u"add")), light);
    applyTheme(*qApp, false);
    // Going back to light must give the first drawing again, so neither theme's drawing may be
    // handed out for the other.
    EXPECT_EQ(drawn(icon(u"add")), light);
}

TEST(SearchField, OffersEffacerOnlyWhileThereIsText)
{
    SearchField field(u"Rechercher"_s);
    showKitControl(field);
    EXPECT_EQ(field.edit()->accessibleName(), u"Rechercher"_s);
    EXPECT_EQ(field.edit()->placeholderText(), u"Rechercher"_s);
    QSignalSpy changed(&field, &SearchField::textChanged);
    QAbstractButton *clear = field.clearButton();
    EXPECT_EQ(clear->accessibleName(), u"Effacer"_s);
    EXPECT_FALSE(clear->isVisible());
    person::click(field.edit());
    person::type(u"chaudiere"_s);
    EXPECT_EQ(field.text(), u"chaudiere"_s);
    EXPECT_TRUE(clear->isVisible());
    person::click(clear);
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    // Clearing should leave the cursor in the field, but some platforms give no window the focus
    // during tests; the check is then let through.
    EXPECT_TRUE(field.edit()->hasFocus() || !QApplication::focusWindow());
    // One signal for each of the nine letters of "chaudiere", and one for the clearing.
    EXPECT_EQ(changed.size(), 10);
}

TEST(SegmentedSelector, KeepsExactlyOneSegmentChosen)
{
    SegmentedSelector selector({ u"Tableau"_s, u"Par pièce"_s, u"Liste"_s }, 0, u"Affichage"_s);
    QSignalSpy chosen(&selector, &SegmentedSelector::chosen);
    showKitControl(selector);
    EXPECT_EQ(selector.accessibleName(), u"Affichage"_s);
    EXPECT_EQ(selector.current(), 0);
    person::click(selector.segment(2));
    // Choosing the chosen segment again must not release it, yet it is told a second time, hence
    // two signals for one change of segment.
    person::click(selector.segment(2));
    EXPECT_EQ(selector.current(), 2);
    EXPECT_FALSE(selector.segment(0)->isChecked());
    // Asserted rather than expected, because the next line reads the first entry and needs it to
    // exist.
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    selector.setCurrent(1);
    EXPECT_EQ(selector.current(), 1);
    EXPECT_EQ(chosen.size(), 2) << "only the user's choices are told";
}

TEST(ChoiceChips, OneChipAtMostAndNoneOnlyWhenAllowed)
{
    const QStringList options { u"Jour"_s, u"Semaine"_s, u"Mois"_s };
    // The same clicks run in both modes; only the last one, on the chip already chosen, may end
    // differently.
    for (const bool allowNone : { false, true }) {
        SCOPED_TRACE(allowNone);
        ChoiceChips chips(options, std::nullopt, u"Vue"_s, allowNone);
        std::vector<std::optional<int>> told;
        QObject::connect(&chips, &ChoiceChips::chosen,
            [&told](std::optional<int> index) { told.push_back(index); });
        EXPECT_FALSE(chips.current());
        showKitControl(chips);
        person::click(chips.chip(1));
        person::click(chips.chip(2));
        EXPECT_EQ(chips.current(), 2);
        EXPECT_FALSE(chips.chip(1)->isChecked());
        // With allowNone the click releases chip 2 and tells an empty choice, giving 1, 2, none.
        // Without it the chip stays and nothing more is told, giving 1, 2; a SegmentedSelector
        // would have told its segment again.
        person::click(chips.chip(2));
        EXPECT_EQ(chips.current(), allowNone ? std::nullopt : std::optional<int>(2));
        const std::vector<std::optional<int>> expected = allowNone
            ? std::vector<std::optional<int>> { 1, 2, std::nullopt }
            : std::vector<std::optional<int>> { 1, 2 };
        EXPECT_EQ(told, expected);
    }
}

TEST(MenuButton, RunsItsItemsAndPaintsTheDestructiveOneRed)
{
    MenuButton button(u"more_vert"_s, u"Options du membre"_s);
    EXPECT_EQ(button.accessibleName(), u"Options du membre"_s);
    EXPECT_EQ(button.toolTip(), u"Options du membre"_s);
    int renamed = 0;
    std::vector<bool> admin;
    int removed = 0;
    button.addItem(u"Renommer"_s, [&renamed] { ++renamed; });
    // The item starts unchecked and its callback receives the new state, so choosing it twice
    // records true, then false.
    QAction *check = button.addCheckable(
        u"Administrateur"_s, false, [&admin](bool on) { admin.push_back(on); });
    QAction *danger = button.addDanger(u"Retirer du foyer"_s, [&removed] { ++removed; });
    showKitControl(button);
    person::choose(&button, u"Renommer"_s);
    person::choose(&button, u"Administrateur"_s);
    person::choose(&button, u"Administrateur"_s);
    person::choose(&button, u"Retirer du foyer"_s);
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(admin, (std::vector<bool> { true, false }));
    EXPECT_EQ(removed, 1);

    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        QMenu *menu = button.itemMenu();
        menu->popup(QPoint(0, 0));
        QApplication::processEvents();
        const QImage image = menu->grab().toImage();
        // Read inside the loop, after applyTheme, because the danger colour is that of the theme
        // in force.
        const QColor red = currentPalette().color(currentPalette().danger);
        const auto redPixels = [&](const QRect &box) {
            int count = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    // The item's box is in the widget's units while the grabbed image is in device
                    // pixels. At a ratio of 2, point (10, 5) is read at pixel (20, 10).
                    const QColor pixel = image.pixelColor(
                        x * image.devicePixelRatio(), y * image.devicePixelRatio());
                    // Near reds count too, since smoothed text blends into the background. A pixel
                    // off by 10 in each channel sums to 30 and counts; one off by 15 in each sums
                    // to 45 and does not.
                    count += std::abs(pixel.red() - red.red())
                            + std::abs(pixel.green() - red.green())
                            + std::abs(pixel.blue() - red.blue())
                        < 40;
                }
            }
            return count;
        };
        EXPECT_GT(redPixels(menu->actionGeometry(danger)), 10) << (dark ? "dark" : "light");
        EXPECT_EQ(redPixels(menu->actionGeometry(check)), 0);
        menu->hide();
    }
    applyTheme(*qApp, false);
}

TEST(SwitchRow, TheWholeRowFlipsItsNamedSwitch)
{
    Section section(u"Notifications"_s);
    auto *row = new SwitchRow(u"Rappels sur cet appareil"_s, u"Même quand Toravel est fermé"_s);
    section.addWidget(row);
    section.resize(400, 200);
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    EXPECT_EQ(section.title(), u"Notifications"_s);
    EXPECT_TRUE(section.card()->isAncestorOf(row));
    EXPECT_EQ(row->toggle()->accessibleName(), u"Rappels sur cet appareil"_s);
    QSignalSpy toggled(row->toggle(), &QAbstractButton::toggled);
    // Clicks near the left edge of the row, to show that the row passes the click on to its
    // switch.
    person::click(row, QPoint(20, row->height() / 2));
    EXPECT_TRUE(row->toggle()->isChecked());
    person::click(row->toggle());
    EXPECT_FALSE(row->toggle()->isChecked());
    // A click on the switch itself must flip it once. Were the row to answer the same click as
    // well, there would be three signals and the switch would end up checked.
    EXPECT_EQ(toggled.size(), 2);
}

} // namespace
} // namespace toravel
