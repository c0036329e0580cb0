#include "backup/copy_tree.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backup/file_list.h"
#include "backup/source_time.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"

namespace harukopier::backup {

namespace {

using platform::EntryKind;
using platform::OpenFolder;
using platform::OsError;

char FoldedAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether two names are one to a volume that ignores the case of letters (the
// letters of ASCII here; others compare as they are).
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldedAscii(x) == FoldedAscii(y);
           });
}

// The other entry of `folder` that took the name `name`: the one that the name
// leads to, or else one that differs only in case; empty when none is found.
std::string TakenBy(const OpenFolder& folder, const std::string& name) {
    const auto holder = folder.Inspect(name);
    const auto entries = folder.List();
    if (!entries) {
        return {};
    }
    std::string alike;
    for (const auto& entry : entries.value()) {
        if (entry.IsDots() || entry.name == name) {
            continue;
        }
        if (holder && entry.facts.identity == holder.value().identity) {
            return entry.name;
        }
        if (alike.empty() && SameIgnoringCase(entry.name, name)) {
            alike = entry.name;
        }
    }
    return alike;
}

constexpr std::size_t kLevelsKeptOpen = 16;

class PlanCopier {
public:
    PlanCopier(const RunPlan& plan, const EarlierCopy& earlier, bool flushEachFile, RunPacer& pacer,
               RunTally& tally)
        : m_plan(plan), m_earlier(earlier), m_pacer(pacer), m_tally(tally) {
        m_options.flush = flushEachFile;
        m_options.startWriteBack = !flushEachFile;
        m_options.listener = &pacer;
    }

    void Copy(const OpenFolder& copyFolder);

private:
    // A planned folder being copied, with its folders open while its own
    // entries are made. Deeper than kLevelsKeptOpen they are closed while a
    // subfolder is copied and opened again after it, so that no tree holds
    // many folders open.
    struct Level {
        explicit Level(const PlannedFolder& folder) : planned(folder) {}
        const PlannedFolder& planned;
        std::size_t next = 0;
        bool open = false;
        OpenFolder target;
        OpenFolder source;   // stays closed for the root of a file list alone
        OpenFolder earlier;  // stays closed when the newest copy has no such folder
    };

    bool Stopped() const { return m_stopped || m_tally.destinationFailed(); }
    // Opens the level's folders; false (handled and logged) when its source
    // cannot be copied.
    bool OpenLevel(Level& level);
    void CopyEntry(Level& level, const PlannedEntry& entry);
    void CopyFile(Level& level, const PlannedEntry& entry);
    bool MakeFolder(Level& level, const PlannedEntry& entry);
    void MakeLink(Level& level, const PlannedEntry& entry);
    void Unreadable(Level& level, const PlannedEntry& entry, const std::string& path, const OsError& error);
    bool KeepEarlierFile(Level& level, const PlannedEntry& entry, const std::string& path);
    void CarryOverEarlierFolder(const std::string& earlierFolder, const OpenFolder& target,
                                const std::string& path);
    // A failure on the copy folder's side: the whole destination, or one entry it refuses.
    void TargetFailed(const OpenFolder& target, const std::string& name, const OsError& error);

    const RunPlan& m_plan;
    const EarlierCopy& m_earlier;
    RunPacer& m_pacer;
    RunTally& m_tally;
    platform::CopyOptions m_options;
    std::string m_copyFolder;
    std::set<std::string> m_listedNames;  // names made so far in the copy folder itself
    bool m_stopped = false;
};

