#pragma once
// The one line on standard error that tells a user without a tray where the
// program keeps its settings and its run log.

#include <string>
#include <string_view>

namespace harukopier::shell::qt {

enum class NoTrayReason {
    NoDesktop,      // no display: running headless
    NoTrayService,  // a desktop without a notification area (yet)
};

// "Harukopier: no desktop session, running without a tray icon; settings:
// <file>, run log: <file>"
std::string NoTrayNote(NoTrayReason reason, std::string_view programName);

// Writes the note to standard error.
void PrintNoTrayNote(NoTrayReason reason, std::string_view programName);

}  // namespace harukopier::shell::qt
