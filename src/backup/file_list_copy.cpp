#include "backup/file_list_copy.h"

#include "backup/copy_tree.h"
#include "backup/file_list.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"

namespace harukopier::backup {

void CopyFileList(const std::vector<std::string>& paths, std::string_view copyFolder, bool freshFolder,
                  RunTally& tally) {
    for (const auto& path : paths) {
        const std::string_view name = ListedFileName(path);
        if (!platform::IsAbsolutePath(path) || name.empty()) {
            // A relative path would be taken from wherever the program happens to run.
            tally.Fail(platform::OsError{0, "not a full file path; skipped", "copy", path});
            continue;
        }
        const auto info = platform::InspectEntry(path);
        if (!info) {
            tally.Fail(info.error());
            continue;
        }
        const std::string target = platform::JoinPath(copyFolder, name);
        if (freshFolder && platform::InspectEntry(target)) {
            tally.Fail(platform::OsError{
                0, "has the same name as an earlier listed file, which it replaces in the copy", "copy",
                path});
        }
        CopyEntry(path, target, info.value().kind, tally);
    }
}

}  // namespace harukopier::backup
