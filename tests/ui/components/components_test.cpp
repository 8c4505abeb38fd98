/*
 * Exercises the shared pieces that screens are built from: wording and showing failures, undo
 * offers, confirmations, panels, date picking, saving a file, and text fields. Most tests share a
 * window with a scope and a page: a component is given the page, and its messages are read back
 * from the scope's messenger. Dialogs are asynchronous, so a test either registers what the person
 * does before awaiting the call, or starts the task, waits for the dialog, acts on it and then
 * awaits the result. The theme and the undo duration are global, so a test that changes them puts
 * them back.
 */
#include "data/api.h"
#include "ui/components/components.h"
#include "ui/components/panel.h"

#include "core/errors.h"
#include "design.h"
#include "platform/file_picker.h"
#include "support/async.h"
#include "support/full_disk.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/person_menus.h"
#include "support/screenshots.h"
#include "support/temp_dir.h"
#include "ui/components/capitals.h"
#include "ui/components/worker.h"
#include "ui/scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// Both parameters are taken by value: the coroutine keeps its own copies while it sleeps, after
// the caller's may be gone.
QCoro::Task<> componentFailLater(std::chrono::milliseconds delay, std::exception_ptr failure)
{
    auto later = QCoro::sleepFor(delay);
    co_await later;
    std::rethrow_exception(failure);
}

// The counter is a plain pointer and must outlive the task; the tests keep it in a local variable
// that lasts until their end.
QCoro::Task<> countComponentCall(int *calls)
{
    ++*calls;
    co_return;
}

// The returned action holds copies of the failure and the delay, so it can run after this call has
// returned.
components::Action componentFailing(
    std::exception_ptr failure, std::chrono::milliseconds delay = 0ms)
{
    return [failure, delay] { return componentFailLater(delay, failure); };
}

// Accepts a value of any copyable type, not just exceptions: one case below wraps the number 42.
template <class E> std::exception_ptr componentFailure(E error)
{
    return std::make_exception_ptr(std::move(error));
}

// A window as the root view sets it up: a scope, with its message area.
class WindowTest : public ::testing::Test {
protected:
    // 1280 is above the width of 900 below which panels become sheets, so a test gets dialogs
    // unless it resizes the window.
    WindowTest()
    {
        window.resize(1280, 800);
        scope = new Scope(&window);
        page = new QWidget(&window);
        window.show();
    }

    Messenger &messenger() const { return *scope->messenger(); }

    QWidget window;
    Scope *scope;
    // Some tests delete the page to play a screen that closes; the guarded pointer then reads null
    // instead of dangling.
    QPointer<QWidget> page;
};

// failureText

struct ComponentFailureCase {
    const char *name;
    std::exception_ptr failure;
    QString expected;
};

TEST(FailureText, WordsEveryFailure)
{
    const QString unexpected = u"Une erreur inattendue est survenue. Réessayez."_s;
    // Errors written for the user keep their own sentence, and a refusal from the server keeps the
    // server's. An unreachable server gets a fixed sentence in place of its own text. Whatever has
    // no sentence for the user (an empty message, a library exception, a thrown number, a null
    // pointer) falls back to the general one.
    const ComponentFailureCase cases[] = {
        { "format failure", componentFailure(FormatError(u"Ce code d’invitation est incomplet."_s)),
            u"Ce code d’invitation est incomplet."_s },
        { "state failure", componentFailure(StateError(u"Espace verrouillé."_s)),
            u"Espace verrouillé."_s },
        { "prefix removed once",
            componentFailure(UserError(u"FormatException: a FormatException: b"_s)),
            u"a FormatException: b"_s },
        { "sentence of nothing", componentFailure(UserError(QString())), unexpected },
        { "program failure", componentFailure(std::runtime_error("basic_string::_M_create")),
            unexpected },
        { "server out of reach",
            componentFailure(NetworkError(u"Le serveur met trop de temps à répondre."_s)),
            u"Le serveur de Toravel ne répond pas. Vérifiez la connexion à internet, puis réessayez."_s },
        { "server refusal", componentFailure(ApiException(u"Service indisponible."_s, 503)),
            u"Service indisponible."_s },
        { "not an exception", componentFailure(42), unexpected },
        { "no failure at all", std::exception_ptr(), unexpected },
    };
    for (const ComponentFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(components::failureText(c.failure), c.expected);
    }
}

