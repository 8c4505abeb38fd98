/*
 * Drives the manifold cards and their dialogs by taps and typing, then reads the manifolds back
 * from the store to check what was saved. The answer to a dialog is registered with
 * `whenDialogOpens` before the action that opens it, because the handler runs while the dialog is
 * up. Saves finish later than the tap, so most tests wait on the stored record before checking the
 * rest. Several save a competing change from inside the handler, to prove that a dialog works on
 * the manifold as stored and not as it was when opened.
 */
#include "ui/house/water/manifold_dialogs.h"
#include "ui/house/water/manifold_drawing.h"
#include "ui/house/water/manifold_geometry.h"

#include "support/person_dialogs.h"
#include "ui/components/choices.h"
#include "ui/components/controls.h"
#include "ui/components/menu_button.h"
#include "water_fixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

namespace toravel::water::test {
namespace {

namespace person = toravel::test::person;

namespace geometry = manifold_geometry;

// Adds to the water fixture a way to read a manifold's outlets and a way to tap its drawing.
class ManifoldTest : public WaterTest {
protected:
    // Gives the labels in stored order, so one comparison checks names, count and order.
    static QStringList labels(const EntityPtr &manifold)
    {
        QStringList found;
        for (const Json &outlet : outletsOf(*manifold))
            found.append(dataText(outlet, "label"));
        return found;
    }

