/*
 * Builds the shared controls in memory and checks what they report, how they answer simulated
 * clicks and keys, and which colours they paint. Colours come from a theme that applyTheme sets
 * for the whole application, so a test that goes dark puts light back before it ends, and a test
 * that expects light values sets light first. buildGallery assembles one page of controls that
 * both Gallery tests use: one photographs it per theme and window size, the other walks its
 * buttons for names. The pictures go to the screenshot folder to be looked at; none is compared
 * with a stored image.
 */
#include "ui/components/controls.h"

#include "support/screenshots.h"
#include "ui/components/brand_mark.h"
#include "ui/components/choices.h"
#include "ui/components/components.h"
#include "ui/components/fab.h"
#include "ui/components/flow_layout.h"
#include "ui/components/menu_button.h"
#include "ui/components/page_body.h"
#include "ui/components/round_icon_button.h"
#include "ui/components/search_field.h"
#include "ui/components/section.h"
#include "ui/components/spoken.h"
#include "ui/components/tiles.h"
#include "ui/scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;

TEST(ItemTile, ShowsSubtitleAndChevronOnlyWhenThereIsOne)
{
    // The title holds tags on purpose: title() and titleLines() must both give them back character
    // for character.
    ItemTile plain({ u"<b>Chaudière</b>"_s, QString(), domainOf(u"equipment") });
    EXPECT_EQ(plain.title(), u"<b>Chaudière</b>"_s);
    // Shown as typed, never as markup.
    plain.resize(300, plain.heightForWidth(300));
    // The tile is never shown, so its layout would not have run yet. Activating it by hand gives
    // the title its real width before the lines are read.
    plain.layout()->activate();
    EXPECT_EQ(plain.titleLines(), QStringList { u"<b>Chaudière</b>"_s });
    EXPECT_TRUE(plain.subtitle().isEmpty());
    EXPECT_FALSE(plain.hasChevron());
    // With no tap callback there is nothing to press, so the tile must not become a stop for the
    // Tab key.
    EXPECT_EQ(plain.focusPolicy(), Qt::NoFocus);

    int taps = 0;
    // The last field is the tap callback. Giving one is what brings the chevron and makes a click
    // count.
    ItemTile tappable({ u"Chaudière"_s, u"Entretien annuel"_s, domainOf(u"equipment"), {}, nullptr,
        [&taps] { ++taps; } });
    EXPECT_EQ(tappable.subtitle(), u"Entretien annuel"_s);
    EXPECT_TRUE(tappable.hasChevron());
    tappable.resize(400, 64);
    // Without a position, mouseClick aims at the centre of the widget, so the tile gets its size
    // first.
    QTest::mouseClick(&tappable, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    // A trailing widget takes the place of the chevron, even though this tile can be tapped like
    // the one above.
    ItemTile trailing(
        { u"Chaudière"_s, {}, domainOf(u"equipment"), {}, new QLabel(u"3"_s), [] {} });
    EXPECT_FALSE(trailing.hasChevron());
}

TEST(ItemTile, ALongTitleWrapsOntoSeveralWholeLines)
{
    const QString title = u"Faire ramoner le conduit de la cheminée du salon avant la saison "
                          u"de chauffe et garder le certificat pour l’assurance"_s;
    ItemTile tile({ title, u"Demain"_s, domainOf(u"task"), {}, nullptr, [] {} });
    // At 4000 pixels the title fits on one line, which makes this the height to compare with. The
    // subtitle is the same at both widths, so the growth checked at the end comes from the title.
    const int oneLine = tile.heightForWidth(4000);
    tile.resize(360, tile.heightForWidth(360));
    tile.layout()->activate();
    const QStringList lines = tile.titleLines();
    // Only a lower bound: where the lines break depends on the measures of the font in use.
    EXPECT_GE(lines.size(), 3);
    EXPECT_FALSE(lines.last().endsWith(u"…"_s));
    // Each break takes the place of one space, so joining with spaces must give back the whole
    // title. A lost word, or one split in the middle, would show here.
    EXPECT_EQ(lines.join(u' '), title);
    // The row grows to give every line its room.
    EXPECT_GE(tile.height(),
        lines.size() * QFontMetrics(interfaceFont(15, QFont::DemiBold)).lineSpacing());
    EXPECT_GT(tile.height(), oneLine);
}

// Painted controls are described only when a reader asks: as a button that presses, or as
// text, with the name and description they show at that moment.
TEST(Spoken, PaintedControlsAnswerAReaderWhenAsked)
{
    QWidget window;
    auto *button = new RoundIconButton(
        u"snooze"_s, &Palette::muted, u"Reporter"_s, u"spokenRound"_s, 24, &window);
    int clicks = 0;
    // The button is never shown. Its clicked signal is enough to tell whether a press asked for
    // through accessibility went through.
    QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    QAccessibleInterface *pressable = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(pressable);
    EXPECT_EQ(pressable->role(), QAccessible::Button);
    EXPECT_EQ(pressable->text(QAccessible::Name), u"Reporter"_s);
    QAccessibleActionInterface *actions = pressable->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The press must emit clicked before doAction returns, as the count is read without going back
    // to the event loop.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
    button->setEnabled(false);
    // The interface obtained while the button was enabled is used again, so it has to look at the
    // button's state at the time of the press. The count stays at 1.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(pressable->state().disabled);

    // Only the two texts are given; the domain, the trailing widget and the tap callback keep
    // their defaults. The title becomes the spoken name and the subtitle the spoken description.
    auto *tile = new ItemTile({ .title = u"Vidange"_s, .subtitle = u"Demain"_s }, &window);
    EXPECT_EQ(spokenName(tile), u"Vidange"_s);
    EXPECT_EQ(spokenDescription(tile), u"Demain"_s);

    auto *label = new ElidedLabel(u"Avant"_s, 1, &window);
    // Obtained before the text changes. Answering with the new text below is possible only if the
    // name is read from the label at each question, not copied when the interface was made.
    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(label);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->role(), QAccessible::StaticText);
    label->setText(u"Après"_s);
    EXPECT_EQ(text->text(QAccessible::Name), u"Après"_s);
    // A name given by hand still comes first.
    label->setAccessibleName(u"Titre"_s);
    EXPECT_EQ(spokenName(label), u"Titre"_s);
}

