// Pictures of the dialogs as a person finds them, wide and narrow, light and dark: a one-field
// form, the lists of the "Ajouter" panels, a refused upkeep item, the sharing of a note, the
// date and time pickers and a destructive confirmation, each with the focus where it starts.

#include "form_fixture.h"

#include "design.h"
#include "support/looks.h"
#include "support/person.h"
#include "support/screenshots.h"
#include "ui/components/components.h"
#include "ui/components/fab.h"
#include "ui/components/panel.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/water/plumbing_page.h"
#include "ui/notes/note_share_dialog.h"
#include "ui/shell/navigator.h"
#include "ui/spaces/upkeep_dialogs.h"
#include "ui/today/quick_add.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPushButton>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
namespace person = test::person;
using test::await;
using test::waitUntil;

// A dialog that a click opened: nothing to wait for.
QCoro::Task<> openedByClick()
{
    co_return;
}

QCoro::Task<> openSharingShot(QWidget *context)
{
    QList<notes_ui::Member> members;
    for (const QString &name : { u"Camille"_s, u"Louis"_s, u"Inès"_s, u"Hugo"_s })
        members.append({ name.toLower(), name });
    QPointer<QDialog> dialog = new notes_ui::NoteShareDialog(
        { u"selected"_s, { u"camille"_s, u"hugo"_s }, { u"camille"_s } }, members, context);
    auto closing = awaitDialog(dialog);
    co_await closing;
    if (dialog)
        dialog->deleteLater();
}

class DialogScreenshots : public test::FormFixture {
protected:
    // Opens with `open`, lets `prepare` act on the dialog as a person, saves the picture of the
    // dialog (or of the window, for a sheet or a page over it), then closes it with Escape.
    void shoot(const QString &name, QCoro::Task<> opening, const QString &mark,
        const std::function<void(QWidget *)> &prepare = {})
    {
        QWidget *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                for (QWidget *part : top->findChildren<QWidget *>(mark)) {
                    if (part->isVisible())
                        dialog = part->window();
                }
            }
            return dialog != nullptr;
        })) << name.toStdString();
        // The focus where the dialog starts, as a person finds it.
        waitUntil([&] { return dialog->isAncestorOf(QApplication::focusWidget()); });
        if (prepare)
            prepare(dialog);
        QApplication::processEvents();
        const QImage shot = dialog->grab().toImage();
        const QString file
            = QDir(test::screenshotFolder())
                  .filePath(u"dialog-%1-%2-%3x%4.png"_s
                                .arg(name, currentPalette().isDark() ? u"dark"_s : u"light"_s)
                                .arg(window->width())
                                .arg(window->height()));
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
        QPointer<QWidget> shown = dialog == window.get() ? nullptr : dialog;
        person::press(Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
        await(std::move(opening));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(DialogScreenshots, EveryLookOfTheDialogs)
{
    const toravel::test::LightAfterwards restore;
    openWindow({ 1280, 860 });
    const QString home = controller->list(u"home"_s).first()->id();
    for (const QSize size : { QSize(1280, 860), QSize(600, 900) }) {
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(dark ? "dark" : "light");
            applyTheme(*qApp, dark);
            window->resize(size);
            // Back to the window, as a person does once a dialog closed.
            window->activateWindow();
            ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
            shoot(u"household"_s,
                test::withoutResult(workspace->openForm(workspace, { .kind = u"household"_s })),
                u"formTitle"_s);
            shoot(u"add"_s, today_tab::quickAdd(workspace, workspace->pageContext()),
                u"quickAddPanel"_s);
            auto *plumbing = new PlumbingPage(
                workspace->pageContext(), PlumbingPage::Opening { home, {}, std::nullopt });
            workspace->push(nullptr, plumbing);
            QApplication::processEvents();
            person::click(plumbing->fab());
            shoot(u"plumbing-add"_s, openedByClick(), u"plumbingAdd"_s);
            workspace->currentNavigator()->pop();
            shoot(u"upkeep-refused"_s,
                upkeep::editUpkeep(PagePart(*workspace, workspace->pageContext()),
                    controller->list(u"vehicle"_s).first()),
                u"upkeepDialogTitle"_s, [](QWidget *dialog) {
                    person::type(u"Pneus"_s);
                    person::click(dialog->findChild<QWidget *>(u"field1"_s));
                    person::type(u"beaucoup"_s);
                    person::click(dialog->findChild<QWidget *>(u"upkeepSave"_s));
                });
            shoot(u"note-sharing"_s, openSharingShot(workspace), u"shareTitle"_s);
            shoot(u"date-picker"_s,
                test::withoutResult(components::pickDate(
                    workspace, QDate(1900, 1, 1), QDate(2026, 12, 17), QDate(2200, 1, 1))),
                u"datePickerTitle"_s);
            shoot(u"time-picker"_s, test::withoutResult(pickTime(workspace, QTime(18, 30))),
                u"timePickerTitle"_s);
            shoot(u"destructive"_s,
                test::withoutResult(components::confirm(workspace, u"Supprimer"_s,
                    u"Les 3 éléments qui en dépendent (modules, historique, rappels…) seront "
                    u"aussi supprimés. Les documents et événements liés sont conservés."_s,
                    u"Supprimer « Tableau principal » ?"_s, true)),
                u"confirmTitle"_s, [](QWidget *) { person::press(Qt::Key_Tab); });
        }
    }
}

} // namespace
} // namespace toravel
