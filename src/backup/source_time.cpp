/*
 * Answers whether a source has changed since a recorded time, and stores what a run learned about
 * its source. SourceChanged tries the clock and the once unreadable paths first, then lets a
 * ChangeWalk look through the file list and the folder tree until one date falls into the window
 * from since to now. RecordSourceState turns the dates gathered in the tally into the time to
 * record. Both ends must agree on the window's inclusive start, which is why the recorded time is
 * moved one past the newest date seen.
 */
#include "backup/source_time.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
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

// Reads dates and changes nothing. It keeps a reference to the test, which must outlive it.
class ChangeWalk {
public:
    ChangeWalk(std::string_view destination, const ChangeTest& test) : m_test(test) {
        if (const auto info = platform::InspectFollowingLinks(destination)) {
            m_destination = info.value().identity;
        }
    }

    // Both ends count: with since 100 and now 200, dates 100 and 200 are inside, 99 and 201 are
    // not. A date in the future is thus no change until the clock reaches it.
    bool InWindow(TimeValue dated) const { return m_test.since <= dated && dated <= m_test.now; }
    bool InWindow(TimeValue lastWrite, TimeValue lastChange) const {
        return InWindow(lastWrite) || InWindow(lastChange);
    }

    // A folder's own time counts unless the program itself changes it.
    bool FolderChanged(const FileIdentity& folder, TimeValue lastWrite, TimeValue lastChange) const {
        // Without a destination identity the first comparison is true for every folder, so none is
        // excused on that ground.
        return folder != m_destination && !m_test.own.HoldsOwnFiles(folder) &&
               InWindow(lastWrite, lastChange);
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

// Visits the tree with a stack of its own instead of recursion, so deep nesting costs no call
// stack, and returns at the first change found.
bool ChangeWalk::FolderSourceChanged(const std::string& root, const SourceScope& scope) const {
    const auto rootInfo = platform::InspectFollowingLinks(root);
    if (!rootInfo || rootInfo.value().kind != EntryKind::Folder) {
        return false;  // nothing to copy; the run refuses it
    }
    // A deleted or renamed entry leaves no dated file behind; the time of the folder that held it
    // is what shows it.
    if (FolderChanged(rootInfo.value().identity, rootInfo.value().lastWrite, rootInfo.value().lastChange)) {
        return true;
    }
    struct Pending {
        std::string path;
        FileIdentity identity;
    };
    // Folders still to visit; the order does not matter for finding a change.
    std::vector<Pending> pending{{root, rootInfo.value().identity}};
    while (!pending.empty()) {
        // Moved out before the pop destroys it, and held as a value because the push below may
        // reallocate the vector.
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        const bool inRoot = folder.path == root;
        auto entries = platform::ListFolder(folder.path, platform::ListDetail::WithFacts);
        if (!entries) {
            continue;  // unreadable now; the copy reports it
        }
        for (const auto& entry : entries.value()) {
            Pump();
            if (entry.IsDots()) {
                continue;
            }
            const platform::FileFacts& facts = entry.facts;
            if (entry.kind == EntryKind::Other) {
                continue;  // sockets and pipes are not backed up: their dates say nothing
            }
            // Anything but a folder is judged by its own dates and never entered.
            if (entry.kind != EntryKind::Folder) {
                if (!m_test.own.IsOwnFile(folder.identity, entry.name) &&
                    InWindow(facts.lastWrite, facts.lastChange)) {
                    return true;
                }
                continue;
            }
            // Tested before the folder's time and before the push, so neither the folder nor
            // anything below it can count as a change.
            if (scope.LeavesOut(facts.identity, entry.name, inRoot)) {
                continue;
            }
            if (FolderChanged(facts.identity, facts.lastWrite, facts.lastChange)) {
                return true;
            }
            // A folder with an old time is still visited: writing into an existing file does not
            // alter the time of its folder.
            pending.push_back({platform::JoinPath(folder.path, entry.name), facts.identity});
        }
    }
    return false;
}

bool ChangeWalk::FileListChanged(const std::vector<std::string>& paths) const {
    if (paths.empty()) {
        return false;
    }
    if (const std::string watched = WatchedFolderOfList(paths); !watched.empty()) {
        if (const auto info = platform::InspectFollowingLinks(watched);
            info && FolderChanged(info.value().identity, info.value().lastWrite, info.value().lastChange)) {
            return true;
        }
    }
    for (const auto& path : paths) {
        Pump();
        if (!platform::IsAbsolutePath(path)) {
            continue;
        }
        // A listed link stands for the file it leads to; its own dates show
        // where it leads.
        const auto info = platform::InspectFollowingLinks(path);
        // The link's dates count even when its target cannot be found. A path that yields neither
        // set of dates is passed over here.
        const auto link = OwnDatesOfListedLink(path);
        if (info && info.value().kind == EntryKind::Other) {
            continue;
        }
        const bool dated = (info && InWindow(info.value().lastWrite, info.value().lastChange)) ||
                           (link && InWindow(link->lastWrite, link->lastChange));
        if (!dated) {
            continue;
        }
        // Looked up only for a path already found dated, which spares the others a lookup. If the
        // folder cannot be found, the path counts as changed.
        const auto folder = platform::InspectFollowingLinks(FolderOfListedFile(path));
        if (!folder || !m_test.own.IsOwnFile(folder.value().identity, ListedFileName(path))) {
            return true;
        }
    }
    return false;
}

// A file can become readable without getting a date inside the window, so the paths are tried
// directly.
bool AnyNowReadable(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        if (platform::IsAbsolutePath(path) && platform::CheckReadable(path)) {
            return true;
        }
    }
    return false;
}

// FNV-1a, 64 bits: a few characters that change with any of the texts.
std::string Digest(std::initializer_list<std::string_view> texts) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::string_view text : texts) {
        for (const char c : text) {
            // The cast keeps bytes above 127 from being sign-extended where char is signed, which
            // would give another digest for the same text.
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
        hash = (hash ^ 0xFFU) * 1099511628211ULL;  // between texts, so that "ab","c" differs from "a","bc"
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(16, '0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Fills from the right, four bits a digit: a hash of 0x2A puts 'a' at index 15 and '2' at
        // index 14, and the zeros before them stay, so the length is always 16.
        text[text.size() - 1 - i] = kHex[(hash >> (4 * i)) & 0xFU];
    }
    return text;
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

std::string SourceDigest(const SourcePlan& plan, std::string_view source, std::string_view destination) {
    // The two flags are part of the digest, so switching a kind on or off changes it even when the
    // paths stay the same.
    return Digest({plan.copyList ? "1" : "0", plan.copyFolder ? "1" : "0", source, destination});
}

std::vector<std::string> StoredUnreadable(const CourseState& state, const settings::ProfileStore& store,
                                          std::string_view section) {
    // Joins the paths from both places; one that stands in both appears twice.
    std::vector<std::string> paths = state.unreadable;
    for (auto& path : SplitFileList(store.GetString(section, settings::key::kUnreadable, ""))) {
        paths.push_back(std::move(path));
    }
    return paths;
}

platform::Status RecordSourceState(settings::ProfileStore& store, std::string_view section,
                                   const RunTally& tally, std::string_view digest,
                                   const std::filesystem::path& stateFile, CourseState& state) {
    state.unreadable = tally.unreadable();
    // Written first: if this fails, the store keeps its old time and digest, and the earlier
    // window stays in force.
    if (auto written = WriteCourseState(stateFile, state); !written) {
        return written;
    }
    const std::optional<TimeValue>& started = tally.readingStarted();
    // With reading started at 600 and the newest date 500, 501 is recorded: the file dated 500
    // falls outside the next window, while one written at 600 falls inside. Observe drops dates
    // from the reading start on, so the added one cannot pass that start. With no date seen the
    // start itself is recorded, or 0 if there is none.
    const TimeValue recorded = tally.newest() ? *tally.newest() + (started ? 1 : 0) : started.value_or(0);
    std::vector<settings::ProfileWrite> writes =
        settings::TimeGroupWrites(section, settings::kRecordedSourceKeys, recorded);
    writes.push_back({std::string(section), std::string(settings::key::kSourceDigest), std::string(digest)});
    // The list that earlier versions kept in the settings file now lives in the state file.
    if (!store.GetString(section, settings::key::kUnreadable, "").empty()) {
        writes.push_back({std::string(section), std::string(settings::key::kUnreadable), std::string()});
    }
    return store.WriteBatch(writes);
}

}  // namespace harukopier::backup
