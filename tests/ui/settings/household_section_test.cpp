/*
 * Tests household_section::joinHousehold() through the dialog it opens. Because the call is
 * awaited until the dialog is done with, each test first registers with whenDialogOpens() what the
 * person will do, and then awaits the call. JoinDialogTest uses the demonstration controller,
 * which has no server, for the field, the buttons and the texts. JoinServerTest uses a fake
 * server, to see which requests leave and which household is current afterwards.
 */
#include "ui/settings/household_section.h"

#include "data/controller_fixture.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "support/async.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "ui/scope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace toravel {
namespace {

namespace person = toravel::test::person;

using namespace Qt::StringLiterals;
using test::await;

// 48 lower-case hexadecimal digits, the full length the dialog accepts; the cases below cut it
// short or change its case.
const QString code = u"0123456789abcdef0123456789abcdef0123456789abcdef"_s;

// A window as the root view sets it up, with its message area, and the page the dialog opens
// over.
struct Window {
    // The page is made before show(), so it becomes visible with the window; a child added
    // afterwards would stay hidden until shown itself. Scope and page are children of the window,
    // which deletes them.
    Window()
    {
        window.resize(1280, 800);
        scope = new Scope(&window);
        page = new QWidget(&window);
        window.show();
    }

    Messenger &messenger() const { return *scope->messenger(); }

    QWidget window;
    Scope *scope;
    QWidget *page;
};

// Found by object name, and null if the dialog has no such field. The callers use the result
// without a check, so the field must exist even when it is hidden.
QLineEdit *fieldOf(QDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(u"field0"_s);
}

QPushButton *joinButtonOf(QDialog &dialog)
{
    return dialog.findChild<QPushButton *>(u"joinAccept"_s);
}

class JoinDialogTest : public ::testing::Test {
protected:
    void SetUp() override { demo = await(openDemonstration(QDateTime::currentDateTime())); }
    // The shutdown is awaited while the controller is still alive; the unique_ptr destroys it only
    // afterwards.
    void TearDown() override { await(demo->shutdown().result()); }

    // Declared before the controller, so it is destroyed after it.
    Window window;
    std::unique_ptr<OrvoController> demo;
};

TEST_F(JoinDialogTest, JoinIsOfferedOnlyForAWholeToken)
{
    struct Case {
        const char *name;
        QString text;
        bool enabled;
    };
    // One digit short is refused and 48 are accepted. In a link, the spaces around it and the
    // upper-case digits do not matter, but 40 digits after the "#" are still too few.
    const Case cases[] = {
        { "empty", QString(), false },
        { "47 digits", code.left(47), false },
        { "48 digits", code, true },
        { "upper-case link", u"  https://maison.example/rejoindre#"_s + code.toUpper() + u" "_s,
            true },
        { "truncated link", u"https://maison.example/rejoindre#"_s + code.left(40), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing the case by reference is sound because the dialog is awaited within the same
        // pass of the loop.
        person::whenDialogOpens([&c](QDialog &dialog) {
            // The button must be off before anything is typed, so an enabled button afterwards is
            // the effect of the text.
            ASSERT_FALSE(joinButtonOf(dialog)->isEnabled());
            person::retype(fieldOf(dialog), c.text);
            EXPECT_EQ(joinButtonOf(dialog)->isEnabled(), c.enabled);
            person::dismiss(&dialog);
        });
        await(household_section::joinHousehold(PagePart(*window.page, PageContext(*demo))));
        // The expectations above sit in a callback; if no dialog opened they would not run, and
        // the test would pass without having checked anything.
        EXPECT_TRUE(person::dialogsAnswered());
    }
    // Five dialogs were dismissed by now, and giving up is not worth a message.
    EXPECT_FALSE(window.messenger().isShowing());
}

TEST_F(JoinDialogTest, TheFieldIsFocusedAndPasteReplacesItsWholeText)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString link = u"https://maison.example/rejoindre#"_s + code.toUpper();
    person::whenDialogOpens([clipboard, link](QDialog &dialog) {
        EXPECT_EQ(dialog.width(), 420);
        EXPECT_EQ(dialog.findChild<QLabel *>(u"joinTitle"_s)->text(), u"Rejoindre un foyer"_s);
        EXPECT_EQ(dialog.findChild<QLabel *>(u"joinText"_s)->text(),
            u"Collez le lien ou le code reçu de l’administrateur du foyer."_s);
        EXPECT_EQ(
            dialog.findChild<QLabel *>(u"joinCaption"_s)->text(), u"Lien ou code d’invitation"_s);
        QLineEdit *field = fieldOf(dialog);
        EXPECT_TRUE(field->isVisible());
        EXPECT_EQ(dialog.focusWidget(), field);
        auto *paste = dialog.findChild<QAbstractButton *>(u"joinPaste"_s);
        ASSERT_NE(paste, nullptr);
        EXPECT_EQ(paste->toolTip(), u"Coller"_s);

        person::click(field);
        person::type(u"déjà là "_s);
        // The field now has text and a selection, so the checks after the paste show that the old
        // text is gone and that no selection is left.
        person::press(Qt::Key_A, Qt::ControlModifier);
        clipboard->setText(link);
        person::click(paste);
        // The field keeps the link exactly as pasted, capitals included; it is not cut down to the
        // code.
        EXPECT_EQ(field->text(), link);
        EXPECT_FALSE(field->hasSelectedText());
        EXPECT_TRUE(joinButtonOf(dialog)->isEnabled());

        // Pasting from an empty clipboard still replaces: the field is emptied, and Join goes off
        // again with it.
        clipboard->clear();
        person::click(paste);
        EXPECT_EQ(field->text(), QString());
        EXPECT_FALSE(joinButtonOf(dialog)->isEnabled());
        person::dismiss(&dialog);
    });
    await(household_section::joinHousehold(PagePart(*window.page, PageContext(*demo))));
    EXPECT_TRUE(person::dialogsAnswered());
}

TEST_F(JoinDialogTest, AHandedOverInvitationShowsNoField)
{
    person::whenDialogOpens([](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLabel *>(u"joinText"_s)->text(),
            u"Vous avez reçu une invitation à rejoindre un foyer."_s);
        // The field is still created but hidden, whereas the paste button and the caption below do
        // not exist at all.
        EXPECT_FALSE(fieldOf(dialog)->isVisible());
        EXPECT_EQ(dialog.findChild<QAbstractButton *>(u"joinPaste"_s), nullptr);
        EXPECT_EQ(dialog.findChild<QLabel *>(u"joinCaption"_s), nullptr);
        // The invitation passed to the call already holds a whole code, so Join is available
        // without any typing.
        EXPECT_TRUE(joinButtonOf(dialog)->isEnabled());
        person::dismiss(&dialog);
    });
    await(household_section::joinHousehold(
        PagePart(*window.page, PageContext(*demo)), u"https://maison.example/rejoindre#"_s + code));
    EXPECT_TRUE(person::dialogsAnswered());
}

