#pragma once
// Whole-file reads and atomic replacement, as the settings store needs them.

#include <cstddef>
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
// Linux: the temporary file has no name while it is written (O_TMPFILE), so a
// process killed then leaves nothing; it is named only just before the rename.
Status ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// True when `name` (a bare file name) is one that ReplaceFileAtomically gives its
// temporary files beside `file`: ".<file>.tmp-<n>-<n>-<n>" on POSIX,
// "<file>.tmp-<n>-<n>-<n>" on Windows.
bool IsTemporaryNameFor(const std::filesystem::path& file, std::string_view name);

// Removes the temporary files that a process killed inside ReplaceFileAtomically
// left beside `file` (the folder of the real file when `file` is a link): regular
// files with such a name and nothing else. Only for a moment when no other
// process replaces `file`, such as the start of the single program instance.
// Returns how many were removed, or the first failure (the others are still tried).
Result<std::size_t> RemoveStaleTemporaryFiles(const std::filesystem::path& file);

}  // namespace harukopier::platform
