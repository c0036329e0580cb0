#include "backup/run_plan.h"

#include <algorithm>
#include <utility>

#include "backup/file_list.h"
#include "backup/source_plan.h"
#include "platform/open_folder.h"
#include "platform/path_text.h"

namespace harukopier::backup {

namespace {

using platform::EntryKind;
using platform::FileFacts;

constexpr std::uint64_t kBlock = 4096;
// A file last written this close to the moment its earlier copy began to read
// (or later) may have been rewritten within one step of its time stamp after
// it was read: FAT counts in 2-second steps.
constexpr platform::TimeValue kTimeStampStep = 2;

std::uint64_t InBlocks(std::uint64_t bytes) {
    return (bytes + kBlock - 1) / kBlock * kBlock;
}

class Planner {
public:
    Planner(const EarlierCopy& earlier, RunPacer& pacer, RunTally& tally, RunPlan& plan)
        : m_earlier(earlier), m_pacer(pacer), m_tally(tally), m_plan(plan) {}

    void AddListedFiles(const std::vector<std::string>& paths, const platform::OpenFolder* earlierRoot);
    void WalkFolders(const SourceScope& scope);

private:
    void Cost(const PlannedEntry& entry) {
        if (entry.facts.kind == EntryKind::File) {
            const std::uint64_t bytes = InBlocks(entry.facts.size);
            m_plan.bytesAll += bytes;
            m_plan.bytesShareable += entry.sameAsEarlier ? bytes : 0;
        } else if (entry.facts.kind == EntryKind::Folder) {
            m_plan.bytesAll += kBlock;
        }
    }
    // Compares the entry with the newest copy's entry of the same name.
    void MatchEarlier(PlannedEntry& entry, const platform::OpenFolder* earlierFolder) const {
        if (earlierFolder == nullptr ||
            (entry.facts.kind != EntryKind::File && entry.facts.kind != EntryKind::Folder)) {
            return;
        }
        const auto found = earlierFolder->Inspect(entry.name);
        if (!found || found.value().kind != entry.facts.kind) {
            return;
        }
        entry.inEarlier = true;
        entry.sameAsEarlier = entry.facts.kind == EntryKind::File &&
                              SameAsEarlier(entry.facts, found.value(), m_earlier.started);
    }
    bool Stop() {
        if (m_pacer.stopRequested()) {
            m_plan.stopped = true;
        }
        return m_plan.stopped;
    }

