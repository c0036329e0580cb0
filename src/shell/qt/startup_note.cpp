/*
 * Composes the note from the reason and the located settings and log paths, then prints it to
 * standard error as one flushed line.
 */
#include "shell/qt/startup_note.h"

#include <cstdio>

#include "platform/path_text.h"
#include "platform/settings_location.h"

namespace harukopier::shell::qt {

std::string NoTrayNote(NoTrayReason reason, std::string_view programName) {
    std::string note(programName);
    note += reason == NoTrayReason::NoDesktop
                ? ": no desktop session, running without a tray icon"
                : ": no notification area yet, the tray icon appears when one starts";
    const platform::Result<platform::SettingsLocation> location = platform::LocateSettings(programName);
    // value() is read only after ok(). A failed lookup still yields a complete note, with the
    // error's description in place of both paths.
    if (location.ok()) {
        note += "; settings: " + platform::Utf8FromPath(location.value().settingsFile);
        note += ", run log: " + platform::Utf8FromPath(location.value().logFile);
    } else {
        note += "; settings folder unavailable: " + location.error().Describe();
    }
    return note;
}

void PrintNoTrayNote(NoTrayReason reason, std::string_view programName) {
    const std::string note = NoTrayNote(reason, programName);
    (void)std::fprintf(stderr, "%s\n", note.c_str());
    (void)std::fflush(stderr);
}

}  // namespace harukopier::shell::qt