TEST(OnWorker, HandsBackTheResultOrTheFailureAsItWasThrown)
{
    const Qt::HANDLE here = QThread::currentThreadId();
    auto counting = onWorker<Qt::HANDLE>([] { return QThread::currentThreadId(); });
    EXPECT_NE(test::await(std::move(counting)), here) << "run on a worker thread";
    // The return type is written out because a lambda that only throws would be deduced to return
    // void.
    auto failing = onWorker<int>([]() -> int { throw StateError(u"Espace verrouillé."_s); });
    try {
        test::await(std::move(failing));
        ADD_FAILURE() << "no failure";
    } catch (const StateError &error) {
        // Catching StateError itself shows that the failure crosses threads with its type, not
        // merely as a text.
        EXPECT_EQ(QString::fromUtf8(error.what()), u"Espace verrouillé."_s);
    }
}

// attempt

TEST_F(WindowTest, AttemptShowsTheFailuresSentence)
{
    await(components::attempt(page,
        componentFailing(componentFailure(FormatError(u"Ce code d’invitation est incomplet."_s)))));
    EXPECT_TRUE(messenger().isShowing());
    EXPECT_EQ(messenger().text(), u"Ce code d’invitation est incomplet."_s);
    // A failure has nothing to undo, so its message carries no button.
    EXPECT_TRUE(messenger().actionLabel().isEmpty());

    // The first message is still up here: the new failure has to take its place.
    await(components::attempt(page, componentFailing(componentFailure(std::bad_alloc()))));
    EXPECT_EQ(messenger().text(), u"Une erreur inattendue est survenue. Réessayez."_s);
}