TEST(RoundIconButton, NamedReachedByTabAndInertWhenDisabled)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *first = new QLineEdit;
    // The field goes into the row before the button, so it can hold the focus first and Tab moves
    // from it to the button.
    row->addWidget(first);
    auto *button = new RoundIconButton(
        u"snooze"_s, &Palette::muted, u"Reporter <vite>"_s, u"galleryRound"_s);
    row->addWidget(button);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    EXPECT_EQ(button->size(), QSize(40, 40));
    EXPECT_EQ(spokenName(button), u"Reporter <vite>"_s);
    // Qt shows a tooltip as rich text when it looks like markup, so the angle brackets are escaped
    // there. The spoken name is plain text and keeps them.
    EXPECT_EQ(button->toolTip(), u"Reporter &lt;vite&gt;"_s);
    // No icon size is passed, so this is the default: a 24 pixel glyph inside a button of 40.
    EXPECT_EQ(button->iconSize(), QSize(24, 24));

    window.show();
    window.activateWindow();
    first->setFocus();
    // A widget has the keyboard focus only in an active window. Had the activation failed, the
    // focus checks below would mean nothing, so the test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A click does not take the focus; Tab does, and Space presses.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->hasFocus());
    // The key is sent to the field, which still holds the focus because the click on the button
    // did not take it.
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    // The focus ring and the hover circle, to look at.
    const QDir folder(test::screenshotFolder());
    // Grabs the button as it is painted at that moment and enlarges it four times, so that a thin
    // ring can be seen. The save is checked, the look is not.
    const auto shoot = [&](const QString &name) {
        const QPixmap shot = button->grab();
        EXPECT_TRUE(shot.scaled(shot.size() * 4).save(folder.filePath(name)));
    };
    shoot(u"round-icon-button-focus.png"_s);
    // Moves the focus on from the button, so that the ring is not in the hover picture too.
    QTest::keyClick(button, Qt::Key_Tab);
    // Offscreen, no pointer enters: mark the button as under it.
    button->setAttribute(Qt::WA_UnderMouse);
    shoot(u"round-icon-button-hover.png"_s);

    button->setEnabled(false);
    // The same click that counted earlier must now leave the count at 2.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
}

TEST(ElidedLabel, CutsTheLastLineWithAnEllipsis)
{
    // Six copies of the sentence are far more than two lines of 200 pixels can hold, so the second
    // line has to be cut.
    ElidedLabel label(
        QString(u"Un texte assez long pour tenir sur plusieurs lignes "_s).repeated(6), 2);
    label.setFont(interfaceFont(13));
    label.resize(200, 100);
    const QStringList lines = label.shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(u"…"_s));
    // The height counts the two lines that may be shown, neither the lines the full text would
    // need nor the 100 pixels the label was given.
    EXPECT_EQ(label.heightForWidth(200), 2 * QFontMetrics(label.font()).lineSpacing());

    ElidedLabel shortText(u"Court"_s, 2);
    shortText.resize(200, 40);
    // Two lines is a maximum: a text that fits on one gives one line, with no ellipsis and no
    // empty second line.
    EXPECT_EQ(shortText.shownLines(), QStringList { u"Court"_s });

    // A line break of the text starts a line of its own.
    ElidedLabel twoLines(u"Une ligne\nUne autre"_s, 6);
    twoLines.resize(300, 100);
    // The extra parentheses are needed: the preprocessor does not see braces as grouping, so the
    // comma in the list would otherwise split the arguments of the macro.
    EXPECT_EQ(twoLines.shownLines(), (QStringList { u"Une ligne"_s, u"Une autre"_s }));
}

