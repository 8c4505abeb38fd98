#include "design.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

namespace toravel {
namespace {

// The screens are looked at and used in the application's own look (its fonts, palette, style
// and style sheet), set once before the first test as the application sets it before its first
// window: what a screen test sees never depends on which test ran before it.
class ApplicationLook : public ::testing::Environment {
public:
    void SetUp() override { applyTheme(*qApp, false); }
};

[[maybe_unused]] const ::testing::Environment *const applicationLook
    = ::testing::AddGlobalTestEnvironment(new ApplicationLook);

TEST(ApplicationLook, IsInForceBeforeAnyScreenIsBuilt)
{
    EXPECT_EQ(QApplication::font().family(), interfaceFamily.toString());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
        qtPaletteOf(Palette::light()).color(QPalette::Window));
    EXPECT_EQ(qApp->styleSheet(), styleSheetOf(Palette::light()));
}

} // namespace
} // namespace toravel