    const EarlierCopy& m_earlier;
    RunPacer& m_pacer;
    RunTally& m_tally;
    RunPlan& m_plan;
};

void Planner::AddListedFiles(const std::vector<std::string>& paths, const platform::OpenFolder* earlierRoot) {
    // The watched folder's own time is recorded, as the unchanged test looks at it.
    if (const std::string watched = WatchedFolderOfList(paths); !watched.empty()) {
        if (const auto info = platform::InspectFollowingLinks(watched)) {
            m_tally.Observe(info.value().lastWrite);
            m_tally.Observe(info.value().lastChange);
        }
    }
    for (const auto& path : paths) {
        m_pacer.Entry();
        if (Stop()) {
            return;
        }
        const std::string_view name = ListedFileName(path);
        if (!platform::IsAbsolutePath(path) || name.empty()) {
            // A relative path would be taken from wherever the program happens to run.
            m_tally.Fail(
                platform::OsError{0, "完全なパスではないため、コピーしませんでした", "コピー", path});
            continue;
        }
        // A file the user picked is backed up by its contents, also when it is a link.
        const auto info = platform::InspectFollowingLinks(path);
        if (!info) {
            m_tally.Fail(info.error());
            continue;
        }
        if (info.value().kind == EntryKind::Other) {
            m_tally.NotAFileToBackUp();
            continue;
        }
        PlannedEntry entry;
        entry.name = name;
        entry.listedPath = path;
        entry.facts.kind = info.value().kind;
        entry.facts.lastWrite = info.value().lastWrite;
        entry.facts.lastChange = info.value().lastChange;
        if (info.value().kind == EntryKind::File) {
            if (const auto facts = platform::InspectFile(path, platform::SourceLinks::Follow)) {
                entry.facts = facts.value();
            }
        }
        if (const auto link = OwnDatesOfListedLink(path)) {
            m_tally.Observe(link->lastWrite);
            m_tally.Observe(link->lastChange);
            // A link pointed at another file is never shared with the earlier copy's.
            entry.facts.lastChange = std::max({entry.facts.lastChange, link->lastWrite, link->lastChange});
        }
        m_tally.Observe(entry.facts);
        MatchEarlier(entry, earlierRoot);
        Cost(entry);
        m_plan.folders[0].entries.push_back(std::move(entry));
    }
}

// Lists each folder once, in the order they are met (the root first), and
// asks the newest copy's same folder for the names met.
void Planner::WalkFolders(const SourceScope& scope) {
    for (std::size_t index = 0; index < m_plan.folders.size(); ++index) {
        // Copies: the vector grows below.
        const std::string source = m_plan.folders[index].source;
        const std::string relative = m_plan.folders[index].relative;
        if (source.empty()) {
            continue;  // the root of a file list alone
        }
        auto folder = platform::OpenFolder::Open(source);
        auto entries = folder ? folder.value().List()
                              : platform::Result<std::vector<platform::FolderEntry>>(folder.error());
        if (!entries) {
            m_plan.folders[index].listError = entries.error();
            continue;
        }
        platform::OpenFolder earlierFolder;
        if (m_plan.folders[index].inEarlier) {
            auto opened = platform::OpenFolder::Open(platform::JoinPath(m_earlier.folder, relative));
            if (opened) {
                earlierFolder = std::move(opened).value();
            }
        }
        const platform::OpenFolder* earlier = earlierFolder.valid() ? &earlierFolder : nullptr;
        const bool inRoot = index == 0;
        for (auto& listed : entries.value()) {
            m_pacer.Entry();
            if (Stop()) {
                return;
            }
            if (listed.IsDots()) {
                continue;
            }
            if (listed.kind == EntryKind::Other) {
                m_tally.NotAFileToBackUp();
                continue;
            }
            PlannedEntry entry;
            entry.name = std::move(listed.name);
            entry.facts = listed.facts;
            entry.facts.kind = listed.kind;
            if (entry.facts.kind == EntryKind::Folder) {
                if (scope.LeavesOut(entry.facts.identity, entry.name, inRoot)) {
                    continue;
                }
                MatchEarlier(entry, earlier);
                PlannedFolder child;
                child.source = platform::JoinPath(source, entry.name);
                child.relative = platform::JoinPath(relative, entry.name);
                child.name = entry.name;
                child.inEarlier = entry.inEarlier;
                entry.folder = m_plan.folders.size();
                m_plan.folders.push_back(std::move(child));
            } else {
                MatchEarlier(entry, earlier);
            }
            m_tally.Observe(entry.facts);
            Cost(entry);
            m_plan.folders[index].entries.push_back(std::move(entry));
        }
    }
}

}  // namespace

bool SameAsEarlier(const FileFacts& source, const FileFacts& earlier, platform::TimeValue earlierStarted) {
    return source.kind == EntryKind::File && earlier.kind == EntryKind::File && earlier.size == source.size &&
           earlier.lastWriteTicks == source.lastWriteTicks && earlier.attributes == source.attributes &&
           std::max(source.lastWrite, source.lastChange) + kTimeStampStep < earlierStarted;
}

RunPlan PlanRun(const SourcePlan& source, const std::string& destination, const EarlierCopy& earlier,
                RunPacer& pacer, RunTally& tally) {
    RunPlan plan;
    plan.bytesAll = kBlock;  // the copy folder itself
    PlannedFolder& root = plan.folders.emplace_back();
    platform::OpenFolder earlierRoot;
    if (!earlier.folder.empty()) {
        if (auto opened = platform::OpenFolder::Open(earlier.folder)) {
            earlierRoot = std::move(opened).value();
            root.inEarlier = true;
        }
    }
    Planner planner(earlier, pacer, tally, plan);
    if (source.copyList && !source.listPaths.empty()) {
        plan.listed = true;
        planner.AddListedFiles(source.listPaths, earlierRoot.valid() ? &earlierRoot : nullptr);
    }
    if (source.copyFolder && !source.folderInfo) {
        // Both kinds asked for (a hand-edited file) and the folder not found.
        tally.Fail(platform::OsError{0, "フォルダーとして見つからないため、コピーしませんでした",
                                     "バックアップ元の確認", source.folder});
    }
    if (source.copyFolder && source.folderInfo && !plan.stopped) {
        const SourceScope scope = SourceScope::For(source.folder, destination);
        // The root's own time counts, unless the run itself changes it (it
        // holds the destination).
        if (!scope.destinationIsRoot()) {
            tally.Observe(source.folderInfo->lastWrite);
            tally.Observe(source.folderInfo->lastChange);
        }
        plan.folders[0].source = source.folder;
        planner.WalkFolders(scope);
    }
    return plan;
}

}  // namespace harukopier::backup