// The shipped fonts load when first needed: what was measured before, in whatever font stood
// in, is measured again once they are there.
TEST(TextLines, WhatWasMeasuredBeforeTheFontsLoadedIsMeasuredAgain)
{
    const QString text = u"Vérifier le groupe de sécurité"_s;
    const QFont font = interfaceFont(14);
    const TextLines lines(text, font, 1);
    // Measuring now, before loadFonts, gives both helpers an earlier width they might wrongly hold
    // on to. The same object and the same text are asked again after the fonts are in.
    const qreal before = lines.naturalWidth();
    const qreal widthBefore = textWidth(text, font);
    ASSERT_TRUE(loadFonts());
    // Measured with Qt directly, so the expected value does not pass through either of the helpers
    // under test.
    const qreal fresh = QFontMetricsF(font).horizontalAdvance(text);
    EXPECT_EQ(lines.naturalWidth(), fresh);
    EXPECT_EQ(textWidth(text, font), fresh);
    // In a process of its own the fonts were not there yet, and they measure otherwise.
    if (before != fresh) {
        // When an earlier test has already loaded the fonts, before equals fresh and this check is
        // skipped; the two above still apply. Otherwise both helpers must have measured with the
        // same earlier font.
        EXPECT_EQ(widthBefore, before);
    }
}

TEST(TextLines, TheLinesKeptForAWidthAreThoseOfAFreshLayout)
{
    const QString longText
        = QString(u"Vérifier le groupe de sécurité du chauffe-eau "_s).repeated(8);
    // One text laid out at one width in pixels, with the number of lines expected and whether the
    // last of them ends in an ellipsis.
    struct Case {
        QString text;
        int maxLines;
        int width;
        qsizetype lines;
        bool cut;
    };
    // The long text is 368 characters. It overflows six lines and two lines at 240 pixels, so both
    // are cut, but it fits on one line at 4000: a limit of one line does not by itself bring an
    // ellipsis.
    const QList<Case> cases {
        { u"Court"_s, 2, 300, 1, false },
        { u"Une ligne\nUne autre"_s, 6, 300, 2, false },
        { longText, 6, 240, 6, true },
        { longText, 2, 240, 2, true },
        { longText, 1, 4000, 1, false },
    };
    for (const Case &each : cases) {
        const TextLines lines(each.text, interfaceFont(14), each.maxLines);
        // Asked at other widths in between, as a layout does.
        lines.at(each.width + 37);
        lines.at(each.width / 2);
        // For a width of 240 the object has by now been asked for 277 and 120. Lines kept for
        // either of those would break elsewhere than the ones expected here.
        const QStringList shown = lines.at(each.width);
        // The second object has never been asked for another width, so it has nothing kept that
        // could be wrong.
        EXPECT_EQ(shown, TextLines(each.text, interfaceFont(14), each.maxLines).at(each.width))
            << each.text.toStdString();
        EXPECT_EQ(shown.size(), each.lines) << each.text.toStdString();
        EXPECT_EQ(shown.last().endsWith(u"…"_s), each.cut) << each.text.toStdString();
        // No line may be wider than the width asked for, the ellipsis included. The half pixel
        // allows for text measured in fractions of a pixel.
        for (const QString &line : shown)
            EXPECT_LE(QFontMetricsF(interfaceFont(14)).horizontalAdvance(line), each.width + 0.5);
    }

    // A new text or font is laid out again, never served from what the old one kept.
    TextLines changing(u"Court"_s, interfaceFont(14), 40);
    // Asking once before the change matters: it leaves lines kept for 240, the same width that is
    // asked again after the new text and the new font.
    EXPECT_EQ(changing.at(240), QStringList { u"Court"_s });
    changing.setText(longText);
    EXPECT_GT(changing.at(240).size(), 1);
    const int spacing = changing.lineSpacing();
    changing.setFont(interfaceFont(28));
    EXPECT_GT(changing.lineSpacing(), spacing);
    // Letters twice as large fit fewer words on a line, so the count must rise. The limit of 40
    // lines leaves room for that; with a limit of 6, both sides would stop at 6 and show no
    // difference.
    EXPECT_GT(changing.at(240).size(), TextLines(longText, interfaceFont(14), 40).at(240).size());
}

// The colour of the painted text nearest to `wanted`, over the pixels that are not the
// background.
int nearestInk(const QImage &image, const QColor &background, const QColor &wanted)
{
    // The result is a distance, not a colour: the differences in red, green and blue added up.
    // Wanting (94, 109, 103) and finding (100, 109, 100) gives 6 + 0 + 3 = 9. It starts at 765,
    // the largest sum possible, which is also what an image of nothing but background returns.
    int nearest = 255 * 3;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The background is skipped on an exact match. Counted in, it would pass for ink
            // whenever the wanted colour happens to be close to it.
            if (pixel == background)
                continue;
            nearest = std::min(nearest,
                std::abs(pixel.red() - wanted.red()) + std::abs(pixel.green() - wanted.green())
                    + std::abs(pixel.blue() - wanted.blue()));
        }
    }
    return nearest;
}

