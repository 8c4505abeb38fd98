/*
 * Checks the widgets that draw a panel: the board of module tiles, its overview, the card of
 * unplaced modules, the pixels of one tile and the legend. The tests fill a plain value with
 * module data and callbacks, build the widget from it, then read names, texts and geometry back or
 * send input. The callbacks write into locals captured by reference, so those locals are declared
 * before the widget that may call them. Where layout or focus matters, the widget is sized and
 * shown and the events are processed first, because positions read earlier would not be settled.
 */
#include "ui/house/panel/panel_drawing.h"
#include "ui/house/panel/panel_overview.h"

#include "design.h"
#include "support/person.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using namespace panel_drawing;
using test::J;

EntityPtr module(const QString &id, const char *data)
{
    // Only the id and the JSON vary; kind, owner and household are the same for each module, so a
    // difference between two tiles comes from their data.
    return std::make_shared<const Entity>(
        Entity(id, u"circuit"_s, u"u1"_s, u"h1"_s, J(data), u"household"_s));
}

QString accessibleName(QWidget *widget)
{
    // Qt keeps ownership of the interface, so it is not deleted here. A widget without one gives
    // an empty name, which fails a comparison instead of crashing the test.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// The row of the sample panel's outdoor side: a protector, a breaker, a spare one.
QList<EntityPtr> outdoorRow()
{
    // The row takes four slots, 2 + 1 + 1, since a module without a "modules" value counts as one.
    // The tests rely on that sum and on this order, for instance to expect the add slot at 4 * 96
    // + 3.
    return {
        module(u"id3"_s, R"({"device": "rcd", "number": "ID3", "modules": 2, "rating": "25",
            "sensitivity": "30", "title": "Différentiel extérieur"})"),
        module(u"q11"_s, R"({"device": "breaker", "number": "Q11", "rating": "10",
            "title": "Portail", "rooms": "Jardin", "status": "check", "protectedBy": "id3"})"),
        module(u"q12"_s, R"({"device": "breaker", "number": "Q12", "rating": "16",
            "title": "Libre", "spare": true, "protectedBy": "id3"})"),
    };
}

class PanelDrawingTest : public ::testing::Test {
protected:
    // The theme is applied to the whole application, so it is set again after each test to keep
    // one test from colouring the next.
    void TearDown() override { applyTheme(*qApp, false); }
};

TEST_F(PanelDrawingTest, EveryTileIsAButtonNamedReachedByTheKeyboardAndTapped)
{
    QStringList tapped;
    Drawing drawing;
    drawing.colors = colorsOf(Palette::light(), { u"id3"_s });
    // Q11 alone answers as found, which should both end its accessible name with "trouvé" and
    // leave its tile checked.
    drawing.found = [](const Entity &each) { return each.id() == u"q11"; };
    drawing.onTap = [&](const Entity &each) { tapped.append(each.id()); };
    QHash<QString, QWidget *> keys;
    drawing.keyOf = [&](const Entity &each, QWidget *tile) { keys.insert(each.id(), tile); };
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // A row is given as its hint, its label, a pointer left null here, its modules and the
    // callback that adds one. This row has neither hint nor callback.
    auto *board = new PanelBoard({ { {}, u"Rangée 3"_s, nullptr, outdoorRow(), {} } }, drawing);
    column->addWidget(board);
    window.resize(900, 400);
    window.show();
    // Runs the pending show and layout events; the widths and positions checked below depend on
    // them.
    QApplication::processEvents();

    const QList<ModuleTile *> tiles = board->tiles();
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(keys.size(), 3);
    EXPECT_EQ(keys.value(u"q12"_s), tiles.at(2));
    // The name joins the number, title, rating and sensitivity, then rooms and states, and skips
    // what the data lacks. Q12 reads as tied to nothing although it names id3 as its protector:
    // being spare decides.
    EXPECT_EQ(accessibleName(tiles.at(0)), u"ID3, Différentiel extérieur, 25 A · 30 mA"_s);
    EXPECT_EQ(accessibleName(tiles.at(1)), u"Q11, Portail, 10 A, Jardin, à vérifier, trouvé"_s);
    EXPECT_EQ(accessibleName(tiles.at(2)), u"Q12, Libre, 16 A, libre, relié à rien"_s);
    EXPECT_TRUE(tiles.at(1)->isChecked()) << "a found tile reads as selected";
    EXPECT_FALSE(tiles.at(0)->isChecked());
    // One slot is 96 pixels at zoom 1: a two-slot tile and its margins take 192.
    EXPECT_EQ(tiles.at(0)->width(), 192);
    // The margins belong to the tile widgets, so the second starts exactly where the first ends,
    // with no gap between them.
    EXPECT_EQ(tiles.at(1)->x(), 192);

    // Tab goes from tile to tile, Enter and Space tap the tile in focus.
    tiles.at(0)->setFocus();
    // The key goes to whichever widget has the focus, so this also fails if the first tile did not
    // accept it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tiles.at(1));
    QTest::keyClick(tiles.at(1), Qt::Key_Return);
    QTest::keyClick(tiles.at(1), Qt::Key_Tab);
    // The focus has moved on to Q12 by now, which is why the recorded taps are q11 by Enter, then
    // q12 by Space.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(tapped, QStringList({ u"q11"_s, u"q12"_s }));
    // A checkable button flips its state when clicked, so the found state has to survive the tap
    // made above.
    EXPECT_TRUE(tiles.at(1)->isChecked()) << "tapping does not unselect a found tile";
}

