// The person the screen tests act through: it reaches a widget only where a mouse would.

#include "support/person.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace toravel::test {
namespace {

// A small window with a button above a text field, far enough apart that one can be covered
// without the other. Both are children of the window, which deletes them, so the tests keep plain
// pointers.
class PersonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        button = new QPushButton(QStringLiteral("Enregistrer"), window.get());
        button->setGeometry(10, 10, 120, 30);
        field = new QLineEdit(window.get());
        field->setGeometry(10, 60, 200, 30);
        window->show();
        // Clicks and focus need a window that is really on screen; the assertion ends the test if
        // it never gets there.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    std::unique_ptr<QWidget> window;
    QPushButton *button = nullptr;
    QLineEdit *field = nullptr;
};

TEST_F(PersonTest, ClicksWhatIsOnScreenAndTypesWhereTheFocusIs)
{
    QSignalSpy clicked(button, &QPushButton::clicked);
    person::click(button);
    EXPECT_EQ(clicked.size(), 1);

    person::click(field);
    ASSERT_EQ(person::focused(), field);
    // No widget is named here: the text goes wherever the click above put the focus.
    person::type(QStringLiteral("Léa"));
    EXPECT_EQ(field->text(), QStringLiteral("Léa"));
}

TEST_F(PersonTest, SaysWhyAWidgetCannotBeClicked)
{
    // A widget laid over the button takes the mouse there.
    auto *cover = new QWidget(window.get());
    cover->setObjectName(QStringLiteral("cover"));
    // Covers the button whole, which ends above y = 40, and stays clear of the field at y = 60.
    cover->setGeometry(0, 0, 300, 45);
    cover->show();
    EXPECT_EQ(
        person::whyNotClickable(button), QStringLiteral("it is covered by QWidget « cover »"));
    EXPECT_THROW(person::click(button), person::Unreachable);
    // Transparent to the mouse, it lets the click through.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    EXPECT_EQ(person::whyNotClickable(button), QString());

    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    EXPECT_EQ(person::whyNotClickable(button), QStringLiteral("it is transparent to the mouse"));
    // Undone first, so that being disabled is the only reason left to report.
    button->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    button->setEnabled(false);
    EXPECT_EQ(person::whyNotClickable(button), QStringLiteral("it is disabled"));
    // The button is still disabled, so this also checks that being hidden is the reason given
    // first.
    button->hide();
    EXPECT_EQ(person::whyNotClickable(button), QStringLiteral("it is hidden"));
}

TEST_F(PersonTest, ScrollsWithTheWheelToWhatIsOutOfView)
{
    auto *area = new QScrollArea(window.get());
    area->setGeometry(0, 100, 300, 100);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QPushButton *last = nullptr;
    for (int i = 0; i < 30; ++i)
        column->addWidget(last = new QPushButton(QString::number(i)));
    // The layout is filled before the area takes the content, which gets its size from it; the
    // area then owns the content.
    area->setWidget(content);
    area->show();
    QCoreApplication::processEvents();

    EXPECT_EQ(person::whyNotClickable(last),
        QStringLiteral("it is scrolled out of view or clipped by its parent"));
    person::scrollTo(last);
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    QSignalSpy clicked(last, &QPushButton::clicked);
    person::click(last);
    EXPECT_EQ(clicked.size(), 1);

    // A positive turn goes back up, which takes the last button out of view again.
    person::wheel(area->viewport(), 3);
    EXPECT_EQ(person::whyNotClickable(last),
        QStringLiteral("it is scrolled out of view or clipped by its parent"));
}

} // namespace
} // namespace toravel::test