// Depth first, each folder's entries in the order they were listed: a
// subfolder's whole tree is done before the next entry.
void PlanCopier::Copy(const OpenFolder& copyFolder) {
    m_copyFolder = copyFolder.path();
    std::vector<Level> stack;
    stack.emplace_back(m_plan.folders.front());
    while (!stack.empty() && !Stopped()) {
        Level& level = stack.back();
        if (!level.open && !OpenLevel(level)) {
            stack.pop_back();
            continue;
        }
        if (level.next == level.planned.entries.size()) {
            if (m_options.flush) {
                if (auto synced = level.target.Sync(); !synced) {
                    m_tally.FailAtDestination(synced.error());
                }
            }
            stack.pop_back();
            continue;
        }
        const PlannedEntry& entry = level.planned.entries[level.next++];
        m_pacer.Entry();
        if (m_pacer.stopRequested()) {
            m_stopped = true;
            return;
        }
        if (entry.facts.kind == EntryKind::Folder && entry.listedPath.empty()) {
            if (MakeFolder(level, entry)) {
                if (stack.size() >= kLevelsKeptOpen) {
                    level.open = false;
                    level.target = {};
                    level.source = {};
                    level.earlier = {};
                }
                stack.emplace_back(m_plan.folders[entry.folder]);
            }
            continue;
        }
        CopyEntry(level, entry);
    }
}

bool PlanCopier::OpenLevel(Level& level) {
    const PlannedFolder& planned = level.planned;
    auto target = OpenFolder::Open(platform::JoinPath(m_copyFolder, planned.relative));
    if (!target) {
        m_tally.FailAtDestination(target.error());
        return false;
    }
    level.target = std::move(target).value();
    if (planned.inEarlier) {
        if (auto earlier = OpenFolder::Open(platform::JoinPath(m_earlier.folder, planned.relative))) {
            level.earlier = std::move(earlier).value();
        }
    }
    if (!planned.source.empty()) {
        auto source = planned.listError ? platform::Result<OpenFolder>(*planned.listError)
                                        : OpenFolder::Open(planned.source);
        if (!source) {
            if (source.error().IsNotFound()) {
                m_tally.Fail(source.error());  // removed since its parent was listed
            } else if (level.earlier.valid()) {
                m_tally.Unreadable(planned.source);
                m_tally.Fail(source.error());
                CarryOverEarlierFolder(level.earlier.path(), level.target, planned.source);
            } else {
                m_tally.Unreadable(planned.source);
                m_tally.Fail(source.error());
            }
            return false;
        }
        level.source = std::move(source).value();
    }
    level.open = true;
    return true;
}

void PlanCopier::CopyEntry(Level& level, const PlannedEntry& entry) {
    switch (entry.facts.kind) {
        case EntryKind::File:
            CopyFile(level, entry);
            break;
        case EntryKind::Folder:
            // Only a listed path comes here: a subfolder is made by Copy.
            m_tally.Fail(OsError{0, "ファイルのはずがフォルダーのため、コピーしませんでした", "コピー",
                                 entry.listedPath});
            break;
        case EntryKind::Link:
            MakeLink(level, entry);
            break;
        case EntryKind::Other:
            m_tally.Fail(OsError{
                0, "通常のファイル、フォルダー、リンクのどれでもないため、コピーしませんでした", "コピー",
                entry.listedPath.empty() ? level.source.PathOf(entry.name) : entry.listedPath});
            break;
    }
}

bool PlanCopier::MakeFolder(Level& level, const PlannedEntry& entry) {
    if (auto made = level.target.CreateChild(entry.name); !made) {
        TargetFailed(level.target, entry.name, made.error());
        return false;
    }
    return true;
}

void PlanCopier::MakeLink(Level& level, const PlannedEntry& entry) {
    if (auto made = platform::RecreateLinkBetween(level.source, entry.name, level.target, entry.name)) {
        m_tally.Copied();
        return;
    } else if (made.error().path == level.target.PathOf(entry.name) &&
               (platform::IsDestinationFull(made.error()) || platform::IsEntryRefused(made.error()) ||
                made.error().IsNotFound())) {
        TargetFailed(level.target, entry.name, made.error());
    } else {
        // A destination that cannot hold links (or a missing right to make
        // them) costs the copy this link only.
        m_tally.Fail(made.error());
    }
}

