/*
 * Finds and deletes temporary files left beside a settings file. The target is first resolved
 * through a symbolic link, then its folder is listed, and each regular file whose name fits the
 * temporary pattern is removed. The strict name check is what keeps the user's other files from
 * being deleted.
 */
#include "platform/settings_file_io.h"

#include <optional>
#include <string>
#include <system_error>

#include "platform/file_ops.h"
#include "platform/path_text.h"

namespace harukopier::platform {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr std::string_view kHiddenPrefix;
#else
constexpr std::string_view kHiddenPrefix = ".";
#endif

// "<digits>-<digits>-<digits>" and nothing else.
bool IsThreeNumbers(std::string_view text) {
    int groups = 0;
    bool inGroup = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inGroup) {
                ++groups;
                inGroup = true;
            }
        } else if (c == '-' && inGroup) {
            // Needs a digit before the next dash, so "12--34" fails at its second dash.
            inGroup = false;
        } else {
            return false;
        }
    }
    // inGroup is false after a trailing dash, which rejects "1-2-3-".
    return groups == 3 && inGroup;
}

}  // namespace

bool IsTemporaryNameFor(const fs::path& file, std::string_view name) {
    const std::string prefix = std::string(kHiddenPrefix) + Utf8FromPath(file.filename()) + ".tmp-";
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
           IsThreeNumbers(name.substr(prefix.size()));
}

Result<std::size_t> RemoveStaleTemporaryFiles(const fs::path& requested) {
    // Temporary files are made beside the real file, where a link leads.
    fs::path file = requested;
    std::error_code ec;
    if (fs::is_symlink(requested, ec)) {
        file = fs::canonical(requested, ec);
        if (ec) {
            return OsErrorFromCode(ec.value(), "resolve link", Utf8FromPath(requested));
        }
    }
    const fs::path parent = file.parent_path();
    // A bare file name has no parent; its folder is the current one.
    const std::string folder = Utf8FromPath(parent.empty() ? fs::path(".") : parent);
    const auto entries = ListFolder(folder);
    if (!entries) {
        return entries.error();
    }
    std::size_t removed = 0;
    std::optional<OsError> firstError;
    for (const FolderEntry& entry : entries.value()) {
        // Folders and links are left alone even when their names match.
        if (entry.kind != EntryKind::File || !IsTemporaryNameFor(file, entry.name)) {
            continue;
        }
        const Status status = RemoveFile(Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(entry.name)));
        if (status.ok()) {
            ++removed;
        } else if (!firstError) {
            // One failure does not stop the sweep: the remaining files are still tried, and the
            // first error is returned instead of the count.
            firstError = status.error();
        }
    }
    if (firstError) {
        return *firstError;
    }
    return removed;
}

}  // namespace harukopier::platform
