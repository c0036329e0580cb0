#include "backup/source_plan.h"

#include <algorithm>
#include <utility>

#include "backup/copy_folder_name.h"
#include "platform/path_text.h"

namespace harukopier::backup {

namespace {

using platform::EntryKind;

bool FolderHasEntries(std::string_view folder) {
    const auto entries = platform::ListFolder(folder);
    if (!entries) {
        return false;
    }
    for (const auto& entry : entries.value()) {
        if (!entry.IsDots()) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

bool SourceAvailable(SourcePlan& plan, std::string& why) {
    // Each kind is looked at when its own key asks for it; with both keys on,
    // either one found is enough, and `why` says what the other lacks.
    bool available = false;
    std::string reasons;
    const auto missing = [&reasons](const std::string& reason) {
        reasons += reasons.empty() ? "" : "、";
        reasons += reason;
    };
    if (plan.copyList) {
        for (const auto& path : plan.listPaths) {
            if (platform::IsAbsolutePath(path) && platform::InspectFollowingLinks(path)) {
                available = true;
                break;
            }
        }
        if (!available) {
            missing("バックアップ元のファイルが一つも見つかりません");
        }
    }
    if (plan.copyFolder) {
        if (!platform::IsAbsolutePath(plan.folder)) {
            missing("バックアップ元のフォルダー " + Quoted(plan.folder) + " が完全なパスではありません");
        } else if (auto info = platform::InspectFollowingLinks(plan.folder);
                   !info || info.value().kind != EntryKind::Folder) {
            missing("バックアップ元のフォルダー " + Quoted(plan.folder) + " が見つかりません");
        } else if (!FolderHasEntries(plan.folder)) {
            missing("バックアップ元のフォルダー " + Quoted(plan.folder) + " が空か、読めません");
        } else {
            plan.folderInfo = info.value();
            available = true;
        }
    }
    if (!plan.copyList && !plan.copyFolder) {
        missing("バックアップ元としてファイルもフォルダーも選ばれていません");
    }
    why = reasons;
    return available;
}

// ---- What of a folder source belongs to the backup ----

SourceScope SourceScope::For(std::string_view root, std::string_view destination) {
    SourceScope scope;
    const auto destinationInfo = platform::InspectFollowingLinks(destination);
    if (!destinationInfo) {
        return scope;  // no destination folder: nothing of it can be met
    }
    scope.m_destination = destinationInfo.value().identity;
    const auto rootInfo = platform::InspectFollowingLinks(root);
    scope.m_destinationIsRoot = rootInfo && rootInfo.value().identity == destinationInfo.value().identity;
    return scope;
}

bool SourceScope::LeavesOut(const platform::FileIdentity& folder, std::string_view name, bool inRoot) const {
    if (m_destination && folder == *m_destination) {
        return true;
    }
    return m_destinationIsRoot && inRoot && IsAnyCopyFolderName(name);
}

namespace {

std::optional<platform::FileIdentity> FolderOf(const std::filesystem::path& file) {
    const auto info = platform::InspectFollowingLinks(platform::Utf8FromPath(file.parent_path()));
    if (!info) {
        return std::nullopt;
    }
    return info.value().identity;
}

bool StartsWith(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() && platform::SameEntryName(name.substr(0, prefix.size()), prefix);
}

}  // namespace

OwnFiles::OwnFiles(const std::filesystem::path& settingsFile, const std::filesystem::path& logFile) {
    // "Harukopier." for the settings file's folder; the log's own name (which
    // its rolled-over file extends) where the log lies elsewhere.
    const std::pair<const std::filesystem::path*, std::string> owners[] = {
        {&settingsFile, platform::Utf8FromPath(settingsFile.stem()) + "."},
        {&logFile, platform::Utf8FromPath(logFile.filename())},
    };
    for (const auto& [file, prefix] : owners) {
        if (file->empty() || prefix.size() < 2) {
            continue;
        }
        if (const auto folder = FolderOf(*file)) {
            m_names.push_back({*folder, prefix});
        }
    }
}

bool OwnFiles::HoldsOwnFiles(const platform::FileIdentity& folder) const {
    return std::any_of(m_names.begin(), m_names.end(),
                       [&](const OwnNames& own) { return own.folder == folder; });
}

bool OwnFiles::IsOwnFile(const platform::FileIdentity& folder, std::string_view name) const {
    // A temporary file of an atomic replace is the target's name behind a dot
    // where the platform hides files that way.
    const std::string_view bare = !name.empty() && name.front() == '.' ? name.substr(1) : name;
    return std::any_of(m_names.begin(), m_names.end(), [&](const OwnNames& own) {
        return own.folder == folder && (StartsWith(name, own.prefix) || StartsWith(bare, own.prefix));
    });
}

}  // namespace harukopier::backup
