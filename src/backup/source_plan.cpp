#include "backup/source_plan.h"

#include <utility>

#include "backup/copy_folder_name.h"
#include "platform/path_text.h"
#include "platform/settings_file_io.h"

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

bool NameOf(const std::filesystem::path& file, std::string_view name) {
    return platform::SameEntryName(platform::Utf8FromPath(file.filename()), name);
}

}  // namespace

OwnFiles::OwnFiles(std::filesystem::path settingsFile, std::filesystem::path logFile,
                   std::filesystem::path rolledOverLog)
    : m_settingsFile(std::move(settingsFile)),
      m_logFile(std::move(logFile)),
      m_rolledOverLog(std::move(rolledOverLog)),
      m_settingsFolder(FolderOf(m_settingsFile)),
      m_logFolder(FolderOf(m_logFile)) {}

bool OwnFiles::HoldsOwnFiles(const platform::FileIdentity& folder) const {
    return folder == m_settingsFolder || folder == m_logFolder;
}

bool OwnFiles::IsOwnFile(const platform::FileIdentity& folder, std::string_view name) const {
    if (folder == m_settingsFolder &&
        (NameOf(m_settingsFile, name) || platform::IsTemporaryNameFor(m_settingsFile, name))) {
        return true;
    }
    return folder == m_logFolder && (NameOf(m_logFile, name) || NameOf(m_rolledOverLog, name));
}

}  // namespace harukopier::backup