TEST(ElidedLabel, TakesTheColourOfItsTextStyleInEitherTheme)
{
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        // Read after applyTheme, so the expected colours are those of the theme just applied.
        const Palette &palette = currentPalette();
        QWidget holder;
        holder.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&holder);
        auto *muted = ElidedLabel::styled(u"Mmmm Wwww"_s, TextStyle::bodySmall, 1, &holder);
        auto *danger = ElidedLabel::styled(u"Mmmm Wwww"_s, TextStyle::titleLarge, 1, &holder);
        // Set after styled() has built the label, this must win over the colour that titleLarge
        // would give. The checks below look for danger and rule out muted.
        danger->setProperty("textStyle", u"danger"_s);
        column->addWidget(muted);
        column->addWidget(danger);
        holder.resize(300, 120);
        holder.show();
        // The holder fills itself with this colour behind the labels, so it is the one nearestInk
        // has to leave out.
        const QColor background = holder.palette().color(QPalette::Window);
        // Antialiased edges blend with the background; the strokes themselves are the colour.
        EXPECT_LE(nearestInk(muted->grab().toImage(), background, palette.color(palette.muted)), 30)
            << (dark ? "dark" : "light");
        EXPECT_LE(
            nearestInk(danger->grab().toImage(), background, palette.color(palette.danger)), 30)
            << (dark ? "dark" : "light");
        // Shows that the limit of 30 can tell the two styles apart. In light, danger (179, 38, 30)
        // and muted (94, 109, 103) are 85 + 71 + 73 = 229 apart; in dark the two are 170 apart.
        EXPECT_GT(
            nearestInk(danger->grab().toImage(), background, palette.color(palette.muted)), 30)
            << (dark ? "dark" : "light");
    }
    // The theme belongs to the application, not to this test: left dark, it would carry over into
    // the tests that run next.
    applyTheme(*qApp, false);
}

TEST(ItemTile, ItsTextsFollowAChangeOfThemeWithoutBeingBuiltAgain)
{
    applyTheme(*qApp, false);
    QWidget holder;
    holder.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&holder);
    // Built once, under the light theme, and kept through the whole loop. A colour fixed at
    // construction would fail on the second pass.
    auto *tile = new ItemTile({ u"Mmmm Wwww"_s, u"Mmmm Wwww"_s, domainOf(u"task") }, &holder);
    column->addWidget(tile);
    holder.resize(320, 100);
    holder.show();
    // Goes to dark and back, so the change is checked in both directions, and the last pass leaves
    // the application in light.
    for (const bool dark : { false, true, false }) {
        applyTheme(*qApp, dark);
        // Lets the events that the change of theme has posted reach the tile before it is grabbed.
        QApplication::processEvents();
        const Palette &palette = currentPalette();
        const QImage shot = tile->grab().toImage();
        // Taken from the picture itself, near the bottom right corner. The tile has no tap
        // callback and no trailing widget, so there is neither a chevron nor anything else of its
        // own at that end.
        const QColor background = shot.pixelColor(shot.width() - 2, shot.height() - 2);
        // Title and subtitle in this theme's colours: left in the other theme's, the title
        // would be lost in the background.
        EXPECT_LE(nearestInk(shot, background, palette.color(palette.ink)), 30)
            << (dark ? "dark" : "light");
        EXPECT_LE(nearestInk(shot, background, palette.color(palette.muted)), 30)
            << (dark ? "dark" : "light");
    }
}

TEST(Pill, ColoursFollowWarnUnlessGiven)
{
    // The expected values below are those of the light palette, so the test does not rely on the
    // theme it finds.
    applyTheme(*qApp, false);
    const Palette &light = Palette::light();
    Pill normal({ u"À jour"_s });
    EXPECT_EQ(normal.color().rgba(), light.primary);
    EXPECT_EQ(normal.background().rgba(), light.soft);
    // The empty braces leave both colours and the icon unset; the last field is warn. With no
    // colours given, warn turns primary on soft into warning on warningTint.
    Pill warn({ u"En retard"_s, {}, {}, {}, true });
    EXPECT_EQ(warn.color().rgba(), light.warning);
    EXPECT_EQ(warn.background().rgba(), light.warningTint);
    // warn is set here as well, yet the two given colours must come through unchanged.
    Pill given({ u"Fait"_s, QColor(Qt::red), QColor(Qt::blue), u"check"_s, true });
    EXPECT_EQ(given.color(), QColor(Qt::red));
    EXPECT_EQ(given.background(), QColor(Qt::blue));
    EXPECT_EQ(spokenName(&given), u"Fait"_s);
}

