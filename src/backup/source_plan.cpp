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
    bool available = false;
    if (plan.copyList) {
        for (const auto& path : plan.listPaths) {
            if (platform::IsAbsolutePath(path) && platform::InspectEntry(path)) {
                available = true;
                break;
            }
        }
        if (!available) {
            why = "no listed file is found";
        }
    }
    if (plan.copyFolder) {
        if (!platform::IsAbsolutePath(plan.folder)) {
            why = "the source folder " + Quoted(plan.folder) + " is not a full path";
        } else if (auto info = platform::InspectFollowingLinks(plan.folder);
                   !info || info.value().kind != EntryKind::Folder) {
            why = "the source folder " + Quoted(plan.folder) + " is missing";
        } else if (!FolderHasEntries(plan.folder)) {
            why = "the source folder " + Quoted(plan.folder) + " is empty or cannot be read";
        } else {
            plan.folderInfo = info.value();
            available = true;
        }
    }
    if (!plan.copyList && !plan.copyFolder) {
        why = "neither files nor a folder is chosen as source";
    }
    return available;
}

}  // namespace harukopier::backup