TEST_F(WindowTest, AttemptShowsNothingAfterSuccess)
{
    int calls = 0;
    await(components::attempt(page, [&calls] { return countComponentCall(&calls); }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(messenger().isShowing());
}

TEST_F(WindowTest, AttemptCatchesAnActionThatThrowsBeforeItsFirstStep)
{
    // Without co_await or co_return this lambda is an ordinary function: it throws from the call
    // itself, before any task exists to hold the failure. attempt must therefore guard the call as
    // well as the await.
    components::Action throwsAtOnce = []() -> QCoro::Task<> { throw UserError(u"Non."_s); };
    EXPECT_NO_THROW(await(components::attempt(page, throwsAtOnce)));
    EXPECT_EQ(messenger().text(), u"Non."_s);
}

TEST_F(WindowTest, AFailureAfterThePageClosedShowsNothing)
{
    // An earlier message is put up first, so that a late failure would be seen replacing it.
    messenger().show(u"Enregistré."_s);
    // The 20 ms delay keeps the action pending while the page is deleted on the next line.
    auto task = components::attempt(
        page, componentFailing(componentFailure(UserError(u"Trop tard."_s)), 20ms));
    delete page.data();
    await(std::move(task));
    EXPECT_EQ(messenger().text(), u"Enregistré."_s);
}

TEST_F(WindowTest, LaunchedActionsCatchTheirOwnFailures)
{
    components::launch(page, componentFailing(componentFailure(std::logic_error("bug")), 5ms));
    // launch gives the test nothing to await, so the message is the sign that the failure was
    // caught.
    ASSERT_TRUE(waitUntil([this] { return messenger().isShowing(); }));
    EXPECT_EQ(messenger().text(), u"Une erreur inattendue est survenue. Réessayez."_s);
}

// toastUndo

TEST_F(WindowTest, UndoIsOfferedForSixSecondsAndReplacedAtOnce)
{
    EXPECT_EQ(components::undoOfferDuration, 6s);
    int firstUndo = 0;
    int secondUndo = 0;
    components::toastUndo(
        &messenger(), u"Tâche faite."_s, [&firstUndo] { return countComponentCall(&firstUndo); });
    EXPECT_EQ(messenger().text(), u"Tâche faite."_s);
    EXPECT_EQ(messenger().actionLabel(), u"Annuler"_s);
    EXPECT_EQ(messenger().duration(), 6s);

    // The second offer comes while the first is still showing and must take over both its text and
    // its undo.
    components::toastUndo(&messenger(), u"Reportée à demain."_s,
        [&secondUndo] { return countComponentCall(&secondUndo); });
    EXPECT_EQ(messenger().text(), u"Reportée à demain."_s);
    auto *action = messenger().findChild<QPushButton *>(u"toastAction"_s);
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(action, Qt::LeftButton);
    // The button now belongs to the second offer: one click leaves the counts at 0 and 1, and the
    // message closes at once.
    EXPECT_EQ(firstUndo, 0);
    EXPECT_EQ(secondUndo, 1);
    EXPECT_FALSE(messenger().isShowing());
}

TEST_F(WindowTest, UndoOfferGoesAwayByItself)
{
    // The duration is a global variable. It is shortened for this one offer and put back straight
    // after, since another test expects six seconds.
    const auto saved = components::undoOfferDuration;
    components::undoOfferDuration = 30ms;
    int undone = 0;
    components::toastUndo(
        &messenger(), u"Arrosé."_s, [&undone] { return countComponentCall(&undone); });
    components::undoOfferDuration = saved;
    EXPECT_TRUE(waitUntil([this] { return !messenger().isShowing(); }));
    // An offer that runs out must not carry out the undo.
    EXPECT_EQ(undone, 0);
}

TEST_F(WindowTest, AFailedUndoShowsItsSentence)
{
    components::toastUndo(&messenger(), u"Tâche faite."_s,
        componentFailing(componentFailure(StateError(u"Espace verrouillé."_s)), 5ms));
    // The click closes the offer and the undo fails 5 ms later, so the message awaited next is the
    // failure and not the offer.
    QTest::mouseClick(messenger().findChild<QPushButton *>(u"toastAction"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return messenger().isShowing(); }));
    EXPECT_EQ(messenger().text(), u"Espace verrouillé."_s);
    EXPECT_TRUE(messenger().actionLabel().isEmpty());
}

TEST_F(WindowTest, MessagesAreNeverMarkup)
{
    // Names typed by users end up in messages; as plain text, their tags show as typed instead of
    // changing the look.
    toast(page, u"<b>Salon</b>"_s);
    auto *label = messenger().findChild<QLabel *>(u"toastText"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// confirm

TEST_F(WindowTest, ConfirmIsAnsweredByItsButtons)
{
    // The checks sit in a function that runs when the dialog opens; this flag proves that it ran.
    bool inspected = false;
    test::person::whenDialogOpens([&inspected](QDialog &dialog) {
        inspected = true;
        EXPECT_EQ(dialog.findChild<QLabel *>(u"confirmTitle"_s)->text(),
            u"Abandonner la saisie\u00a0?"_s);
        EXPECT_EQ(dialog.findChild<QLabel *>(u"confirmMessage"_s)->text(),
            u"Ce que vous avez saisi ne sera pas enregistré."_s);
        EXPECT_EQ(dialog.findChild<QPushButton *>(u"confirmCancel"_s)->text(), u"Annuler"_s);
        auto *action = dialog.findChild<QPushButton *>(u"confirmAction"_s);
        EXPECT_EQ(action->text(), u"Abandonner"_s);
        EXPECT_EQ(action->property("variant").toString(), u"danger"_s);
        test::person::click(action);
    });
    EXPECT_TRUE(await(components::confirm(page, u"Abandonner"_s,
        u"Ce que vous avez saisi ne sera pas enregistré."_s, u"Abandonner la saisie\u00a0?"_s,
        true)));
    EXPECT_TRUE(inspected);

    // Without the last argument the question is not a destructive one, and its button is styled
    // "filled" instead of "danger".
    test::person::whenDialogOpens([](QDialog &dialog) {
        EXPECT_EQ(
            dialog.findChild<QPushButton *>(u"confirmAction"_s)->property("variant").toString(),
            u"filled"_s);
        test::person::click(dialog.findChild<QPushButton *>(u"confirmCancel"_s));
    });
    EXPECT_FALSE(
        await(components::confirm(page, u"Quitter"_s, u"Sûr\u00a0?"_s, u"Quitter\u00a0?"_s)));
}

TEST_F(WindowTest, ConfirmDismissedByEscapeIsFalse)
{
    auto task
        = components::confirm(page, u"Supprimer"_s, u"Définitif."_s, u"Supprimer\u00a0?"_s, true);
    QDialog *dialog = nullptr;
    // The dialog appears some time after the call, and a key press needs it visible: the search is
    // repeated until both hold.
    ASSERT_TRUE(waitUntil([&] {
        return (dialog = window.findChild<QDialog *>(u"confirmDialog"_s)) && dialog->isVisible();
    }));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(await(std::move(task)));
}

TEST_F(WindowTest, ConfirmWhosePageGoesAwayIsFalse)
{
    auto task
        = components::confirm(page, u"Supprimer"_s, u"Définitif."_s, u"Supprimer\u00a0?"_s, true);
    ASSERT_TRUE(
        waitUntil([&] { return window.findChild<QDialog *>(u"confirmDialog"_s) != nullptr; }));
    // The question cannot outlive its page. The pending task must still end, with false, so that
    // nothing is removed and no caller waits forever.
    delete page.data();
    EXPECT_FALSE(await(std::move(task)));
}

TEST_F(WindowTest, ConfirmRemovalAsksThenRemoves)
{
    int removed = 0;
    test::person::whenDialogOpens([](QDialog &dialog) {
        // The tags in the name must show as typed in the title too.
        EXPECT_EQ(dialog.findChild<QLabel *>(u"confirmTitle"_s)->text(),
            u"Supprimer « <i>Chaudière</i> »\u00a0?"_s);
        EXPECT_EQ(dialog.findChild<QLabel *>(u"confirmTitle"_s)->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog.findChild<QLabel *>(u"confirmMessage"_s)->text(),
            u"Les 3 éléments qui en dépendent (modules, historique, rappels…) seront aussi "
            u"supprimés. Les documents et événements liés sont conservés."_s);
        test::person::click(dialog.findChild<QPushButton *>(u"confirmAction"_s));
    });
    // The result tells whether the person confirmed; the action runs once, after the yes.
    EXPECT_TRUE(
        await(components::confirmThen(page, components::removalQuestion(u"<i>Chaudière</i>"_s, 3),
            [&removed] { return countComponentCall(&removed); })));
    EXPECT_EQ(removed, 1);

    // With no dependent elements the message speaks of the devices instead of counting.
    test::person::whenDialogOpens([](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLabel *>(u"confirmMessage"_s)->text(),
            u"Cette suppression sera appliquée sur tous vos appareils."_s);
        test::person::dismiss(&dialog);
    });
    EXPECT_FALSE(await(components::confirmThen(page, components::removalQuestion(u"Four"_s, 0),
        [&removed] { return countComponentCall(&removed); })));
    // Still 1 from the first removal: dismissing the question ran nothing.
    EXPECT_EQ(removed, 1);
}

TEST_F(WindowTest, ConfirmedRemovalThatFailsIsShownAndStillTrue)
{
    test::person::whenDialogOpens([](QDialog &dialog) {
        test::person::click(dialog.findChild<QPushButton *>(u"confirmAction"_s));
    });
    // True means confirmed, not removed: the action's failure goes to the message area and does
    // not change the answer.
    EXPECT_TRUE(await(components::confirmThen(page, components::removalQuestion(u"Four"_s, 0),
        componentFailing(componentFailure(StateError(u"Espace verrouillé."_s))))));
    EXPECT_EQ(messenger().text(), u"Espace verrouillé."_s);
}

// showPanel

PanelContent componentPanelWith(int bodyLines, QPushButton **choose = nullptr)
{
    // Makes a panel with the given number of lines and a button that closes it with the value
    // "choisi". The button is also handed out when choose is not null.
    PanelContent content;
    content.title = u"Relevé"_s;
    for (int i = 0; i < bodyLines; ++i)
        content.body.append(new QLabel(u"Ligne %1"_s.arg(i)));
    auto *button = new QPushButton(u"Choisir"_s);
    button->setObjectName(u"choose"_s);
    // closePanel is given the button itself, so the content can be built before any panel exists
    // to hold it.
    QObject::connect(
        button, &QPushButton::clicked, button, [button] { closePanel(button, u"choisi"_s); });
    content.actions.append(button);
    if (choose)
        *choose = button;
    return content;
}

TEST_F(WindowTest, PanelIsADialogWhenWideAndASheetWhenNarrow)
{
    struct Case {
        int width;
        bool sheet;
    };
    // The limit is tested on both sides: a width of 900 still gives a dialog, 899 gives a sheet.
    for (const Case c :
        { Case { 1280, false }, Case { 900, false }, Case { 899, true }, Case { 600, true } }) {
        SCOPED_TRACE(c.width);
        window.resize(c.width, 800);
        EXPECT_EQ(components::isWide(page), !c.sheet);
        test::person::whenDialogOpens([&c](QDialog &dialog) {
            auto *host = qobject_cast<PanelHost *>(&dialog);
            ASSERT_NE(host, nullptr);
            EXPECT_EQ(host->isSheet(), c.sheet);
            // A dialog is a window of its own, while a sheet is a widget inside the page's window.
            EXPECT_EQ(host->isWindow(), !c.sheet);
            EXPECT_EQ(host->findChild<QLabel *>(u"panelTitle"_s)->text(), u"Relevé"_s);
            EXPECT_EQ(host->findChild<QAbstractButton *>(u"panelClose"_s)->toolTip(), u"Fermer"_s);
            if (!c.sheet) {
                EXPECT_LE(host->width(), 560);
                EXPECT_LE(host->height(), 720);
            }
            test::person::dismiss(host);
        });
        // Dismissing gives no value at all, which differs from closing with an empty one.
        EXPECT_EQ(await(showPanel(page, componentPanelWith(2))), std::nullopt);
    }
}

// A list of ten rows fits a panel whole on a wide window: none is cut or left to a scroll.
TEST_F(WindowTest, APanelShowsAListOfTenRowsWhole)
{
    // Row heights depend on the fonts and the style sheet, so the fit is judged in the
    // application's own look.
    applyTheme(*qApp, false);
    window.resize(1280, 860);
    PanelContent content;
    content.title = u"Que voulez-vous noter ?"_s;
    for (int i = 1; i <= 10; ++i) {
        content.body.append(choiceRow(
            { .title = i == 2 ? u"Nourrice (eau froide ou chaude)"_s : u"Point %1"_s.arg(i) }, i));
    }
    // Started but not awaited yet: the panel has to be examined while it is open.
    auto choosing = showPanel(page, std::move(content));
    PanelHost *host = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // At this width the panel is a window of its own, so it is looked for among the top-level
        // widgets.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *shown = qobject_cast<PanelHost *>(top); shown && shown->isVisible())
                host = shown;
        }
        return host != nullptr;
    }));
    const QList<ItemTile *> rows = host->findChildren<ItemTile *>();
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(test::person::whyNotClickable(rows.last()), QString());
    // A scroll bar whose maximum is 0 has nowhere to go: the whole list is in view.
    EXPECT_EQ(host->findChild<QScrollArea *>()->verticalScrollBar()->maximum(), 0);
    test::person::click(rows.last());
    const std::optional<QVariant> chosen = await(std::move(choosing));
    ASSERT_TRUE(chosen);
    // The number given to choiceRow comes back as the panel's value.
    EXPECT_EQ(chosen->toInt(), 10);
}