TEST(IconBadge, TakesTheDomainsColoursInEachPalette)
{
    const Domain &garden = domainOf(u"plant");
    // One badge, made before either theme is applied, is read in both. Its colours therefore have
    // to be worked out when asked for, from the palette of that moment.
    IconBadge badge({ {}, {}, {}, garden, 40 });
    EXPECT_EQ(badge.size(), QSize(40, 40));
    applyTheme(*qApp, false);
    EXPECT_EQ(badge.fill().rgba(), garden.tint);
    EXPECT_EQ(badge.glyphColor().rgba(), garden.color);
    applyTheme(*qApp, true);
    // In dark the colours stored in the domain are not used as they are: they go through tintIn
    // and colorIn with the dark palette.
    EXPECT_EQ(badge.fill(), garden.tintIn(Palette::dark()));
    EXPECT_EQ(badge.glyphColor(), garden.colorIn(Palette::dark()));
    applyTheme(*qApp, false);

    // Without a domain the given colours are used directly, first the glyph's and then the fill's:
    // white on black here.
    IconBadge plain({ u"bolt"_s, QColor(Qt::white), QColor(Qt::black), std::nullopt, 24 });
    EXPECT_EQ(plain.fill(), QColor(Qt::black));
    EXPECT_EQ(plain.glyphColor(), QColor(Qt::white));
}