TEST_F(PanelDrawingTest, AnEmptyRowOffersItsFirstModuleAndAFullOneASlot)
{
    int added = 0;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // Both rows share one counter. An empty row and a row of four slots are set side by side
    // because their add buttons differ in text, size and place.
    auto *board = new PanelBoard(
        {
            { {}, u"Rangée du haut"_s, nullptr, {}, [&] { ++added; } },
            { u"Une note"_s, u"Cuisine"_s, nullptr, outdoorRow(), [&] { ++added; } },
        },
        Drawing {});
    column->addWidget(board);
    window.resize(900, 500);
    window.show();
    QApplication::processEvents();

    QWidget *empty = board->row(0);
    ASSERT_TRUE(empty);
    // The label is shown in capitals, accents included, while the tooltip below keeps the text as
    // it was given.
    EXPECT_EQ(empty->findChild<QLabel *>(u"rowLabel"_s)->text(), u"RANGÉE DU HAUT"_s);
    EXPECT_EQ(empty->findChild<QLabel *>(u"rowCount"_s)->text(), u"vide"_s);
    auto *first = empty->findChild<QAbstractButton *>(u"addModuleSlot"_s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), u"Premier module"_s);
    EXPECT_EQ(first->toolTip(), u"Ajouter un module dans Rangée du haut"_s);
    // The 6 pixels are a margin of 3 above and 3 below the button.
    EXPECT_EQ(first->height(), 64 - 6) << "an empty row is 64 high";

    QWidget *full = board->row(1);
    EXPECT_EQ(full->findChild<QLabel *>(u"rowCount"_s)->text(), u"3 modules"_s);
    auto *slot = full->findChild<QAbstractButton *>(u"addModuleSlot"_s);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->width(), 90) << "one slot less the margins";
    EXPECT_EQ(slot->x(), 4 * 96 + 3) << "after the four slots of the row";
    EXPECT_EQ(full->findChild<QLabel *>(u"rowHint"_s)->text(), u"Une note"_s);
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::mouseClick(slot, Qt::LeftButton);
    EXPECT_EQ(added, 2);
    // An index past the last row gives null, so a caller can test the result instead of counting
    // rows first.
    EXPECT_EQ(board->row(2), nullptr);
}

TEST_F(PanelDrawingTest, TheOverviewFoldsAndShowsARowWhenTappedBesideItsModules)
{
    QList<int> shownRows;
    QStringList tapped;
    int toggles = 0;
    PanelOverview::Fields fields;
    fields.rows = { { u"Rangée 1"_s, outdoorRow() }, { u"Rangée 2"_s, {} } };
    fields.onRow = [&](int index) { shownRows.append(index); };
    fields.onTap = [&](const Entity &each) { tapped.append(each.id()); };
    fields.onToggle = [&] { ++toggles; };
    // A dimmed module stays a full box: q12 is still heard as the third child of its line and
    // still opens with Space further down.
    fields.dimmed = [](const Entity &each) { return each.id() == u"q12"; };
    PanelOverview open(fields);
    open.resize(600, 200);
    open.show();
    QApplication::processEvents();
    EXPECT_EQ(open.toggle()->toolTip(), u"Masquer la vue d’ensemble"_s);
    ASSERT_EQ(open.lines().size(), 2);
    QAbstractButton *line = open.lines().at(0);
    EXPECT_EQ(accessibleName(open.lines().at(1)), u"Rangée 2 : la voir en grand"_s);
    // A reader hears a line as the list of its boxes.
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(line);
    ASSERT_EQ(heard->childCount(), 3);
    // The box has a shorter name than the tile on the board: neither the rating nor "relié à rien"
    // is read out.
    EXPECT_EQ(heard->child(2)->text(QAccessible::Name), u"Q12, Libre, libre"_s);
    EXPECT_EQ(heard->child(1)->role(), QAccessible::ListItem);
    // Pressed by a reader, the line shows its row, as a tap beside its boxes does.
    heard->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(shownRows, QList<int>({ 0 }));
    // The widest row has four slots; the boxes fill the width up to 44 pixels a slot.
    EXPECT_DOUBLE_EQ(open.slotWidth(), 44);
    EXPECT_EQ(open.boxRect(0, 0).width(), 2 * 44 - 2);

    test::person::click(line, open.boxRect(0, 1).center());
    // The boxes end long before the right edge, so a point 4 pixels from it lies on the line but
    // on no box.
    test::person::click(line, QPoint(line->width() - 4, 20));
    test::person::click(open.toggle());
    // The click on a box reaches the module alone. The two entries for row 0 come from the
    // reader's press and from the click beside the boxes.
    EXPECT_EQ(tapped, QStringList({ u"q11"_s }));
    EXPECT_EQ(shownRows, QList<int>({ 0, 0 }));
    EXPECT_EQ(toggles, 1);

    // From the line, Tab and the arrows go from box to box, Enter and Space open the one in
    // focus, and Tab past the last box reaches the next line.
    test::person::click(line, QPoint(line->width() - 4, 20));
    // The focus goes to box 0, Right moves it to box 1, where Return taps q11, Tab moves it to box
    // 2, where Space taps q12, and Left brings it back to box 1.
    test::person::press(Qt::Key_Tab);
    EXPECT_EQ(heard->focusChild(), heard->child(0));
    test::person::press(Qt::Key_Right);
    test::person::press(Qt::Key_Return);
    test::person::press(Qt::Key_Tab);
    test::person::press(Qt::Key_Space);
    test::person::press(Qt::Key_Left);
    EXPECT_EQ(heard->focusChild(), heard->child(1));
    EXPECT_EQ(tapped, QStringList({ u"q11"_s, u"q11"_s, u"q12"_s }));
    // The first Tab goes from box 1 to box 2, the last one; only the second leaves the line.
    test::person::press(Qt::Key_Tab);
    test::person::press(Qt::Key_Tab);
    EXPECT_EQ(test::person::focused(), open.lines().at(1));
    test::person::press(Qt::Key_Backtab);
    EXPECT_EQ(test::person::focused(), line);
    EXPECT_EQ(heard->focusChild(), heard->child(2)) << "back into a line at its last box";

    // The same fields serve again with this one value changed: the toggle remains, with the
    // opposite tooltip, but no line is built.
    fields.open = false;
    PanelOverview folded(fields);
    EXPECT_EQ(folded.toggle()->toolTip(), u"Afficher la vue d’ensemble"_s);
    EXPECT_TRUE(folded.lines().isEmpty());
}

