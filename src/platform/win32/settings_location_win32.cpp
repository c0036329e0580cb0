#include <windows.h>

#include <shlobj.h>

#include <optional>
#include <string>
#include <system_error>

#include "platform/path_text.h"
#include "platform/settings_location.h"
#include "wide_text.h"

namespace harukopier::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultProgramName = "Harukopier";

// The shell's folder of the CSIDL, made when missing. SHGetFolderPathW rather than
// SHGetKnownFolderPath: the latter hands out COM memory, and loading COM for it
// alone costs a resident program about a megabyte for its whole life.
Result<fs::path> ShellFolder(int csidl, const char* what) {
    wchar_t path[MAX_PATH] = {};
    const HRESULT result =
        ::SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path);
    if (FAILED(result)) {
        return OsErrorFromCode(static_cast<int>(HRESULT_CODE(result)), "find folder", what);
    }
    return fs::path(path);
}

std::optional<fs::path> WindowsFolder() {
    wchar_t buffer[MAX_PATH + 1];
    const UINT length = ::GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) {
        return std::nullopt;
    }
    return fs::path(std::wstring(buffer, length));
}

// Earlier versions kept the file in the Windows folder. Where UAC virtualised
// their writes, the copy they actually used is the one in the VirtualStore, so
// that one is preferred.
std::optional<fs::path> LegacySettingsFile(const std::wstring& fileName) {
    std::error_code ec;
    if (auto local = ShellFolder(CSIDL_LOCAL_APPDATA, "LocalAppData")) {
        if (auto windows = WindowsFolder()) {
            const fs::path virtualStore =
                local.value() / L"VirtualStore" / windows->relative_path() / fileName;
            if (fs::is_regular_file(virtualStore, ec)) {
                return virtualStore;
            }
        }
    }
    if (auto windows = WindowsFolder()) {
        const fs::path original = *windows / fileName;
        if (fs::is_regular_file(original, ec)) {
            return original;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string ProgramName() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return kDefaultProgramName;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);  // the name was cut: try a larger buffer
    }
    const std::string name = Utf8FromPath(fs::path(buffer).stem());
    return name.empty() ? std::string(kDefaultProgramName) : name;
}

Result<SettingsLocation> LocateSettings(std::string_view programName) {
    auto appData = ShellFolder(CSIDL_APPDATA, "RoamingAppData");
    if (!appData) {
        return appData.error();
    }
    const fs::path program = PathFromUtf8(programName);
    SettingsLocation location;
    location.folder = appData.value() / program;
    if (!::CreateDirectoryW(location.folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return LastOsError("create folder", Utf8FromPath(location.folder));
    }
    const std::wstring fileName = program.native() + L".INI";
    location.settingsFile = location.folder / fileName;
    location.logFile = location.folder / (program.native() + L".log");

    std::error_code ec;
    if (!fs::exists(location.settingsFile, ec)) {
        if (auto legacy = LegacySettingsFile(fileName)) {
            // Copied once: from now on the file in the settings folder is the one used.
            if (::CopyFileW(legacy->c_str(), location.settingsFile.c_str(), TRUE)) {
                location.migratedFrom = *legacy;
            } else {
                location.migrationError = LastOsError("copy", Utf8FromPath(*legacy));
            }
        }
    }
    return location;
}

Status HideSettingsFile(const fs::path& settingsFile) {
    const DWORD attributes = ::GetFileAttributesW(settingsFile.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            return Status::Ok();  // not written yet: nothing to hide
        }
        return OsErrorFromCode(static_cast<int>(code), "examine", Utf8FromPath(settingsFile));
    }
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
        return Status::Ok();
    }
    // Hidden is added to what the file has; a read-only mark set by the user stays.
    const DWORD hidden = (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL)) | FILE_ATTRIBUTE_HIDDEN;
    if (!::SetFileAttributesW(settingsFile.c_str(), hidden)) {
        return LastOsError("hide", Utf8FromPath(settingsFile));
    }
    return Status::Ok();
}

}  // namespace harukopier::platform