    // Taps the outlet's column (or another column) of the drawing.
    static void tapColumn(ManifoldDiagram *diagram, qsizetype column)
    {
        // Columns count from the inlet at 0, so with the inlet on the left, outlet n is column n
        // and the add tile comes just after the last outlet. `editOutlet` and `outletColumn` count
        // outlets from 0 instead.
        ManifoldCanvas *canvas = diagram->drawing()->canvas();
        canvas->tapAt(canvas->centreOf(column));
    }
};

// Checks the sample card at two window widths. The events must run after each resize, before the
// overview's visibility is read.
TEST_F(ManifoldTest, TheSampleColdManifoldIsDrawnOutletByOutlet)
{
    PlumbingPage *page = openPlumbing();
    ManifoldDiagram *cold = diagramOf(page, coldManifold()->id());
    ASSERT_TRUE(cold);
    EXPECT_EQ(cold->findChild<QLabel *>(u"manifoldSummary"_s)->text(),
        u"Cave, à droite de la vanne générale · 6 départs · arrivée à gauche"_s);
    ManifoldCanvas *canvas = cold->drawing()->canvas();
    // Inlet, six outlets, the add tile and the plug: 2 × 108 + 6 × 120 + 72.
    EXPECT_EQ(canvas->columnCount(), 9);
    EXPECT_EQ(canvas->width(), 1008);
    EXPECT_EQ(canvas->outletColumn(0).left(), 108) << "outlet 1 stands right of the inlet";
    // The description holds one line for each outlet and none for the inlet, the add tile or the
    // plug.
    const QStringList spoken = canvas->accessibleDescription().split(u'\n');
    ASSERT_EQ(spoken.size(), 6);
    EXPECT_EQ(
        spoken.at(3), u"Départ 4 : Buanderie, Lave-linge, branché : Lave-linge, vanne ouverte"_s);
    EXPECT_EQ(spoken.at(5), u"Départ 6 : Robinet du jardin, vanne fermée"_s);
    EXPECT_TRUE(cold->menu());

    // Wide enough for the 1008 of the drawing: no overview.
    resize(QSize(1700, 900));
    QApplication::processEvents();
    EXPECT_FALSE(cold->overview()->isVisible());
    // Narrow: the drawing is wider than the card, the overview comes above it.
    resize(QSize(700, 800));
    QApplication::processEvents();
    EXPECT_TRUE(cold->overview()->isVisible());
    // A tap on the sixth chip brings the sixth column into sight.
    QScrollBar *across = cold->drawing()->horizontalScrollBar();
    EXPECT_EQ(across->value(), 0);
    // The chip's place is computed from the width the strip has now. Those rectangles start at the
    // strip's own top while the click takes widget coordinates, 24 lower: the centre at 23 becomes
    // 47.
    const geometry::OverviewLayout strip
        = geometry::overviewLayout(6, false, cold->overview()->width());
    QTest::mouseClick(cold->overview(), Qt::LeftButton, {},
        (strip.chips.at(5).center() + QPointF(0, 24)).toPoint());
    EXPECT_GT(across->value(), 0);
    const QRect column = cold->outletColumn(5);
    // The column is given in drawing coordinates, so the scroll offset is taken off to place it in
    // the viewport. Both edges must be inside, as a column cut in half would not count as brought
    // into sight.
    const int left = column.left() - across->value();
    EXPECT_GE(left, 0);
    EXPECT_LE(left + column.width(), cold->drawing()->viewport()->width());
}

// The card built again shows the manifold as stored by then, in its own place: nothing of
// what it showed before stays.
TEST_F(ManifoldTest, TheCardBuiltAgainShowsTheManifoldAsStoredThen)
{
    // The card is built here directly, outside the plumbing page, so that the test itself decides
    // when it refreshes. `before` also serves as the base of the save that drops the last outlet.
    const EntityPtr before = coldManifold();
    ManifoldDiagram card(context(), before, {}, false);
    ManifoldDrawing *first = card.drawing();
    QList<Json> fewer = outletsOf(*before);
    fewer.removeLast();
    await(controller->save(
        before->copy(EntityChanges { .data = manifold_edit::withOutlets(before->data(), fewer) })));
    card.refresh();
    // A refresh replaces the drawing, so a pointer taken earlier must not be used after it. One
    // outlet fewer makes 8 columns out of 9.
    EXPECT_NE(card.drawing(), first);
    EXPECT_EQ(card.drawing()->canvas()->columnCount(), 8);
    // The parts shown before go once the event that may run in one of them has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The old label bears the same name, so finding a single one shows that the earlier parts are
    // gone and not merely hidden.
    const QList<QLabel *> summaries = card.findChildren<QLabel *>(u"manifoldSummary"_s);
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries.first()->text(),
        u"Cave, à droite de la vanne générale · 5 départs · arrivée à gauche"_s);
    EXPECT_EQ(card.findChildren<MenuButton *>().size(), 1);
}

// The role changes before the page opens, so the page is built for a reader from the start. The
// width lacks the 72 of the add tile.
TEST_F(ManifoldTest, AReaderSeesTheDrawingWithoutMenuNorAddTile)
{
    becomeReader();
    PlumbingPage *page = openPlumbing();
    ManifoldDiagram *cold = diagramOf(page, coldManifold()->id());
    ASSERT_TRUE(cold);
    EXPECT_FALSE(cold->menu());
    EXPECT_FALSE(cold->drawing()->canvas()->hasAddTile());
    EXPECT_EQ(cold->drawing()->canvas()->width(), 216 + 720);
    // Column 1 is an outlet, which opens its dialog for an editor. The events run before the check
    // so that a dialog merely late to open would be caught.
    tapColumn(cold, 1);
    QApplication::processEvents();
    EXPECT_TRUE(window->findChildren<QDialog *>(u"outletDialog"_s).isEmpty());
}

// Deleting the outlet that feeds the washing machine takes its reference off the machine in
// the same save; the machine had no other supply, so the key goes.
TEST_F(ManifoldTest, DeletingAnOutletStripsTheAppliancesSupplies)
{
    // A supply is written as the manifold's id, a slash and the outlet's own id. It does not
    // depend on the outlet's position, so the outlets after the deleted one keep their references.
    const EntityPtr washer = equipment(u"Lave-linge"_s);
    ASSERT_EQ(suppliesOf(*washer), QStringList({ coldManifold()->id() + u"/f4"_s }));
    PlumbingPage *page = openPlumbing();
    QString shown;
    // The text is copied out while the dialog exists and compared only after the deletion.
    person::whenDialogOpens([&](QDialog &dialog) {
        shown = dialog.findChild<QLabel *>(u"outletAppliances"_s)->text();
        person::clickButton(dialog, u"Supprimer"_s);
    });
    tapColumn(diagramOf(page, coldManifold()->id()), 4);
    ASSERT_TRUE(waitUntil([&] { return outletsOf(*fresh(coldManifold())).size() == 5; }));
    EXPECT_EQ(shown, u"Branché ici : Lave-linge"_s);
    EXPECT_EQ(labels(fresh(coldManifold())),
        QStringList({ u"Cuisine"_s, u"Salle de bain"_s, u"WC étage"_s, u"Chauffe-eau"_s,
            u"Robinet du jardin"_s }));
    EXPECT_FALSE(fresh(washer)->data().contains("supplies"));
    // The dishwasher hangs on f1 of the same manifold, which shows that only references to the
    // deleted outlet are removed.
    EXPECT_EQ(suppliesOf(*equipment(u"Lave-vaisselle"_s)),
        QStringList({ coldManifold()->id() + u"/f1"_s }));
}

// The dialog opened on the manifold as it was; another device renamed an outlet and added one
// meanwhile. Moving the second outlet keeps both changes.
TEST_F(ManifoldTest, AnOutletSaveKeepsAnEditThatArrivedWhileTheDialogWasOpen)
{
    PlumbingPage *page = openPlumbing();
    // Held by value, so it stays the manifold as it was before the dialog, whatever is saved
    // later.
    const Entity opened = *coldManifold();
    QList<Json> elsewhere = outletsOf(opened);
    elsewhere[0]["label"] = "Cuisine d’été";
    elsewhere.append(Json { { "id", "g1" }, { "label", "Garage" } });

    person::whenDialogOpens([&](QDialog &dialog) {
        await(controller->save(opened.copy(
            EntityChanges { .data = manifold_edit::withOutlets(opened.data(), elsewhere) })));
        // Typed before the arrow: not kept by a move.
        person::retype(dialog.findChild<QLineEdit *>(u"outletLabel"_s), u"Ignoré"_s);
        person::click(dialog.findChild<QAbstractButton *>(u"outletRight"_s));
    });
    // Index 1 is "Salle de bain". The arrow swaps it with "WC étage" in the stored list, which by
    // then has the new first label and "Garage". Writing back the list the dialog opened with
    // would lose both.
    await(manifold::editOutlet(page->part(), opened.id(), 1));
    EXPECT_EQ(labels(fresh(coldManifold())),
        QStringList({ u"Cuisine d’été"_s, u"WC étage"_s, u"Salle de bain"_s, u"Buanderie"_s,
            u"Chauffe-eau"_s, u"Robinet du jardin"_s, u"Garage"_s }));

    // The fourth outlet as the manifold stands now: only that outlet changes.
    person::whenDialogOpens([](QDialog &dialog) {
        // Clearing the rooms removes their key, as the exact dump below shows; an empty string
        // would appear in it.
        person::retype(dialog.findChild<QLineEdit *>(u"outletRooms"_s), QString());
        person::click(dialog.findChild<Switch *>(u"outletClosed"_s));
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    await(manifold::editOutlet(page->part(), opened.id(), 3));
    const QList<Json> now = outletsOf(*fresh(coldManifold()));
    EXPECT_EQ(now.size(), 7);
    EXPECT_EQ(now.at(0)["label"], "Cuisine d’été");
    EXPECT_EQ(now.at(3).dump(), R"({"id":"f4","label":"Buanderie","closed":true})");
}

// The same through the page: the change arrives while the dialog is open, the page rebuilds
// its cards under the dialog, and the save still lands on the manifold as stored.
TEST_F(ManifoldTest, AChangeArrivingWhileTheOutletDialogIsOpenIsKept)
{
    PlumbingPage *page = openPlumbing();
    bool arrived = false;
    person::whenDialogOpens([&](QDialog &dialog) {
        // Reads the stored manifold again inside the handler, so the competing save starts from
        // the current record.
        const Entity stored = *fresh(coldManifold());
        QList<Json> elsewhere = outletsOf(stored);
        elsewhere[5]["label"] = "Robinet de la terrasse";
        await(controller->save(stored.copy(
            EntityChanges { .data = manifold_edit::withOutlets(stored.data(), elsewhere) })));
        // Lets the page react to the change while the dialog is still open; otherwise the rebuild
        // would come only after the save.
        QApplication::processEvents();
        arrived = true;
        person::retype(dialog.findChild<QLineEdit *>(u"outletLabel"_s), u"Cuisine et cellier"_s);
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    tapColumn(diagramOf(page, coldManifold()->id()), 1);
    ASSERT_TRUE(waitUntil(
        [&] { return labels(fresh(coldManifold())).first() == u"Cuisine et cellier"_s; }));
    // Shows that the other change was stored before the dialog's save, without which the next
    // check would prove nothing about keeping it.
    EXPECT_TRUE(arrived);
    EXPECT_EQ(labels(fresh(coldManifold())).at(5), u"Robinet de la terrasse"_s);
}

TEST_F(ManifoldTest, ANewOutletGoesToTheRightEndAndNeedsADestination)
{
    PlumbingPage *page = openPlumbing();
    ManifoldDiagram *hot = diagramOf(page, hotManifold()->id());
    QStringList suggestions;
    person::whenDialogOpens([&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Nouveau départ"_s);
        for (QAbstractButton *chip : dialog.findChildren<QAbstractButton *>(u"destinationsChip"_s))
            suggestions.append(chip->text());
        person::retype(dialog.findChild<QLineEdit *>(u"outletLabel"_s), u" Cuisine "_s);
        const auto fixtures = dialog.findChildren<QAbstractButton *>(u"fixtureChip"_s);
        // A failed assertion here leaves only the handler, not the test.
        ASSERT_FALSE(fixtures.isEmpty());
        house::test::tap(fixtures.first());
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    tapColumn(hot, 4); // the add tile, after the three outlets
    ASSERT_TRUE(waitUntil([&] { return outletsOf(*fresh(hotManifold())).size() == 4; }));
    EXPECT_FALSE(suggestions.contains(u"Chauffe-eau"_s)) << "no water heater on hot water";
    const Json added = outletsOf(*fresh(hotManifold())).last();
    EXPECT_EQ(added["label"], "Cuisine");
    // The tapped fixture chip fills the rooms, as nothing was typed there.
    EXPECT_FALSE(dataText(added, "rooms").isEmpty());

    // The page shows the fourth outlet once it has refreshed, a turn after the save.
    ASSERT_TRUE(waitUntil([&] {
        // The card is looked up again at each turn, because the page rebuilds its cards and `hot`
        // may no longer exist.
        const ManifoldDiagram *shown = diagramOf(page, hotManifold()->id());
        return shown && outletsOf(*shown->entity()).size() == 4;
    }));
    // Saved without a destination: refused in the dialog, which stays open.
    QString refused;
    person::whenDialogOpens([&](QDialog &dialog) {
        person::clickButton(dialog, u"Enregistrer"_s);
        refused = dialog.findChild<QLabel *>(u"dialogRefusal"_s)->text();
        // A refused save does not close the dialog, so the handler has to dismiss it for the test
        // to go on.
        person::dismiss(&dialog);
    });
    // With four outlets the add tile has moved from column 4 to column 5.
    tapColumn(diagramOf(page, hotManifold()->id()), 5);
    ASSERT_TRUE(person::dialogsAnswered());
    EXPECT_EQ(refused, u"Indiquez où va ce départ."_s);
    EXPECT_EQ(outletsOf(*fresh(hotManifold())).size(), 4);
}

TEST_F(ManifoldTest, TheInletDialogStoresTheSideAndSourceAndRemovesAPlug)
{
    const Entity hot = *hotManifold();
    // Gives the manifold an onward end first, so that choosing the plug has something to remove.
    await(controller->save(hot.copy(EntityChanges { .data = [&] {
        Json data = hot.data();
        data["endTo"] = "Autre nourrice";
        return data;
    }() })));
    PlumbingPage *page = openPlumbing();
    QString source;
    person::whenDialogOpens([&](QDialog &dialog) {
        source = dialog.findChild<QLineEdit *>(u"inletFrom"_s)->text();
        person::click(dialog.findChild<SegmentedSelector *>(u"inletSide"_s)->segment(1));
        for (QAbstractButton *chip : dialog.findChildren<QAbstractButton *>(u"endsChip"_s)) {
            if (chip->text() == u"Bouchon"_s) {
                house::test::tap(chip);
                break; // the chips are drawn again
            }
        }
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    // Column 0 is the inlet, since the side is still left at this point.
    tapColumn(diagramOf(page, hotManifold()->id()), 0);
    ASSERT_TRUE(waitUntil([&] { return fresh(hotManifold())->text("inlet") == u"right"_s; }));
    EXPECT_EQ(source, u"Chauffe-eau"_s) << "the default source of hot water";
    // The proposed source is stored although nobody typed it. Choosing "Bouchon" takes the `endTo`
    // key away, a plug being the absence of an end.
    EXPECT_EQ(fresh(hotManifold())->text("inletFrom"), u"Chauffe-eau"_s);
    EXPECT_FALSE(fresh(hotManifold())->data().contains("endTo"));
}

TEST_F(ManifoldTest, ANewManifoldIsCreatedFromThePlumbingPage)
{
    PlumbingPage *page = openPlumbing();
    int chosen = -1;
    person::whenDialogOpens([&](QDialog &dialog) {
        chosen = *dialog.findChild<ChoiceChips *>(u"manifoldWater"_s)->current();
        person::retype(dialog.findChild<QLineEdit *>(u"manifoldPlace"_s), u"Garage"_s);
        // Outlets are entered one to a line. The keys pressed next add an empty line, "WC" and a
        // final line break, yet two outlets come out: blanks around a name are trimmed and empty
        // lines skipped.
        person::retype(dialog.findChild<QPlainTextEdit *>(u"manifoldOutlets"_s), u" Cuisine "_s);
        person::press(Qt::Key_Return);
        person::press(Qt::Key_Return);
        person::type(u"WC"_s);
        person::press(Qt::Key_Return);
        person::clickButton(dialog, u"Créer"_s);
    });
    house::test::tap(page->findChild<QAbstractButton *>(u"addManifold"_s));
    ASSERT_TRUE(waitUntil([&] { return manifoldsOf(*controller, mainHome()->id()).size() == 3; }));
    EXPECT_EQ(chosen, 0) << "cold and hot present: cold again";
    EntityPtr made;
    // The new manifold is recognised by its place, so the test does not depend on where it falls
    // in the list.
    for (const EntityPtr &manifold : manifoldsOf(*controller, mainHome()->id())) {
        if (manifold->text("location") == u"Garage")
            made = manifold;
    }
    ASSERT_TRUE(made);
    EXPECT_EQ(made->text("title"), u"Nourrice eau froide"_s);
    EXPECT_EQ(labels(made), QStringList({ u"Cuisine"_s, u"WC"_s }));
    // The left side is the default and is therefore not stored.
    EXPECT_FALSE(made->data().contains("inlet"));
    QApplication::processEvents();
    EXPECT_TRUE(diagramOf(page, made->id()));
}

} // namespace
} // namespace toravel::water::test
