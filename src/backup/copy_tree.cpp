#include "backup/copy_tree.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backup/shared_files.h"
#include "backup/source_time.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"

namespace harukopier::backup {

namespace {

using platform::EntryKind;
using platform::FolderEntry;

// A folder being copied: its entries as listed, and how far the copy has got.
struct Level {
    std::string source;
    std::string target;
    std::string earlier;  // the same folder in the newest copy; empty: none
    std::vector<FolderEntry> entries;
    std::size_t next = 0;
};

void ObserveEntry(std::string_view path, RunTally& tally) {
    if (const auto info = platform::InspectEntry(path)) {
        tally.Observe(info.value().lastWrite);
    }
}

void CopyFile(std::string_view source, std::string_view target, platform::SourceLinks links,
              std::string_view earlier, RunTally& tally) {
    if (LinkIfUnchanged(source, earlier, target, links, tally)) {
        return;
    }
    const auto copied = platform::CopyRegularFile(source, target, links);
    if (copied) {
        tally.Copied();
        tally.Observe(copied.value());
        return;
    }
    const platform::OsError& error = copied.error();
    if (platform::IsDataElsewhere(error)) {
        // Reading it would first fetch it (from a cloud service, say): skipped,
        // and said so, but no failure of the run.
        tally.log().Line(tally.course() + ": " + std::string(source) +
                         " はデータがこのコンピューターにないため、コピーしませんでした");
    } else if (error.path == target || platform::IsDestinationFull(error)) {
        tally.FailAtDestination(error);
        return;
    } else {
        tally.Fail(error);
        NoteIfUnreadable(source, tally);
    }
    // A file that could not be copied still counts for the source time, so an
    // unreadable file does not make every later run copy the whole tree again.
    ObserveEntry(source, tally);
}

void CopyLink(std::string_view source, std::string_view target, RunTally& tally) {
    if (auto made = platform::RecreateLink(source, target); made) {
        tally.Copied();
    } else if (platform::IsDestinationFull(made.error()) ||
               (made.error().path == target && made.error().IsNotFound())) {
        tally.FailAtDestination(made.error());
        return;
    } else {
        // A destination that cannot hold links (or a missing right to make
        // them) costs the copy this link only.
        tally.Fail(made.error());
    }
    ObserveEntry(source, tally);
}

void RefuseSpecial(std::string_view source, RunTally& tally) {
    tally.Fail(platform::OsError{0,
                                 "通常のファイル、フォルダー、リンクのどれでもないため、コピーしませんでした",
                                 "コピー", std::string(source)});
    ObserveEntry(source, tally);
}

// Prepares the copy of a subfolder: its target is created and its entries
// listed. nullopt when it is left out or cannot be copied (logged).
std::optional<std::vector<FolderEntry>> EnterFolder(const std::string& source, const std::string& target,
                                                    std::string_view name, bool inRoot,
                                                    const SourceScope& scope, RunTally& tally) {
    const auto info = platform::InspectEntry(source);
    if (!info) {
        tally.Fail(info.error());
        return std::nullopt;
    }
    if (info.value().kind != EntryKind::Folder) {
        // Replaced since it was listed: copy what is there now.
        CopyEntry(source, target, info.value().kind, tally);
        return std::nullopt;
    }
    if (scope.LeavesOut(info.value().identity, name, inRoot)) {
        return std::nullopt;
    }
    tally.Observe(info.value().lastWrite);
    if (auto created = platform::CreateFolder(target); !created) {
        tally.FailAtDestination(created.error());
        return std::nullopt;
    }
    auto entries = platform::ListFolder(source);
    if (!entries) {
        tally.Fail(entries.error());
        NoteIfUnreadable(source, tally);
        return std::nullopt;
    }
    return std::move(entries).value();
}

}  // namespace

void CopyEntry(std::string_view source, std::string_view target, platform::EntryKind kind, RunTally& tally,
               platform::SourceLinks links, std::string_view earlier) {
    switch (kind) {
        case EntryKind::File:
            CopyFile(source, target, links, earlier, tally);
            break;
        case EntryKind::Link:
            CopyLink(source, target, tally);
            break;
        case EntryKind::Folder:
            tally.Fail(platform::OsError{0, "ファイルのはずがフォルダーのため、コピーしませんでした",
                                         "コピー", std::string(source)});
            ObserveEntry(source, tally);
            break;
        case EntryKind::Other:
            RefuseSpecial(source, tally);
            break;
    }
}

void CopyTree(std::string_view sourceFolder, std::string_view destinationFolder, const SourceScope& scope,
              EventPump* pump, RunTally& tally, std::string_view earlierCopy) {
    auto rootEntries = platform::ListFolder(sourceFolder);
    if (!rootEntries) {
        tally.Fail(rootEntries.error());
        return;
    }
    // An explicit stack instead of recursion: no depth of the source tree can
    // exhaust the call stack.
    std::vector<Level> stack;
    stack.push_back({std::string(sourceFolder), std::string(destinationFolder), std::string(earlierCopy),
                     std::move(rootEntries).value()});
    // Once the destination has failed the copy cannot be complete: it stops.
    while (!stack.empty() && !tally.destinationFailed()) {
        Level& level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const FolderEntry entry = std::move(level.entries[level.next++]);
        if (pump != nullptr) {
            pump->PumpOne();
        }
        if (entry.IsDots()) {
            continue;
        }
        std::string source = platform::JoinPath(level.source, entry.name);
        std::string target = platform::JoinPath(level.target, entry.name);
        std::string earlier =
            level.earlier.empty() ? std::string() : platform::JoinPath(level.earlier, entry.name);
        if (entry.kind != EntryKind::Folder) {
            CopyEntry(source, target, entry.kind, tally, platform::SourceLinks::Refuse, earlier);
            continue;
        }
        const bool inRoot = stack.size() == 1;
        if (auto entries = EnterFolder(source, target, entry.name, inRoot, scope, tally)) {
            stack.push_back({std::move(source), std::move(target), std::move(earlier), std::move(*entries)});
        }
    }
}

}  // namespace harukopier::backup
