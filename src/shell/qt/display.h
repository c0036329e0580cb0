#pragma once
// Whether this session has a display, and which Qt platform to try.
//
// Without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM there is no desktop: the
// program runs headless on QCoreApplication. With a display, Qt tries the
// session's platform first and falls back to "offscreen", so a display that
// cannot be reached (a stale DISPLAY) also ends up headless instead of aborting.

#include <QByteArray>
#include <functional>

namespace harukopier::shell::qt {

struct DisplayChoice {
    bool tryDesktop = false;  // create a QApplication
    QByteArray platforms;     // value for QT_QPA_PLATFORM; empty: leave it as it is
};

// `env` reads an environment variable (empty when unset).
DisplayChoice ChooseDisplay(const std::function<QByteArray(const char*)>& env);

// True for Qt platforms that show nothing ("offscreen", "minimal").
bool IsHeadlessPlatform(const QString& platformName);

}  // namespace harukopier::shell::qt