TEST_F(JoinDialogTest, WithoutAServerTheControllersSentenceIsShown)
{
    // The code is handed over with the call, so the button can be pressed at once. The refusal
    // then comes as a message in the window, after the dialog.
    person::whenDialogOpens([](QDialog &dialog) { person::clickButton(dialog, u"Rejoindre"_s); });
    await(household_section::joinHousehold(PagePart(*window.page, PageContext(*demo)), code));
    EXPECT_EQ(window.messenger().text(), u"Cette action demande une connexion au serveur."_s);
}

// Ana ("u1") on the fake server, invited into Zoé's household "h2".
class JoinServerTest : public test::ControllerTest {
protected:
    // The order matters: build() comes before the first use of server, and Zoé is added before the
    // household she owns, which in turn exists before the invitation into it.
    void SetUp() override
    {
        ControllerTest::SetUp();
        build(/*withServer=*/true);
        server->addUser("u9", "Zoé");
        server->addHousehold("h2", "u9");
        // The title given here is the name that the welcome message quotes later.
        server->putRecord(Json { { "id", "h2" }, { "kind", "household" }, { "ownerId", "u9" },
            { "householdId", nullptr }, { "data", { { "title", "Les Martin" } } },
            { "visibility", "household" }, { "revision", 1 }, { "deleted", false },
            { "readers", Json::array() }, { "writers", Json::array() },
            { "updatedAt", "2026-03-14T09:30:00.000Z" } });
        // The code comes from the server itself, since a made-up one such as the constant above
        // would match no invitation.
        token = QString::fromStdString(server->addInvitation("h2", "member"));
        // Forgets the requests of the set-up, so the tests count what the dialog causes.
        server->clearRequests();
    }

    Window window;
    QString token;
};

TEST_F(JoinServerTest, CancellingSendsNothing)
{
    person::whenDialogOpens([this](QDialog &dialog) {
        // The code is complete, so Join could have been pressed; dismissing is the one thing that
        // keeps the request from being sent.
        person::retype(fieldOf(dialog), token);
        person::dismiss(&dialog);
    });
    await(household_section::joinHousehold(PagePart(*window.page, PageContext(*controller))));
    EXPECT_TRUE(server->requestsTo("accept").empty());
    EXPECT_NE(controller->householdId(), u"h2"_s);
}

TEST_F(JoinServerTest, AJoinedHouseholdBecomesCurrentAndWelcomes)
{
    person::whenDialogOpens([this](QDialog &dialog) {
        // The code is entered as a person might paste it, in a link with a space in front and in
        // capitals, and the server must still recognise it.
        person::retype(fieldOf(dialog), u" https://maison.example/rejoindre#"_s + token.toUpper());
        person::clickButton(dialog, u"Rejoindre"_s);
    });
    await(household_section::joinHousehold(PagePart(*window.page, PageContext(*controller))));
    // Exactly one request: joining must not be sent twice. An ASSERT, because without it the
    // checks on the household and the message say nothing.
    ASSERT_EQ(server->requestsTo("accept").size(), 1u);
    EXPECT_EQ(controller->householdId(), u"h2"_s);
    EXPECT_EQ(window.messenger().text(), u"Bienvenue dans « Les Martin »."_s);
}

} // namespace
} // namespace toravel