TEST_F(WindowTest, SheetNeverTakesMoreThanNineTenthsOfTheWindow)
{
    window.resize(600, 500);
    test::person::whenDialogOpens([](QDialog &dialog) {
        auto *host = qobject_cast<PanelHost *>(&dialog);
        ASSERT_NE(host, nullptr);
        // Sixty lines would overflow a window 500 high; nine tenths of it is 450.
        EXPECT_LE(host->frame()->height(), 450);
        // QRect::bottom() is the last row inside the rectangle, so 499 means that the sheet
        // touches the lower edge of the window.
        EXPECT_EQ(host->frame()->geometry().bottom(), 499);
        test::person::dismiss(host);
    });
    await(showPanel(page, componentPanelWith(60)));

    // A short content takes only the height it needs.
    test::person::whenDialogOpens([](QDialog &dialog) {
        EXPECT_LT(qobject_cast<PanelHost *>(&dialog)->frame()->height(), 300);
        test::person::dismiss(&dialog);
    });
    await(showPanel(page, componentPanelWith(1)));
}

TEST_F(WindowTest, PanelEndsWithTheValueItsControlGives)
{
    // At 600 wide the panel is a sheet inside the window, so its button can be found from there.
    window.resize(600, 800);
    auto task = showPanel(page, componentPanelWith(2));
    QPushButton *choose = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (choose = window.findChild<QPushButton *>(u"choose"_s)) && choose->isVisible();
    }));
    QTest::mouseClick(choose, Qt::LeftButton);
    const std::optional<QVariant> value = await(std::move(task));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->toString(), u"choisi"_s);

    // A click on the dimmed barrier dismisses the sheet.
    auto dismissed = showPanel(page, componentPanelWith(2));
    PanelHost *host = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (host = window.findChild<PanelHost *>()) && host->isVisible(); }));
    // The point (10, 10) lies above the sheet's frame, and the click goes to the host around it,
    // not to its content.
    QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(await(std::move(dismissed)), std::nullopt);
}

