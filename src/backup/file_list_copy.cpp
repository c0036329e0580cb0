#include "backup/file_list_copy.h"

#include "backup/copy_tree.h"
#include "backup/file_list.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"

namespace harukopier::backup {

void CopyFileList(const std::vector<std::string>& paths, std::string_view copyFolder, bool freshFolder,
                  RunTally& tally, std::string_view earlierCopy) {
    for (const auto& path : paths) {
        if (tally.destinationFailed()) {
            return;  // the copy cannot be complete any more
        }
        const std::string_view name = ListedFileName(path);
        if (!platform::IsAbsolutePath(path) || name.empty()) {
            // A relative path would be taken from wherever the program happens to run.
            tally.Fail(platform::OsError{0, "完全なパスではないため、コピーしませんでした", "コピー", path});
            continue;
        }
        // A file the user picked is backed up by its contents, also when it is a link.
        const auto info = platform::InspectFollowingLinks(path);
        if (!info) {
            tally.Fail(info.error());
            continue;
        }
        const std::string target = platform::JoinPath(copyFolder, name);
        if (freshFolder && platform::InspectEntry(target)) {
            tally.Fail(
                platform::OsError{0, "前に並ぶ同じ名前のファイルをコピーの中で置き換えます", "コピー", path});
        }
        const std::string earlier =
            earlierCopy.empty() ? std::string() : platform::JoinPath(earlierCopy, name);
        CopyEntry(path, target, info.value().kind, tally, platform::SourceLinks::Follow, earlier);
    }
}

}  // namespace harukopier::backup
