#include "backup/source_time.h"

#include <optional>
#include <utility>

#include "backup/file_list.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"
#include "settings/time_keys.h"

namespace harukopier::backup {

namespace {

using platform::EntryKind;
using platform::FileIdentity;
using platform::TimeValue;

class ChangeWalk {
public:
    ChangeWalk(std::string_view destination, const ChangeTest& test) : m_test(test) {
        if (const auto info = platform::InspectFollowingLinks(destination)) {
            m_destination = info.value().identity;
        }
    }

    bool InWindow(TimeValue lastWrite) const { return m_test.since <= lastWrite && lastWrite <= m_test.now; }

    // A folder's own time counts unless the program itself changes it.
    bool FolderChanged(const FileIdentity& folder, TimeValue lastWrite) const {
        return folder != m_destination && !m_test.own.HoldsOwnFiles(folder) && InWindow(lastWrite);
    }

    void Pump() const {
        if (m_test.pump != nullptr) {
            m_test.pump->PumpOne();
        }
    }

    bool FolderSourceChanged(const std::string& root, const SourceScope& scope) const;
    bool FileListChanged(const std::vector<std::string>& paths) const;

private:
    const ChangeTest& m_test;
    std::optional<FileIdentity> m_destination;
};

bool ChangeWalk::FolderSourceChanged(const std::string& root, const SourceScope& scope) const {
    const auto rootInfo = platform::InspectFollowingLinks(root);
    if (!rootInfo || rootInfo.value().kind != EntryKind::Folder) {
        return false;  // nothing to copy; the run refuses it
    }
    if (FolderChanged(rootInfo.value().identity, rootInfo.value().lastWrite)) {
        return true;
    }
    struct Pending {
        std::string path;
        FileIdentity identity;
    };
    // Folders still to visit; the order does not matter for finding a change.
    std::vector<Pending> pending{{root, rootInfo.value().identity}};
    while (!pending.empty()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        const bool inRoot = folder.path == root;
        auto entries = platform::ListFolder(folder.path, platform::ListDetail::WithTimes);
        if (!entries) {
            continue;  // unreadable now; the copy reports it
        }
        for (const auto& entry : entries.value()) {
            Pump();
            if (entry.IsDots()) {
                continue;
            }
            TimeValue lastWrite = entry.lastWrite;
            if (entry.kind != EntryKind::Folder) {
                if (!m_test.own.IsOwnFile(folder.identity, entry.name) && InWindow(lastWrite)) {
                    return true;
                }
                continue;
            }
            std::string path = platform::JoinPath(folder.path, entry.name);
            std::optional<FileIdentity> identity = entry.identity;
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
            if (FolderChanged(*identity, lastWrite)) {
                return true;
            }
            pending.push_back({std::move(path), *identity});
        }
    }
    return false;
}

bool ChangeWalk::FileListChanged(const std::vector<std::string>& paths) const {
    if (paths.empty()) {
        return false;
    }
    if (const std::string watched = FolderOfListedFile(paths.front()); !watched.empty()) {
        if (const auto info = platform::InspectFollowingLinks(watched);
            info && FolderChanged(info.value().identity, info.value().lastWrite)) {
            return true;
        }
    }
    for (const auto& path : paths) {
        Pump();
        if (!platform::IsAbsolutePath(path)) {
            continue;
        }
        // A listed link stands for the file it leads to.
        const auto info = platform::InspectFollowingLinks(path);
        if (!info || !InWindow(info.value().lastWrite)) {
            continue;
        }
        const auto folder = platform::InspectFollowingLinks(FolderOfListedFile(path));
        if (!folder || !m_test.own.IsOwnFile(folder.value().identity, ListedFileName(path))) {
            return true;
        }
    }
    return false;
}

bool AnyNowReadable(std::string_view stored) {
    for (const auto& path : SplitFileList(stored)) {
        if (platform::IsAbsolutePath(path) && platform::CheckReadable(path)) {
            return true;
        }
    }
    return false;
}

// The paths that the settings file can hold in a list, at most kMaxUnreadableKept.
std::string JoinUnreadable(const std::vector<std::string>& paths) {
    std::string list;
    std::size_t kept = 0;
    for (const auto& path : paths) {
        const bool storable = !path.empty() && path.find(settings::kListSeparator) == std::string::npos &&
                              path.find_first_of("\r\n") == std::string::npos && path.back() != ' ' &&
                              path.back() != '\t';
        if (!storable) {
            continue;
        }
        if (kept++ == kMaxUnreadableKept) {
            break;
        }
        if (!list.empty()) {
            list += settings::kListSeparator;
        }
        list += path;
    }
    return list;
}

}  // namespace

bool SourceChanged(const SourcePlan& plan, std::string_view destination, const ChangeTest& test) {
    if (test.now < test.since) {
        return true;  // the clock was set back: edits since are dated before the recorded time
    }
    if (AnyNowReadable(test.unreadable)) {
        return true;
    }
    const ChangeWalk walk(destination, test);
    if (plan.copyList && walk.FileListChanged(plan.listPaths)) {
        return true;
    }
    return plan.copyFolder &&
           walk.FolderSourceChanged(plan.folder, SourceScope::For(plan.folder, destination));
}

void NoteIfUnreadable(std::string_view path, RunTally& tally) {
    if (!platform::CheckReadable(path)) {
        tally.Unreadable(std::string(path));
    }
}

platform::Status RecordSourceState(settings::ProfileStore& store, std::string_view section,
                                   const RunTally& tally) {
    const std::optional<TimeValue>& started = tally.readingStarted();
    const TimeValue recorded = tally.newest() ? *tally.newest() + (started ? 1 : 0) : started.value_or(0);
    std::vector<settings::ProfileWrite> writes =
        settings::TimeGroupWrites(section, settings::kRecordedSourceKeys, recorded);
    // Each write replaces the whole settings file: the list only when it changes.
    std::string unreadable = JoinUnreadable(tally.unreadable());
    if (unreadable != store.GetString(section, settings::key::kUnreadable, "")) {
        writes.push_back(
            {std::string(section), std::string(settings::key::kUnreadable), std::move(unreadable)});
    }
    return store.WriteBatch(writes);
}

}  // namespace harukopier::backup