// Saves pictures for people to look at; the test itself checks just that each file was written.
TEST_F(WindowTest, ScreenshotsOfConfirmationSheetAndUndo)
{
    const QString folder = test::screenshotFolder();
    applyTheme(*qApp, false);
    window.resize(1280, 800);
    test::person::whenDialogOpens([&folder](QDialog &dialog) {
        EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(u"panel-dialog.png"_s)));
        test::person::dismiss(&dialog);
    });
    await(showPanel(page, componentPanelWith(4)));
    test::person::whenDialogOpens([&folder](QDialog &dialog) {
        dialog.adjustSize();
        EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(u"confirm-destructive.png"_s)));
        test::person::dismiss(&dialog);
    });
    await(components::confirm(page, u"Supprimer"_s,
        u"Cette suppression sera appliquée sur tous vos appareils."_s,
        u"Supprimer « Chaudière »\u00a0?"_s, true));
    window.resize(600, 900);
    int undone = 0;
    // The offer is made before the sheet opens, so the next picture shows both.
    components::toastUndo(&messenger(), u"Tâche marquée comme faite."_s,
        [&undone] { return countComponentCall(&undone); });
    // A sheet lies over the page, so the whole window is captured and not the dialog alone.
    test::person::whenDialogOpens([this, &folder](QDialog &dialog) {
        EXPECT_TRUE(window.grab().save(QDir(folder).filePath(u"panel-sheet-600x900.png"_s)));
        test::person::dismiss(&dialog);
    });
    await(showPanel(page, componentPanelWith(4)));
    applyTheme(*qApp, true);
    test::person::whenDialogOpens([this, &folder](QDialog &dialog) {
        EXPECT_TRUE(window.grab().save(QDir(folder).filePath(u"panel-sheet-dark-600x900.png"_s)));
        test::person::dismiss(&dialog);
    });
    await(showPanel(page, componentPanelWith(4)));
    // The theme belongs to the application, not to this test: later tests expect the light one
    // back.
    applyTheme(*qApp, false);
    window.resize(1280, 800);
    test::person::whenDialogOpens([&folder](QDialog &dialog) {
        dialog.adjustSize();
        EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(u"date-picker.png"_s)));
        test::person::dismiss(&dialog);
    });
    await(components::pickDate(page, QDate(2024, 1, 1), QDate(2024, 3, 14), QDate(2024, 12, 31)));
}

