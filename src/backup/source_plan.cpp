#include "backup/source_plan.h"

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

}  // namespace harukopier::backup
