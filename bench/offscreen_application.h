#pragma once

#include "design.h"

#include <QApplication>

namespace toravel::bench {

// The application a benchmark of widgets runs in: offscreen unless a platform is named, in the
// light theme the screens are measured in.
class OffscreenApplication : public QApplication {
public:
    OffscreenApplication(int &argc, char **argv)
        : QApplication(offscreenByDefault(argc), argv)
    {
        applyTheme(*this, false);
    }

private:
    // Runs before the application reads its platform.
    static int &offscreenByDefault(int &argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};

} // namespace toravel::bench