TEST_F(PanelDrawingTest, TheUnplacedCardCountsItsModulesWithoutRailOrAddButton)
{
    Drawing drawing;
    // The card gets Q11 alone, which also checks the singular: "1 module" here against "3 modules"
    // on the board.
    RowCard card(u"À placer"_s, u"Modules sans rangée : ouvrez-les pour choisir leur place."_s,
        { outdoorRow().at(1) }, drawing);
    EXPECT_EQ(card.findChild<QLabel *>(u"rowCardCount"_s)->text(), u"1 module"_s);
    EXPECT_EQ(card.tiles().size(), 1);
    EXPECT_FALSE(card.findChild<QAbstractButton *>(u"addModuleSlot"_s));
}

// Frames land whole on device pixels: the border of a tile is its pure colour, not a blend
// with the background, at every device pixel ratio.
TEST_F(PanelDrawingTest, ATileIsSharpAtEveryDevicePixelRatio)
{
    const Palette &palette = Palette::light();
    ModuleTile::Fields fields;
    fields.module = module(u"q1"_s, R"({"device": "breaker", "number": "Q1", "title": "Four"})");
    fields.color = palette.color(palette.idle);
    fields.zoom = 0.8; // 70.8 pixels wide: a fraction of a pixel to snap
    ModuleTile tile(fields);
    for (const qreal ratio : { 1.0, 2.0, 3.0 }) {
        SCOPED_TRACE(ratio);
        QImage image((QSizeF(tile.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        // The image is sized in device pixels, and the ratio has to be set before painting so that
        // the painter can work in logical units.
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&image);
            tile.paintBody(painter, QRectF(QPointF(3, 3), panel_geometry::tileSize(1, 0.8)));
        }
        // Halfway down, the first device pixel column of the frame.
        const int y = image.height() / 2;
        // Skips the white margin left of the frame. At ratio 2 the tile starts at 3 logical
        // pixels, so the scan stops at column 6.
        int left = 0;
        while (left < image.width() && image.pixel(left, y) == qRgb(255, 255, 255))
            ++left;
        ASSERT_LT(left, image.width());
        // The pen is a whole number of device pixels, at least one.
        const int pen = std::max(qRound(ratio), 1);
        // A frame off the pixel grid would give a blend of outline and white in this first column.
        // At ratio 2, columns 6 and 7 must be pure outline and column 8 already the surface.
        EXPECT_EQ(image.pixel(left, y), palette.outline) << "column " << left;
        EXPECT_EQ(image.pixel(left + pen - 1, y), palette.outline);
        EXPECT_EQ(image.pixel(left + pen, y), palette.surface);
    }
}

TEST_F(PanelDrawingTest, TheLegendNamesItsFiveEntries)
{
    Legend legend;
    QStringList labels;
    // Comparing whole lists checks the order of the entries as well as their wording; the legend
    // need not be shown for that.
    for (QWidget *item : legend.findChildren<QWidget *>(u"legendItem"_s))
        labels.append(item->accessibleName());
    EXPECT_EQ(labels,
        QStringList({ u"Couleur du haut : différentiel qui protège le module"_s,
            u"Gris : non protégé ou non renseigné"_s, u"Pièces desservies"_s,
            u"Libre : disjoncteur relié à rien"_s, u"À vérifier"_s }));
}

} // namespace
} // namespace toravel
