#include "backup/source_time.h"

#include <algorithm>

#include "backup/file_list.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"

namespace harukopier::backup {

namespace {

void Observe(std::optional<platform::TimeValue>& newest, platform::TimeValue lastWrite) {
    newest = newest ? std::max(*newest, lastWrite) : lastWrite;
}

}  // namespace

std::optional<platform::TimeValue> NewestFolderSourceTime(std::string_view root, const SourceScope& scope) {
    std::optional<platform::TimeValue> newest;
    const auto rootInfo = platform::InspectFollowingLinks(root);
    if (!rootInfo || rootInfo.value().kind != platform::EntryKind::Folder) {
        return newest;
    }
    Observe(newest, rootInfo.value().lastWrite);
    // Folders still to visit; the order does not matter for a maximum.
    std::vector<std::string> pending{std::string(root)};
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        const bool inRoot = folder == root;
        auto entries = platform::ListFolder(folder, platform::ListDetail::WithTimes);
        if (!entries) {
            continue;  // unreadable now; the copy reports it
        }
        for (const auto& entry : entries.value()) {
            if (entry.IsDots()) {
                continue;
            }
            platform::TimeValue lastWrite = entry.lastWrite;
            if (entry.kind == platform::EntryKind::Folder) {
                std::string path = platform::JoinPath(folder, entry.name);
                std::optional<platform::FileIdentity> identity = entry.identity;
                if (!identity) {
                    // The folder itself is asked, as the copy asks it: a search's
                    // copy of a folder's time may lag behind (NTFS).
                    const auto info = platform::InspectEntry(path);
                    if (!info) {
                        continue;
                    }
                    identity = info.value().identity;
                    lastWrite = info.value().lastWrite;
                }
                if (scope.LeavesOut(*identity, entry.name, inRoot)) {
                    continue;
                }
                pending.push_back(std::move(path));
            }
            Observe(newest, lastWrite);
        }
    }
    return newest;
}

std::optional<platform::TimeValue> NewestFileListTime(const std::vector<std::string>& paths) {
    std::optional<platform::TimeValue> newest;
    if (paths.empty()) {
        return newest;
    }
    const std::string watched = FolderOfListedFile(paths.front());
    if (!watched.empty()) {
        if (const auto info = platform::InspectFollowingLinks(watched)) {
            Observe(newest, info.value().lastWrite);
        }
    }
    for (const auto& path : paths) {
        if (!platform::IsAbsolutePath(path)) {
            continue;
        }
        // A listed link stands for the file it leads to.
        if (const auto info = platform::InspectFollowingLinks(path)) {
            Observe(newest, info.value().lastWrite);
        }
    }
    return newest;
}

}  // namespace harukopier::backup
