/*
 * Decides from environment variables alone whether to try a desktop and which Qt platforms to
 * name, so it can run before any application object exists.
 */
#include "shell/qt/display.h"

#include <QString>

namespace harukopier::shell::qt {

DisplayChoice ChooseDisplay(const std::function<QByteArray(const char*)>& env) {
    if (!env("QT_QPA_PLATFORM").isEmpty()) {
        return {true, {}};  // the user's choice stands
    }
    const bool wayland = !env("WAYLAND_DISPLAY").isEmpty();
    const bool x11 = !env("DISPLAY").isEmpty();
    // Qt tries the list from left to right: Wayland first, then X11.
    if (wayland && x11) {
        return {true, "wayland;xcb;offscreen"};
    }
    if (wayland) {
        return {true, "wayland;offscreen"};
    }
    if (x11) {
        return {true, "xcb;offscreen"};
    }
    return {false, {}};
}

bool IsHeadlessPlatform(const QString& platformName) {
    return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

}  // namespace harukopier::shell::qt
