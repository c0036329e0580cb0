#include "settings/settings_file.h"

#include <system_error>

#include "platform/path_text.h"

namespace harukopier::settings {

platform::Result<std::optional<platform::FileStamp>> DiskSettingsFile::Stamp() const {
    if (auto stamp = platform::StampOf(m_file)) {
        return std::optional<platform::FileStamp>(*stamp);
    }
    // No stamp: a missing file is simply absent, but a file that is there and
    // cannot be examined is an error, so that a write does not replace it.
    std::error_code ec;
    if (std::filesystem::exists(m_file, ec) || ec) {
        return platform::OsError{ec.value(), ec ? ec.message() : "the file cannot be examined",
                                 "read settings", platform::Utf8FromPath(m_file)};
    }
    return std::optional<platform::FileStamp>();
}

platform::Result<std::string> DiskSettingsFile::Read() const {
    return platform::ReadWholeFile(m_file);
}

platform::Status DiskSettingsFile::Replace(std::string_view bytes) {
    return platform::ReplaceFileAtomically(m_file, bytes);
}

}  // namespace harukopier::settings