TEST_F(WindowTest, SheetGoesWithThePageThatOpenedIt)
{
    window.resize(600, 800);
    auto task = showPanel(page, componentPanelWith(2));
    PanelHost *host = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (host = window.findChild<PanelHost *>()) && host->isVisible(); }));
    // The task may end before the sheet is destroyed, so the guard is waited for and not read at
    // once.
    QPointer<PanelHost> guard(host);
    delete page.data();
    EXPECT_EQ(await(std::move(task)), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
}

// Dates

TEST(DateWithin, KeepsADateWithinItsBounds)
{
    const QDate first(2024, 3, 1);
    const QDate last(2024, 3, 31);
    EXPECT_EQ(components::dateWithin(QDate(2024, 3, 15), first, last), QDate(2024, 3, 15));
    EXPECT_EQ(components::dateWithin(QDate(2024, 2, 1), first, last), first);
    EXPECT_EQ(components::dateWithin(QDate(2024, 4, 1), first, last), last);
    // The bounds belong to the range: a date equal to the first one is kept.
    EXPECT_EQ(components::dateWithin(first, first, last), first);
}

TEST_F(WindowTest, PickDateOpensOnTheBoundWhenInitialIsBeyond)
{
    test::person::whenDialogOpens([](QDialog &dialog) {
        auto *calendar = dialog.findChild<QCalendarWidget *>(u"datePickerCalendar"_s);
        // June 2025 is past the last allowed day, so the calendar opens on 31 December 2024, and
        // OK gives that day back.
        EXPECT_EQ(calendar->selectedDate(), QDate(2024, 12, 31));
        EXPECT_EQ(calendar->minimumDate(), QDate(2024, 1, 1));
        EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
        test::person::clickButton(dialog, u"OK"_s);
    });
    EXPECT_EQ(await(components::pickDate(
                  page, QDate(2024, 1, 1), QDate(2025, 6, 1), QDate(2024, 12, 31))),
        QDate(2024, 12, 31));
    // The initial date is valid this time, yet dismissing gives nothing rather than that date.
    test::person::whenDialogOpens([](QDialog &dialog) { test::person::dismiss(&dialog); });
    EXPECT_EQ(await(components::pickDate(
                  page, QDate(2024, 1, 1), QDate(2024, 6, 1), QDate(2024, 12, 31))),
        std::nullopt);
}

