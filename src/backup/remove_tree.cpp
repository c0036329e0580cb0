#include "backup/remove_tree.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/file_ops.h"
#include "platform/path_text.h"

namespace harukopier::backup {

namespace {

using platform::EntryKind;

struct Level {
    std::string folder;
    std::vector<platform::FolderEntry> entries;
    std::size_t next = 0;
};

// Runs `remove`; when it is refused for lack of rights, makes the folders
// `folder` (the one removed, if any) and `holder` (the one holding the entry)
// writable, both inside the copy folder, and tries once more. Files are never
// changed: a file may be shared with newer copies, which keep its attributes.
template <class Remove>
bool RemoveClearingReadOnly(std::string_view folder, std::string_view holder, Remove remove,
                            RunTally& tally) {
    auto removed = remove();
    if (!removed && platform::IsAccessDenied(removed.error())) {
        if (!folder.empty()) {
            (void)platform::ClearReadOnly(folder);
        }
        if (!holder.empty()) {
            (void)platform::ClearReadOnly(holder);
        }
        removed = remove();
    }
    if (!removed) {
        tally.Fail(removed.error());
        return false;
    }
    return true;
}

}  // namespace

bool RemoveTree(std::string_view folder, RunTally& tally) {
    auto rootEntries = platform::ListFolder(folder);
    if (!rootEntries) {
        if (rootEntries.error().IsNotFound()) {
            return true;
        }
        tally.Fail(rootEntries.error());
        return false;
    }
    bool complete = true;
    std::vector<Level> stack;
    stack.push_back({std::string(folder), std::move(rootEntries).value()});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.entries.size()) {
            const std::string done = std::move(level.folder);
            stack.pop_back();
            // The folder holding the top folder is the destination: not ours to change.
            const std::string holder = stack.empty() ? std::string() : stack.back().folder;
            complete &= RemoveClearingReadOnly(
                done, holder, [&done] { return platform::RemoveEmptyFolder(done); }, tally);
            continue;
        }
        const platform::FolderEntry entry = std::move(level.entries[level.next++]);
        if (entry.IsDots()) {
            continue;
        }
        std::string path = platform::JoinPath(level.folder, entry.name);
        switch (entry.kind) {
            case EntryKind::Folder: {
                auto entries = platform::ListFolder(path);
                if (!entries) {
                    tally.Fail(entries.error());
                    complete = false;
                    break;
                }
                stack.push_back({std::move(path), std::move(entries).value()});
                break;
            }
            case EntryKind::Link:
                complete &= RemoveClearingReadOnly(
                    {}, level.folder, [&path] { return platform::RemoveLink(path); }, tally);
                break;
            case EntryKind::File:
            case EntryKind::Other:
                complete &= RemoveClearingReadOnly(
                    {}, level.folder, [&path] { return platform::RemoveFile(path); }, tally);
                break;
        }
    }
    return complete;
}

}  // namespace harukopier::backup
