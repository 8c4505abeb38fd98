#pragma once

#include "../records/records_fixture.h"
#include "support/screenshots.h"

#include <QDir>
#include <QImage>
#include <QPainter>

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
        QApplication::processEvents();
        const QString file
            = QDir(toravel::test::screenshotFolder())
                  .filePath(u"%1-%2-%3x%4.png"_s.arg(name, dark ? u"dark"_s : u"light"_s)
                                .arg(window->width())
                                .arg(window->height()));
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

    // Runs `body` wide and narrow, light and dark, from the Accueil tab each time.
    template <typename Body> void inEveryLook(Body body)
    {
        const LightAfterwards restore;
        for (const QSize size : { QSize(1280, 800), QSize(600, 900) }) {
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
