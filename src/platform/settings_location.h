#pragma once
// Where the settings file and the run log live.
//   Windows: %APPDATA%\<Program>\<Program>.INI; on first start an existing
//            <Program>.INI of the Windows folder (or its VirtualStore copy) is copied there.
//   Linux:   $XDG_CONFIG_HOME/<Program>/<Program>.INI (default ~/.config).
// The run log <Program>.log sits beside the settings file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace harukopier::platform {

struct SettingsLocation {
    std::filesystem::path folder;
    std::filesystem::path settingsFile;
    std::filesystem::path logFile;
    // Windows: the legacy file copied into the settings folder by this call
    // (empty when none was copied), or why that copy failed. The program then
    // simply starts without the old settings; the caller decides what to say.
    std::filesystem::path migratedFrom;
    std::optional<OsError> migrationError;
};

// The executable's file name without its extension ("Harukopier").
std::string ProgramName();

// Finds (and creates) the settings folder for `programName`.
Result<SettingsLocation> LocateSettings(std::string_view programName);

// Gives the settings file the hidden attribute where the platform has one
// (Windows); nothing to do elsewhere.
Status HideSettingsFile(const std::filesystem::path& settingsFile);

}  // namespace harukopier::platform
