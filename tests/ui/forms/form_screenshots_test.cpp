/*
 * Opens entity forms in a test window, checks how they are laid out and saves pictures of them.
 * Both tests go through each window size in the light and then the dark palette, with a fresh form
 * on every pass. A pass fills the form, grabs what shows, gives the form up, expects no outcome
 * and flushes the pending deletions, so that the next pass does not meet the widgets of the last
 * one. In the longer test the order matters too: a popup is closed with Escape before the next
 * field is clicked.
 */
#include "form_fixture.h"

#include "design.h"
#include "support/looks.h"
#include "support/person.h"
#include "support/screenshots.h"
#include "ui/components/controls.h"
#include "ui/forms/draft.h"
#include "ui/forms/draft_inputs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;

class FormScreenshots : public test::FormFixture { };

// The task form as a dialog on a wide window and over the whole of a narrow one, in both
// palettes, filled as a user would.
TEST_F(FormScreenshots, TaskFormWideAndNarrowLightAndDark)
{
    const toravel::test::LightAfterwards restore;
    const QString folder = test::screenshotFolder();
    openWindow({ 1280, 860 });
    // The two widths lie on either side of the 900 checked below: 1280 must give a dialog, 600
    // must not.
    for (const QSize size : { QSize(1280, 860), QSize(600, 900) }) {
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(dark ? "dark" : "light");
            applyTheme(*qApp, dark);
            window->resize(size);
            QApplication::processEvents();
            EntityForm *form = startForm({ .kind = u"task"_s,
                .values
                = Json { { "date", "2026-12-20" }, { "time", "18:30" }, { "repeat", "weekly" } } });
            ASSERT_NE(form, nullptr);
            // The title goes straight into the draft's input rather than through keys, so it needs
            // no focus; the events processed next let the field show it before the grab.
            form->draft().text(u"title"_s)->setText(u"Sortir les poubelles"_s);
            QApplication::processEvents();
            auto *dialog = qobject_cast<QDialog *>(form->parentWidget());
            EXPECT_EQ(dialog != nullptr, size.width() >= 900);
            // Grabbing a widget paints its children but not separate windows, so a form in a
            // dialog is missing from a grab of the main window and the dialog has to be grabbed
            // itself.
            const QImage shot = dialog ? dialog->grab().toImage() : window->grab().toImage();
            EXPECT_FALSE(shot.isNull());
            // Palette and size are both in the name, so the four pictures do not overwrite each
            // other: the dark narrow pass gives task-form-dark-600x900.png.
            const QString file = QDir(folder).filePath(
                u"task-form-%1-%2x%3.png"_s.arg(dark ? u"dark"_s : u"light"_s)
                    .arg(size.width())
                    .arg(size.height()));
            EXPECT_TRUE(shot.save(file));
            test::giveUp(form);
            EXPECT_EQ(outcome(), std::nullopt);
            // Processing events alone may leave objects given to deleteLater() alive; this deletes
            // them now, before the next pass looks for widgets.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// Forms as a person fills them, narrow and wide, in both palettes: the dates beside the texts,
// a long note in its field, the makes offered under "Marque", and a list of two choices open.
TEST_F(FormScreenshots, FieldsOfAnApplianceAndAPanel)
{
    const toravel::test::LightAfterwards restore;
    openWindow({ 1400, 900 });
    const QString homeId = controller->list(u"home"_s).first()->id();
    for (const QSize size : test::lookSizes()) {
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(dark ? "dark" : "light");
            applyTheme(*qApp, dark);
            // The size is asked for again once the events of the new palette and the first resize
            // have been handled, so a layout that had not settled gets a second chance to reach
            // it.
            for (int twice = 0; twice < 2; ++twice) {
                window->resize(size);
                QApplication::processEvents();
            }
            EntityForm *form = startForm({ .kind = u"equipment"_s,
                .values = Json { { "homeId", homeId.toStdString() }, { "title", "Chaudière" } } });
            ASSERT_NE(form, nullptr);
            // A date stands like a text: the same height, its caption as far above it.
            QWidget *date = form->control(u"purchased"_s);
            QWidget *text = form->control(u"model"_s);
            ASSERT_TRUE(date && text);
            // The box is taken to be the direct parent of "momentOpen"; wrapping that child in
            // another container would change what is measured here.
            QWidget *dateBox = date->findChild<QWidget *>(u"momentOpen"_s)->parentWidget();
            QWidget *textBox = text->findChild<QLineEdit *>();
            EXPECT_EQ(dateBox->height(), textBox->height());
            // Both positions are in the control's coordinates, which holds as long as the caption
            // is its direct child. QRect::bottom() is the last row inside, so a caption 20 high at
            // y 0 with a box at y 26 gives 7; the extra pixel is on both sides of the comparison.
            const auto gapAbove = [](QWidget *control, QWidget *box) {
                QWidget *caption = control->findChild<QWidget *>(u"caption"_s);
                return box->mapTo(control, QPoint(0, 0)).y() - caption->geometry().bottom();
            };
            EXPECT_EQ(gapAbove(date, dateBox), gapAbove(text, textBox));
            EXPECT_EQ(date->findChild<QLabel *>(u"caption"_s)->font().pointSizeF(),
                text->findChild<QLabel *>(u"caption"_s)->font().pointSizeF());
            // Its help beneath, small and muted as a hint.
            QWidget *warranty = form->control(u"warranty"_s);
            ASSERT_TRUE(warranty);
            auto *help = warranty->findChild<ElidedLabel *>(u"help"_s);
            ASSERT_TRUE(help);
            EXPECT_EQ(help->property("textStyle").toString(), u"muted"_s);
            // QFontInfo gives the size really used in pixels, whereas QFont::pixelSize() is -1 for
            // a font set in points.
            EXPECT_LT(QFontInfo(help->font()).pixelSize(), QFontInfo(textBox->font()).pixelSize());

            QWidget *notes = form->control(u"notes"_s);
            ASSERT_TRUE(notes);
            auto *area = notes->findChild<QPlainTextEdit *>();
            ASSERT_TRUE(area);
            test::person::scrollTo(area);
            test::person::click(area);
            // Eight lines, each ended by Return, make nine with the empty last one, enough to pass
            // the six the field grows to.
            for (const QString &line :
                { u"Contrat d’entretien chez le chauffagiste."_s, u"Code de la porte : 4581B."_s,
                    u"Filtre changé en mars."_s, u"Pression à vérifier chaque hiver."_s,
                    u"Numéro de série sous le capot."_s, u"Garantie jusqu’en 2027."_s,
                    u"Facture dans les documents."_s, u"Dernière ligne."_s }) {
                test::person::type(line);
                test::person::press(Qt::Key_Return);
            }
            QApplication::processEvents();
            // Past six lines the field keeps its height and scrolls inside.
            EXPECT_LE(area->height(), 7 * area->fontMetrics().lineSpacing() + 16);
            EXPECT_TRUE(area->verticalScrollBar()->maximum() > 0);
            test::person::scrollTo(area);
            // The wheel turns near the left edge, 4 pixels in, away from the middle where a field
            // could take the wheel for itself.
            for (int turn = 0; turn < 10; ++turn)
                test::person::wheel(form, -1, QPoint(4, form->height() / 2));
            EXPECT_FALSE(test::shoot(window.get(), u"form-appliance"_s, dark).isEmpty());

            // A short list of choices opens whole, without scroll arrows.
            auto *choices = form->findChild<QWidget *>(u"visibility"_s)->findChild<QComboBox *>();
            ASSERT_TRUE(choices);
            test::person::scrollTo(choices);
            test::person::click(choices);
            ASSERT_TRUE(test::waitUntil([&] { return choices->view()->isVisible(); }));
            // The popup of a combo box is a private Qt window whose arrow widgets have no public
            // type, so they are recognised by their class name.
            for (QWidget *part : choices->view()->window()->findChildren<QWidget *>()) {
                if (QString::fromLatin1(part->metaObject()->className()).contains(u"Scroller"_s)) {
                    EXPECT_FALSE(part->isVisible());
                }
            }
            EXPECT_FALSE(test::shoot(window.get(), u"form-choices"_s, dark).isEmpty());
            test::person::press(Qt::Key_Escape);
            // The list must be gone before the next click, which an open popup would take for
            // itself.
            ASSERT_TRUE(test::waitUntil([&] { return !choices->view()->isVisible(); }));

            QWidget *brand = form->control(u"brand"_s);
            ASSERT_TRUE(brand);
            auto *edit = brand->findChild<QLineEdit *>();
            test::person::scrollTo(edit);
            test::person::click(edit);
            test::person::type(u"V"_s);
            QWidget *popup = nullptr;
            // The suggestions may be a child of the form's window or a window of their own, so
            // both are searched on each try; a top-level one wins.
            ASSERT_TRUE(test::waitUntil([&] {
                popup = brand->window()->findChild<QWidget *>(u"suggestions"_s);
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (top->objectName() == u"suggestions"_s)
                        popup = top;
                }
                return popup && popup->isVisible();
            }));
            // As wide as its field.
            EXPECT_EQ(popup->width(), edit->width());
            EXPECT_FALSE(test::shoot(window.get(), u"form-makes"_s, dark).isEmpty());
            test::person::press(Qt::Key_Escape);

            test::giveUp(form);
            EXPECT_EQ(outcome(), std::nullopt);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

} // namespace
} // namespace toravel
