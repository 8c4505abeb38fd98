#pragma once

#include "../records/records_fixture.h"
#include "support/looks.h"

namespace toravel::records::test {

// The theme goes back to light whatever happens, for the tests that follow.
struct LightAfterwards {
    ~LightAfterwards() { applyTheme(*qApp, false); }
};

// The record fixture, with pictures of the window in each look.
class SpacesScreens : public RecordsTest {
protected:
    void shoot(const QString &name, bool dark)
    {
        EXPECT_FALSE(toravel::test::shoot(window.get(), name, dark).isEmpty())
            << name.toStdString();
    }

    // Runs `body` narrow and wide, light and dark, from the Accueil tab each time.
    template <typename Body> void inEveryLook(Body body)
    {
        const LightAfterwards restore;
        for (const QSize size : toravel::test::lookSizes()) {
            for (const bool dark : { false, true }) {
                SCOPED_TRACE(dark ? "dark" : "light");
                applyTheme(*qApp, dark);
                resize(size);
                body(dark);
                workspace->select(0);
                QApplication::processEvents();
            }
        }
    }
};

} // namespace toravel::records::test