// saveAs

class AnsweringPicker : public FilePicker {
public:
    // No optional text goes in: g++ 12 at -O1 takes the copy of an empty one for a read of
    // uninitialised memory.
    AnsweringPicker() = default; // the user cancels
    // Giving an answer is what marks the picker as not cancelled, even if the text is empty.
    explicit AnsweringPicker(QString answer)
        : _cancelled(false)
        , _answer(std::move(answer))
    {
    }
    // Saving needs no file to open, so this half of the interface answers as if cancelled.
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList, qint64) override
    {
        co_return std::nullopt;
    }
    // The suggested name is ignored: the test decides where the file goes.
    QCoro::Task<std::optional<QString>> saveFileName(QString) override
    {
        std::optional<QString> answer;
        if (!_cancelled)
            answer = _answer;
        co_return answer;
    }

private:
    // Kept apart from the answer, so that cancelling is not confused with an empty name.
    bool _cancelled = true;
    QString _answer;
};

class SaveAs : public test::TempDirTest { };

TEST_F(SaveAs, WritesTheChosenFileWhole)
{
    const QString target = filePath(u"export.zip"_s);
    EXPECT_TRUE(await(components::saveAs(std::make_shared<AnsweringPicker>(target), u"export.zip"_s,
        QByteArray("PK\x03\x04 data"))));
    // Read back from the disk, so that a cut or altered file fails even when the save reported
    // success.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("PK\x03\x04 data"));
}

TEST_F(SaveAs, CancelWritesNothing)
{
    // Cancelling is an ordinary outcome: it returns false and throws nothing.
    EXPECT_FALSE(await(
        components::saveAs(std::make_shared<AnsweringPicker>(), u"a.pdf"_s, QByteArray("x"))));
}

TEST_F(SaveAs, AFailedWriteIsReportedNotSuccessful)
{
    // The folder does not exist, so the file cannot be created.
    const QString target = filePath(u"missing-folder/a.pdf"_s);
    try {
        await(components::saveAs(
            std::make_shared<AnsweringPicker>(target), u"a.pdf"_s, QByteArray("x")));
        FAIL() << "the write should have failed";
    } catch (const UserError &error) {
        // A failed write throws instead of returning false, because false already means that the
        // user cancelled.
        EXPECT_EQ(error.message(),
            u"Le fichier n’a pas pu être enregistré. Choisissez un autre emplacement."_s);
    }
    EXPECT_FALSE(QFile::exists(target));
}