TEST(SectionCard, WithoutOnTapHasNoLinkAndIgnoresTaps)
{
    SectionCard inert({ domainOf(u"meter"), u"Compteurs"_s, u"2 relevés"_s });
    // With no callback there is no link at all, rather than one that is hidden or disabled.
    EXPECT_EQ(inert.linkLabel(), nullptr);
    EXPECT_FALSE(inert.header()->tappable());

    int taps = 0;
    SectionCard card({ domainOf(u"meter"), u"Compteurs"_s, {}, [&taps] { ++taps; } });
    ASSERT_NE(card.linkLabel(), nullptr);
    // The card was given no text for its link, so this is the default one.
    EXPECT_EQ(card.linkLabel()->text(), u"Ouvrir"_s);
    // An empty subtitle gets no label of its own, so it cannot leave a blank line in the header.
    EXPECT_EQ(card.findChild<ElidedLabel *>(u"sectionCardSubtitle"_s), nullptr);
    card.resize(500, 100);
    // The header is what takes the tap for the card, so the click is sent there.
    QTest::mouseClick(card.header(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(ShareBar, ShareIsKeptWithinZeroAndOne)
{
    // NaN needs a case of its own: every comparison with it is false, so an ordinary clamp would
    // hand it back unchanged. It must come out as 0, an empty bar.
    const struct {
        double share;
        double fraction;
    } cases[] = { { 1.4, 1.0 }, { -0.2, 0.0 }, { 0.25, 0.25 }, { std::nan(""), 0.0 } };
    for (const auto &c : cases) {
        // Prints the share in a failure message, which would otherwise not say which case it was.
        SCOPED_TRACE(c.share);
        EXPECT_DOUBLE_EQ(
            ShareBar(u"Chauffage"_s, u"120 €"_s, c.share, Qt::red).fraction(), c.fraction);
    }
}

TEST(MonthPicker, TapsReportTheMonthAndTheCallerDecides)
{
    QList<int> toggled;
    MonthPicker picker(u"Taille"_s, { 3 }, [&toggled](int month) { toggled.append(month); });
    QAbstractButton *march = picker.cell(3);
    ASSERT_NE(march, nullptr);
    EXPECT_EQ(march->accessibleName(), u"Taille en mars"_s);
    EXPECT_EQ(picker.cell(8)->accessibleName(), u"Taille en août"_s);
    EXPECT_TRUE(march->isChecked());
    QTest::mouseClick(march, Qt::LeftButton);
    QTest::mouseClick(march, Qt::LeftButton);
    // Both taps report the same month. The callback gets only the number, not whether the month
    // was being added or removed; the caller knows that from its own list.
    EXPECT_EQ(toggled, (QList<int> { 3, 3 }));
    // The cell stays as the caller set it until the caller changes the months.
    EXPECT_TRUE(march->isChecked());
    picker.setMonths({ 4 });
    // setMonths replaces the whole selection: April comes in and March, which is not in the new
    // list, goes out.
    EXPECT_FALSE(march->isChecked());
    EXPECT_TRUE(picker.cell(4)->isChecked());
    // Months count from 1, so 0 has no cell. The answer is null, not a cell taken from the wrong
    // place.
    EXPECT_EQ(picker.cell(0), nullptr);
}

TEST(PageBody, MarginsCentreTheContent)
{
    // Half of what is left beside the content, never less than 16. At 600 the content is wider
    // than the page, so 16 applies; at 1011, (1011 - 980) / 2 is 15.5, still under it; at 1280,
    // (1280 - 980) / 2 is 150.
    EXPECT_EQ(PageBody::sideMargin(600, 980), 16);
    EXPECT_EQ(PageBody::sideMargin(1011, 980), 16);
    EXPECT_EQ(PageBody::sideMargin(1280, 980), 150);

    PageBody body(980);
    body.addWidget(new QLabel(u"Contenu"_s));
    body.resize(1280, 600);
    body.show();
    // The margins depend on the width the page really gets, so the show and resize events have to
    // be handled before they are read.
    QApplication::processEvents();
    const QMargins margins = body.column()->contentsMargins();
    // Worked out from the viewport, not from 1280: a vertical scroll bar that takes up room would
    // make the viewport narrower than the page.
    EXPECT_EQ(margins.left(), PageBody::sideMargin(body.viewport()->width(), 980));
    EXPECT_EQ(margins.top(), 4);
    EXPECT_EQ(margins.bottom(), 104);
}

TEST(InfoGrid, ValuesArePlainSelectableAndBlocksBounded)
{
    InfoGrid grid({ { u"Marque"_s, u"<b>Viessmann</b>"_s }, { u"Puissance"_s, u"24 kW"_s } });
    grid.resize(700, 200);
    grid.show();
    QApplication::processEvents();
    const auto values = grid.findChildren<QLabel *>(u"infoValue"_s);
    // The test stops here on a wrong count, because reading values.at(0) from an empty list would
    // end the whole program.
    ASSERT_EQ(values.size(), 2);
    // A QLabel left to guess would take the tags for markup and show the name in bold without
    // them.
    EXPECT_EQ(values.at(0)->textFormat(), Qt::PlainText);
    EXPECT_TRUE(values.at(0)->textInteractionFlags() & Qt::TextSelectableByMouse);
    for (const QWidget *block : grid.findChildren<QWidget *>(u"infoBlock"_s)) {
        // The upper bound does real work at this width: two blocks sharing 700 pixels evenly would
        // take up to 350 each, above the 300 allowed.
        EXPECT_GE(block->width(), 150);
        EXPECT_LE(block->width(), 300);
    }
}

TEST(EmptyHint, ActionIsDisabledWithoutOnAdd)
{
    // A label without a callback still makes the button, but it cannot be pressed. Leaving out the
    // label too, as in the last case, makes no button at all.
    EmptyHint disabled(u"Aucun document."_s, u"Ajouter"_s);
    auto *button = disabled.findChild<QPushButton *>(u"emptyHintAction"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());

    int added = 0;
    EmptyHint enabled(u"Aucun document."_s, u"Ajouter"_s, [&added] { ++added; });
    QTest::mouseClick(enabled.findChild<QPushButton *>(u"emptyHintAction"_s), Qt::LeftButton);
    EXPECT_EQ(added, 1);

    EmptyHint bare(u"Rien."_s);
    EXPECT_EQ(bare.findChild<QPushButton *>(), nullptr);
}

TEST(FlowLayout, WrapsOntoNewLinesWhenNarrow)
{
    QWidget holder;
    auto *flow = new FlowLayout(&holder, 8, 4);
    for (int i = 0; i < 6; ++i) {
        auto *chip = new QWidget;
        chip->setFixedSize(100, 30);
        flow->addWidget(chip);
    }
    // Six chips of 100 with five gaps of 8 need 640 pixels, so at 1000 they stay on one row of 30.
    EXPECT_EQ(flow->heightForWidth(1000), 30);
    // Three chips take 3 × 100 + 2 × 8 = 316 and a fourth would bring it to 424, so 330 gives two
    // rows of three with one gap of 4 between them.
    EXPECT_EQ(flow->heightForWidth(330), 2 * 30 + 4);
    // Exactly one chip fits on each row: no gap is counted after the last chip of a row, otherwise
    // 100 would be too narrow even for one.
    EXPECT_EQ(flow->heightForWidth(100), 6 * 30 + 5 * 4);
}

// A gallery of every shared control, photographed in both palettes and both layouts.
QWidget *buildGallery(QWidget *window)
{
    // The page is a child of the window, which therefore owns the whole gallery. A caller may
    // ignore the returned pointer, as the naming test does.
    auto *page = new PinnedPage(980, window);
    auto *heading = plainLabel(u"Galerie des contrôles"_s, TextStyle::headlineSmall);
    page->addHeader(heading);
    auto *chips = new QWidget;
    auto *chipFlow = new FlowLayout(chips, 8, 4);
    auto *selectedChip = new Chip(u"Électricité"_s, true);
    selectedChip->setChecked(true);
    chipFlow->addWidget(selectedChip);
    chipFlow->addWidget(new Chip(u"Plomberie"_s, true));
    chipFlow->addWidget(new Chip(u"Jardin"_s, true));
    auto *toggle = new Switch(u"Notifications"_s);
    // The object names in this function are handles for findChild; the naming test below looks
    // some of them up.
    toggle->setObjectName(u"gallerySwitch"_s);
    toggle->setChecked(true);
    chipFlow->addWidget(toggle);
    chipFlow->addWidget(new Switch(u"Hebdomadaire"_s));
    page->addHeader(chips);
    auto *search = new SearchField(u"Rechercher dans le foyer"_s);
    search->setText(u"chaudière"_s);
    page->addHeader(search);

    PageBody *body = page->body();
    auto *choices = new QWidget;
    auto *choiceRow = new QHBoxLayout(choices);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->addWidget(new SegmentedSelector(
        { u"Tableau"_s, u"Par pièce"_s, u"Liste"_s }, 1, u"Affichage du tableau"_s));
    choiceRow->addStretch(1);
    auto *menu = new MenuButton(u"more_vert"_s, u"Options du tableau"_s);
    menu->setObjectName(u"galleryMenu"_s);
    // The menu entries get empty callbacks: they are there to be seen, and choosing one does
    // nothing.
    menu->addItem(u"Renommer"_s, {});
    menu->addCheckable(u"Numérotation automatique"_s, true, {});
    menu->addDanger(u"Supprimer le tableau"_s, {});
    choiceRow->addWidget(menu);
    body->addWidget(choices);
    body->addWidget(new ChoiceChips(
        { u"Jour"_s, u"3 jours"_s, u"Semaine"_s, u"Mois"_s }, 2, u"Vue de l’agenda"_s));
    auto *section = new Section(u"Notifications"_s);
    section->addWidget(new SwitchRow(u"Rappels sur cet appareil"_s,
        u"Une notification à l’heure de chaque rappel, même quand Toravel est fermé"_s));
    auto *weekly = new SwitchRow(u"Résumé de la semaine"_s);
    weekly->toggle()->setChecked(true);
    section->addWidget(weekly);
    body->addWidget(section);
    auto *pills = new QWidget;
    auto *pillFlow = new FlowLayout(pills, 8, 4);
    pillFlow->addWidget(new Pill({ u"À jour"_s }));
    pillFlow->addWidget(new Pill({ u"En retard de 3 jours"_s, {}, {}, u"warning"_s, true }));
    pillFlow->addWidget(new Pill({ u"Rappel"_s, {}, {}, u"notifications"_s }));
    // One badge for each look. The kinds circuit, intervention and household are left out because
    // they share theirs with panel, vehicle and home.
    for (const char *kind : { "panel", "plumbing", "equipment", "plant", "task", "document",
             "vehicle", "event", "project", "pet", "person", "meter", "note", "home" })
        pillFlow->addWidget(new IconBadge({ {}, {}, {}, domainOf(QString::fromLatin1(kind)), 40 }));
    pillFlow->addWidget(new BrandMark(36));
    body->addWidget(pills);

    auto *list = new SectionCard(
        { domainOf(u"equipment"), u"Équipements"_s, u"3 appareils"_s, [] {}, u"Ouvrir"_s });
    body->addWidget(list);
    // The subtitle is long on purpose, so that the picture shows how a tile copes with a text that
    // does not fit on one line.
    body->addWidget(new ItemTile({ u"Chaudière à condensation"_s,
        u"Entretien annuel à prévoir avant l’hiver, contrat n° 2024-118 "
        u"chez le chauffagiste du quartier, à confirmer par téléphone"_s,
        domainOf(u"equipment"), {}, nullptr, [] {} }));
    body->addWidget(new ItemTile({ u"<b>Vidange</b> Clio"_s, u"Dans 12 jours"_s,
        domainOf(u"intervention"), {}, new Pill({ u"Bientôt"_s, {}, {}, {}, true }) }));
    // The colour of the strip is worked out here, from the palette in force while the gallery is
    // being built. The same goes for the share bars below, so applyTheme has to come before
    // buildGallery.
    body->addWidget(new SectionCard({ domainOf(u"plant"), u"Jardin"_s, {}, {}, {},
        new MonthStrip({ 3, 4, 5, 9 }, domainOf(u"plant").colorIn(currentPalette()), 4),
        { new Chip(u"Taille"_s), new Chip(u"Arrosage"_s) } }));
    body->addWidget(new MonthPicker(u"Taille"_s, { 2, 3, 10 }, [](int) {}));
    body->addWidget(new InfoGrid({ { u"Marque"_s, u"Viessmann"_s }, { u"Puissance"_s, u"24 kW"_s },
        { u"Installée le"_s, u"12 mars 2019"_s },
        { u"Emplacement"_s, u"Buanderie, mur nord"_s } }));
    body->addWidget(new ShareBar(
        u"Chauffage"_s, u"1 240 €"_s, 0.62, domainOf(u"panel").colorIn(currentPalette())));
    body->addWidget(
        new ShareBar(u"Eau"_s, u"310 €"_s, 0.15, domainOf(u"plumbing").colorIn(currentPalette())));
    body->addWidget(new AsideLabel(u"Relevé du compteur"_s, u"Dernier relevé il y a 3 jours"_s));
    body->addWidget(
        new EmptyHint(u"Aucun document pour cette pièce."_s, u"Ajouter un document"_s, [] {}));
    auto *field = new QLineEdit;
    field->setObjectName(u"galleryField"_s);
    field->setPlaceholderText(u"Titre"_s);
    body->addWidget(field);
    auto *buttons = new QWidget;
    auto *buttonFlow = new FlowLayout(buttons, 8, 8);
    buttonFlow->addWidget(makeButton(u"Annuler"_s, ButtonStyle::text, u"galleryCancel"_s));
    buttonFlow->addWidget(makeButton(u"Modifier"_s, ButtonStyle::outlined, u"galleryEdit"_s));
    buttonFlow->addWidget(makeButton(u"Enregistrer"_s, ButtonStyle::filled, u"gallerySave"_s));
    buttonFlow->addWidget(makeButton(u"Supprimer"_s, ButtonStyle::danger, u"galleryDelete"_s));
    buttonFlow->addWidget(makeIconButton(u"close"_s, u"Fermer"_s, u"galleryClose"_s));
    buttonFlow->addWidget(
        new RoundIconButton(u"snooze"_s, &Palette::muted, u"Reporter"_s, u"galleryPostpone"_s));
    auto *done = new RoundIconButton(u"radio_button_unchecked"_s, &Palette::primary,
        u"Marquer comme fait"_s, u"galleryDone"_s, 26);
    buttonFlow->addWidget(done);
    // The same button as the one before it, but disabled, so that the two states can be compared
    // side by side.
    auto *inert = new RoundIconButton(u"radio_button_unchecked"_s, &Palette::primary,
        u"Marquer comme fait"_s, u"galleryDoneDisabled"_s, 26);
    inert->setEnabled(false);
    buttonFlow->addWidget(inert);
    body->addWidget(buttons);
    // Not added to any layout: it is only given the page as its parent, which also owns it.
    new ExtendedFab(u"add"_s, u"Ajouter un document"_s, page);
    return page;
}

TEST(Gallery, ScreenshotsInBothPalettesAndLayouts)
{
    const QString folder = test::screenshotFolder();
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        // The two widths fall on either side of the 980 of the content: the wide page has room
        // left for side margins, the narrow one has not.
        for (const QSize size : { QSize(1280, 800), QSize(600, 900) }) {
            QWidget window;
            window.setObjectName(u"galleryWindow"_s);
            // The window owns the Scope, which is in place before the gallery is built and before
            // toast is called on the window.
            new Scope(&window);
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(buildGallery(&window));
            window.resize(size);
            window.show();
            toast(&window,
                u"Le fichier n’a pas pu être enregistré. Choisissez un autre emplacement."_s);
            // Layout and painting wait for the event loop; without this the picture could show the
            // page before it has its final size.
            QApplication::processEvents();
            const QPixmap shot = window.grab();
            // A grab is measured in device pixels, so its size is divided by the ratio of the
            // screen before it is compared with the size asked for.
            EXPECT_EQ(shot.size() / shot.devicePixelRatio(), size);
            // Gives for example controls-dark-600x900.png, and end-controls-dark-600x900.png for
            // the second picture, so that none of the eight overwrites another.
            const QString name = u"controls-%1-%2x%3.png"_s.arg(dark ? u"dark"_s : u"light"_s)
                                     .arg(size.width())
                                     .arg(size.height());
            EXPECT_TRUE(shot.save(QDir(folder).filePath(name)));
            // The page background is the palette's.
            const QImage image = shot.toImage();
            // A point three pixels in from the top right corner, in the side margin, where no
            // control covers the page.
            EXPECT_EQ(image.pixel(image.width() - 3, 3),
                dark ? Palette::dark().background : Palette::light().background);
            // And the end of the page, scrolled down.
            auto *body = window.findChild<PageBody *>();
            // The maximum is known only once the page has been laid out at this size, which is why
            // the scroll comes after the first round of events.
            body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
            QApplication::processEvents();
            EXPECT_TRUE(window.grab().save(QDir(folder).filePath(u"end-"_s + name)));
        }
    }
    applyTheme(*qApp, false);
}

TEST(Gallery, IconOnlyAndPaintedControlsAreNamed)
{
    QWidget window;
    new Scope(&window);
    buildGallery(&window);
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        // Adds the class of the button to a failure message, the only clue to which one has no
        // name.
        SCOPED_TRACE(button->metaObject()->className());
        // A button with a text is already named by it. isHidden() is true only for a button hidden
        // on purpose, whereas isVisible() would be false for all of them, since this window is
        // never shown.
        if (button->text().isEmpty() && !button->isHidden()) {
            EXPECT_FALSE(spokenName(button).isEmpty());
        }
    }
    // Makes sure the walk above really had these controls in front of it. The gallery does not set
    // the name sectionCardHeader itself: it comes from the card.
    for (const char *name : { "gallerySwitch", "galleryClose", "sectionCardHeader" })
        EXPECT_NE(window.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
}

} // namespace
} // namespace toravel
