#pragma once
// Whole-file reads and atomic replacement, as the settings store needs them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace harukopier::platform {

// Identity of a file's content for cache checks: size and modification time (ns).
struct FileStamp {
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// nullopt when the file does not exist or cannot be examined.
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

Result<std::string> ReadWholeFile(const std::filesystem::path& file);

// Writes `bytes` to a temporary file in the same folder, flushes it to disk and
// renames it over `file` (MoveFileExW with replace and write-through on Windows).
// A read-only target, a full disk or any other failure leaves the old file whole
// and is returned. The new file keeps the old one's permission bits / attributes.
Status ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// True when `name` is one of the temporary files that ReplaceFileAtomically
// makes beside `file` (while it writes, or left over by a crash).
bool IsTemporaryFileOf(const std::filesystem::path& file, std::string_view name);

}  // namespace harukopier::platform