// The disk fills up: the failure is the user's to read, and the file the save would have
// replaced keeps what it held.
TEST(SaveAsOnAFullDisk, ReportsTheFailureAndKeepsTheOldFile)
{
    test::FullDisk disk;
    const QString target = disk.filePath(u"toravel.zip"_s);
    // The first save succeeds while there is room, which gives the second one something to lose.
    EXPECT_TRUE(await(components::saveAs(
        std::make_shared<AnsweringPicker>(target), u"toravel.zip"_s, QByteArray("ancien"))));
    disk.fill();
    try {
        await(components::saveAs(
            std::make_shared<AnsweringPicker>(target), u"toravel.zip"_s, QByteArray("nouveau")));
        FAIL() << "the write should have failed";
    } catch (const UserError &error) {
        EXPECT_EQ(error.message(), components::saveFailureText());
    }
    // The second save must not touch the old content until the new one is completely written;
    // emptying the file first would lose "ancien".
    EXPECT_EQ(test::FullDisk::contentOf(target), "ancien");
}

// FieldsDialog and Capitals

TEST_F(WindowTest, FieldsDialogKeepsWhatIsTyped)
{
    int built = 0;
    // The dialog makes one field per initial text and hands them to the function, which lays them
    // out.
    FieldsDialog dialog(
        { u"Salon"_s, u"12"_s },
        [&built](FieldsDialog &d, const QList<QLineEdit *> &fields) {
            ++built;
            auto *column = new QVBoxLayout(&d);
            for (QLineEdit *field : fields)
                column->addWidget(field);
        },
        page);
    EXPECT_EQ(dialog.texts(), (QStringList { u"Salon"_s, u"12"_s }));
    QTest::keyClicks(dialog.fields().at(0), u" bleu"_s);
    // Sizing the dialog again must neither build it a second time nor reset the typed text.
    dialog.adjustSize();
    EXPECT_EQ(dialog.texts(), (QStringList { u"Salon bleu"_s, u"12"_s }));
    // Fields are named by position, from field0; other tests find them by these names.
    EXPECT_EQ(dialog.findChild<QLineEdit *>(u"field1"_s), dialog.fields().at(1));
    EXPECT_EQ(built, 1);
}

TEST(Capitals, UpperCasesKeepingTheCursorWhenTheLengthStays)
{
    // Typing "a" after the first letter gives "AaBC" with the cursor at 2. Capitals keep the four
    // characters, so the cursor stays at 2.
    const EditValue middle = Capitals::formatEditUpdate({ u"ABC"_s, 1 }, { u"AaBC"_s, 2 });
    EXPECT_EQ(middle.text, u"AABC"_s);
    EXPECT_EQ(middle.cursor, 2);

    // The capital of "ß" is "SS": three characters become four. The old position 3 would fall
    // between the two S, so the cursor goes to the end, 4, with nothing selected.
    const EditValue sharp = Capitals::formatEditUpdate({ u"RU"_s, 2 }, { u"RUß"_s, 3 });
    EXPECT_EQ(sharp.text, u"RUSS"_s);
    EXPECT_EQ(sharp.cursor, 4);
    EXPECT_EQ(sharp.selectionStart, -1);
}

TEST(Capitals, AttachedFieldTypesInCapitals)
{
    QLineEdit field;
    Capitals::attach(&field);
    QTest::keyClicks(&field, u"ab"_s);
    // Typing between A and B checks the cursor: it must end at 2, just after the X, where
    // replacing the whole text would by itself leave it at the end, 3.
    field.setCursorPosition(1);
    QTest::keyClicks(&field, u"x"_s);
    EXPECT_EQ(field.text(), u"AXB"_s);
    EXPECT_EQ(field.cursorPosition(), 2);
}

} // namespace
} // namespace toravel
