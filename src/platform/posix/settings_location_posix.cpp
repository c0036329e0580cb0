#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/path_text.h"
#include "platform/settings_location.h"

namespace harukopier::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultProgramName = "Harukopier";

// $XDG_CONFIG_HOME if set and absolute (the XDG rules ignore a relative one),
// else ~/.config with ~ from $HOME or the password database.
std::optional<fs::path> ConfigHome() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') {
        return fs::path(configHome);
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return fs::path(home) / ".config";
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return fs::path(entry->pw_dir) / ".config";
    }
    return std::nullopt;
}

}  // namespace

std::string ProgramName() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.filename().empty()) {
        return kDefaultProgramName;
    }
    // Linux programs have no extension to strip: the name is the file name.
    return self.filename().native();
}

Result<SettingsLocation> LocateSettings(std::string_view programName) {
    const auto base = ConfigHome();
    if (!base) {
        return OsErrorFromCode(ENOENT, "find the configuration folder", "$HOME");
    }
    const std::string program(programName);
    SettingsLocation location;
    location.folder = *base / program;
    std::error_code ec;
    fs::create_directories(location.folder, ec);
    if (ec) {
        return OsErrorFromCode(ec.value(), "create folder", Utf8FromPath(location.folder));
    }
    location.settingsFile = location.folder / (program + ".INI");
    location.logFile = location.folder / (program + ".log");
    return location;
}

Status HideSettingsFile(const fs::path& /*settingsFile*/) {
    return Status::Ok();
}

}  // namespace harukopier::platform