void PlanCopier::CopyFile(Level& level, const PlannedEntry& entry) {
    const std::uint64_t size = entry.facts.size;
    if (entry.sameAsEarlier && m_earlier.link && level.earlier.valid()) {
        const auto linked = platform::LinkBetween(level.earlier, entry.name, level.target, entry.name);
        if (linked) {
            m_tally.Linked(size);
            return;
        }
        if (platform::IsNameTaken(linked.error()) || platform::IsDestinationFull(linked.error())) {
            TargetFailed(level.target, entry.name, linked.error());
            return;
        }
        // No hard links on this volume, the link-count limit, ...: a copy of its own.
    }
    // A listed file lies in a folder of its own; one the user picked is copied
    // by its contents, also when it is a link.
    OpenFolder listedFolder;
    const OpenFolder* from = &level.source;
    std::string sourceName = entry.name;
    platform::CopyOptions options = m_options;
    std::string sourcePath;
    if (!entry.listedPath.empty()) {
        sourcePath = entry.listedPath;
        auto opened = OpenFolder::Open(FolderOfListedFile(entry.listedPath));
        if (!opened) {
            Unreadable(level, entry, sourcePath, opened.error());
            return;
        }
        listedFolder = std::move(opened).value();
        from = &listedFolder;
        sourceName = ListedFileName(entry.listedPath);
        options.links = platform::SourceLinks::Follow;
        if (m_listedNames.count(entry.name) != 0) {
            // Two listed files of one name: the later one takes the place.
            m_tally.Fail(
                OsError{0, "前に並ぶ同じ名前のファイルをコピーの中で置き換えます", "コピー", sourcePath});
            (void)platform::RemoveFile(level.target.PathOf(entry.name));
        }
    } else {
        sourcePath = level.source.PathOf(entry.name);
    }
    const auto copied = platform::CopyFileBetween(*from, sourceName, level.target, entry.name, options);
    if (copied) {
        if (&level.planned == &m_plan.folders.front()) {
            m_listedNames.insert(entry.name);
        }
        m_tally.Copied(copied.value().size);
        return;
    }
    const OsError& error = copied.error();
    if (platform::IsCopyStopped(error)) {
        m_stopped = true;
    } else if (error.path == level.target.PathOf(entry.name)) {
        TargetFailed(level.target, entry.name, error);
    } else if (error.IsNotFound()) {
        m_tally.Fail(error);  // deleted by its owner since it was listed: left out
    } else {
        Unreadable(level, entry, sourcePath, error);
    }
}

// A source file that could not be read (locked, no access, an I/O error, its
// data elsewhere) keeps the version of the newest copy, where it has one.
void PlanCopier::Unreadable(Level& level, const PlannedEntry& entry, const std::string& path,
                            const OsError& error) {
    const bool elsewhere = platform::IsDataElsewhere(error);
    if (!elsewhere) {
        m_tally.Fail(error);
        m_tally.Unreadable(path);
    }
    if (entry.inEarlier && level.earlier.valid() && KeepEarlierFile(level, entry, path)) {
        return;
    }
    if (elsewhere) {
        // Reading it would first fetch it (from a cloud service, say): skipped,
        // and said so, but no failure of the run.
        m_tally.log().Line(m_tally.course() + ": " + path +
                           " はデータがこのコンピューターにないため、コピーしませんでした");
    }
}

bool PlanCopier::KeepEarlierFile(Level& level, const PlannedEntry& entry, const std::string& path) {
    const auto earlier = level.earlier.Inspect(entry.name);
    if (!earlier || earlier.value().kind != EntryKind::File) {
        return false;
    }
    const std::uint64_t size = earlier.value().size;
    if (m_earlier.link && platform::LinkBetween(level.earlier, entry.name, level.target, entry.name)) {
        m_tally.PlacedEarlier(size, true);
        m_tally.KeptEarlier(path);
        return true;
    }
    platform::CopyOptions options = m_options;
    options.links = platform::SourceLinks::Refuse;
    const auto copied =
        platform::CopyFileBetween(level.earlier, entry.name, level.target, entry.name, options);
    if (copied) {
        m_tally.PlacedEarlier(size, false);
        m_tally.KeptEarlier(path);
        return true;
    }
    if (copied.error().path == level.target.PathOf(entry.name)) {
        TargetFailed(level.target, entry.name, copied.error());
        return true;
    }
    m_tally.Fail(copied.error());
    return false;
}

// A source folder that cannot be listed keeps the newest copy's version of its
// whole tree: links where the destination allows, else copies.
void PlanCopier::CarryOverEarlierFolder(const std::string& earlierFolder, const OpenFolder& target,
                                        const std::string& path) {
    struct Pending {
        std::string earlier;
        std::string target;
    };
    std::vector<Pending> pending{{earlierFolder, target.path()}};
    const int filesBefore = m_tally.filesCopied();
    const int failuresBefore = m_tally.failures();
    while (!pending.empty() && !Stopped()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        auto from = OpenFolder::Open(folder.earlier);
        auto to = OpenFolder::Open(folder.target);
        if (!to) {
            m_tally.FailAtDestination(to.error());
            return;
        }
        auto entries =
            from ? from.value().List() : platform::Result<std::vector<platform::FolderEntry>>(from.error());
        if (!entries) {
            m_tally.Fail(entries.error());
            continue;
        }
        for (const auto& entry : entries.value()) {
            m_pacer.Entry();
            if (entry.IsDots() || Stopped()) {
                continue;
            }
            if (entry.kind == EntryKind::Folder) {
                if (auto made = to.value().CreateChild(entry.name)) {
                    pending.push_back({from.value().PathOf(entry.name), to.value().PathOf(entry.name)});
                } else {
                    TargetFailed(to.value(), entry.name, made.error());
                }
            } else if (entry.kind == EntryKind::File) {
                if (m_earlier.link &&
                    platform::LinkBetween(from.value(), entry.name, to.value(), entry.name)) {
                    m_tally.PlacedEarlier(entry.facts.size, true);
                } else if (auto copied = platform::CopyFileBetween(from.value(), entry.name, to.value(),
                                                                   entry.name, m_options)) {
                    m_tally.PlacedEarlier(entry.facts.size, false);
                } else if (copied.error().path == to.value().PathOf(entry.name)) {
                    TargetFailed(to.value(), entry.name, copied.error());
                } else {
                    m_tally.Fail(copied.error());
                }
            } else if (entry.kind == EntryKind::Link) {
                if (platform::RecreateLinkBetween(from.value(), entry.name, to.value(), entry.name)) {
                    m_tally.PlacedEarlier(0, false);
                }
            }
        }
        if (m_options.flush) {
            if (auto synced = to.value().Sync(); !synced) {
                m_tally.FailAtDestination(synced.error());
            }
        }
    }
    if (m_tally.failures() == failuresBefore) {
        m_tally.KeptEarlier(path, m_tally.filesCopied() - filesBefore);
    }
}

void PlanCopier::TargetFailed(const OpenFolder& target, const std::string& name, const OsError& error) {
    if (platform::IsDestinationFull(error)) {
        m_tally.FailAtDestination(error);
        return;
    }
    // Some volumes (exFAT through FUSE) say "not found" for a name they cannot
    // store: the entry is refused only while the folder written to is still there.
    const bool refused = platform::IsEntryRefused(error) || (error.IsNotFound() && target.StillAtItsPath());
    if (!refused) {
        m_tally.FailAtDestination(error);
        return;
    }
    if (platform::IsNameTaken(error)) {
        const std::string other = TakenBy(target, name);
        m_tally.Refused(error, other.empty() ? "同じ名前のものがすでにあるため、コピーしませんでした"
                                             : "大文字と小文字だけが違う名前の " + other +
                                                   " と同じ場所に置けないため、コピーしませんでした");
        return;
    }
    m_tally.Refused(error,
                    "バックアップ先がこの名前またはこの大きさのファイルを扱えないため、コピーしませんでした");
}

}  // namespace

void CopyPlanned(const RunPlan& plan, const OpenFolder& copyFolder, const EarlierCopy& earlier,
                 bool flushEachFile, RunPacer& pacer, RunTally& tally) {
    PlanCopier copier(plan, earlier, flushEachFile, pacer, tally);
    copier.Copy(copyFolder);
    pacer.Done();
}

}  // namespace harukopier::backup
